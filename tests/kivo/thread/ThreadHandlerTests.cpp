/*
 * Exercises the thread handler directly: its limit, its slots, the order of its events, and who
 * frees a job and when. Jobs run on worker threads and post events; the handler receives them on
 * the main thread and passes the end of each job to its listener, so a test must pump the queue
 * before it looks at the listener. Gates hold jobs at a known point. A job deletes itself and can
 * outlive its handler, which is why tests that start one finish by waiting until the jobs are
 * gone.
 */
#include "ThreadTestUtil.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "kivo/thread/ThreadEvent.h"
#include "kivo/thread/ThreadHandler.h"

using namespace ThreadTest;
using Kivo::Thread::CThreadEvent;
using Kivo::Thread::CThreadHandler;

namespace {
// Records what the handler reports. The job pointers are kept for comparison only, as a job may
// already have deleted itself. onFinished runs inside the handler's call, after the entry was
// stored.
class CListener : public Kivo::Thread::IThreadHandler {
public:
    std::vector<std::pair<int32_t, CThreadBase*>> finished;
    int allStopped = 0;
    std::function<void()> onFinished;
    void OnJobFinished(int32_t result, CThreadBase* job) override
    {
        finished.emplace_back(result, job);
        if (onFinished)
            onFinished();
    }
    void OnAllStopped() override { ++allStopped; }
};
}  // namespace

