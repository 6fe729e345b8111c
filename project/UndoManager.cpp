// Undo and redo by whole-project snapshots.

#include "project/UndoManager.h"

#include <algorithm>

#include "kivo/app/Services.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "project/ProjectManager.h"

namespace Project {

namespace {

// Means no checksum: stored snapshots carry it in kInstCrc, and RecordCrc leaves it out of the
// list.
constexpr uint32_t kNoCrc = 0xFFFFFFFFu;

}  // namespace

void CUndoStack::Push(std::unique_ptr<CProject> snapshot)
{
    snapshot->GetInstrument().SetParam(kInstCrc, CParamValue::UInt(kNoCrc));
    if (static_cast<int32_t>(m_snapshots.size()) >= kLimit) {
        m_snapshots.pop_front();
    }
    m_snapshots.push_back(std::move(snapshot));
}

void CUndoStack::PushOldest(std::unique_ptr<CProject> snapshot)
{
    // Push makes room by dropping the oldest; here the newcomer would be the oldest, so it is the
    // one let go.
    if (static_cast<int32_t>(m_snapshots.size()) >= kLimit) {
        return;
    }
    snapshot->GetInstrument().SetParam(kInstCrc, CParamValue::UInt(kNoCrc));
    m_snapshots.push_front(std::move(snapshot));
}

std::unique_ptr<CProject> CUndoStack::Pop()
{
    if (m_snapshots.empty()) {
        return nullptr;
    }
    std::unique_ptr<CProject> top = std::move(m_snapshots.back());
    m_snapshots.pop_back();
    return top;
}

void CUndoManager::Create()
{
    if (Kivo::TService<CUndoManager>::Get() == nullptr) {
        Kivo::TService<CUndoManager>::Install(new CUndoManager());
    }
}

void CUndoManager::Destroy()
{
    // The slot is emptied before the instance is deleted; with none installed, the delete of null
    // does nothing.
    delete Kivo::TService<CUndoManager>::Install(nullptr);
}

CUndoManager* CUndoManager::Get()
{
    return Kivo::TService<CUndoManager>::Get();
}

// The receiver is not owned and is told at once, so it can show the present state; null detaches
// it.
void CUndoManager::SetUI(IUndoUI* ui)
{
    m_ui = ui;
    Tell();
}

void CUndoManager::Tell()
{
    if (m_ui != nullptr) {
        m_ui->OnUndoStateChanged();
    }
}

// Without a current project only the skip and the restoring flag are reset, and the stacks stay as
// they are.
void CUndoManager::Reset()
{
    m_skipCount = 0;
    if (CProject* project = GetCurrentProject()) {
        RecordCrc(*project);
        Push(*project);
    }
    m_restoring = false;
}

void CUndoManager::Clear()
{
    m_undo.Clear();
    m_redo.Clear();
    m_crcList.clear();
}

void CUndoManager::KeepAsOldest(std::unique_ptr<CProject> snapshot)
{
    if (snapshot) {
        m_undo.PushOldest(std::move(snapshot));
        Tell();
    }
}

void CUndoManager::SkipNext()
{
    if (m_skipCount == 0) {
        m_skipCount = 1;
    }
}

void CUndoManager::RecordCrc(const CProject& project)
{
    const uint32_t crc = project.GetInstrumentParamValue(kInstCrcProj).AsUInt();
    // Only the last entry is compared, so a checksum that returns later is listed again: A, B, A.
    if (crc != kNoCrc && (m_crcList.empty() || m_crcList.back() != crc)) {
        m_crcList.push_back(crc);
    }
}

bool CUndoManager::HasProjectCrc(uint32_t crc) const
{
    return std::find(m_crcList.begin(), m_crcList.end(), crc) != m_crcList.end();
}

void CUndoManager::OnProjectSync(CProject& project, const CSyncInfo& info)
{
    RecordCrc(project);
    if (Classify(project, info)) {
        Push(project);
    }
    // Cleared after Push, which reads it, and also when the notification was no edit; otherwise
    // the next real edit would keep a stale redo stack.
    m_restoring = false;
}

bool CUndoManager::Classify(const CProject& project, const CSyncInfo& info)
{
    const size_t n = info.GetItems().size();
    // Tested first, so a pending skip is used up by the next notification even if that would not
    // have counted.
    if (m_skipCount == 1) {
        m_skipCount = 0;
        return false;
    }
    if (!project.IsFocusValid()) {
        return false;
    }
    if (n == 1 && (info.IsFocusChanged(kFocusNoteID) || info.IsSystemChanged(kSystemVsmpSize) ||
                   info.IsInstrumentChanged(kInstCrc) || info.IsInstrumentChanged(kInstCrcProj))) {
        return false;
    }
    if (n == 2 && info.IsInstrumentChanged(kInstCrc) && info.IsInstrumentChanged(kInstCrcProj)) {
        return false;
    }
    if (info.IsEmpty()) {
        return false;
    }
    if (info.IsGraphLevel()) {
        CSyncInfo wide(info);
        wide.SetAnyId(kSyncZone);
        wide.SetAnyId(kSyncStroke);
        if (!wide.HasChanged(kSyncZone) && !wide.HasChanged(kSyncStroke)) {
            return false;  // a redraw only
        }
    }
    return true;
}

void CUndoManager::Push(const CProject& project)
{
    bool store = true;
    // The newest undo entry stands for the current state, so an equal project is not stored twice.
    if (const CProject* newest = m_undo.Top()) {
        store = newest->DiffersFrom(project);
    }
    if (store) {
        m_undo.Push(std::unique_ptr<CProject>(project.Clone()));
    }
    // A new edit ends the redo branch, even when nothing was stored; a state coming back from Undo
    // or Redo must leave it alone.
    if (!m_restoring) {
        m_redo.Clear();
    }
    Tell();
}

void CUndoManager::Undo()
{
    // The top entry is the current state, so an undo needs two. From A, B, C, C moves to redo and
    // B is restored; its notification pushes B again, leaving A, B and a redo of C.
    if (m_undo.GetCount() > 1) {
        m_redo.Push(m_undo.Pop());
        Restore(m_undo.Pop());
    }
    Tell();
}

void CUndoManager::Redo()
{
    // The current state is already on top of the undo stack, so it need not be saved before the
    // restore.
    if (!m_redo.IsEmpty()) {
        Restore(m_redo.Pop());
    }
    Tell();
}

// The current project keeps its own file path whatever the snapshot was named: a Save As
// after the snapshot must not be undone by an undo.
void CUndoManager::Restore(std::unique_ptr<CProject> snapshot)
{
    CProjectManager* manager = CProjectManager::Get();
    if (manager == nullptr) {
        return;
    }
    snapshot->SetName(manager->GetProject().GetName());
    CSyncInfo diff;
    if (manager->GetProject().Diff(*snapshot, diff).IsEmpty()) {
        // The project already is this state and no notification will come back to record
        // it (nor to clear the restoring flag): record it here.
        m_undo.Push(std::move(snapshot));
        return;
    }
    // Set before the replacement, so that the flag is up whenever its notification arrives. The
    // snapshot is freed on return; the undo entry is a fresh clone made by Push.
    m_restoring = true;
    manager->ReplaceProject(*snapshot);
}

}  // namespace Project
