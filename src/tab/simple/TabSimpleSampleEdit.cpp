// The one-page editor's sample editing commands: loop tuning and the copy of a loop to every
// stroke, the graph's events, zoom buttons, selection menu and context menu, the sample list's
// clicks and menu commands and the zone select button.
#include <vector>

#include <wx/xrc/xmlres.h>

#include "audio/AStroke.h"
#include "audio/ThumbFile.h"
#include "audio/ThumbFileCache.h"
#include "kivo/app/GuiHost.h"
#include "project/EditModes.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/StrokeWarnings.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/tab/simple/GraphContextMenu.h"
#include "src/tab/simple/GraphEventRecords.h"
#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/WaveGraphAdapter.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/Markers.h"
#include "src/tab/simple/logic/SampleEditCommands.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/PopupMenu.h"
#include "widgets/Toggles.h"
#include "widgets/logic/ModifierKeys.h"

namespace {

// The graph's selection element.
constexpr int32_t kSelectionElement = 13;
constexpr double kZoomStep = 1.1;

Project::CProject* CurrentProject()
{
    Project::CProjectManager* manager = Project::CProjectManager::Get();
    return manager ? &manager->GetProject() : nullptr;
}

Project::CProject* FocusedProject()
{
    Project::CProject* project = CurrentProject();
    return project && project->IsFocusValid() ? project : nullptr;
}

// The shared overview of a stroke's media file, or none.
std::shared_ptr<NAudio::CAData> ThumbOf(const Project::CProject& project, const Project::CStroke& stroke)
{
    const int32_t mediaId = stroke.GetInt(Project::kStrokeFileID);
    const Project::CMediaFile* media = project.GetMediaFile(mediaId);
    if (!media)
        return nullptr;
    return NAudio::GetThumbFileCache().GetThumbFile(uint32_t(mediaId), media->GetFullName());
}

// A menu command processed at once through the page's handler chain, up to the main frame.
void ForwardMenu(wxWindow& page, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&page);
    page.GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// ---- Loop tuning and loop copy ----------------------------------------------------------

void CTabSimple::TuneLoop(int direction)
{
    Project::CProject* project = FocusedProject();
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    if (!project || !rendering || !m_thumbFile)
        return;
    const double pitch = TabSimple::LoopTunePitch(rendering->GetEstimatedPitch(), rendering->GetPitchConfidence(),
                                                  rendering->GetRootFrequency());
    const double step = TabSimple::LoopTuneStep(direction, rendering->GetSourceSampleRate(), pitch);
    if (step == 0.0)
        return;
    TabSimple::CMarkerEdit edit(*project, *project->GetFocusStroke(), m_thumbFile, true, false, 1);
    const double length = TabSimple::TunedLoopLength(edit.Markers().GetLoopLength(), step);
    edit.SetEnd(edit.Markers().GetLoopStart() + length);
}

void CTabSimple::OnMenuLoopCopyAll()
{
    if (Project::CProject* project = FocusedProject()) {
        Project::CStroke& focused = *project->GetFocusStroke();
        const TabSimple::SMarkers markers(focused, 0);
        TabSimple::SLoopCopySource source;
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
            project->SetStrokeParamValue(*stroke, Project::kStrokeFadeOutEnable, Project::CParamValue::Flag(fadeOut.AsBool()));
            project->SetStrokeParamValue(*stroke, Project::kStrokeLoopDecay, Project::CParamValue::Real(decay.GetNumber()));
            {
                TabSimple::CMarkerEdit edit(*project, *stroke, ThumbOf(*project, *stroke), false, false, 0);
                const TabSimple::SLoopCopyTarget target =
                    TabSimple::LoopCopyFor(source, edit.Markers().GetStart());
                edit.SetLoopOn(source.loopOn);
                edit.SetLoopStart(target.loopStart);
                edit.SetEnd(target.loopEnd);
                edit.SetXFadePercent(source.xfadePercent);
            }
            UpdateStrokeLoopDecay(*stroke);
        }
        UpdateInstrumentLoopDecay();
    }
    Kivo::GetGuiHost().FocusCurrentTab();
}

// ---- Graph commands ---------------------------------------------------------------------

void CTabSimple::OnGraphMouse(CGraphMouseEvent& event)
{
    if (m_graphHandler)
        m_graphHandler->OnMouseEvent(TabSimple::ToRecord(event));
}

void CTabSimple::OnGraphCurve(CGraphCurveEvent& event)
{
    if (m_graphHandler)
        m_graphHandler->OnCurveEvent(TabSimple::ToRecord(event));
}

