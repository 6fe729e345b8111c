#include "kivo/thread/ThreadHandler.h"

#include <algorithm>
#include <wx/thread.h>

#include "kivo/thread/ThreadBase.h"

namespace Kivo::Thread {

int CThreadHandler::ComputeLimit(int maxThreads, int cpuCount)
{
    int wanted = maxThreads;
    if (wanted == 0)
        wanted = cpuCount > 0 ? cpuCount : 1;
    return std::clamp(wanted, 1, kMaxThreads);
}

CThreadHandler::CThreadHandler(int maxThreads, IThreadHandler* listener)
    : m_listener(listener), m_limit(ComputeLimit(maxThreads, wxThread::GetCPUCount()))
{
    Bind(EVT_THREAD_JOB, [](CThreadEvent&) {}, kThreadStarted);
    Bind(EVT_THREAD_JOB, &CThreadHandler::OnThreadFinished, this, kThreadFinished);
    Bind(EVT_THREAD_JOB, &CThreadHandler::OnThreadProgress, this, kThreadProgress);
}

CThreadHandler::~CThreadHandler()
{
    *m_alive = false;
    EndAll();
}

int CThreadHandler::Start(CThreadBase* job)
{
    if (!job)
        return 2;
    auto free = std::find(m_table.begin(), m_table.end(), nullptr);
    if (free == m_table.end()) {
        delete job;
        return 2;
    }
    const auto slot = static_cast<uint32_t>(free - m_table.begin());
    *free = job;
    job->SetHandler(this, slot);
    if (job->CreateThread() != wxTHREAD_NO_ERROR) {
        // Nothing runs: the slot is free again and the job is not leaked.
        *free = nullptr;
        delete job;
        return 2;
    }
    ++m_running;
    job->wxThread::Run();
    return 0;
}

void CThreadHandler::StopAll()
{
    m_stopping = true;
    for (CThreadBase* job : m_table)
        if (job)
            job->RequestStop();
}

void CThreadHandler::ReleaseSlot(CThreadBase* job)
{
    const uint32_t slot = job->GetSlot();
    if (slot < m_table.size() && m_table[slot] == job) {
        m_table[slot] = nullptr;
        --m_running;
    }
}

void CThreadHandler::EndJob(CThreadBase* job)
{
    job->End();
}

void CThreadHandler::OnThreadFinished(CThreadEvent& event)
{
    const auto result = static_cast<int32_t>(event.GetExtraLong());
    CThreadBase* job = event.GetJob();
    if (job)
        ReleaseSlot(job);
    const std::shared_ptr<bool> alive = m_alive;
    if (m_listener)
        m_listener->OnJobFinished(result, job);
    // The job was taken off the table first, so it is ended here even when the
    // listener deleted the handler.
    if (job)
        EndJob(job);
    if (!*alive)
        return;
    if (m_stopping && m_running == 0 && m_listener)
        m_listener->OnAllStopped();
}

void CThreadHandler::OnThreadProgress(CThreadEvent& event)
{
    // Only from a job still on the table: its finished event has not been handled yet.
    CThreadBase* job = event.GetJob();
    if (!job || !m_listener || job->GetSlot() >= m_table.size() || m_table[job->GetSlot()] != job)
        return;
    m_listener->OnJobProgress(job, event.GetExtraLong());
}

void CThreadHandler::EndAll()
{
    for (CThreadBase*& job : m_table) {
        if (!job)
            continue;
        CThreadBase* j = job;
        job = nullptr;
        --m_running;
        // A job still inside Run is cut off from this handler and ends after Run.
        j->Detach();
    }
}

}  // namespace Kivo::Thread
