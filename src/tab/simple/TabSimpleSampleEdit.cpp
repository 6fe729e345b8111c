// The one-page editor's sample editing commands: loop tuning and the copy of a loop to every
// stroke, the graph's events, zoom buttons, selection menu and context menu, the sample list's
// clicks and menu commands and the zone select button.
#include <vector>

#include <wx/xrc/xmlres.h>

#include "audio/AStroke.h"
#include "audio/ThumbFile.h"
#include "kivo/app/GuiHost.h"
#include "project/EditModes.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/tab/simple/GraphContextMenu.h"
#include "src/tab/simple/GraphEventRecords.h"
#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/WaveGraphAdapter.h"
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
// Both zoom buttons pass this same factor; the direction lies in calling the handler's ZoomIn or
// ZoomOut, so ZoomOut must not be given a reciprocal.
constexpr double kZoomStep = 1.1;

// A menu command processed at once through the page's handler chain, up to the main frame.
void ForwardMenu(wxWindow& page, int id)
{
    // ProcessEvent runs the handlers before it returns, unlike a queued event, so a caller can
    // store state such as m_selection just before the call and count on the handler reading it.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&page);
    page.GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// ---- Loop tuning and loop copy ----------------------------------------------------------

void CTabSimple::TuneLoop(int direction)
{
    // The pitch figures come from the rendered stroke, while the edit itself goes through m_edits
    // to the project; without a project, a rendering or a thumb file there is nothing to tune.
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    if (!m_edits.FocusedProject() || !rendering || !m_thumbFile)
        return;
    // The estimate is passed along with its confidence and the root frequency, so the choice of
    // the pitch to tune by stays in LoopTunePitch.
    const double pitch = TabSimple::LoopTunePitch(rendering->GetEstimatedPitch(), rendering->GetPitchConfidence(),
                                                  rendering->GetRootFrequency());
    const double step = TabSimple::LoopTuneStep(direction, rendering->GetSourceSampleRate(), pitch);
    // A step of exactly 0 means no change, and then no edit is made at all.
    if (step != 0.0)
        m_edits.TuneLoop(step, m_thumbFile);
}

void CTabSimple::OnMenuLoopCopyAll()
{
    m_edits.CopyLoopToAll();
    Context().Host().FocusCurrentTab();
}

// ---- Graph commands ---------------------------------------------------------------------

void CTabSimple::OnGraphMouse(CGraphMouseEvent& event)
{
    // The toolkit event is turned into a plain record here, which keeps the handler's logic free
    // of window event types. The curve and marker events below follow the same route.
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
    // A selection event is dealt with here first and then still goes to the handler like other
    // marker events.
    if (event.GetElementType() == kSelectionElement) {
        const SGraphRange range = event.GetRange();
        // Stored before the menu opens, because "Zoom Selection" is forwarded from inside this
        // method and OnMenuZoomSelection reads m_selection.
        m_selection = TabSimple::SelectionAfterMarker(event.GetAction(), range.first, range.last);
        if (TabSimple::ShowsSelectionMenu(event.GetAction(), range.first, range.last)) {
            const std::vector<Widgets::SMenuEntry> entries = {{kMenuZoomSelection, wxS("Zoom Selection")},
                                                              {kMenuImportSelection, wxS("Import Selection")}};
            // The pointer position is in screen coordinates and the menu is shown on the page,
            // hence the conversion to the page's client area.
            const int chosen = Widgets::GetPopupMenu().Show(*this, entries, ScreenToClient(wxGetMousePosition()));
            if (chosen != Widgets::IPopupMenu::kNoChoice)
                ForwardMenu(*this, chosen);
        }
    }
    // Runs after the menu's command has been processed, so the handler sees the event only once a
    // chosen zoom or import has finished.
    if (m_graphHandler)
        m_graphHandler->OnMarkerEvent(TabSimple::ToRecord(event));
}

void CTabSimple::OnMenuZoomSelection()
{
    // ZoomToRange also clears the graph's selection element, but m_selection keeps its range.
    if (m_graphHandler)
        m_graphHandler->ZoomToRange({m_selection.first, m_selection.second});
}

void CTabSimple::ZoomIn()
{
    // A handler alone is not enough: with no focused project the zoom buttons do nothing.
    if (m_edits.FocusedProject() && m_graphHandler)
        m_graphHandler->ZoomIn(kZoomStep);
}

void CTabSimple::ZoomOut()
{
    if (m_edits.FocusedProject() && m_graphHandler)
        m_graphHandler->ZoomOut(kZoomStep);
}

void CTabSimple::OnGraphContextMenu(double position)
{
    // Remembered before any early return. The marker and split commands in OnMenuGraph use this
    // position, because by then the pointer has moved on to the menu item.
    m_menuPosition = position;
    Project::CProject* project = m_edits.FocusedProject();
    if (!project || !m_graph)
        return;
    const std::vector<Widgets::SMenuEntry> entries =
        TabSimple::BuildGraphContextMenu(TabSimple::GraphMenuStateAt(*project->GetFocusStroke(), position));
    // The flag is raised before the menu shows and lowered through OnMenuClose, which is also
    // handed to the menu as a callback.
    if (m_graphAdapter)
        m_graphAdapter->SetPopupActive(true);
    const int chosen = Widgets::GetPopupMenu().Show(*m_graph, entries, m_graph->ScreenToClient(wxGetMousePosition()),
                                                    [this] { OnMenuClose(true); });
    // With no choice this method doesn't lower the popup flag itself; that is left to the callback
    // given to Show.
    if (chosen == Widgets::IPopupMenu::kNoChoice)
        return;
    // Lowered before the command is forwarded, so the command runs with the popup flag off. A
    // second call after the callback changes nothing, as it sets the same false again.
    OnMenuClose(true);
    ForwardMenu(*this, chosen);
}

void CTabSimple::OnMenuClose(bool graphContextMenu)
{
    // Passing false leaves the graph's flag untouched, so other menus can share this method.
    if (graphContextMenu && m_graphAdapter)
        m_graphAdapter->SetPopupActive(false);
}

void CTabSimple::OnMenuGraph(int id)
{
    Project::CProject* project = m_edits.FocusedProject();
    if (!project || !m_graphHandler)
        return;
    const int32_t focusedId = project->GetFocusStrokeId();
    TabSimple::CGraphHandler& graph = *m_graphHandler;
    switch (id) {
    // The zoom and vertical commands change only the view, through the handler; the marker and
    // sample commands below edit the project through m_edits.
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
        // The argument is a magnification. The handler stores its reciprocal, here 0.1, and a
        // matching level of about 16.5 on its 0 to 100 scale.
        graph.SetVerticalZoom(10.0);
        break;
    case TabSimple::kMenuVerticalX100:
        graph.SetVerticalZoom(100.0);
        break;
    case TabSimple::kMenuMarkerStart:
        // The marker goes to the position kept when the context menu opened, not to where the
        // pointer is now.
        m_edits.SetMarker(TabSimple::CPageEdits::EMarker::kStart, m_menuPosition, m_thumbFile);
        break;
    case TabSimple::kMenuMarkerLoopBegin:
        m_edits.SetMarker(TabSimple::CPageEdits::EMarker::kLoopStart, m_menuPosition, m_thumbFile);
        break;
    case TabSimple::kMenuMarkerStop:
        m_edits.SetMarker(TabSimple::CPageEdits::EMarker::kEnd, m_menuPosition, m_thumbFile);
        break;
    case TabSimple::kMenuEnableSample:
        m_edits.ActivateSample(focusedId);
        break;
    case TabSimple::kMenuRemoveSample:
        m_edits.RemoveStroke(focusedId);
        break;
    case TabSimple::kMenuReanalyzeRootKey:
        ReanalyzeRootKey();
        break;
    case TabSimple::kMenuSplitSample:
        // The cut is written before the import: the import adds a stroke and may move the focus.
        if (const std::optional<TabSimple::SSplit> split = m_edits.SplitAt(m_menuPosition, m_thumbFile)) {
            // The import command is given no range of its own, so the split's range becomes the
            // page's selection first. If SplitAt returns nothing, the selection stays and no
            // import is forwarded.
            m_selection = {split->first, split->last};
            ForwardMenu(*this, wxXmlResource::GetXRCID(wxS("ID_MENUITEM_IMPORT_SELECTION")));
        }
        break;
    default:
        break;
    }
}

// ---- Sample list and zone tools ---------------------------------------------------------

void CTabSimple::OnSampleClicked(int sampleIndex)
{
    // The row index is translated to a stroke id first; a row without a stroke ends the click
    // here.
    const std::optional<int32_t> id = m_edits.StrokeIdAt(sampleIndex);
    if (!id)
        return;
    const Widgets::CModifierKeys keys;
    // Toggle and range work on the stroke id, while a plain click moves the focus by row index.
    switch (TabSimple::SampleClickAction(keys.IsControl(true), keys.IsShift(true))) {
    case TabSimple::ESampleClick::kToggle:
        m_edits.ToggleStrokeSelection(*id);
        break;
    case TabSimple::ESampleClick::kRange:
        m_edits.SelectStrokeRange(*id);
        break;
    case TabSimple::ESampleClick::kFocus:
        FocusSampleAt(sampleIndex, true);
        break;
    }
}

void CTabSimple::OnMenuActivateSample()
{
    // Acts on the one stroke at m_menuStrokeIndex, even if several are selected.
    if (const std::optional<int32_t> id = m_edits.StrokeIdAt(m_menuStrokeIndex))
        m_edits.ActivateSample(*id);
}

void CTabSimple::OnMenuRemoveSamples()
{
    // The id serves only as a test that the menu's row still has a stroke; the removal covers the
    // whole selection. Clearing warnings below works the same way.
    if (m_edits.StrokeIdAt(m_menuStrokeIndex))
        m_edits.RemoveSelectedStrokes();
}

void CTabSimple::OnMenuClearWarnings()
{
    if (m_edits.StrokeIdAt(m_menuStrokeIndex))
        m_edits.ClearSelectedWarnings();
}

void CTabSimple::OnBtnZoneSelect()
{
    m_edits.SelectFocusedZone();
    Context().Host().FocusCurrentTab();
}

void CTabSimple::OnZonePanelClick() { m_edits.ClearSelection(); }
