/*
 * Gives worker-pool tests scripted jobs and a runner that turns its callbacks into log strings. A
 * test fills m_make with jobs whose Run passes through counting, an optional body and an optional
 * gate, then hands back a preset result. PumpUntil processes queued application events on the
 * calling thread between checks, so callbacks that arrive as events can run during a wait.
 */
#pragma once
// Jobs, gates and an event pump for the worker-pool tests.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/utils.h>

#include "kivo/thread/MultiThreadBase.h"
#include "kivo/thread/ThreadBase.h"
#include "tests/support/Gate.h"

namespace ThreadTest {

using Kivo::Thread::CThreadBase;

// Handles queued events until the condition holds; false after a generous deadline
// (a hang guard only, never a timing check).
inline bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
        if (wxAppConsole::GetInstance())
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        // Checked after the events and before the deadline, so a condition met by the last batch
        // still counts as success.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        wxMilliSleep(1);
    }
}

// Every job object has ended and deleted itself.
inline bool WaitJobsGone()
{
    return PumpUntil([] { return CThreadBase::GetLiveCount() == 0; });
}

using VaskTest::CGate;

struct SCounters {
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
};

class CTestJob : public CThreadBase {
public:
    CTestJob(uint32_t index, int32_t result, CGate* gate = nullptr, SCounters* counters = nullptr)
        : m_index(index), m_result(result), m_gate(gate), m_counters(counters)
    {
    }
    uint32_t m_index;
    int32_t m_result;
    bool m_failCreate = false;
    std::function<void(CTestJob&)> m_body;

    int32_t Run() override
    {
        if (m_counters) {
            const int now = ++m_counters->running;
            int seen = m_counters->maxRunning;
            // A failed exchange reloads seen, so the loop retries only while this count is still
            // higher. With now 2 and seen 1, another thread storing 3 makes seen 3 and ends the
            // loop without lowering the maximum.
            while (now > seen && !m_counters->maxRunning.compare_exchange_weak(seen, now)) {
            }
        }
        if (m_body)
            m_body(*this);
        // The job still counts as running while it waits here, so a closed gate holds jobs in the
        // overlap that maxRunning measures.
        if (m_gate)
            m_gate->Wait();
        if (m_counters)
            --m_counters->running;
        return m_result;
    }
    wxThreadError CreateThread() override
    {
        return m_failCreate ? wxTHREAD_NO_RESOURCE : CThreadBase::CreateThread();
    }

private:
    // Borrowed, like the counters: both must outlive the job's Run.
    CGate* m_gate;
    SCounters* m_counters;
};

// A runner that logs its callbacks.
class CTestRunner : public Kivo::Thread::CMultiThreadBase {
public:
    // Must be set before a job is asked for, and must return CTestJob objects, since the callbacks
    // below cast to that type.
    std::function<CThreadBase*(uint32_t)> m_make;
    std::vector<std::string> m_log;
    bool m_abortOnFailure = true;
    std::function<void()> m_onAborted;

    bool Logged(const std::string& entry) const
    {
        return std::find(m_log.begin(), m_log.end(), entry) != m_log.end();
    }

protected:
    CThreadBase* CreateJob(uint32_t index) override { return m_make(index); }
    void OnJobDone(CThreadBase* job) override
    {
        m_log.push_back("done " + std::to_string(static_cast<CTestJob*>(job)->m_index));
    }
    void OnAllJobsDone() override { m_log.push_back("all done"); }
    void OnJobFailed(CThreadBase* job) override
    {
        auto* j = static_cast<CTestJob*>(job);
        m_log.push_back("failed " + std::to_string(j->m_index));
        if (m_abortOnFailure)
            AbortJobs(j->m_result);
    }
    void OnAborted(int32_t code) override
    {
        m_log.push_back("aborted " + std::to_string(code));
        if (m_onAborted)
            m_onAborted();
    }
};

}  // namespace ThreadTest
