#pragma once
// Starts jobs up to a limit and learns on the event-loop thread when each has ended.

#include <array>
#include <cstdint>
#include <memory>
#include <wx/event.h>

#include "kivo/thread/ThreadEvent.h"

namespace Kivo::Thread {

class CThreadBase;

// The owner of a handler. Both calls come on the event-loop thread.
class IThreadHandler {
public:
    virtual ~IThreadHandler() = default;
    // The job (null for an event without one) may be read here; it is ended afterwards.
    // The listener may delete the handler from here.
    virtual void OnJobFinished(int32_t result, CThreadBase* job) = 0;
    virtual void OnAllStopped() = 0;
    // A running job's progress value (PostProgress); the job is still valid here.
    virtual void OnJobProgress(CThreadBase* job, long value)
    {
        (void)job;
        (void)value;
    }
};

// Everything here belongs to the event-loop thread and takes no locks.
class CThreadHandler : public wxEvtHandler {
public:
    static constexpr int kMaxThreads = 128;

    // maxThreads 0: the processor count (1 when unknown); at most 128.
    CThreadHandler(int maxThreads, IThreadHandler* listener);
    ~CThreadHandler() override;
    CThreadHandler(const CThreadHandler&) = delete;
    CThreadHandler& operator=(const CThreadHandler&) = delete;

    // The limit for a requested maximum and a processor count (-1 when unknown).
    static int ComputeLimit(int maxThreads, int cpuCount);

    bool CanStart() const { return m_running < m_limit && !m_stopping; }
    // Takes the job over: 0 started, 2 when its thread could not be created (the job
    // is then deleted and its slot stays free).
    int Start(CThreadBase* job);
    void StopAll();
    void OnThreadFinished(CThreadEvent& event);
    void OnThreadProgress(CThreadEvent& event);

    bool HasRunning() const { return m_running != 0; }
    int GetRunning() const { return m_running; }
    int GetLimit() const { return m_limit; }
    bool IsStopping() const { return m_stopping; }

    void ReleaseSlot(CThreadBase* job);
    // Ends one parked job; it deletes itself, so it must not be touched afterwards.
    static void EndJob(CThreadBase* job);
    void EndAll();

private:
    IThreadHandler* m_listener;
    int m_running = 0;
    std::array<CThreadBase*, kMaxThreads> m_table{};
    int m_limit;
    bool m_stopping = false;
    // Cleared by the destructor, so a dispatch in progress learns that the listener
    // deleted the handler.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Kivo::Thread
