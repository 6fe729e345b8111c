// The one-page editor's engine: the samples of the focused zone, the root key, the markers of
// the focused stroke and the copies of loops and zone settings.
#include <algorithm>
#include <iterator>
#include <vector>

#include "audio/ThumbFileCache.h"
#include "project/EditModes.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/StrokeWarnings.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/Limits.h"
#include "src/framework/NoteNames.h"
#include "src/tab/simple/logic/ChangeRules.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/Markers.h"
#include "src/tab/simple/logic/PageEdits.h"
#include "src/tab/simple/logic/SampleEditRules.h"

namespace TabSimple {

namespace {

bool IsOn(const Project::CStroke& stroke) { return stroke.GetParam(Project::kStrokeIsEnabled).GetNumber() != 0.0; }

// The shared overview of a stroke's media file, or none.
std::shared_ptr<NAudio::CAData> ThumbOf(const Project::CProject& project, const Project::CStroke& stroke)
{
    // The file id is kept as a numeric parameter, so it is converted before the lookup. An id
    // without a media file gives null, and the callers below hand that null on to the marker edit
    // as its rendering.
    const int32_t mediaId = int32_t(stroke.GetParam(Project::kStrokeFileID).GetNumber());
    const Project::CMediaFile* media = project.GetMediaFile(mediaId);
    if (!media)
        return nullptr;
    return NAudio::GetThumbFileCache().GetThumbFile(uint32_t(mediaId), media->GetFullName());
}

}  // namespace

// ---- Samples of the focused zone --------------------------------------------------------

std::optional<int32_t> CPageEdits::StrokeIdAt(int n) const
{
    const Project::CProject* project = FocusedProject();
    // A negative index is refused before the iterator arithmetic below, and the count check
    // refuses the other end: with three strokes, 0 to 2 give an id, while 3 and -1 give none.
    if (!project || n < 0)
        return std::nullopt;
    const Project::CZone* zone = project->GetFocusZone();
    if (!zone || zone->GetStrokeCount() <= n)
        return std::nullopt;
    return (*(zone->StrokeBegin() + n))->GetId();
}

// One pass writes the switch of all the zone's strokes, on where the id matches and off elsewhere,
// so whatever was on before needs no lookup. The id must belong to the focused zone, since a
// foreign id matches nothing and leaves the whole zone's strokes off.
void CPageEdits::ActivateSample(int32_t strokeId)
{
    Project::CProject* project = FocusedProject();
    Project::CZone* zone = project ? project->GetFocusZone() : nullptr;
    if (!zone || zone->GetStrokeCount() == 0)
        return;
    Project::CSyncScope scope(*project);
    for (auto stroke = zone->StrokeBegin(); stroke != zone->StrokeEnd(); ++stroke)
        project->SetStrokeParamValue(**stroke, Project::kStrokeIsEnabled,
                                     Project::CParamValue::Flag((*stroke)->GetId() == strokeId));
    project->FocusStroke(strokeId, true);
}

// Say the enabled zone holds strokes 5, 6 and 7, with 6 on. A plain click on 6 switches 5 and 7
// off and disables the zone, leaving 6 itself on. The next click on 6 finds the zone off, skips
// the mute branch, makes 6 the sole enabled stroke again and enables the zone. With add true no
// switch is written at all.
void CPageEdits::FocusSampleAt(int sampleIndex, bool add)
{
    Project::CProject* project = FocusedProject();
    Project::CZone* zone = project ? project->GetFocusZone() : nullptr;
    const std::optional<int32_t> found = StrokeIdAt(sampleIndex);
    if (!zone || !found)
        return;
    const int32_t id = *found;
    Project::CStroke* target = project->GetStroke(id);
    if (!target)
        return;
    // Read before anything is written, because the mute test and the final re-enabling both depend
    // on the state the click found.
    const bool zoneOn = zone->GetParam(Project::kZoneIsEnabled).GetNumber() != 0.0;
    Project::CSyncScope scope(*project);
    if (!add && IsOn(*target) && zoneOn) {
        // A click on the active sample mutes the zone.
        for (auto stroke = zone->StrokeBegin(); stroke != zone->StrokeEnd(); ++stroke)
            if ((*stroke)->GetId() != id)
                project->SetStrokeParamValue(**stroke, Project::kStrokeIsEnabled, Project::CParamValue::Flag(false));
        // The mute path ends here, so it touches neither the focus nor the selection. The clicked
        // stroke keeps its own switch and is the one heard once the zone is enabled again.
        project->SetZoneEnabled(*zone, false, false);
        return;
    }
    if (!add)
        for (auto stroke = zone->StrokeBegin(); stroke != zone->StrokeEnd(); ++stroke)
            project->SetStrokeParamValue(**stroke, Project::kStrokeIsEnabled,
                                         Project::CParamValue::Flag((*stroke)->GetId() == id));
    // This applies with add as well: a stroke outside the selection drops the old selection before
    // it is focused, while a click on a selected stroke does not clear the group here.
    if (!project->IsSelected(Project::ESelection::kStrokes, id))
        project->ClearSelection();
    project->FocusStroke(id, add);
    // A click that activates a sample also revives a muted zone; otherwise the newly enabled
    // stroke would sit in a disabled one. Focusing with add leaves the zone's state alone.
    if (!add && !zoneOn)
        project->SetZoneEnabled(*zone, true, false);
}

std::optional<int32_t> CPageEdits::FocusForMenu(int sampleIndex)
{
    Project::CProject* project = GetProject();
    // StrokeIdAt asks for a valid focus itself, so a project without one ends here with none
    // although GetProject returned it.
    const std::optional<int32_t> id = project ? StrokeIdAt(sampleIndex) : std::nullopt;
    if (!id)
        return std::nullopt;
    Project::CSyncScope scope(*project, 1);
    // The test comes before the focus call so that it sees the selection as the user left it. A
    // menu opened on one of several selected strokes therefore still acts on the group.
    if (!project->IsSelected(Project::ESelection::kStrokes, *id))
        project->ClearSelection();
    project->FocusStroke(*id, true);
    return id;
}

void CPageEdits::ToggleStrokeSelection(int32_t strokeId)
{
    Project::CProject* project = GetProject();
    if (!project || !project->GetStroke(strokeId))
        return;
    // Both facts are taken before any change, and StrokeToggleFor turns them into add, remove or
    // keep. Adding also moves the focus to the stroke; keeping changes nothing.
    const bool selected = project->IsSelected(Project::ESelection::kStrokes, strokeId);
    const int count = int(project->GetSelection(Project::ESelection::kStrokes).size());
    Project::CSyncScope scope(*project);
    switch (StrokeToggleFor(selected, count)) {
    case EStrokeToggle::kAdd:
        project->Select(Project::ESelection::kStrokes, strokeId);
        project->FocusStroke(strokeId, true);
        break;
    case EStrokeToggle::kRemove:
        // When the focused stroke leaves the selection, the focus first passes to another selected
        // one. This must precede Deselect, because the previous entry is looked up relative to
        // strokeId while it is still selected. A negative result means there is none, and the
        // focus then stays where it is.
        if (project->GetFocusStrokeId() == strokeId) {
            const int32_t previous = project->GetPrevSelected(Project::ESelection::kStrokes, strokeId);
            if (previous >= 0)
                project->FocusStroke(previous, true);
        }
        project->Deselect(Project::ESelection::kStrokes, strokeId);
        break;
    case EStrokeToggle::kKeep:
        break;
    }
}

void CPageEdits::SelectStrokeRange(int32_t strokeId)
{
    if (Project::CProject* project = GetProject()) {
        Project::CSyncScope scope(*project);
        project->SelectRange(Project::ESelection::kStrokes, project->GetFocusStrokeId(), strokeId);
    }
}

void CPageEdits::RemoveSelectedStrokes()
{
    Project::CProject* project = GetProject();
    if (!project)
        return;
    // A copy: every removal changes the selection.
    const std::vector<int32_t> selection = project->GetSelection(Project::ESelection::kStrokes);
    for (int32_t strokeId : selection)
        project->RemoveStroke(strokeId, Project::ERefocus::kStrokeOfMedia);
}

void CPageEdits::RemoveStroke(int32_t strokeId)
{
    if (Project::CProject* project = GetProject())
        project->RemoveStroke(strokeId, Project::ERefocus::kStrokeOfMedia);
}

void CPageEdits::ClearSelectedWarnings()
{
    Project::CProject* project = GetProject();
    Project::CStrokeWarnings* warnings = Project::CStrokeWarnings::Get();
    if (!project || !warnings)
        return;
    // This walks the selection without the copy that RemoveSelectedStrokes takes, so nothing
    // called in the loop may change the selection.
    for (int32_t strokeId : project->GetSelection(Project::ESelection::kStrokes))
        warnings->ClearStroke(strokeId);
}

void CPageEdits::SelectFocusedZone()
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    const Project::CZone& zone = *project->GetFocusZone();
    // The strokes and the zone count must be examined before ClearSelection, after which all
    // strokes would count as unselected and the zone count would be zero. A zone without strokes
    // leaves this false.
    bool anyUnselected = false;
    for (auto stroke = zone.StrokeBegin(); stroke != zone.StrokeEnd(); ++stroke)
        anyUnselected = anyUnselected || !project->IsSelected(Project::ESelection::kStrokes, (*stroke)->GetId());
    const int zones = int(project->GetSelection(Project::ESelection::kZones).size());
    const int32_t zoneId = zone.GetId();
    Project::CSyncScope scope(*project);
    project->ClearSelection();
    if (ZoneSelectSelectsZone(anyUnselected, zones))
        project->Select(Project::ESelection::kZones, zoneId);
}

