#pragma once
// The command queue: the steps of one job run one at a time, in order, on the GUI
// thread. A step either finishes inside Execute or starts a request whose completion later
// makes the owner call Run again. No thread, no lock: the busy flag only guards against a
// Run made from inside an entry's Execute.

#include <cstdint>
#include <deque>
#include <memory>

#include <wx/string.h>

namespace Kivo::ProtocolManager {

// One step. A step that cannot start fills its texts and answers non-zero from Execute.
class CQueueEntry {
public:
    virtual ~CQueueEntry() = default;
    // 0 when the step was started (or done at once); non-zero when it was not started.
    virtual int32_t Execute() = 0;
    // Asked only after Execute answered 0: true when the step already finished.
    virtual bool IsDone() = 0;

    const wxString& GetText() const { return m_text; }
    const wxString& GetTitle() const { return m_title; }
    const wxString& GetDetails() const { return m_details; }

protected:
    wxString m_text;     // the failure sentence
    wxString m_title;    // the failure message box's title; may stay empty
    wxString m_details;  // the refusing component's own error text; may stay empty
};

// The texts of a failed entry, copied.
struct SQueueError {
    wxString m_text;
    wxString m_title;
    wxString m_details;
};

// First in, first out; owns its entries.
class CQueue {
public:
    CQueue() = default;
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    void Push(CQueueEntry* entry) { m_entries.emplace_back(entry); }
    void Push(std::unique_ptr<CQueueEntry> entry) { m_entries.push_back(std::move(entry)); }
    // The first entry, now owned by the caller. Only when not empty.
    std::unique_ptr<CQueueEntry> Pop();
    bool IsEmpty() const { return m_entries.empty(); }
    size_t GetCount() const { return m_entries.size(); }

private:
    std::deque<std::unique_ptr<CQueueEntry>> m_entries;
};

// Queue results of OnFinished.
enum EQueueResult : int32_t {
    kQueueSucceeded = 0,
    kQueueCancelled = 1,
    kQueueFailed = 2,
};

// The owner's side of a run.
class IQueueProcessor {
public:
    // The queue ran empty. The owner may delete the processor here.
    virtual void OnFinished(int32_t result) = 0;
    // An entry failed to start (kind is always 2); error is valid during the call only.
    // The processor goes on after this returns, so the owner must not delete it here.
    virtual void OnError(int32_t kind, const SQueueError& error) = 0;
    virtual ~IQueueProcessor() = default;
};

// One run of one queue. GUI thread only.
class CQueueProcessor {
public:
    static constexpr int32_t kErrorKind = 2;

    CQueueProcessor(std::unique_ptr<CQueue> queue, IQueueProcessor* processor);
    CQueueProcessor(const CQueueProcessor&) = delete;
    CQueueProcessor& operator=(const CQueueProcessor&) = delete;
    ~CQueueProcessor();

    // Finishes the waiting entry, then runs entries until one waits or the queue is
    // empty. No effect from inside an entry's Execute or after the run was closed.
    void Run();
    // Close when abort is true, else Run.
    void Resume(bool abort);
    // Deletes the current entry and closes the run; nothing is reported.
    void Abort();
    // Deletes the current entry and every queued one; nothing is reported.
    void Close();

    // To append entries to a running queue; null once the run is closed.
    CQueue* GetQueue() { return m_queue.get(); }
    void SetError() { m_error = true; }
    void SetCancelled() { m_cancelled = true; }
    bool IsClosed() const { return !m_queue; }
    bool IsBusy() const { return m_busy; }
    // The entry started last and not yet finished (it may be waiting), or null.
    CQueueEntry* GetCurrent() const { return m_current.get(); }

private:
    // Starts the current entry; false when it failed to start.
    bool StartCurrent();

    std::unique_ptr<CQueue> m_queue;
    std::unique_ptr<CQueueEntry> m_current;
    IQueueProcessor* m_processor;  // not owned
    bool m_error = false;
    bool m_cancelled = false;
    bool m_busy = false;
};

}  // namespace Kivo::ProtocolManager