TEST(ThreadHandler, Limits)
{
    struct Case {
        int max, cpus, limit;
    };
    // A maximum of 0 takes the processor count, or 1 when that is unknown. The result is kept
    // between 1 and 128, so 500 gives 128 and -3 gives 1. An explicit maximum is not lowered to
    // the processor count: 128 on 2 processors stays 128.
    const Case cases[] = {{0, 8, 8}, {0, -1, 1}, {0, 200, 128}, {500, 8, 128}, {4, 8, 4}, {128, 2, 128},
                          {-3, 8, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CThreadHandler::ComputeLimit(c.max, c.cpus), c.limit) << c.max << " " << c.cpus;
    const int cpus = wxThread::GetCPUCount();
    EXPECT_EQ(CThreadHandler(0, nullptr).GetLimit(), cpus > 0 ? std::min(cpus, 128) : 1);
    EXPECT_EQ(CThreadHandler(500, nullptr).GetLimit(), 128);
}

TEST(ThreadHandler, FinishedEventWithoutJob)
{
    CListener listener;
    CThreadHandler handler(2, &listener);
    // A finish event that names no job must still reach the listener with its result, and must not
    // take the running count below 0. The queue owns the event once it is posted.
    auto* event = new CThreadEvent(Kivo::Thread::EVT_THREAD_JOB, Kivo::Thread::kThreadFinished, nullptr);
    event->SetExtraLong(5);
    wxQueueEvent(&handler, event);
    ASSERT_TRUE(PumpUntil([&] { return !listener.finished.empty(); }));
    EXPECT_EQ(listener.finished[0], (std::pair<int32_t, CThreadBase*>{5, nullptr}));
    EXPECT_EQ(handler.GetRunning(), 0);
}

TEST(ThreadHandler, EventsArriveOnTheLoopThreadInOrder)
{
    CListener listener;
    CThreadHandler handler(1, &listener);
    std::vector<std::string> seen;
    // A handler bound later is called first, so this one sees each event before the thread handler
    // does. Without the Skip the event would stop here and the listener would hear nothing.
    handler.Bind(Kivo::Thread::EVT_THREAD_JOB, [&](CThreadEvent& e) {
        EXPECT_TRUE(wxThread::IsMain());
        seen.push_back(std::to_string(e.GetId()) + ":" + std::to_string(e.GetExtraLong()) + ":" +
                       e.GetString().ToStdString());
        e.Skip();
    });
    auto* job = new CTestJob(0, 3);
    job->m_body = [](CTestJob& j) {
        j.PostProgress(42);
        j.PostText("half way");
    };
    ASSERT_EQ(handler.Start(job), 0);
    // The only slot stays taken until the finish event is handled, even if the job's thread has
    // already ended.
    EXPECT_FALSE(handler.CanStart());
    ASSERT_TRUE(PumpUntil([&] { return !listener.finished.empty(); }));
    // Start, progress, text and finish, each with its own id. Only progress and finish carry a
    // number here: 42 and the job's result 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"201:0:", "202:42:", "203:0:half way", "204:3:"}));
    EXPECT_EQ(listener.finished[0].first, 3);
    EXPECT_EQ(listener.finished[0].second, job);
    EXPECT_TRUE(handler.CanStart());
    EXPECT_TRUE(WaitJobsGone());
}

// A job's thread yields to the event loop: it runs at least kJobNice, never above what its
// creator has (a thread of a process started nicer keeps that), and the creator is untouched.
TEST(ThreadHandler, AJobRunsBelowTheEventLoop)
{
    // getpriority can return -1 as a real value, so errno is cleared first and decides. The
    // failure value -100 lies outside the range of nice values. Linux keeps this value per thread,
    // so a thread id selects just that thread.
    const auto niceOf = [](long tid) {
        errno = 0;
        const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        return errno == 0 ? value : -100;
    };
    const int creator = niceOf(syscall(SYS_gettid));
    ASSERT_NE(creator, -100);
    CListener listener;
    CThreadHandler handler(2, &listener);
    std::atomic<int> seen{-100};
    auto* job = new CTestJob(0, 0);
    job->m_body = [&](CTestJob&) { seen = niceOf(syscall(SYS_gettid)); };
    ASSERT_EQ(handler.Start(job), 0);
    ASSERT_TRUE(PumpUntil([&] { return listener.finished.size() == 1; }));
    // A higher nice value means less claim on the processor. A creator at 0 gives a job at
    // kJobNice, while a creator already above kJobNice passes on its own value.
    EXPECT_EQ(seen.load(), std::max(creator, CThreadBase::kJobNice));
    EXPECT_EQ(niceOf(syscall(SYS_gettid)), creator);
    EXPECT_TRUE(WaitJobsGone());
}

TEST(ThreadHandler, StartFailureFreesTheSlotAndTheJob)
{
    CListener listener;
    CThreadHandler handler(4, &listener);
    CGate gate;
    // The gate keeps this job in slot 0, so the next start has to use slot 1.
    auto* running = new CTestJob(0, 0, &gate);
    ASSERT_EQ(handler.Start(running), 0);
    EXPECT_EQ(running->GetSlot(), 0u);
    auto* broken = new CTestJob(1, 0);
    broken->m_failCreate = true;
    // On failure the handler frees the job itself, so broken must not be used after this call.
    EXPECT_EQ(handler.Start(broken), 2);
    EXPECT_EQ(handler.GetRunning(), 1);
    EXPECT_EQ(CThreadBase::GetLiveCount(), 1);  // the broken job is gone
    auto* next = new CTestJob(2, 0, &gate);
    ASSERT_EQ(handler.Start(next), 0);
    EXPECT_EQ(next->GetSlot(), 1u);  // the failed job's slot was free again
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return listener.finished.size() == 2; }));
    EXPECT_TRUE(WaitJobsGone());
}

TEST(ThreadHandler, ListenerMayDeleteTheHandler)
{
    CListener listener;
    auto* handler = new CThreadHandler(2, &listener);
    // The handler is deleted while it is still delivering the finish event, so it must not touch
    // its own members once the listener returns.
    listener.onFinished = [&] {
        delete handler;
        handler = nullptr;
    };
    ASSERT_EQ(handler->Start(new CTestJob(0, 0)), 0);
    ASSERT_TRUE(PumpUntil([&] { return handler == nullptr; }));
    EXPECT_TRUE(WaitJobsGone());
}

