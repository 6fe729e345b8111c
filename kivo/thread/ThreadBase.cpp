#include "kivo/thread/ThreadBase.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <wx/module.h>

#include "kivo/thread/ThreadEvent.h"
#include "kivo/thread/ThreadHandler.h"

namespace Kivo::Thread {

namespace {

// The jobs of the whole process whose thread may still run, with the signal that wakes a
// wait for them as one leaves; process-wide, as the toolkit's shut-down waits for them all.
struct SLiveJobs {
    std::atomic<int> count{0};
    std::mutex mutex;
    std::condition_variable left;
};

// Never destroyed: a worker may lower the count while the process is winding down.
SLiveJobs& LiveJobs()
{
    static auto* jobs = new SLiveJobs;
    return *jobs;
}

void LowerLiveCount()
{
    SLiveJobs& jobs = LiveJobs();
    std::lock_guard<std::mutex> lock(jobs.mutex);
    --jobs.count;
    jobs.left.notify_all();
}

// Lowers the count as the worker thread itself ends, from a thread-specific value's
// destructor. Those run after the toolkit has deleted the job object and left its thread
// entry; the value re-arms itself once, so the count drops only in the last round, after
// the toolkit's own thread-specific clean-up (its thread state, freed the same way). A
// count of 0 thus means no job thread runs any code of the program or the toolkit.
const char kFirstRound = 1;
const char kLastRound = 2;

void OnThreadLeaving(void* value);

struct SLeaveKey {
    pthread_key_t key{};
    bool made = false;
};

const SLeaveKey& LeaveKey()
{
    static const SLeaveKey leave = [] {
        SLeaveKey made;
        made.made = pthread_key_create(&made.key, &OnThreadLeaving) == 0;
        return made;
    }();
    return leave;
}

// On the job's thread: true when the thread lowers the count as it ends.
bool ArmLeaveMark()
{
    const SLeaveKey& leave = LeaveKey();
    return leave.made && pthread_setspecific(leave.key, &kFirstRound) == 0;
}

void OnThreadLeaving(void* value)
{
    if (value == &kFirstRound) {
        if (pthread_setspecific(LeaveKey().key, &kLastRound) == 0)
            return;
    }
    LowerLiveCount();
}

// Lowers the calling thread's priority to kJobNice unless it is already lower (raising it
// back would need a privilege). Linux keeps the niceness per thread.
void LowerThreadPriority()
{
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && current < CThreadBase::kJobNice)
        setpriority(PRIO_PROCESS, self, CThreadBase::kJobNice);
}

}  // namespace

// Every process that ran a job (test binaries and tools as well as the program) waits for
// the jobs' threads when the toolkit shuts down, before its thread clean-up: a thread still
// leaving through the toolkit's code then would find its logging and thread state gone.
class CJobExitModule : public wxModule {
public:
    CJobExitModule() { AddDependency("wxThreadModule"); }
    bool OnInit() override { return true; }
    void OnExit() override { CThreadBase::WaitUntilAllLeft(CThreadBase::kExitWaitMs); }

private:
    wxDECLARE_DYNAMIC_CLASS(CJobExitModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(CJobExitModule, wxModule);

// Shared between the job's thread and the handler, so that neither side touches the
// other's memory after it may have gone.
struct CThreadBase::SLink {
    std::mutex mutex;
    std::condition_variable wake;
    CThreadHandler* handler = nullptr;  // guarded by mutex
    bool ended = false;                 // guarded by mutex
};

CThreadBase::CThreadBase() : wxThread(wxTHREAD_DETACHED), m_link(std::make_shared<SLink>())
{
    ++LiveJobs().count;
}

CThreadBase::~CThreadBase()
{
    // A job whose thread never ran its entry is counted out here; one that ran is counted
    // out as its thread ends.
    if (!m_countedByThread)
        LowerLiveCount();
}

int CThreadBase::GetLiveCount()
{
    return LiveJobs().count;
}

bool CThreadBase::WaitUntilAllLeft(int timeoutMs)
{
    SLiveJobs& jobs = LiveJobs();
    std::unique_lock<std::mutex> lock(jobs.mutex);
    return jobs.left.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                              [&jobs] { return jobs.count.load() <= 0; });
}

void CThreadBase::SetHandler(CThreadHandler* handler, uint32_t slot)
{
    std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->handler = handler;
    m_slot = slot;
}

wxThreadError CThreadBase::CreateThread()
{
    return wxThread::Create();
}

void CThreadBase::Post(int id, long extra, const wxString* text)
{
    std::lock_guard<std::mutex> lock(m_link->mutex);
    if (!m_link->handler)
        return;
    auto* event = new CThreadEvent(EVT_THREAD_JOB, id, this);
    event->SetExtraLong(extra);
    event->SetInt(0);
    if (text)
        event->SetString(text->Clone());
    wxQueueEvent(m_link->handler, event);
}

void CThreadBase::PostStarted()
{
    Post(kThreadStarted, 0, nullptr);
}

void CThreadBase::PostProgress(long value)
{
    Post(kThreadProgress, value, nullptr);
}

void CThreadBase::PostText(const wxString& text)
{
    Post(kThreadText, 0, &text);
}

void CThreadBase::PostFinished(int32_t result)
{
    Post(kThreadFinished, result, nullptr);
}

wxThread::ExitCode CThreadBase::Entry()
{
    // Without the mark (no thread-specific key left), the object's destructor counts it out.
    m_countedByThread = ArmLeaveMark();
    LowerThreadPriority();
    const std::shared_ptr<SLink> link = m_link;
    PostStarted();
    const int32_t result = Run();
    PostFinished(result);
    // Park until the handler has handled the finished event and ends the job.
    std::unique_lock<std::mutex> lock(link->mutex);
    while (!link->ended && !TestDestroy())
        link->wake.wait_for(lock, std::chrono::milliseconds(100));
    return nullptr;
}

void CThreadBase::End()
{
    const std::shared_ptr<SLink> link = m_link;
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->handler = nullptr;
        link->ended = true;
    }
    link->wake.notify_all();
}

void CThreadBase::Detach()
{
    RequestStop();
    End();
}

}  // namespace Kivo::Thread
