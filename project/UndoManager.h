#pragma once
// Undo and redo by whole-project snapshots, and the list of project checksums the project
// has carried. One process-wide instance; GUI thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Project {

class CProject;
class CSyncInfo;

class IUndoUI {
public:
    virtual ~IUndoUI() = default;
    // The receiver asks CanUndo and CanRedo.
    virtual void OnUndoStateChanged() = 0;
};

// At most 30 snapshots, oldest first; a push onto a full stack drops the oldest.
class CUndoStack {
public:
    static constexpr int32_t kLimit = 30;

    // Takes the snapshot; its encoded-file checksum is cleared.
    void Push(std::unique_ptr<CProject> snapshot);
    std::unique_ptr<CProject> Pop();
    // Under every snapshot; dropped when the stack is full.
    void PushOldest(std::unique_ptr<CProject> snapshot);
    const CProject* Top() const { return m_snapshots.empty() ? nullptr : m_snapshots.back().get(); }
    int32_t GetCount() const { return static_cast<int32_t>(m_snapshots.size()); }
    bool IsEmpty() const { return m_snapshots.empty(); }
    void Clear() { m_snapshots.clear(); }

private:
    std::deque<std::unique_ptr<CProject>> m_snapshots;
};

class CUndoManager {
public:
    // Create makes an instance and installs it in the registry's slot (kivo/app/Services.h)
    // unless one is installed; Destroy removes the installed one and deletes it, so it is only
    // for what Create made. Tests install their own through a scoped guard instead.
    static void Create();
    static void Destroy();
    // The installed instance, or nullptr.
    static CUndoManager* Get();

    CUndoManager() = default;
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    void SetUI(IUndoUI* ui);
    // Records the current project as the newest state at once.
    void Reset();
    // Empties both stacks and the checksum list; the receiver is not told.
    void Clear();
    // Puts a state under the recorded ones: the first undo after an open returns to it.
    void KeepAsOldest(std::unique_ptr<CProject> snapshot);
    // The next change notification is ignored (calls do not add up).
    void SkipNext();
    // Called first for every change notification of the current project.
    void OnProjectSync(CProject& project, const CSyncInfo& info);
    void Undo();
    void Redo();
    bool CanUndo() const { return m_undo.GetCount() > 1; }
    bool CanRedo() const { return !m_redo.IsEmpty(); }
    bool HasProjectCrc(uint32_t crc) const;

    // True when the notification counts as an edit (and consumes a pending skip).
    bool Classify(const CProject& project, const CSyncInfo& info);
    int32_t GetUndoCount() const { return m_undo.GetCount(); }
    int32_t GetRedoCount() const { return m_redo.GetCount(); }

private:
    void RecordCrc(const CProject& project);
    void Push(const CProject& project);
    void Restore(std::unique_ptr<CProject> snapshot);
    void Tell();

    IUndoUI* m_ui = nullptr;
    CUndoStack m_undo;
    CUndoStack m_redo;
    int32_t m_skipCount = 0;
    bool m_restoring = false;
    std::vector<uint32_t> m_crcList;
};

}  // namespace Project
