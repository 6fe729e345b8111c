// The engine's previews of edits on a clone of the project, and the drops.
#include <algorithm>
#include <cmath>
#include <memory>

#include "keyboard/Engine.h"
#include "keyboard/PnlKbdEvent.h"
#include "project/CurrentProject.h"
#include "project/MediaFile.h"
#include "project/ParamSet.h"
#include "project/Project.h"
#include "project/StrokeEdit.h"
#include "project/SyncScope.h"

namespace Kbd {
namespace {

using Project::CProject;
using Project::ESelection;

// Several selected zones move as a block, whichever part was grabbed: the preview, the trial
// and the drop all treat them so, so that the drop does what the preview showed.
EPreviewSubject MoveSubject(const CProject& project, EPreviewSubject subject)
{
    return project.HasMultipleSelected(ESelection::kZones) ? EPreviewSubject::kZoneHeader : subject;
}

// Expects a subject that has been through MoveSubject: with several zones selected, even a grab on
// a root then transposes the block instead of rerooting it.
Project::EZoneMove MoveMode(EPreviewSubject subject)
{
    return subject == EPreviewSubject::kZoneRoot ? Project::EZoneMove::kReroot : Project::EZoneMove::kTranspose;
}

void RemoveSelectedZones(CProject& project)
{
    // A copy: every removal edits the selection.
    const std::vector<int32_t> ids = project.GetSelection(ESelection::kZones);
    // An id whose zone is already gone is skipped, so one removal may take others with it without
    // harm to the loop.
    for (int32_t id : ids)
        if (const Project::CZone* zone = project.GetZone(id))
            project.RemoveZoneAtKey(ZoneRootKey(*zone), Project::ERefocus::kKeep, Project::EMediaPurge::kKeep, true);
}

void AddDroppedFileSample(CProject& project, int key)
{
    // The media file is a default-constructed one; its id ties the new stroke to it.
    const int mediaId = project.AddMediaFile(Project::CMediaFile());
    Project::CStroke stroke;
    {
        Project::CStrokeEdit edit(stroke);
        edit.SetParam(Project::kStrokeIsEnabled, Project::CParamValue::Flag(true));
        edit.SetParam(Project::kStrokeFileID, Project::CParamValue::Int(mediaId));
    }
    project.AddStrokeAndUpdate(key, stroke, false);
    // The zone is looked up only after the stroke has been added. If no zone has key as its root,
    // nothing is enabled.
    if (Project::CZone* zone = project.GetZoneByRootKey(key))
        project.SetZoneParam(*zone, Project::kZoneIsEnabled, Project::CParamValue::Flag(true));
}

void Post(wxEvtHandler* view, const CPnlKbdEvent& event)
{
    // Queued for the view's event loop, never handled at once.
    if (view)
        wxQueueEvent(view, event.Clone());
}

}  // namespace

// Layout 1 is the one built for previews, and m_active = 1 selects it. The clone is only read
// here, so callers keep ownership and hand it to KeepCopy afterwards.
void CEngine::ShowPreview(const CProject& clone, int key)
{
    m_active = 1;
    BuildLayout(clone);
    if (m_layouts[1]->SetHighlightKey(key))
        InvalidatePanels();
}

// Runs the edit on a copy of the current project and lays out the result; the project itself is
// not changed. A move first looks for the trial that CanApplyDrop left for the same key. A move
// that fails is shown as a removal, through one nested call that cannot nest again because kRemove
// skips both move branches.
void CEngine::PreviewEdit(EPreviewOp op, EPreviewSubject subject, int key)
{
    const CProject* project = Project::GetCurrentProject();
    if (!project)
        return;
    m_active = 1;
    std::unique_ptr<CProject> clone;
    if (op == EPreviewOp::kMove) {
        const EPreviewSubject s = MoveSubject(*project, subject);
        // Only header moves ask for the trial, since CanApplyDrop stores no other kind. Asking
        // uses it up, whether it matches or not.
        if (std::unique_ptr<SMoveTrial> trial = s == EPreviewSubject::kZoneHeader ? TakeTrial(*project, key) : nullptr) {
            // The trial ran the preview's move on an equal clone: its outcome stands.
            if (!trial->moved) {
                PreviewEdit(EPreviewOp::kRemove, s, key);
                return;
            }
            // The layout is built before the clone is moved away; afterwards the clone serves as
            // the scratch copy for the next TakeCopy.
            ShowPreview(*trial->clone, key);
            KeepCopy(std::move(trial->clone));
            return;
        }
    }
    // Reached by copies, removals, root moves and moves without a matching trial: an older trial
    // is of no more use.
    m_trial.reset();
    clone = TakeCopy(*project);
    switch (op) {
    case EPreviewOp::kCopy:
        clone->CopySelectedZonesToKey(key);
        break;
    case EPreviewOp::kRemove:
        RemoveSelectedZones(*clone);
        break;
    case EPreviewOp::kMove: {
        const EPreviewSubject s = MoveSubject(*clone, subject);
        // For a header move these arguments must stay equal to those in CanApplyDrop, because its
        // trial stands in for this call.
        if (!clone->MoveSelectedZones(key, MoveMode(s), true, s != EPreviewSubject::kZoneRoot)) {
            // The removal preview makes the copy equal to the project again.
            KeepCopy(std::move(clone));
            PreviewEdit(EPreviewOp::kRemove, s, key);
            return;
        }
        break;
    }
    }
    ShowPreview(*clone, key);
    KeepCopy(std::move(clone));
}

void CEngine::PreviewFileDrop(int key)
{
    const CProject* project = Project::GetCurrentProject();
    if (!project)
        return;
    m_active = 1;
    std::unique_ptr<CProject> clone = TakeCopy(*project);
    AddDroppedFileSample(*clone, key);
    ShowPreview(*clone, key);
    KeepCopy(std::move(clone));
}

// Resets the anchors along with the active layout, so that the same selection can be previewed
// again. The scratch copy and the trial are left alone.
void CEngine::ClearPreview()
{
    if (m_zoneAnchor.first == -1 && m_zoneAnchor.second == -1 && m_active == 0)
        return;
    m_zoneAnchor = {-1, -1};
    m_sampleAnchor = {kNoButton, kNoButton};
    m_active = 0;
    InvalidatePanels();
}

void CEngine::PreviewZoneSelection(const std::vector<int>& rootKeys, bool focusFirst)
{
    const CProject* project = Project::GetCurrentProject();
    if (!project || rootKeys.empty())
        return;
    // The first and last keys stand for the whole list: after a preview with ends {60, 67},
    // another call with the same ends returns before anything is copied.
    const std::pair<int, int> ends{rootKeys.front(), rootKeys.back()};
    if (ends == m_zoneAnchor)
        return;
    m_zoneAnchor = ends;
    m_active = 1;
    std::unique_ptr<CProject> clone = TakeCopy(*project);
    SelectZones(*clone, rootKeys, focusFirst);
    // Called directly rather than through ShowPreview, as a selection has no target key to
    // highlight.
    BuildLayout(*clone);
    KeepCopy(std::move(clone));
}

void CEngine::PreviewStrokeSelection(const std::vector<int>& indices, bool focusFirst)
{
    const CProject* project = Project::GetCurrentProject();
    if (!project || indices.empty())
        return;
    const std::pair<int, int> ends{indices.front(), indices.back()};
    if (ends == m_sampleAnchor)
        return;
    m_sampleAnchor = ends;
    m_active = 1;
    std::unique_ptr<CProject> clone = TakeCopy(*project);
    SelectStrokes(*clone, indices, focusFirst);
    BuildLayout(*clone);
    KeepCopy(std::move(clone));
}

// The real selection and its preview share the static overload below, so both select by the same
// rules.
void CEngine::SelectZones(const std::vector<int>& rootKeys, bool focusFirst)
{
    if (CProject* project = Project::GetCurrentProject())
        SelectZones(*project, rootKeys, focusFirst);
}

void CEngine::SelectStrokes(const std::vector<int>& indices, bool focusFirst)
{
    if (CProject* project = Project::GetCurrentProject())
        SelectStrokes(*project, indices, focusFirst);
}

void CEngine::SelectZones(CProject& project, const std::vector<int>& rootKeys, bool focusFirst)
{
    if (rootKeys.empty())
        return;
    Project::CSyncScope scope(project, 0);
    project.ClearSelection();
    // The focus is set once before the zones are selected and again at the end. With {60, 64, 67}
    // it ends on 67, or on 60 if focusFirst is set; a key that is no zone's root selects nothing.
    project.FocusNote(rootKeys.front(), false);
    for (int key : rootKeys)
        if (const Project::CZone* zone = project.GetZoneByRootKey(key))
            project.Select(ESelection::kZones, zone->GetId());
    project.FocusNote(focusFirst ? rootKeys.front() : rootKeys.back(), true);
}

// The indices are positions in the focused zone's stroke list, not stroke ids: {0, 2} selects the
// first and third strokes. The old selection is cleared even when there is no focused zone to
// select from.
void CEngine::SelectStrokes(CProject& project, const std::vector<int>& indices, bool /*focusFirst*/)
{
    if (indices.empty())
        return;
    Project::CSyncScope scope(project, 0);
    project.ClearSelection();
    if (!project.IsFocusValid())
        return;
    const Project::CZone* zone = project.GetFocusZone();
    if (!zone)
        return;
    int position = 0;
    for (const auto& stroke : zone->GetStrokes()) {
        if (std::find(indices.begin(), indices.end(), position) != indices.end())
            project.Select(ESelection::kStrokes, stroke->GetId());
        ++position;
    }
}

// Answers by carrying out the move or copy on a scratch copy; other operations are accepted
// without a test. Although const, it changes m_trial and m_copy.
bool CEngine::CanApplyDrop(EPreviewOp op, EPreviewSubject subject, int key) const
{
    if (op != EPreviewOp::kMove && op != EPreviewOp::kCopy)
        return true;
    const CProject* project = Project::GetCurrentProject();
    if (!project)
        return false;
    // The old trial's clone becomes the scratch copy first, so TakeCopy can refill it instead of
    // cloning the project again.
    if (m_trial && m_trial->clone)
        KeepCopy(std::move(m_trial->clone));
    m_trial.reset();
    std::unique_ptr<CProject> clone = TakeCopy(*project);
    const bool several = clone->HasMultipleSelected(ESelection::kZones);
    const bool contiguousBefore = clone->IsSelectionContiguous(ESelection::kZones);
    const EPreviewSubject s = MoveSubject(*clone, subject);
    const bool byRoot = s == EPreviewSubject::kZoneRoot;
    const bool done = op == EPreviewOp::kMove ? clone->MoveSelectedZones(key, MoveMode(s), !byRoot, !byRoot)
                                              : clone->CopySelectedZonesToKey(key);
    // A drop that would tear a contiguous block of several zones apart is refused even though the
    // edit itself worked. A selection that already had gaps is not held to this.
    const bool ok = done && !(several && contiguousBefore && !clone->IsSelectionContiguous(ESelection::kZones));
    // A root move is not kept: the trial passes false as the third argument where the preview
    // passes true, so the two runs are not the same.
    if (op == EPreviewOp::kMove && !byRoot) {
        // The preview of the same step runs this very move: keep its outcome for it.
        m_trial = std::make_unique<SMoveTrial>();
        m_trial->moved = done;
        m_trial->key = key;
        if (done)
            m_trial->clone = std::move(clone);
        // The stamp comes from a static call, not from this project, so the state is recorded
        // after the clone's move, which could have changed it.
        m_trial->state = StateOf(*project);
    }
    // Null when the clone went into the trial. After a failed move the trial holds only moved =
    // false, and the clone comes back here.
    if (clone)
        KeepCopy(std::move(clone));
    return ok;
}

// Hands the scratch copy to the caller and leaves m_copy empty until KeepCopy returns it; a second
// call in between would make a full clone.
std::unique_ptr<CProject> CEngine::TakeCopy(const CProject& project) const
{
    if (!m_copy)
        return std::unique_ptr<CProject>(project.Clone());
    std::unique_ptr<CProject> copy = std::move(m_copy);
    // Overwrites whatever the previous preview did to the copy.
    copy->CopyFrom(project);
    return copy;
}

void CEngine::KeepCopy(std::unique_ptr<CProject> copy) const
{
    m_copy = std::move(copy);
}

// A short summary of the project, compared to tell whether a trial still applies, which spares a
// comparison of whole projects.
CEngine::SProjectState CEngine::StateOf(const CProject& project)
{
    SProjectState state;
    state.project = &project;
    state.stamp = Project::CParamSet::NextChangeStamp();
    state.zones = project.GetZoneCount();
    state.strokes = project.GetStrokeCount();
    state.media = project.GetMediaFileCount();
    state.focusZone = project.GetFocusZoneId();
    state.focusStroke = project.GetFocusStrokeId();
    state.focusNote = project.GetFocusNoteKey();
    state.zoneSelection = project.GetSelection(ESelection::kZones);
    state.strokeSelection = project.GetSelection(ESelection::kStrokes);
    return state;
}

std::unique_ptr<CEngine::SMoveTrial> CEngine::TakeTrial(const CProject& project, int key)
{
    // Moved out before the checks, so a trial is used at most once and a mismatch discards it.
    std::unique_ptr<SMoveTrial> trial = std::move(m_trial);
    if (!trial || trial->key != key || !(trial->state == StateOf(project)))
        return nullptr;
    return trial;
}

void CEngine::ApplyDrop(EPreviewOp op, EPreviewSubject subject, int key)
{
    // Trial and scratch copy are both freed, so the next preview starts from a new clone.
    m_trial.reset();
    m_copy.reset();
    const bool byRoot = subject == EPreviewSubject::kZoneRoot;
    if (op == EPreviewOp::kMove) {
        if (CProject* project = Project::GetCurrentProject()) {
            const EPreviewSubject s = MoveSubject(*project, subject);
            // The same mode and last argument as in the preview, but false as the third, and on
            // the current project itself.
            project->MoveSelectedZones(key, MoveMode(s), false, s != EPreviewSubject::kZoneRoot);
        }
    } else if (op == EPreviewOp::kCopy) {
        // A copy is not made here but asked of the view, with area 2 for a root and 5 otherwise;
        // without a view nothing happens.
        Post(m_view, CPnlKbdEvent(CPnlKbdEvent::kCopyZones, byRoot ? 2 : 5, key));
    }
}

void CEngine::PostFilesDropped(int area, int key, const wxArrayString& files)
{
    Post(m_view, CPnlKbdEvent(CPnlKbdEvent::kFilesDropped, area, key, files));
}

}  // namespace Kbd