void CPageEdits::ClearSelection()
{
    if (Project::CProject* project = GetProject())
        project->ClearSelection();
}

void CPageEdits::FocusMediaFile(const wxString& fileName)
{
    Project::CProject* project = FocusedProject();
    if (!project || !project->HasFocusMediaFile())
        return;
    const Project::CMediaFile* chosen = nullptr;
    // The first file with that name in the project's order wins, and the walk stops there. An
    // unknown name, or the file already in focus, leaves the project untouched.
    for (auto media = project->MediaFileBegin(); media != project->MediaFileEnd() && !chosen; ++media)
        if ((*media)->GetFileName() == fileName)
            chosen = media->get();
    if (!chosen || chosen == project->GetFocusMediaFile())
        return;
    std::vector<SFileStroke> strokes;
    for (auto zone = project->GetZoneBegin(); zone != project->GetZoneEnd(); ++zone) {
        const bool enabled = (*zone)->GetParam(Project::kZoneIsEnabled).GetNumber() != 0.0;
        const Project::CZone& z = **zone;
        // Zones are walked forwards but the strokes inside each backwards: zones holding strokes
        // 1, 2 and 3, 4 give the order 2, 1, 4, 3. The enabled flag stored with a stroke is its
        // zone's, not the stroke's own switch. StrokeForFile makes the choice from this list.
        for (auto stroke = std::make_reverse_iterator(z.StrokeEnd()); stroke != std::make_reverse_iterator(z.StrokeBegin());
             ++stroke)
            strokes.push_back({(*stroke)->GetId(), int((*stroke)->GetParam(Project::kStrokeFileID).GetNumber()),
                               (*stroke)->GetParam(Project::kStrokeStart).GetNumber(), enabled});
    }
    if (const std::optional<int> id = StrokeForFile(strokes, chosen->GetId())) {
        Project::CSyncScope scope(*project);
        project->FocusStroke(*id, true);
    }
}