void CTabSimple::OnGraphMarker(CGraphMarkerEvent& event)
{
    if (event.GetElementType() == kSelectionElement) {
        const SGraphRange range = event.GetRange();
        m_selection = TabSimple::SelectionAfterMarker(event.GetAction(), range.first, range.last);
        if (TabSimple::ShowsSelectionMenu(event.GetAction(), range.first, range.last)) {
            const std::vector<Widgets::SMenuEntry> entries = {{kMenuZoomSelection, wxS("Zoom Selection")},
                                                              {kMenuImportSelection, wxS("Import Selection")}};
            const int chosen = Widgets::GetPopupMenu().Show(*this, entries, ScreenToClient(wxGetMousePosition()));
            if (chosen != Widgets::IPopupMenu::kNoChoice)
                ForwardMenu(*this, chosen);
        }
    }
    if (m_graphHandler)
        m_graphHandler->OnMarkerEvent(TabSimple::ToRecord(event));
}

void CTabSimple::OnMenuZoomSelection()
{
    if (m_graphHandler)
        m_graphHandler->ZoomToRange({m_selection.first, m_selection.second});
}

void CTabSimple::ZoomIn()
{
    if (FocusedProject() && m_graphHandler)
        m_graphHandler->ZoomIn(kZoomStep);
}

void CTabSimple::ZoomOut()
{
    if (FocusedProject() && m_graphHandler)
        m_graphHandler->ZoomOut(kZoomStep);
}

void CTabSimple::OnGraphContextMenu(double position)
{
    m_menuPosition = position;
    Project::CProject* project = FocusedProject();
    if (!project || !m_graph)
        return;
    const std::vector<Widgets::SMenuEntry> entries =
        TabSimple::BuildGraphContextMenu(TabSimple::GraphMenuStateAt(*project->GetFocusStroke(), position));
    if (m_graphAdapter)
        m_graphAdapter->SetPopupActive(true);
    const int chosen = Widgets::GetPopupMenu().Show(*m_graph, entries, m_graph->ScreenToClient(wxGetMousePosition()),
                                                    [this] { OnMenuClose(true); });
    if (chosen == Widgets::IPopupMenu::kNoChoice)
        return;
    OnMenuClose(true);
    ForwardMenu(*this, chosen);
}

void CTabSimple::OnMenuClose(bool graphContextMenu)
{
    if (graphContextMenu && m_graphAdapter)
        m_graphAdapter->SetPopupActive(false);
}

void CTabSimple::OnMenuGraph(int id)
{
    Project::CProject* project = FocusedProject();
    if (!project || !m_graphHandler)
        return;
    Project::CStroke& focused = *project->GetFocusStroke();
    TabSimple::CGraphHandler& graph = *m_graphHandler;
    switch (id) {
    case TabSimple::kMenuZoomAudioFile:
        graph.ZoomAll();
        break;
    case TabSimple::kMenuZoomStartStop:
        graph.ZoomSample();
        break;
    case TabSimple::kMenuZoomStart:
        graph.ZoomStart();
        break;
    case TabSimple::kMenuZoomLoop:
        graph.ZoomLoop();
        break;
    case TabSimple::kMenuVerticalAll:
        graph.ResetVerticalZoom();
        break;
    case TabSimple::kMenuVerticalX10:
        graph.SetVerticalZoom(10.0);
        break;
    case TabSimple::kMenuVerticalX100:
        graph.SetVerticalZoom(100.0);
        break;
    case TabSimple::kMenuMarkerStart: {
        TabSimple::CMarkerEdit edit(*project, focused, m_thumbFile, false, false, 0);
        edit.SetStart(m_menuPosition);
        break;
    }
    case TabSimple::kMenuMarkerLoopBegin: {
        TabSimple::CMarkerEdit edit(*project, focused, m_thumbFile, false, false, 0);
        edit.SetLoopStart(m_menuPosition);
        break;
    }
    case TabSimple::kMenuMarkerStop: {
        TabSimple::CMarkerEdit edit(*project, focused, m_thumbFile, false, false, 0);
        edit.SetEnd(m_menuPosition);
        break;
    }
    case TabSimple::kMenuEnableSample:
        ActivateSample(focused.GetId());
        break;
    case TabSimple::kMenuRemoveSample:
        project->RemoveStroke(focused.GetId(), Project::ERefocus::kStrokeOfMedia);
        break;
    case TabSimple::kMenuReanalyzeRootKey:
        ReanalyzeRootKey();
        break;
    case TabSimple::kMenuSplitSample: {
        const std::optional<TabSimple::SSplit> split =
            TabSimple::SplitAt(m_menuPosition, focused.GetNumber(Project::kStrokeStop));
        if (!split)
            break;
        // The cut is written before the import: the import adds a stroke and may move the focus.
        {
            TabSimple::CMarkerEdit edit(*project, focused, m_thumbFile, false, false, 0);
            edit.SetEnd(split->cut);
            edit.Commit();
        }
        m_selection = {split->first, split->last};
        ForwardMenu(*this, wxXmlResource::GetXRCID(wxS("ID_MENUITEM_IMPORT_SELECTION")));
        break;
    }
    default:
        break;
    }
}

