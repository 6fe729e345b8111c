/*
 * Turns mouse events on the keyboard panel into hover feedback, drags and events for the view.
 * Hover hit tests a point and keeps one state object for the current hit; the mouse handlers pass
 * begin, drag and drop to that object. While m_dragging is set, motion goes to the state without a
 * new hit test, so the state lives through the whole drag. What should be shown comes back through
 * SetFeedback, which applies the differences from the last feedback to the engine preview, the
 * geometry's view state and the pointer changer.
 */
#include "keyboard/PanelController.h"

#include "keyboard/Engine.h"
#include "keyboard/PnlKbdEvent.h"
#include "kivo/app/Clock.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "project/Zone.h"

namespace Kbd {

namespace {

// When this holds during a press or a move, the handlers drop at once instead of carrying on with
// the drag.
bool CtrlOrShiftOnly(CModifierKeys m) { return m.IsControl(true) || m.IsShift(true); }

// Unchecked cast: the object numbers in the feedback must match the EPreviewSubject values.
EPreviewSubject Subject(int object) { return static_cast<EPreviewSubject>(object); }

}  // namespace

// ---- Pointer changer ----

CCursor::CCursor(CPanelController& panel)
    : m_panel(panel), m_timer(Kivo::GetClock().CreateTimer([this] { Apply(m_pending); }))
{
}

// Defined here because the header only forward declares ITimer, and the unique_ptr needs the full
// type to delete it.
CCursor::~CCursor() = default;

bool CCursor::IsPending() const { return m_timer && m_timer->IsRunning(); }

void CCursor::SetKind(int kind, SPoint point)
{
    // Stored before the early returns, so a delayed Apply uses the newest point.
    m_point = point;
    const bool mark = kind == kCursorShift || kind == kCursorCtrl;
    if (!mark && IsPending()) {
        // The running timer is left alone for the same kind; restarting it on each motion would
        // put the change off for as long as the mouse moves.
        if (kind == m_pending)
            return;
        m_timer->Stop();
    }
    // A pending change has been stopped by now, so crossing a border and coming back within the
    // delay leaves the pointer as it was. The shift and ctrl marks go on even when unchanged,
    // because their drawn position follows the mouse.
    if (kind == m_kind && !mark)
        return;
    if (kind > kCursorCtrl) {
        m_pending = kind;
        m_timer->Stop();
        m_timer->StartOnce(kDelayMs);
    } else {
        m_timer->Stop();
        Apply(kind);
    }
}

void CCursor::Apply(int kind)
{
    // The geometry's mark is 1 for shift, 2 for ctrl and 0 for none.
    m_panel.SetModifierMark(kind == kCursorShift ? 1 : kind == kCursorCtrl ? 2 : 0, m_point);
    m_panel.PnlInvalidate();
    if (kind != m_kind) {
        m_kind = kind;
        m_panel.PnlSetCursor(kind);
    }
}

// ---- Controller ----

CPanelController::CPanelController(CEngine& engine)
    : CKeyboardPanelBase(engine), m_hitTester(*this), m_state(std::make_unique<CDragDropNone>(*this)), m_cursor(*this)
{
}

CPanelController::~CPanelController() = default;

void CPanelController::Send(int kind, int area, int key, int stroke, bool post)
{
    CPnlKbdEvent event(kind, area, key, CModifierKeys().GetFlags());
    event.m_stroke = stroke;
    PnlSendEvent(event, post);
}

int CPanelController::GetAreaAt(SPoint point)
{
    // A separate tester leaves m_hitTester untouched by area queries.
    CHitTester tester(*this);
    return AreaOfHit(tester.HitTest(point));
}

void CPanelController::Hover(SPoint point)
{
    const SHitInfo& hit = m_hitTester.HitTest(point);
    // An equal hit keeps its state object, and with it whatever that object has gathered; only a
    // different hit replaces it.
    if (!hit.SameAs(m_lastHit)) {
        m_lastHit = hit;
        m_state = m_hitTester.CreateState(m_lastHit);
    }
    m_state->OnHover(point, CModifierKeys());
}

void CPanelController::ResetHover()
{
    // The hit is cleared together with the state; otherwise Hover would take a return to the old
    // hit as unchanged and keep the idle state.
    m_lastHit = SHitInfo{};
    m_state = std::make_unique<CDragDropNone>(*this);
    SetFeedback(SDragFeedback{});
}

void CPanelController::HoverAtMouse()
{
    SPoint p;
    if (!m_dragging && PnlGetMousePosition(p))
        Hover(p);
}

void CPanelController::OnLeftDown(SPoint point)
{
    const CModifierKeys modifiers;
    // Set before any event goes out, so that a HoverAtMouse call during its handling cannot
    // replace the state.
    m_dragging = true;
    if (!PnlHasCapture())
        PnlCaptureMouse();
    // On a result of 0 the press is sent to the view first and handled at once. As that may change
    // what lies under the point, Hover then picks the state anew and the drag begins on it.
    if (m_state->OnBeginDrag(point, modifiers) == 0) {
        int key = -1;
        if (GetKeyAt(point, key)) {
            Send(CPnlKbdEvent::kPress, GetAreaAt(point), key, kNoButton, false);
        } else {
            const int kind = GetStrokePartAt(point) == 1 ? CPnlKbdEvent::kActivate : CPnlKbdEvent::kPress;
            Send(kind, GetAreaAt(point), -1, GetStrokeAt(point), false);
        }
        Hover(point);
        m_state->OnBeginDrag(point, modifiers);
    }
    // Tested again because handling the press may have cancelled the drag.
    if (m_dragging) {
        if (CtrlOrShiftOnly(modifiers)) {
            m_state->OnDrop(point, modifiers);
            m_dragging = false;
        } else {
            m_state->OnDrag(point, modifiers);
        }
    }
    if (!m_dragging)
        Hover(point);
}

void CPanelController::OnMotion(SPoint point)
{
    if (!m_dragging) {
        Hover(point);
        return;
    }
    const CModifierKeys modifiers;
    if (CtrlOrShiftOnly(modifiers)) {
        m_state->OnDrop(point, modifiers);
        m_dragging = false;
    } else {
        m_state->OnDrag(point, modifiers);
    }
}

void CPanelController::EndDrag(SPoint point, bool cancel)
{
    if (PnlHasCapture())
        PnlReleaseMouse();
    if (m_dragging) {
        // A normal end drops; on a cancel only a zone border state is told, and other states end
        // without a drop.
        m_dragging = false;
        if (!cancel)
            m_state->OnDrop(point, CModifierKeys());
        else if (auto* border = dynamic_cast<CDragDropZoneBorder*>(m_state.get()))
            border->Cancel();
    }
    Hover(point);
    // The release is queued, and it is sent even if the drag had already ended through a modifier
    // drop.
    Send(CPnlKbdEvent::kRelease, GetAreaAt(point), -1, kNoButton, true);
}

void CPanelController::OnLeftUp(SPoint point) { EndDrag(point, false); }

void CPanelController::OnCaptureLost() { EndDrag(SPoint{-1, -1}, true); }

void CPanelController::OnLeftDClick(SPoint point)
{
    if (IsOnFocusZoneHeader(point)) {
        Send(CPnlKbdEvent::kActivate, GetAreaAt(point), -1, kNoButton, false);
        return;
    }
    SPoint mouse;
    int key = -1;
    // The key is looked up at the current mouse position, while the area comes from the event's
    // point.
    if (PnlGetMousePosition(mouse) && GetKeyAt(mouse, key))
        Send(CPnlKbdEvent::kPress, GetAreaAt(point), key, kNoButton, false);
}

void CPanelController::OnRightDown(SPoint point)
{
    if (m_dragging)
        return;
    const Project::CProject* project = Project::GetCurrentProject();
    const Project::CZone* focus =
        project && project->IsFocusValid() && project->HasFocus() ? project->GetFocusZone() : nullptr;
    int key = -1;
    int under = -1;
    const bool onKey = GetKeyAt(point, under);
    // The first match wins: focused zone's border or header, another zone's header, plain key,
    // then sample button. Headers and borders report the zone's root key, so a click on the
    // focused header above key 64 with root 60 sends 60. Border results 0 and 1 are the two sides;
    // 2 means none.
    if (focus && (GetBorderAt(point) < 2 || IsOnFocusZoneHeader(point))) {
        key = ZoneRootKey(*focus);
    } else if (onKey && IsOnZoneHeader(point) && project && project->IsFocusValid() &&
               project->GetZoneAtNote(under)) {
        key = ZoneRootKey(*project->GetZoneAtNote(under));
    } else if (onKey) {
        key = under;
    }
    if (key != -1) {
        Send(CPnlKbdEvent::kContext, GetAreaAt(point), key, kNoButton, true);
        return;
    }
    const int button = GetStrokeAt(point);
    if (button != kNoButton)
        Send(CPnlKbdEvent::kContext, GetAreaAt(point), -1, button, true);
}

void CPanelController::OnEnterWindow(SPoint point, bool leftDown)
{
    if (!leftDown || m_dragging)
        return;
    // The button was already down on entry, so a key hit is assumed without a hit test and a drag
    // starts on its state. No press event is sent.
    SHitInfo hit;
    hit.kind = kHitKey;
    if (!hit.SameAs(m_lastHit)) {
        m_lastHit = hit;
        m_state = m_hitTester.CreateState(m_lastHit);
    }
    const CModifierKeys modifiers;
    m_state->OnHover(point, modifiers);
    m_dragging = true;
    if (!PnlHasCapture())
        PnlCaptureMouse();
    m_state->OnBeginDrag(point, modifiers);
    if (CtrlOrShiftOnly(modifiers)) {
        m_state->OnDrop(point, modifiers);
        m_dragging = false;
    } else {
        m_state->OnDrag(point, modifiers);
    }
    if (!m_dragging)
        Hover(point);
}

void CPanelController::OnLeaveWindow()
{
    if (m_dragging)
        return;
    ResetHover();
    SPoint p;
    const SSize size = GetPanelSize();
    // A leave can arrive with the mouse still inside the panel; the hover is then restored. A
    // width of 100 accepts x from 0 to 99.
    if (PnlGetMousePosition(p) && p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height)
        Hover(p);
}

// ---- Feedback ----

void CPanelController::SetFeedback(const SDragFeedback& f)
{
    if (f == m_feedback)
        return;
    // This refers to m_feedback itself, so the new feedback may be stored only after all
    // comparisons.
    const SDragFeedback& last = m_feedback;
    if (f.cursor != last.cursor || f.cursorPoint != last.cursorPoint)
        m_cursor.SetKind(f.cursor, f.cursorPoint);

    CEngine& engine = GetEngine();
    if (f.previewOp != last.previewOp || f.previewObject != last.previewObject ||
        f.previewCheck != last.previewCheck || f.previewKey != last.previewKey) {
        if (f.previewOp == 1)
            engine.PreviewEdit(EPreviewOp::kCopy, Subject(f.previewObject), f.previewKey);
        else
            engine.ClearPreview();
        // The old preview is already cleared here. A move is shown for check 1 with any object,
        // but for check 2 only with objects 0 and 1; check 2 with a sample (2) stays cleared.
        if (f.previewOp == 0) {
            const bool zone = f.previewObject == 0 || f.previewObject == 1;
            if (f.previewCheck == 1 || (f.previewCheck == 2 && zone))
                engine.PreviewEdit(EPreviewOp::kMove, Subject(f.previewObject), f.previewKey);
        }
    }
    if (f.borderHighlight != last.borderHighlight)
        SetHoverBorder(f.borderHighlight);
    if (f.hoverKey != last.hoverKey)
        SetHoverKey(f.hoverKey);
    if (f.markKey != last.markKey)
        SetMarkKey(f.markKey);
    if (f.hoverSample != last.hoverSample || f.hoverSamplePart != last.hoverSamplePart)
        SetHoverStroke(f.hoverSample, f.hoverSamplePart == 1);
    if (f.rubberBand != last.rubberBand || f.bandStart != last.bandStart || f.bandEnd != last.bandEnd) {
        // Both corners belong to the band, whichever way it was drawn: x from 10 back to 4 gives x
        // 4 and width 7.
        const SRect rect{std::min(f.bandStart.x, f.bandEnd.x), std::min(f.bandStart.y, f.bandEnd.y),
                         std::abs(f.bandEnd.x - f.bandStart.x) + 1, std::abs(f.bandEnd.y - f.bandStart.y) + 1};
        SetRubberBand(f.rubberBand, rect);
        if (f.rubberBand) {
            const bool first = f.bandEnd.x >= f.bandStart.x;
            std::vector<int> keys;
            GetZonesInRect(rect, keys);
            // Zones take precedence: buttons are considered only when the band touches no zone.
            // SelectInRect uses the same order, so the selection matches the preview.
            if (!keys.empty()) {
                engine.PreviewZoneSelection(keys, first);
            } else {
                std::vector<int> buttons;
                GetStrokesInRect(rect, buttons);
                engine.PreviewStrokeSelection(buttons, first);
            }
        } else if (last.rubberBand) {
            engine.ClearPreview();
        }
    }
    m_feedback = f;
    PnlInvalidate();
}

bool CPanelController::CanApplyDrop(bool copy, int object, int key)
{
    return GetEngine().CanApplyDrop(copy ? EPreviewOp::kCopy : EPreviewOp::kMove, Subject(object), key);
}

void CPanelController::ApplyDrop(bool copy, int object, int key)
{
    GetEngine().ApplyDrop(copy ? EPreviewOp::kCopy : EPreviewOp::kMove, Subject(object), key);
}

void CPanelController::SelectInRect(const SRect& rect, bool extend)
{
    std::vector<int> keys;
    GetZonesInRect(rect, keys);
    if (!keys.empty()) {
        GetEngine().SelectZones(keys, extend);
        return;
    }
    std::vector<int> buttons;
    GetStrokesInRect(rect, buttons);
    // With neither zones nor buttons in the rectangle, the engine still receives the empty list.
    GetEngine().SelectStrokes(buttons, extend);
}

// ---- Help ----

int CPanelController::GetHelpTextId(SPoint point, int& y)
{
    if (!GetFocusFrameTop(point, y))
        y = GetZoneBarHeight();
    const bool modifier = !CModifierKeys().IsNone();
    const SDragFeedback& f = m_feedback;
    // The shown feedback decides before the point is tested, so a hovered key or border handle
    // keeps its own help id.
    if (f.hoverKey != -1)
        return modifier ? 16016 : 16015;
    if (f.borderHighlight == 0 || f.borderHighlight == 1)
        return modifier ? 16012 : 16011;
    int key = -1;
    if (GetKeyAt(point, key)) {
        const Project::CProject* project = Project::GetCurrentProject();
        const Project::CZone* zone = project ? project->GetZoneAtNote(key) : nullptr;
        if (!zone)
            return 16017;
        // The root key is tested before the focus, so the focused zone's root key gives 16013, not
        // 16019.
        if (ZoneRootKey(*zone) == key)
            return 16013;
        if (project->IsFocusValid() && project->HasFocus() && project->GetFocusZone() == zone)
            return 16019;
        return 16018;
    }
    if (GetStrokeAt(point) != kNoButton) {
        y = 0;
        return 16023;
    }
    return 15999;
}

}  // namespace Kbd