TEST(ThreadHandler, StopAllAndDestructionWhileJobsRun)
{
    // Listener, gate and flag stand outside the inner block because the jobs still use the gate
    // and the flag after the handler is destroyed.
    CListener listener;
    CGate gate;
    std::atomic<bool> sawStop{false};
    {
        CThreadHandler handler(4, &listener);
        for (uint32_t i = 0; i < 3; ++i) {
            auto* job = new CTestJob(i, 0, &gate);
            job->m_body = [&](CTestJob& j) {
                // The job looks at the stop flag only after the gate opens, by which time the
                // handler is gone; the request must therefore be kept where the job can still read
                // it.
                gate.Wait();
                if (j.IsStopRequested())
                    sawStop = true;
            };
            ASSERT_EQ(handler.Start(job), 0);
        }
        // Only asks the jobs to stop: those waiting at the gate stay there. From here on the
        // handler accepts no new job, though one of its four slots is free.
        handler.StopAll();
        EXPECT_FALSE(handler.CanStart());
    }
    // The handler is gone while its jobs are still inside Run: they end on their own.
    gate.Open();
    EXPECT_TRUE(WaitJobsGone());
    EXPECT_TRUE(sawStop);
    // The jobs ended after the handler was destroyed, so no report may reach the listener.
    EXPECT_TRUE(listener.finished.empty());
}

TEST(ThreadHandler, AllStoppedAfterTheLastRunningJob)
{
    CListener listener;
    CThreadHandler handler(4, &listener);
    CGate gate;
    ASSERT_EQ(handler.Start(new CTestJob(0, 0, &gate)), 0);
    ASSERT_EQ(handler.Start(new CTestJob(1, 0, &gate)), 0);
    handler.StopAll();
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return listener.finished.size() == 2; }));
    // Reported once for the whole stop, not once per job.
    EXPECT_EQ(listener.allStopped, 1);
    EXPECT_TRUE(WaitJobsGone());
}

namespace {
// Destroyed as a worker thread ends, after its job object was deleted: records the live
// count seen there and holds the thread until the test lets it go.
struct SThreadEndProbe {
    // Null in each thread that did not set them, which makes the destructor do nothing there.
    CGate* reached = nullptr;
    CGate* release = nullptr;
    std::atomic<int>* seen = nullptr;
    std::atomic<long>* tid = nullptr;
    ~SThreadEndProbe()
    {
        if (!reached)
            return;
        // The id and count are stored before the gate opens, so the test can read both as soon as
        // its wait returns.
        tid->store(static_cast<long>(syscall(SYS_gettid)));
        seen->store(CThreadBase::GetLiveCount());
        reached->Open();
        release->Wait();
    }
};
// Each thread has its own copy, destroyed when that thread ends. The test sets it from inside the
// job's body, so it belongs to the worker.
thread_local SThreadEndProbe t_endProbe;
}  // namespace

TEST(ThreadHandler, AJobCountsUntilItsThreadHasEnded)
{
    CListener listener;
    CThreadHandler handler(1, &listener);
    CGate reached, release;
    std::atomic<int> seen{-1};
    std::atomic<long> tid{0};
    auto* job = new CTestJob(0, 0);
    job->m_body = [&](CTestJob&) {
        t_endProbe.reached = &reached;
        t_endProbe.release = &release;
        t_endProbe.seen = &seen;
        t_endProbe.tid = &tid;
    };
    ASSERT_EQ(handler.Start(job), 0);
    ASSERT_TRUE(PumpUntil([&] { return listener.finished.size() == 1; }));
    // The handler ended the job: its object deletes itself and its thread winds down.
    reached.Wait();
    // The job object is already deleted, yet the count is still 1: it follows the thread and not
    // the object.
    EXPECT_EQ(seen.load(), 1);
    EXPECT_EQ(CThreadBase::GetLiveCount(), 1);
    // A timeout of 0 only looks. It must report false here, since the probe still holds the
    // thread.
    EXPECT_FALSE(CThreadBase::WaitUntilAllLeft(0));
    release.Open();
    EXPECT_TRUE(CThreadBase::WaitUntilAllLeft(30000));
    EXPECT_EQ(CThreadBase::GetLiveCount(), 0);
    // The toolkit's own per-thread clean-up runs after the count falls; the binary must not
    // end before the thread has (the leak checker would see that clean-up half done).
    const std::string task = "/proc/self/task/" + std::to_string(tid.load());
    // The kernel removes the task entry when the thread is really gone. The number of rounds is
    // bounded so that a stuck thread fails the check below instead of hanging the test.
    for (long round = 0; round < 100000000 && std::filesystem::exists(task); ++round)
        std::this_thread::yield();
    EXPECT_FALSE(std::filesystem::exists(task));
}
