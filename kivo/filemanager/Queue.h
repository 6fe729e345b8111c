#pragma once
// The ordered steps of one queue run and the progress object told about every step that
// is added, taken or dropped. GUI thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "kivo/filemanager/QueueEntries.h"

namespace Kivo::FileManager::Queue {

// Told about the steps of the attached queue. The owner deletes the implementation.
class IProgress {
public:
    virtual void Reset() = 0;
    virtual void Add(const CEntry& entry) = 0;
    // unexecuted: the step was dropped, not taken to run.
    virtual void Remove(const CEntry& entry, bool unexecuted) = 0;

protected:
    ~IProgress() = default;
};

class CQueue {
public:
    // Resets the progress object (may be null: the entries then count when merged).
    explicit CQueue(IProgress* progress = nullptr);
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    void Push(std::unique_ptr<CEntry> entry);
    void PushFront(std::unique_ptr<CEntry> entry);
    // Just before the first queued step of that type in the entry's partition; false (the
    // entry stays with the caller, nothing counted) when there is none.
    bool InsertBefore(int32_t type, std::unique_ptr<CEntry>&& entry);
    bool InsertBeforeEnd(std::unique_ptr<CEntry>&& entry) { return InsertBefore(kEnd, std::move(entry)); }
    // Before the partition's state step, or else before its state-and-file-list step.
    bool InsertBeforeState(std::unique_ptr<CEntry>&& entry);
    // The front step, handed to the caller; null when empty.
    std::unique_ptr<CEntry> Pop();
    // Deletes a queued step that will not run; false when it is not queued.
    bool Remove(const CEntry* entry);
    CEntry* Find(const SFileLocation& location) const;
    // Deletes every step without telling the progress object.
    void Clear() { m_entries.clear(); }

    size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }
    CEntry* At(size_t index) const { return index < m_entries.size() ? m_entries[index].get() : nullptr; }
    CEntry* Front() const { return At(0); }
    bool IsStarted() const { return m_started; }
    bool IsRecovery() const { return m_recovery; }
    void SetRecovery(bool recovery) { m_recovery = recovery; }
    bool HasDownloads() const { return m_downloads; }
    void SetDownloads(bool downloads) { m_downloads = downloads; }
    int32_t GetAttempt() const { return m_attempt; }
    void SetAttempt(int32_t attempt) { m_attempt = attempt; }
    int32_t GetLastType() const { return m_lastType; }
    int32_t GetLastPartition() const { return m_lastPartition; }
    IProgress* GetProgress() const { return m_progress; }

private:
    void Counted(const CEntry& entry);

    // A deque: runs take their steps from the front, and merges insert near the back.
    std::deque<std::unique_ptr<CEntry>> m_entries;
    int32_t m_lastType = kNoEntry;
    int32_t m_lastPartition = -1;
    bool m_started = false;
    bool m_recovery = false;
    bool m_downloads = false;
    int32_t m_attempt = 0;
    IProgress* m_progress;
};

}  // namespace Kivo::FileManager::Queue
