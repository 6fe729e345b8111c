// The graph handler's answers to the graph's curve, marker and mouse events, the selection
// by position and the magnifier key.
#include <algorithm>
#include <cmath>

#include "audio/AData.h"
#include "kivo/app/GuiHost.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/tab/simple/logic/GraphHandler.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "widgets/logic/ModifierKeys.h"

using namespace Project;
using Widgets::CModifierKeys;

namespace TabSimple {

namespace {

// Event kinds and phases as the graph sends them.
enum : int { kCurvePress = 0, kCurveMove = 1, kCurveEnd = 2 };
// A drag runs begin, any number of moves, then drop, or abort alone; a drop is itself followed by
// an abort.
enum : int { kPhaseBegin = 0, kPhaseMove = 1, kPhaseDrop = 2, kPhaseAbort = 3 };
enum : int {
    kMouseContext = 0,
    kMouseClick = 3,
    kMouseWheelForward = 4,
    kMouseWheelBackward = 5,
    kMouseDoubleClick = 6,
};

bool Has(int32_t keys, int32_t flag) { return (keys & flag) != 0; }

}  // namespace

// Derives the menu flags from the focused stroke. With the loop on, the loop start divides start
// from stop positions: for start 100, loop start 400 and stop 900, position 300 allows start and
// loop begin but not stop. With the loop off, the same position allows start and stop.
SGraphMenuState GraphMenuStateAt(const CStroke& s, double position)
{
    const bool loop = s.GetParam(kStrokeLoopEnabled).AsBool();
    const double start = s.GetNumber(kStrokeStart), stop = s.GetNumber(kStrokeStop);
    const double loopStart = s.GetNumber(kStrokeLoopStart);
    SGraphMenuState state;
    state.setStart = position < (loop ? loopStart : stop);
    state.setLoopBegin = loop && start < position && position < stop;
    state.setStop = position > (loop ? loopStart : start);
    state.enableSample = !s.GetParam(kStrokeIsEnabled).AsBool();
    return state;
}

// A press clears the drag flag, and any move or end sets it again through PanZoom(). It stays set
// after the end, so OnMouseEvent() can tell a click that closes a pan from a plain one.
void CGraphHandler::OnCurveEvent(const Plot::SCurveEventData& e)
{
    if (!ValidFocusProject())
        return;
    if (e.action == kCurvePress) {
        m_curveDrag = false;
        return;
    }
    if (e.action != kCurveMove && e.action != kCurveEnd)
        return;
    PanZoom({e.viewStart, e.viewEnd}, e.pressFrame, e.deltaFrames, e.deltaY, e.action == kCurveEnd);
}

// Pans to the range the event carries and turns vertical travel into zoom level, ten units to one
// level. From level 3, a distance of 50 gives -2, which shows as level 0; dragging back must first
// use up those two levels. The end of the drag sets a negative level to 0.
void CGraphHandler::PanZoom(SGraphRange range, int32_t anchor, int32_t offset, int32_t verticalDistance, bool end)
{
    if (!m_graph)
        return;
    m_curveDrag = true;
    m_graph->BeginUpdate();
    m_graph->ZoomRangeAt(range, anchor, offset, 1.0);
    if (verticalDistance != 0) {
        // Stored unclamped while the drag lasts; only the factor is clamped.
        m_verticalLevel -= verticalDistance / 10.0;
        ApplyVerticalLevel();
    }
    RefreshView();
    if (end && m_verticalLevel < 0.0)
        m_verticalLevel = 0.0;
    m_graph->EndUpdate();
}

void CGraphHandler::MarkerMove(const Plot::SMarkerEventData& e)
{
    CProject* project = ValidFocusProject();
    if (!project)
        return;
    // The dereference relies on ValidFocusProject() returning a project only while it has a
    // focused stroke.
    CStroke& stroke = *project->GetFocusStroke();
    // Snapping needs the system setting on and Alt not held.
    const bool noSnap = Has(e.keys, CModifierKeys::kModAlt) || !project->GetSystemParam(kSystemLoopQuant).AsBool();
    const bool drop = e.action == kPhaseDrop;
    const double p1 = e.range.first, p2 = e.range.last;
    switch (e.elementType) {
    // Moves of this marker shift the range on the graph and in m_strokeList but leave the stroke
    // alone; the start is written on the drop. That is why m_dragWrote is not set here, and an
    // abort has no undo step to record.
    case kElementLoopStartMarker:
        if (!drop) {
            if (m_graph)
                m_graph->MoveRangeElement(stroke.GetId(), e.range.first);
            for (SStrokeSpan& span : m_strokeList)
                if (span.strokeId == stroke.GetId())
                    span.start = e.range.first;
            // Changing a start can break the list's order by start, so it is sorted again; spans
            // with equal starts keep their relative order.
            std::stable_sort(m_strokeList.begin(), m_strokeList.end(),
                             [](const SStrokeSpan& a, const SStrokeSpan& b) { return a.start < b.start; });
        } else {
            CMarkerEdit edit(*project, stroke, Shown(), noSnap, m_markerDrag, 0, m_handler.GraphHandler_GetLoopXFadePercent());
            edit.SetStart(p1);
            m_handler.GraphHandler_MarkerUpdated();
        }
        break;
    case kElementStartStop: {
        // Latches once a move has written the stroke; a drop leaves it as it was. The abort phase
        // reads it to decide whether an undo step is due.
        m_dragWrote = m_dragWrote || !drop;
        CMarkerEdit edit(*project, stroke, Shown(), noSnap, m_markerDrag, 0, m_handler.GraphHandler_GetLoopXFadePercent());
        edit.SetStart(p1);
        edit.SetEnd(p2);
        if (drop)
            m_handler.GraphHandler_MarkerUpdated();
        break;
    }
    case kElementLoopRegion: {
        m_dragWrote = m_dragWrote || !drop;
        CMarkerEdit edit(*project, stroke, Shown(), noSnap, m_markerDrag, 0, m_handler.GraphHandler_GetLoopXFadePercent());
        edit.SetLoopStart(p1);
        edit.SetEnd(p2);
        if (drop)
            m_handler.GraphHandler_MarkerUpdated();
        break;
    }
    default:
        break;
    }
}

void CGraphHandler::OnMarkerEvent(const Plot::SMarkerEventData& e)
{
    switch (e.action) {
    case kPhaseBegin:
        m_markerDrag = true;
        m_dragWrote = false;
        if (m_graph)
            m_graph->RemoveElements(e.elementType);
        return;
    case kPhaseAbort:
        // The moves wrote the stroke with the undo skip set: record them as one step, as a
        // drop does, or the next real change would be swallowed. The graph also ends every
        // drop with this phase; by then the drag is over.
        if (m_markerDrag && m_dragWrote)
            Kivo::GetGuiHost().ResetUndo();
        m_markerDrag = false;
        m_dragWrote = false;
        if (CProject* project = ValidFocusProject()) {
            if (m_graph)
                m_graph->BeginUpdate();
            // Begin removed the dragged elements from the graph, so the markers are drawn again
            // from the stroke's stored values, after an abort and after a drop alike.
            DrawMarkers(*project->GetFocusStroke(), false);
            if (m_graph) {
                m_graph->EndUpdate();
                m_graph->RefreshNow();
            }
        }
        return;
    case kPhaseMove:
    case kPhaseDrop:
        // Must run before the flags change below, because the marker edit is given m_markerDrag.
        MarkerMove(e);
        if (e.action == kPhaseDrop && ValidFocusProject()) {
            // True only if a begin was seen; it makes OnMouseEvent() ignore the click that follows
            // the drop.
            m_markerDragEnded = m_markerDrag;
            m_markerDrag = false;
            Kivo::GetGuiHost().ResetUndo();
        }
        return;
    default:
        return;
    }
}

void CGraphHandler::OnMouseEvent(const Plot::SMouseEventData& e)
{
    const double step = e.continuous ? 1.1 : 1.25;
    switch (e.action) {
    case kMouseContext: {
        if (CProject* project = ValidFocusProject()) {
            // The scope closes with this block, so the focus change is complete before the menu is
            // built.
            CSyncScope scope(*project, 1);
            const CStroke& s = *project->GetFocusStroke();
            // A position inside the focused stroke, ends included, keeps the focus even where
            // another stroke overlaps it.
            if (e.frame < s.GetNumber(kStrokeStart) || e.frame > s.GetNumber(kStrokeStop))
                SelectAt(e.frame, 0, 1);
        }
        m_handler.OnGraphContextMenu(e.sourcePos);
        break;
    }
    case kMouseClick:
        // Selects only for a click on no element that does not finish a marker or curve drag. The
        // marker flag is used up by one click, while the curve flag lasts until the next press.
        if (!m_markerDragEnded && !m_curveDrag && e.elementType == 0)
            SelectAt(e.frame, e.keys, 1);
        m_markerDragEnded = false;
        break;
    case kMouseWheelForward:
    case kMouseWheelBackward: {
        const bool forward = e.action == kMouseWheelForward;
        if (Has(e.keys, CModifierKeys::kModShift)) {
            StepVerticalZoom(forward ? step : -step);
        } else if (m_graph) {
            m_graph->BeginUpdate();
            if (forward)
                m_graph->ZoomInAt(step, e.frame);
            else
                m_graph->ZoomOutAt(step, e.frame);
            m_graph->EndUpdate();
            RefreshView();
        }
        break;
    }
    case kMouseDoubleClick:
        if (e.elementType == kElementRange)
            SelectAt(e.frame, 0, 0);
        break;
    default:
        break;
    }
}

// Finds the first stroke, in zone order, of the focused media file that contains the frame, both
// ends included. A miss clears the selection whatever keys are held, and Control wins over Shift.
void CGraphHandler::SelectAt(int32_t x, int32_t keys, int focusMode)
{
    CProject* project = GetCurrentProject();
    if (!project)
        return;
    const int32_t media = project->GetFocusMediaId();
    const CStroke* hit = nullptr;
    for (auto z = project->GetZoneBegin(); z != project->GetZoneEnd() && !hit; ++z)
        for (auto it = (**z).StrokeBegin(); it != (**z).StrokeEnd(); ++it) {
            const CStroke& s = **it;
            if (s.GetInt(kStrokeFileID) == media && s.GetInt(kStrokeStart) <= x && x <= s.GetInt(kStrokeStop)) {
                hit = &s;
                break;
            }
        }
    CSyncScope scope(*project, 0);
    if (!hit) {
        project->ClearSelection();
        return;
    }
    const bool focusOnly = focusMode != 0;
    if (Has(keys, CModifierKeys::kModControl)) {
        m_handler.GraphHandler_ToggleStroke(hit->GetId());
    } else if (Has(keys, CModifierKeys::kModShift)) {
        const CStroke* focused = project->GetFocusStroke();
        if (!focused)
            return;
        const int32_t focusedStart = focused->GetInt(kStrokeStart);
        const int32_t lo = std::min(x, focusedStart), hi = std::max(x, focusedStart);
        std::vector<int32_t> ids{focused->GetId()};
        // Takes spans that overlap the stretch between the focused start and the click; touching
        // is not enough. With the focus starting at 1000 and a click at 5000, a span 200 to 1000
        // stays out and 4800 to 6000 is taken.
        for (const SStrokeSpan& span : m_strokeList)
            if (span.end > lo && span.start < hi && span.strokeId != focused->GetId())
                ids.push_back(span.strokeId);
        const int32_t focusedId = focused->GetId();
        project->ClearSelection();
        project->SetSelection(ESelection::kStrokes, ids);
        project->FocusStroke(focusedId, focusOnly);
    } else {
        const int32_t id = hit->GetId();
        // Clicking a stroke that is already selected moves the focus without dropping the rest of
        // the selection.
        if (!project->IsSelected(ESelection::kStrokes, id))
            project->ClearSelection();
        project->FocusStroke(id, focusOnly);
    }
}

bool CGraphHandler::OnMagnifyKey(bool down, int32_t modifiers)
{
    if (!m_graph)
        return false;
    if (down) {
        const std::shared_ptr<NAudio::CAData> shown = Shown();
        // A held key repeats its press: the magnifier keeps it, so it types nowhere else.
        if (m_magnifierOn)
            return true;
        if (modifiers != 0 || !m_graph->IsPointerOverPlot() || !shown)
            return false;
        // Saved before zooming, so that releasing the key can return to this view.
        m_magnifierRange = m_graph->GetVisibleRange();
        const double span = double(m_magnifierRange.last) - m_magnifierRange.first;
        const double rate = shown->GetSampleRate();
        // Converts frames to milliseconds: at 48000 Hz, 9600 frames are 200 ms. A narrower view is
        // already closer than the magnifier would go, so the key is handled but nothing changes.
        if (rate > 0.0 && span / (rate * 0.001) >= 200.0) {
            m_magnifierOn = true;
            m_graph->SetMagnifier(true);
            m_graph->ZoomToMillisecondsAtPointer(200.0);
        }
        return true;
    }
    if (!m_magnifierOn)
        return false;
    m_magnifierOn = false;
    m_graph->SetMagnifier(false);
    const SGraphRange now = m_graph->GetVisibleRange();
    // Restores the saved view only if the present one is still narrower; a view widened meanwhile
    // to the saved width or more is kept. Subtracting as doubles avoids integer overflow on
    // extreme ranges.
    if (double(now.last) - now.first < double(m_magnifierRange.last) - m_magnifierRange.first)
        m_graph->SetVisibleRange(m_magnifierRange);
    return true;
}

}  // namespace TabSimple