// ---- Root key ---------------------------------------------------------------------------

void CPageEdits::MoveFocusedStrokeToKey(int key)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    project->MoveStroke(project->GetFocusStrokeId(), int32_t(key), true);
    project->ClearSelection();
}

void CPageEdits::ClearZoneWarnings(int key)
{
    Project::CProject* project = GetProject();
    Project::CStrokeWarnings* warnings = Project::CStrokeWarnings::Get();
    if (!project || !warnings)
        return;
    // Warnings are cleared by root key rather than by zone id, so several selected zones are
    // translated one by one and ids without a zone are skipped. With one zone selected, or none,
    // the caller's key is used as it is.
    const std::vector<int32_t> zones = project->GetSelection(Project::ESelection::kZones);
    if (zones.size() > 1) {
        for (int32_t id : zones)
            if (const Project::CZone* zone = project->GetZone(id))
                warnings->ClearZone(int(zone->GetParam(Project::kZoneRootKey).GetNumber()));
    } else {
        warnings->ClearZone(key);
    }
}

void CPageEdits::InOneChange(const std::function<void()>& step)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    // The scope outlives the call to step, so what step edits falls within one change, and it also
    // closes if step throws. The function must not be empty, since calling an empty std::function
    // throws.
    Project::CSyncScope scope(*project);
    step();
}

std::optional<CPageEdits::SMessage> CPageEdits::ReanalyzeRootKey(double pitch, float confidence)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return std::nullopt;
    // The threshold itself passes: 0.85 goes on to the move, 0.84 returns the failure text with
    // the project unchanged.
    if (confidence < 0.85f)
        return SMessage{wxS("Reanalyze Root Key Failed"),
                        wxS("Unable to detected Root Key. Please adjust Sample range and try again.")};
    const int key = RootKeyOfPitch(pitch);
    const Project::CZone* zone = project->GetFocusZone();
    // Without a focused zone the root key becomes -1, which cannot equal a key inside the range,
    // so the comparison below does not block the move.
    const int rootKey = zone ? int(zone->GetParam(Project::kZoneRootKey).GetNumber()) : -1;
    const CLimits& limits = CLimits::GetOrDefault();
    // A key equal to the current root, or outside the limits, moves nothing, yet the detected note
    // is still reported below. For a root of 60 and an estimate of 60, the user sees the message
    // and the strokes stay. On a real move the focused stroke's warning goes first, then the whole
    // selection is moved.
    if (key != rootKey && key >= limits.GetLowKey() && key <= limits.GetHighKey()) {
        if (Project::CStrokeWarnings* warnings = Project::CStrokeWarnings::Get())
            warnings->ClearStroke(project->GetFocusStrokeId());
        project->MoveSelectedStrokes(key, false);
    }
    return SMessage{wxS("Reanalyze Root Key"), wxS("Sample Root Key detected: ") + NoteNameFromNumber(key)};
}

