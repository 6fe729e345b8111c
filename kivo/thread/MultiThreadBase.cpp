/*
 * Runs jobs numbered from 0 through a thread handler. CreateThreadHandler comes first, then
 * StartJobs fills the free threads, and a successful finish starts one more while jobs remain:
 * with 10 jobs and a limit of 4, jobs 0 to 3 start at once and job 4 after the first success. An
 * abort stops further starts and reaches OnAborted only when the timer fires.
 */
#include "kivo/thread/MultiThreadBase.h"

#include "kivo/thread/ThreadBase.h"

namespace Kivo::Thread {

CMultiThreadBase::CMultiThreadBase()
    : m_abortTimer(Kivo::GetClock().CreateTimer([this] { OnAborted(m_abortCode); }))
{
}

CMultiThreadBase::~CMultiThreadBase()
{
    DeleteThreadHandler();
}

void CMultiThreadBase::CreateThreadHandler(uint32_t jobCount, int maxThreads)
{
    DeleteThreadHandler();
    m_jobCount = jobCount;
    m_started = 0;
    m_finished = 0;
    m_handler = new CThreadHandler(maxThreads, this);
}

bool CMultiThreadBase::StartUpTo(uint32_t maxJobs, bool& startedAny)
{
    startedAny = false;
    for (uint32_t n = 0;; ++n) {
        // Cleared before the limit checks, so a call that finds no free thread still returns true.
        m_startFailed = false;
        if (n >= maxJobs || !m_handler || m_started >= m_jobCount || !m_handler->CanStart())
            break;
        CThreadBase* job = CreateJob(m_started);
        if (job && m_handler->Start(job) == 0) {
            ++m_started;
            startedAny = true;
            continue;
        }
        m_startFailed = true;
        m_abortCode = -1;
        m_handler->StopAll();
        StartAbortTimer(kAbortTimeoutMs);
        break;
    }
    return !m_startFailed;
}

bool CMultiThreadBase::StartJobs()
{
    if (m_handler && m_jobCount == 0) {
        // Nothing to run: completion is reported from the event loop like any other.
        m_handler->CallAfter([this] { OnAllJobsDone(); });
        return true;
    }
    bool startedAny = false;
    return StartUpTo(UINT32_MAX, startedAny);
}

bool CMultiThreadBase::StartNextJob()
{
    bool startedAny = false;
    StartUpTo(1, startedAny);
    return startedAny;
}

void CMultiThreadBase::AbortJobs(int32_t code)
{
    m_abortCode = code;
    if (!m_handler) {
        // Nothing can be running: settle at once rather than never.
        StartAbortTimer(kAbortSettleMs);
        return;
    }
    m_handler->StopAll();
    StartAbortTimer(kAbortTimeoutMs);
}

void CMultiThreadBase::OnAllStopped()
{
    // Shortens a pending abort's wait from 5000 ms to 50 ms; without one, nothing is reported.
    if (m_abortTimer->IsRunning())
        StartAbortTimer(kAbortSettleMs);
}

void CMultiThreadBase::OnJobFinished(int32_t result, CThreadBase* job)
{
    ++m_finished;
    if (result != 0) {
        OnJobFailed(job);
        return;
    }
    OnJobDone(job);
    // If OnJobDone aborted or deleted the handler, StartNextJob starts nothing.
    if (m_finished < m_jobCount)
        StartNextJob();
    else
        OnAllJobsDone();
}

void CMultiThreadBase::DeleteThreadHandler()
{
    // Stopping the timer drops a pending abort, so its OnAborted never comes.
    m_abortTimer->Stop();
    delete m_handler;
    m_handler = nullptr;
}

}  // namespace Kivo::Thread
