#pragma once
// Drives a numbered list of jobs through a handler, keeps the pool full while jobs
// remain, and winds everything down after a failure.

#include <cstdint>
#include <memory>

#include "kivo/app/Clock.h"

#include "kivo/thread/ThreadHandler.h"

namespace Kivo::Thread {

class CMultiThreadBase : public IThreadHandler {
public:
    static constexpr int kAbortTimeoutMs = 5000;  // wait for running jobs after an abort
    static constexpr int kAbortSettleMs = 50;     // after the last running job reported

    CMultiThreadBase();
    ~CMultiThreadBase() override;

    // maxThreads 0: the processor count, at most 128.
    void CreateThreadHandler(uint32_t jobCount, int maxThreads = 0);
    // Starts jobs while the limit allows; false when a thread could not be created
    // (the runner then aborts with -1). With no jobs at all, OnAllJobsDone is queued.
    bool StartJobs();
    bool StartNextJob();
    void AbortJobs(int32_t code);
    void DeleteThreadHandler();
    bool HasStartFailed() const { return m_startFailed; }

    CThreadHandler* GetThreadHandler() const { return m_handler; }
    uint32_t GetJobCount() const { return m_jobCount; }
    uint32_t GetStartedCount() const { return m_started; }
    uint32_t GetFinishedCount() const { return m_finished; }

    void OnJobFinished(int32_t result, CThreadBase* job) override;
    void OnAllStopped() override;

protected:
    virtual CThreadBase* CreateJob(uint32_t index) = 0;
    virtual void OnJobDone(CThreadBase* job) = 0;
    virtual void OnAllJobsDone() = 0;
    virtual void OnJobFailed(CThreadBase* job) = 0;
    virtual void OnAborted(int32_t code) = 0;

private:
    // Starts at most maxJobs jobs; true unless a start failed.
    bool StartUpTo(uint32_t maxJobs, bool& startedAny);
    // (Re)starts the abort timer; when it fires, OnAborted reports the abort code.
    void StartAbortTimer(int milliseconds) { m_abortTimer->StartOnce(milliseconds); }

    // From the installed clock (Kivo::GetClock()), made with the runner.
    std::unique_ptr<Kivo::ITimer> m_abortTimer;

    CThreadHandler* m_handler = nullptr;  // owned
    uint32_t m_jobCount = 0;
    uint32_t m_started = 0;
    uint32_t m_finished = 0;
    bool m_startFailed = false;
    int32_t m_abortCode = 0;  // -1: a thread could not be created
};

}  // namespace Kivo::Thread