// ---- Markers of the focused stroke ------------------------------------------------------

void CPageEdits::SetMarker(EMarker marker, double position, const std::shared_ptr<NAudio::CAData>& rendering)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    // The page's current cross-fade percent goes in because no percent is set here, so moving a
    // marker also writes that percent to the stroke.
    CMarkerEdit edit(*project, *project->GetFocusStroke(), rendering, false, false, 0, m_loopXFadePercent);
    switch (marker) {
    case EMarker::kStart:
        edit.SetStart(position);
        break;
    case EMarker::kLoopStart:
        edit.SetLoopStart(position);
        break;
    case EMarker::kEnd:
        edit.SetEnd(position);
        break;
    }
}

void CPageEdits::TuneLoop(double step, const std::shared_ptr<NAudio::CAData>& rendering)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    CMarkerEdit edit(*project, *project->GetFocusStroke(), rendering, true, false, 1, m_loopXFadePercent);
    // The loop start stays fixed and the new length is turned into an end position. With a loop
    // start of 1000 and a tuned length of 210, the end is set to 1210.
    const double length = TunedLoopLength(edit.Markers().GetLoopLength(), step);
    edit.SetEnd(edit.Markers().GetLoopStart() + length);
}

std::optional<SSplit> CPageEdits::SplitAt(double position, const std::shared_ptr<NAudio::CAData>& rendering)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return std::nullopt;
    Project::CStroke& focused = *project->GetFocusStroke();
    // The qualification is needed: inside this method the plain name finds the member, which hides
    // the free function. The marker edit is created after this check, so a refused split writes
    // nothing.
    const std::optional<SSplit> split = TabSimple::SplitAt(position, focused.GetNumber(Project::kStrokeStop));
    if (!split)
        return std::nullopt;
    CMarkerEdit edit(*project, focused, rendering, false, false, 0, m_loopXFadePercent);
    edit.SetEnd(split->cut);
    // Committed before returning, so the focused stroke already ends at the cut when the caller
    // uses the returned range for the second part.
    edit.Commit();
    return split;
}

// ---- Copies -----------------------------------------------------------------------------

void CPageEdits::CopyLoopToAll()
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    Project::CStroke& focused = *project->GetFocusStroke();
    // The focused stroke's values are gathered before the first write, and the loop below works
    // from these copies. The focused stroke itself is left out of the targets by its id.
    const SMarkers markers(focused, 0, m_loopXFadePercent);
    SLoopCopySource source;
    source.loopOn = markers.IsLoopOn();
    source.start = markers.GetStart();
    source.loopStart = markers.GetLoopStart();
    source.loopLength = markers.GetLoopLength();
    source.xfadePercent = markers.GetXFadePercent();
    const Project::CParamValue fadeOut = focused.GetParam(Project::kStrokeFadeOutEnable);
    const Project::CParamValue decay = focused.GetParam(Project::kStrokeLoopDecay);
    const int32_t focusedId = focused.GetId();
    // The strokes first: the edits below never add or remove one, but keep the walk simple.
    std::vector<Project::CStroke*> others;
    for (auto zone = project->GetZoneBegin(); zone != project->GetZoneEnd(); ++zone)
        for (auto stroke = (*zone)->StrokeBegin(); stroke != (*zone)->StrokeEnd(); ++stroke)
            if ((*stroke)->GetId() != focusedId)
                others.push_back(&**stroke);
    Project::CSyncScope scope(*project);
    for (Project::CStroke* stroke : others) {
        // The fade-out switch is written ahead of UpdateStrokeLoopDecay, which derives the decay
        // flag from the fade-out and the loop together.
        project->SetStrokeParamValue(*stroke, Project::kStrokeFadeOutEnable, Project::CParamValue::Flag(fadeOut.AsBool()));
        project->SetStrokeParamValue(*stroke, Project::kStrokeLoopDecay, Project::CParamValue::Real(decay.GetNumber()));
        {
            // Each target is edited with the overview of its own media file, not the focused
            // one's. The inner block ends the edit's life before UpdateStrokeLoopDecay looks at
            // the stroke.
            CMarkerEdit edit(*project, *stroke, ThumbOf(*project, *stroke), false, false, 0, m_loopXFadePercent);
            // The target's own start goes into the calculation because strokes begin at different
            // places in their files; the source's absolute loop positions would not fit them.
            const SLoopCopyTarget target = LoopCopyFor(source, edit.Markers().GetStart());
            edit.SetLoopOn(source.loopOn);
            edit.SetLoopStart(target.loopStart);
            edit.SetEnd(target.loopEnd);
            edit.SetXFadePercent(source.xfadePercent);
        }
        UpdateStrokeLoopDecay(*stroke);
    }
    // Runs after the loop because the instrument's flag depends on the strokes' final state.
    UpdateInstrumentLoopDecay();
}

