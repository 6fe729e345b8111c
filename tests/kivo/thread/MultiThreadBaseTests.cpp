/*
 * Checks how a runner feeds numbered jobs to a limited number of threads and what it reports: a
 * line for each finished or failed job, "all done" when the count is complete, and "aborted" with
 * a code some time after a failure. A test sets the job factory, creates the handler and starts
 * the jobs, then opens gates to let them end. Reports travel through the event queue, so they
 * appear only while the test pumps it. The fixture moves time by hand; the last test uses real
 * timers and a real event loop.
 */
#include "ThreadTestUtil.h"

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"

#include <memory>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

using namespace ThreadTest;

namespace {
// Jobs hold pointers to the gates and counters here and may outlive the handler. The teardown
// therefore opens every gate, drops the handler and waits for the jobs before the members are
// destroyed.
class Runner : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_gate.Open();
        for (auto& g : m_gates)
            g.Open();
        m_runner.DeleteThreadHandler();
        EXPECT_TRUE(WaitJobsGone());
    }
    // Lets time pass: nothing happens for ms - 1, the abort is reported at ms.
    void ExpectAbortAfter(int ms, const std::string& entry)
    {
        // For 5000 ms this steps 4999, expects silence, then steps one more, so an abort that
        // comes early fails as well as one that comes late. No time may pass between the event
        // that starts the wait and this call.
        m_clock.Advance(ms - 1);
        EXPECT_FALSE(m_runner.Logged(entry));
        m_clock.Advance(1);
        EXPECT_EQ(m_runner.m_log.back(), entry);
    }
    // The abort timer runs on a manual clock (installed before the runner takes its timer).
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_installClock{m_clock};
    CTestRunner m_runner;
    CGate m_gate;
    // Sized once and never grown, so the gate addresses handed to jobs stay valid.
    std::vector<CGate> m_gates = std::vector<CGate>(8);
    SCounters m_counters;
};
}  // namespace

TEST_F(Runner, TenJobsOnALimitOfFour)
{
    // The shared gate holds the first four jobs inside their run, which makes the started and
    // running counts below stable.
    m_runner.m_make = [this](uint32_t i) { return new CTestJob(i, 0, &m_gate, &m_counters); };
    m_runner.CreateThreadHandler(10, 4);
    ASSERT_TRUE(m_runner.StartJobs());
    EXPECT_EQ(m_runner.GetStartedCount(), 4u);
    EXPECT_EQ(m_runner.GetThreadHandler()->GetRunning(), 4);
    m_gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return m_runner.Logged("all done"); }));
    ASSERT_EQ(m_runner.m_log.size(), 11u);
    // The jobs end on different threads, so their order is open; only the last entry is fixed.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(m_runner.Logged("done " + std::to_string(i)));
    EXPECT_EQ(m_runner.m_log.back(), "all done");
    EXPECT_LE(m_counters.maxRunning, 4);
    // A run without failure must leave no abort timer behind.
    EXPECT_EQ(m_clock.RunningTimers(), 0u);
}

TEST_F(Runner, ThreeJobsOnALimitOfEightStartAtOnce)
{
    m_runner.m_make = [this](uint32_t i) { return new CTestJob(i, 0, &m_gate); };
    m_runner.CreateThreadHandler(3, 8);
    ASSERT_TRUE(m_runner.StartJobs());
    EXPECT_EQ(m_runner.GetStartedCount(), 3u);
    m_gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return m_runner.Logged("all done"); }));
    EXPECT_EQ(m_runner.m_log.size(), 4u);
    EXPECT_EQ(m_runner.m_log.back(), "all done");
}

TEST_F(Runner, ZeroJobsReportCompletion)
{
    // There is no job whose end could trigger the report, so StartJobs itself has to queue it.
    m_runner.m_make = [](uint32_t) -> CThreadBase* { return nullptr; };
    m_runner.CreateThreadHandler(0);
    EXPECT_TRUE(m_runner.StartJobs());
    EXPECT_TRUE(m_runner.m_log.empty());  // queued, not reported from inside StartJobs
    ASSERT_TRUE(PumpUntil([&] { return !m_runner.m_log.empty(); }));
    EXPECT_EQ(m_runner.m_log, std::vector<std::string>{"all done"});
}

TEST_F(Runner, FailureStopsFeedingAndAbortsFiftyAfterTheLastReport)
{
    // Six jobs on four threads: job 0 fails at once, 1 to 3 wait.
    m_runner.m_make = [this](uint32_t i) { return new CTestJob(i, i == 0 ? 7 : 0, i == 0 ? nullptr : &m_gate); };
    m_runner.CreateThreadHandler(6, 4);
    ASSERT_TRUE(m_runner.StartJobs());
    ASSERT_TRUE(PumpUntil([&] { return m_runner.Logged("failed 0"); }));
    EXPECT_EQ(m_runner.GetStartedCount(), 4u);
    m_clock.Advance(1000);  // within the 5000 ms wait
    m_gate.Open();
    // Waits for the three held jobs to report; the last of them shortens the wait for the abort.
    ASSERT_TRUE(PumpUntil([&] { return !m_runner.GetThreadHandler()->HasRunning(); }));
    EXPECT_EQ(m_runner.GetStartedCount(), 4u);  // no job started after the failure
    // Four of six jobs finished and the other two were not started, so the count never becomes
    // complete.
    EXPECT_FALSE(m_runner.Logged("all done"));
    // 1000 ms of the first wait have passed, yet the abort comes 50 ms from here and not after the
    // remaining 4000.
    ExpectAbortAfter(50, "aborted 7");
}