// ---- Sample list and zone tools ---------------------------------------------------------

void CTabSimple::OnSampleClicked(int sampleIndex)
{
    Project::CProject* project = CurrentProject();
    int32_t id = -1;
    if (!project || !GetStrokeIdAt(sampleIndex, id))
        return;
    const Widgets::CModifierKeys keys;
    switch (TabSimple::SampleClickAction(keys.IsControl(true), keys.IsShift(true))) {
    case TabSimple::ESampleClick::kToggle:
        ToggleStrokeSelection(id);
        break;
    case TabSimple::ESampleClick::kRange: {
        Project::CSyncScope scope(*project);
        project->SelectRange(Project::ESelection::kStrokes, project->GetFocusStrokeId(), id);
        break;
    }
    case TabSimple::ESampleClick::kFocus:
        FocusSampleAt(sampleIndex, true);
        break;
    }
}

void CTabSimple::ToggleStrokeSelection(int32_t strokeId)
{
    Project::CProject* project = CurrentProject();
    if (!project || !project->GetStroke(strokeId))
        return;
    const bool selected = project->IsSelected(Project::ESelection::kStrokes, strokeId);
    const int count = int(project->GetSelection(Project::ESelection::kStrokes).size());
    Project::CSyncScope scope(*project);
    switch (TabSimple::StrokeToggleFor(selected, count)) {
    case TabSimple::EStrokeToggle::kAdd:
        project->Select(Project::ESelection::kStrokes, strokeId);
        project->FocusStroke(strokeId, true);
        break;
    case TabSimple::EStrokeToggle::kRemove:
        if (project->GetFocusStrokeId() == strokeId) {
            const int32_t previous = project->GetPrevSelected(Project::ESelection::kStrokes, strokeId);
            if (previous >= 0)
                project->FocusStroke(previous, true);
        }
        project->Deselect(Project::ESelection::kStrokes, strokeId);
        break;
    case TabSimple::EStrokeToggle::kKeep:
        break;
    }
}

void CTabSimple::OnMenuActivateSample()
{
    int32_t id = -1;
    if (GetStrokeIdAt(m_menuStrokeIndex, id))
        ActivateSample(id);
}

void CTabSimple::OnMenuRemoveSamples()
{
    Project::CProject* project = CurrentProject();
    int32_t id = -1;
    if (!project || !GetStrokeIdAt(m_menuStrokeIndex, id))
        return;
    // A copy: every removal changes the selection.
    const std::vector<int32_t> selection = project->GetSelection(Project::ESelection::kStrokes);
    for (int32_t strokeId : selection)
        project->RemoveStroke(strokeId, Project::ERefocus::kStrokeOfMedia);
}

void CTabSimple::OnMenuClearWarnings()
{
    Project::CProject* project = CurrentProject();
    int32_t id = -1;
    if (!project || !GetStrokeIdAt(m_menuStrokeIndex, id))
        return;
    Project::CStrokeWarnings* warnings = Project::CStrokeWarnings::Get();
    if (!warnings)
        return;
    for (int32_t strokeId : project->GetSelection(Project::ESelection::kStrokes))
        warnings->ClearStroke(strokeId);
}

void CTabSimple::OnBtnZoneSelect()
{
    if (Project::CProject* project = FocusedProject()) {
        const Project::CZone& zone = *project->GetFocusZone();
        bool anyUnselected = false;
        for (auto stroke = zone.StrokeBegin(); stroke != zone.StrokeEnd(); ++stroke)
            anyUnselected = anyUnselected || !project->IsSelected(Project::ESelection::kStrokes, (*stroke)->GetId());
        const int zones = int(project->GetSelection(Project::ESelection::kZones).size());
        const int32_t zoneId = zone.GetId();
        Project::CSyncScope scope(*project);
        project->ClearSelection();
        if (TabSimple::ZoneSelectSelectsZone(anyUnselected, zones))
            project->Select(Project::ESelection::kZones, zoneId);
    }
    Kivo::GetGuiHost().FocusCurrentTab();
}

void CTabSimple::OnZonePanelClick() { ClearOpenProjectSelection(); }