void CPageEdits::CopyZoneSettings(const Project::CZone* source, Project::CZone* target)
{
    using namespace Project;
    CProject* project = GetProject();
    if (!source || !target || !project || source->GetStrokeCount() == 0)
        return;
    CSyncScope scope(*project);
    for (int32_t param : {kZoneZoneMode, kZoneZonePlayback, kZoneIsOneShot})
        project->SetZoneParam(*target, param, source->GetParam(param));

    // Starting from the first stroke keeps this pointer valid when none is enabled; the count
    // check above guarantees that a first one exists. With switches off, on, on, the second stroke
    // is the source.
    const CStroke* from = source->StrokeBegin()->get();
    for (auto stroke = source->StrokeBegin(); stroke != source->StrokeEnd(); ++stroke)
        if (IsOn(**stroke)) {
            from = stroke->get();
            break;
        }
    // The source's percent must be known before its markers are built from it. It also becomes the
    // page's current percent, even if no target stroke is selected.
    const int percent = LoopXFadePercentOf(*from);
    m_loopXFadePercent = percent;
    const SMarkers markers(*from, 0, percent);
    const double loopLength = markers.GetLoopLength();
    // The loop is carried over as a distance from the start. A source starting at 1000 with its
    // loop at 5000 and a length of 2000 gives an offset of 4000; a target starting at 300 then
    // gets a loop from 4300 to 6300.
    const double loopOffset = markers.GetLoopStart() - markers.GetStart();
    const bool loopOn = markers.IsLoopOn();

    const std::vector<int32_t> selected = project->GetSelection(ESelection::kStrokes);
    std::vector<CStroke*> targets;
    // Selected strokes of other zones are filtered out here. If none of the target's strokes is
    // selected, the zone modes are still copied but no stroke changes.
    for (auto stroke = target->StrokeBegin(); stroke != target->StrokeEnd(); ++stroke)
        if (std::find(selected.begin(), selected.end(), (*stroke)->GetId()) != selected.end())
            targets.push_back(stroke->get());
    // The start, stop and loop positions are absent because they depend on the target's own file;
    // the marker edit below places the loop instead. A parameter added here is copied verbatim.
    static constexpr int32_t kCopied[] = {kStrokeLoopDecay,    kStrokeLoopDecayEnabled, kStrokeRelease,
                                          kStrokeFadeInEnable, kStrokeFadeInLength,     kStrokeFadeOutLength,
                                          kStrokeFadeOutRef,   kStrokeFadeOutMode,      kStrokeFadeOutEnable,
                                          kStrokeLoopDetune,   kStrokeStrength,         kStrokeGain,
                                          kStrokeDetune,       kStrokeAttackLen};
    for (CStroke* stroke : targets) {
        for (int32_t param : kCopied)
            project->SetStrokeParam(*stroke, param, from->GetParam(param), EStrokeSet::kPlain);
        {
            CMarkerEdit edit(*project, *stroke, ThumbOf(*project, *stroke), false, false, 0, m_loopXFadePercent);
            const double loopStart = edit.Markers().GetStart() + loopOffset;
            edit.SetLoopOn(loopOn);
            edit.SetLoopStart(loopStart);
            edit.SetEnd(loopStart + loopLength);
            edit.SetXFadePercent(percent);
            // The edit is committed before the decay flag is recomputed, so that
            // UpdateStrokeLoopDecay sees the new loop switch. That call also settles the decay
            // flag after the plain copy above.
            edit.Commit();
        }
        UpdateStrokeLoopDecay(*stroke);
    }
    UpdateInstrumentLoopDecay();
    project->RefreshGraph();
}

}  // namespace TabSimple
