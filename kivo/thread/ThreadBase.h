#pragma once
// One job on one detached thread of its own. The job reports only through events
// queued to its handler; after its finished event it parks until the handler ends it,
// so the object stays valid while the handler reads it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <wx/thread.h>

namespace Kivo::Thread {

class CThreadHandler;

class CThreadBase : public wxThread {
public:
    CThreadBase();
    ~CThreadBase() override;

    void SetHandler(CThreadHandler* handler, uint32_t slot);
    uint32_t GetSlot() const { return m_slot; }
    // Set by the handler's StopAll; a job may test it to end early.
    void RequestStop() { m_stopRequested = true; }
    bool IsStopRequested() const { return m_stopRequested; }

    // Queue event 201 to 204 to the handler; nothing without a handler. Any thread.
    void PostStarted();
    void PostProgress(long value);
    void PostText(const wxString& text);
    void PostFinished(int32_t result);

    // The job body: 0 for success, non-zero for failure. Runs on the worker thread.
    virtual int32_t Run() = 0;

    // Creates the operating-system thread; a seam so a failure can be simulated.
    virtual wxThreadError CreateThread();

    // Jobs in the process whose thread has not yet ended: a job that ran stays counted
    // until its thread has left the toolkit's code, after its object was deleted.
    static int GetLiveCount();
    // Waits, at most timeoutMs, until every job's thread has ended; false on timeout.
    // The application's exit calls it, since a thread still inside the toolkit when
    // the toolkit's thread clean-up runs can crash the process.
    static bool WaitUntilAllLeft(int timeoutMs);
    // How long the toolkit's shut-down waits for jobs still running (it calls WaitUntilAllLeft
    // itself, before its own thread clean-up, in every process that links the jobs).
    static constexpr int kExitWaitMs = 30000;
    // The scheduling niceness a job's thread takes at least, so that the event loop (and the
    // audio thread) keep their share of the processors while every core encodes.
    static constexpr int kJobNice = 10;

protected:
    ExitCode Entry() override;

private:
    friend class CThreadHandler;
    struct SLink;

    // GUI thread: lets a parked job return; the object deletes itself afterwards
    // and must not be touched once this returns.
    void End();
    // GUI thread: the handler goes away; the job posts nothing more and ends after Run.
    void Detach();
    void Post(int id, long extra, const wxString* text);

    std::atomic<bool> m_stopRequested{false};
    // Set on the worker thread by Entry: the thread lowers the live count when it ends.
    std::atomic<bool> m_countedByThread{false};
    uint32_t m_slot = 0;
    std::shared_ptr<SLink> m_link;
};

}  // namespace Kivo::Thread