TEST_F(Runner, AbortArrivesAfterTheTimeoutWhenJobsHang)
{
    m_runner.m_make = [this](uint32_t i) { return new CTestJob(i, i == 0 ? 3 : 0, i == 0 ? nullptr : &m_gate); };
    // Deletes the handler from inside the abort report, so the runner must cope with losing it
    // during that call.
    m_runner.m_onAborted = [this] { m_runner.DeleteThreadHandler(); };
    m_runner.CreateThreadHandler(4, 4);
    ASSERT_TRUE(m_runner.StartJobs());
    ASSERT_TRUE(PumpUntil([&] { return m_runner.Logged("failed 0"); }));
    ExpectAbortAfter(5000, "aborted 3");  // the three others never reported
    // The handler went away with jobs inside Run; they end and delete themselves.
    m_gate.Open();
    EXPECT_TRUE(WaitJobsGone());
}

TEST_F(Runner, SecondFailureReplacesTheCodeAndRestartsTheTimer)
{
    // Job 0 fails with 7 at once, job 1 with 9 when its gate opens, and job 2 succeeds. Separate
    // gates fix the order of the reports.
    m_runner.m_make = [this](uint32_t i) {
        return new CTestJob(i, i == 0 ? 7 : (i == 1 ? 9 : 0), i == 0 ? nullptr : &m_gates[i]);
    };
    m_runner.CreateThreadHandler(3, 4);
    ASSERT_TRUE(m_runner.StartJobs());
    ASSERT_TRUE(PumpUntil([&] { return m_runner.Logged("failed 0"); }));
    m_clock.Advance(3000);
    m_gates[1].Open();
    ASSERT_TRUE(PumpUntil([&] { return m_runner.Logged("failed 1"); }));
    // The clock stands at 5500. The first deadline was 5000, but the failure at 3000 moved it to
    // 8000.
    m_clock.Advance(2500);  // past the first deadline: the second failure restarted the wait
    EXPECT_FALSE(m_runner.Logged("aborted 9"));
    m_gates[2].Open();
    ASSERT_TRUE(PumpUntil([&] { return !m_runner.GetThreadHandler()->HasRunning(); }));
    // The last job succeeded and the finished count reached the job count.
    EXPECT_EQ(m_runner.m_log, (std::vector<std::string>{"failed 0", "failed 1", "done 2", "all done"}));
    // The last report at 5500 brings the abort forward to 5550, with the code of the later
    // failure. Completion does not cancel it.
    ExpectAbortAfter(50, "aborted 9");
}

TEST_F(Runner, FirstFailsOthersSucceed)
{
    m_runner.m_make = [this](uint32_t i) { return new CTestJob(i, i == 0 ? 5 : 0, i == 0 ? nullptr : &m_gate); };
    m_runner.CreateThreadHandler(3, 4);
    ASSERT_TRUE(m_runner.StartJobs());
    ASSERT_TRUE(PumpUntil([&] { return m_runner.Logged("failed 0"); }));
    m_gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return m_runner.Logged("all done"); }));
    // One failure, two successes and the completion line. All three jobs had been started before
    // the failure, so the count is reached.
    EXPECT_EQ(m_runner.m_log.size(), 4u);
    EXPECT_EQ(m_runner.m_log.back(), "all done");
    ExpectAbortAfter(50, "aborted 5");
}

TEST_F(Runner, ThreadCreationFailure)
{
    m_runner.m_make = [](uint32_t i) {
        auto* job = new CTestJob(i, 0);
        // The job is built but its thread cannot be created, so it never runs and posts no report.
        job->m_failCreate = true;
        return job;
    };
    m_runner.CreateThreadHandler(4, 4);
    EXPECT_FALSE(m_runner.StartJobs());
    EXPECT_TRUE(m_runner.HasStartFailed());
    EXPECT_EQ(m_runner.GetStartedCount(), 0u);
    EXPECT_EQ(m_runner.GetThreadHandler()->GetRunning(), 0);
    EXPECT_EQ(CThreadBase::GetLiveCount(), 0);  // the job was not leaked
    // With no job to report, nothing shortens the wait: the full 5000 ms pass, and -1 stands in
    // for a job's code.
    ExpectAbortAfter(5000, "aborted -1");
    EXPECT_EQ(m_runner.m_log.size(), 1u);
}

TEST_F(Runner, AbortWithoutAHandlerStillReports)
{
    // Without a handler there is nothing to wait for, so the short delay applies.
    m_runner.AbortJobs(4);
    ExpectAbortAfter(50, "aborted 4");
    EXPECT_EQ(m_runner.m_log.size(), 1u);
}

// The program clock's timer under a console event loop: the abort settles once the jobs reported.
TEST(RunnerWithEventLoop, AbortArrivesThroughTheTimer)
{
    // Made without the fixture, so no manual clock is installed and the abort has to come through
    // the loop.
    CTestRunner runner;
    runner.m_make = [](uint32_t i) { return new CTestJob(i, i == 0 ? 6 : 0); };
    ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
    std::unique_ptr<wxEventLoopBase> owned(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    wxEventLoopBase& loop = *owned;
    runner.m_onAborted = [&] { loop.Exit(0); };
    wxTimer guard;
    // Ends a hung loop after 30 seconds with exit code 1, which fails the check on Run instead of
    // blocking the test program.
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(1); });
    guard.StartOnce(30000);
    runner.CreateThreadHandler(3, 3);
    ASSERT_TRUE(runner.StartJobs());
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(runner.m_log.back(), "aborted 6");
    runner.DeleteThreadHandler();
    EXPECT_TRUE(WaitJobsGone());
}
