/*
 * Turns pointer input over the plot into element drags, view pans, selections and hover feedback,
 * and reports them through the output as curve, marker and mouse events. OnMouse is the entry: the
 * handler for the input kind changes the drag state first, then SendMouseEvent reports the click
 * or wheel itself. m_dragState is 0 when idle, 1 while an element part is dragged and 2 while the
 * view is panned. A drag moves a private clone of the element, so the receiver of the events
 * decides whether the model follows. While the model is in a recording state events are dropped,
 * yet the drag state still advances.
 */
#include "src/panel/graph/core/PlotMouse.h"

#include <algorithm>
#include <cstdlib>

#include "audio/AData.h"
#include "kivo/app/Clock.h"
#include "widgets/logic/ModifierKeys.h"

namespace Plot {

namespace {

using Widgets::CModifierKeys;

bool HasKey(int32_t keys, int32_t flag) { return (keys & flag) != 0; }

}  // namespace

CPlotMouse::CPlotMouse(CPlotModel& model, IPlotMouseOutput& output) : m_model(model), m_output(output) {}

CPlotMouse::~CPlotMouse() { DropGrabbed(); }

// m_grabbed is a part inside a cloned element that this class owns, so the whole element is
// deleted, not the part. Clearing the pointer lets this run again with nothing grabbed.
void CPlotMouse::DropGrabbed()
{
    if (m_grabbed)
        delete m_grabbed->GetElement();
    m_grabbed = nullptr;
}

// Pixels the pointer must travel before a drag counts as moved; it grows with the scale and is
// truncated, so a scale of 1.5 gives 3.
int CPlotMouse::GetDragThreshold() const { return TruncToInt(m_model.Geometry().GetScale() * 2.0); }

// The override replaces the normal shape only; handle, pan and selection shapes pass through
// unchanged.
void CPlotMouse::SetShape(int shape)
{
    m_output.SetPointerShape(shape == kShapeNormal && m_model.GetCursorOverride() ? kShapeVertical : shape);
}

void CPlotMouse::Send(const SCurveEventData& data)
{
    if (!m_model.IsRecordingState())
        m_output.SendCurve(data);
}

void CPlotMouse::Send(const SMarkerEventData& data)
{
    if (!m_model.IsRecordingState())
        m_output.SendMarker(data);
}

void CPlotMouse::SendMouse(const SMouseEventData& data, bool post)
{
    if (!m_model.IsRecordingState())
        m_output.SendMouse(data, post);
}

// Without a curve the frame number itself serves as the source position.
double CPlotMouse::SourcePosOf(int32_t frame) const
{
    const NAudio::CAData* data = m_model.GetFirstData();
    return data ? data->ToSourcePos(frame) : double(frame);
}

void CPlotMouse::OnMouse(const SMouseInput& in)
{
    if (m_model.IsEmpty())
        return;
    // Kept because marker events are built without the input at hand.
    m_keys = in.keys;
    const bool dragBefore = m_dragState != 0;
    switch (in.kind) {
    case SMouseInput::kLeftDClick:
        OnDoubleClick(in);
        break;
    case SMouseInput::kLeftDown:
        StartDrag(in);
        break;
    case SMouseInput::kLeftUp:
        OnLeftUp(in);
        break;
    case SMouseInput::kMotion:
        if (in.AnyButtonDown())
            DragTo(in);
        else
            UpdateHover(in);
        break;
    case SMouseInput::kLeave:
        m_pointerInside = false;
        SetShape(kShapeNormal);
        m_hot.Clear();
        m_model.RequestRedraw(CPlotModel::kRedrawFull);
        break;
    case SMouseInput::kEnter:
        m_pointerInside = true;
        // The button may have gone down outside the plot; entering with it held starts the drag
        // here.
        if (m_dragState == 0 && in.leftDown)
            StartDrag(in);
        break;
    default:
        break;
    }
    SendMouseEvent(in, dragBefore);
}

void CPlotMouse::OnLeftUp(const SMouseInput& in)
{
    // Takes in the release position before the closing events. With Alt the handle stays where the
    // press or the last motion put it.
    if (!HasKey(in.keys, CModifierKeys::kModAlt))
        DragTo(in);
    // These steps must precede EndDrag, which drops the grabbed part and clears the view stored at
    // the press.
    if (m_dragState == 1) {
        if (m_grabbed)
            SetShape(m_grabbed->GetHoverCursor());
        SendMarkerEvent(2);
    } else if (m_dragState == 2) {
        SendPanEvent(2);
        SetShape(kShapeNormal);
    }
    EndDrag();
}

void CPlotMouse::SendMouseEvent(const SMouseInput& in, bool dragBefore)
{
    const CPlotGeometry& g = m_model.Geometry();
    const int snapped = g.Snap(in.x);
    SMouseEventData event;
    event.x = in.x;
    event.relX = g.GetWidth() > 0 ? double(snapped) / g.GetWidth() : 0.0;
    event.frame = g.PixelToFrame(snapped);
    event.sourcePos = SourcePosOf(event.frame);
    event.continuous = in.continuous;
    event.keys = in.keys;
    const bool still = m_dragState == 0 || !m_moved;
    switch (in.kind) {
    case SMouseInput::kLeftDown:
        if (still) {
            event.action = 2;
            SendMouse(event, true);
        }
        break;
    case SMouseInput::kLeftUp:
        if (still) {
            event.action = 3;
            SendMouse(event, true);
        }
        break;
    case SMouseInput::kRightDown:
        if (!dragBefore && m_dragState == 0) {
            m_rightPressed = true;
            event.action = 0;
            SendMouse(event, true);
        }
        break;
    case SMouseInput::kRightUp:
        // A right release is reported only if its press was, so a press made during a drag yields
        // neither event.
        if (m_rightPressed) {
            event.action = 1;
            SendMouse(event, true);
        }
        m_rightPressed = false;
        break;
    case SMouseInput::kWheel:
        OnWheel(in, event);
        break;
    default:
        break;
    }
}

void CPlotMouse::OnWheel(const SMouseInput& in, SMouseEventData& event)
{
    const int64_t now = Kivo::GetClock().MonotonicMillis();
    const bool vertical = in.axis == SMouseInput::kAxisVertical;
    // Continuous scrolling keeps to one axis: an event on the other axis is dropped until
    // kWheelLockMs have passed since the last accepted one. Dropped events don't renew the lock.
    if (in.continuous) {
        const int other = vertical ? 0 : 1;
        if (m_wheelAxis == other && now - m_wheelTime < kWheelLockMs)
            return;
        m_wheelAxis = vertical ? 1 : 0;
        m_wheelTime = now;
    }
    if (vertical) {
        if (in.rotation == 0)
            return;
        event.action = in.rotation > 0 ? 4 : 5;
        SendMouse(event, true);
        return;
    }
    SCurveEventData curve;
    curve.action = 2;
    const SGraphRange view = m_model.GetVisibleRange();
    curve.viewStart = view.first;
    curve.viewEnd = view.last;
    curve.pressFrame = 0;
    // Horizontal scrolling is reported as a finished pan. At 10 frames per pixel a rotation of 120
    // gives -2400 frames when continuous and -6000 otherwise.
    const double factor = in.continuous ? 2.0 : 5.0;
    curve.deltaFrames = TruncToInt(-double(in.rotation) * m_model.Geometry().GetFramesPerPixel() * factor);
    curve.deltaY = 0;
    Send(curve);
}

void CPlotMouse::StartDrag(const SMouseInput& in)
{
    if (!m_output.HasCapture())
        m_output.CaptureMouse();
    const CPlotGeometry& g = m_model.Geometry();
    const int snapped = g.Snap(in.x);
    const int channel = g.ChannelAt(in.x, in.y);
    m_currentX = m_hoverX = snapped;
    m_currentPoint = m_pressPoint = m_refPoint = {snapped, in.y, channel};
    // With Alt, FindHandle picks by each element's nearest edge instead of a hit test, so a press
    // away from a handle can still grab one.
    const bool alt = HasKey(in.keys, CModifierKeys::kModAlt);
    if (HasKey(in.keys, CModifierKeys::kModShift) || m_model.GetSelectionMode()) {
        if (!m_model.GetSelectionEnabled()) {
            StartPan(in, channel);
            return;
        }
        // The old selection goes before a new one is added, and the range -1, -1 tells the
        // receiver that it is gone.
        if (m_model.FindElement(13)) {
            m_model.RemoveElements(13);
            SMarkerEventData removed;
            removed.elementType = 13;
            removed.action = 2;
            removed.range = {-1, -1};
            removed.sourcePos = 0.0;
            removed.keys = m_keys;
            Send(removed);
        }
        const int32_t f = g.PixelToFrame(snapped);
        // The new selection starts empty at the pressed frame, and one of its parts is grabbed at
        // once so the same drag stretches it.
        CElement* selection = m_model.AddElement(13, {f, f});
        if (selection) {
            GrabHandle(in, selection->GetPart(2), snapped);
            return;
        }
    } else if (CElementPart* handle = m_model.FindHandle({in.x, in.y, channel}, alt).part) {
        GrabHandle(in, *handle, snapped);
        return;
    }
    StartPan(in, channel);
}

void CPlotMouse::GrabHandle(const SMouseInput& in, CElementPart& handle, int snapped)
{
    DropGrabbed();
    m_dragState = 1;
    m_model.SetDragRunning(true);
    m_moved = false;
    m_viewAtPress = {0, 0};
    m_pressFrame = 0;
    // Distance from the handle to the pointer, kept during the drag so the handle doesn't jump.
    // Pressing at 103 on a handle at 100 gives 3, and moving to 110 puts it at 107.
    m_grabOffset = in.x - handle.GetPixel();
    m_grabbed = handle.CloneOwner();
    m_hot.Set(*m_grabbed);
    SetShape(m_grabbed->GetDragCursor());
    // Alt moves the handle straight to the pointer. m_moved is raised just for this call because
    // SendMarkerEvent drops action 2 otherwise; m_hoverX takes the handle's old pixel, so later
    // travel is measured from there.
    if (HasKey(in.keys, CModifierKeys::kModAlt)) {
        m_hoverX = handle.GetPixel();
        m_grabOffset = 0;
        m_grabbed->DragTo(snapped);
        m_moved = true;
        SendMarkerEvent(2);
        m_moved = false;
    } else {
        SendMarkerEvent(0);
    }
    m_model.RequestRedraw(CPlotModel::kRedrawFull);
}

void CPlotMouse::StartPan(const SMouseInput& in, int channel)
{
    m_dragState = 2;
    m_model.SetDragRunning(true);
    m_grabOffset = in.x;
    m_moved = false;
    // The view at the press goes out with each pan event, so the receiver can apply the total
    // frame shift to a fixed start.
    m_viewAtPress = m_model.GetVisibleRange();
    m_pressFrame = m_model.PixelToFrame(in.x);
    m_pressPoint = m_refPoint = {in.x, in.y, channel};
    m_verticalPanStarted = false;
    SendPanEvent(0);
    SetShape(kShapePanPress);
}

void CPlotMouse::DragTo(const SMouseInput& in)
{
    const CPlotGeometry& g = m_model.Geometry();
    const int snapped = g.Snap(in.x);
    const int t = GetDragThreshold();
    if (m_dragState == 2) {
        SetShape(m_verticalPanStarted ? kShapeVertical : kShapePan);
        m_currentX = snapped;
        m_currentPoint = {in.x, in.y, g.ChannelAt(in.x, in.y)};
        // Travel on either axis is enough, and m_moved then stays set even if the pointer returns
        // to the press point.
        if (std::abs(m_currentPoint.x - m_pressPoint.x) >= t || std::abs(m_currentPoint.y - m_pressPoint.y) >= t)
            m_moved = true;
        SendPanEvent(1);
        return;
    }
    if (snapped != m_currentX) {
        m_currentX = snapped;
        if (m_dragState == 1 && m_grabbed) {
            const int type = m_grabbed->GetElement()->GetType();
            int margin = -2;
            int offset = 0;
            // Type 13 may run slightly past the rectangle and ignores the grab offset; other types
            // stop inside it by a margin that depends on the label style.
            if (type != 13) {
                offset = m_grabOffset;
                margin = m_grabbed->m_labelStyle == 0 || m_grabbed->m_labelStyle == 3 ? 1 : 4;
            }
            const SRect& r = g.GetRect(0);
            int lo = r.x + 1 + margin;
            int hi = r.x + r.width - margin;
            // Shifting the limits by the offset, which is subtracted again below, bounds the
            // handle and not the pointer. With r.x 0, width 800, margin 1 and offset 3, the
            // pointer is held to 5..802 and the handle to 2..799. Type 10 bounds the pointer
            // instead.
            if (type != 10) {
                lo += offset;
                hi += offset;
            }
            // The lower limit wins when the rectangle is too narrow for both margins; std::clamp
            // would be undefined with lo above hi.
            const int x = snapped < lo ? lo : std::min(snapped, hi);
            if (std::abs(m_currentX - m_hoverX) >= t)
                m_moved = true;
            m_grabbed->DragTo(x - offset);
            m_model.RequestRedraw(CPlotModel::kRedrawFull);
            SendMarkerEvent(1);
        }
    }
    SetShape(m_dragState == 1 && m_grabbed ? m_grabbed->GetDragCursor() : kShapeNormal);
}

// Also runs when no drag is active, and then sends no pan or marker event. The closing event goes
// out before the fields it reads are reset.
void CPlotMouse::EndDrag()
{
    if (m_output.HasCapture())
        m_output.ReleaseMouse();
    // Removes the model's selection only; the grabbed clone still holds the range for the closing
    // event.
    m_model.RemoveElements(13);
    if (m_dragState == 2)
        SendPanEvent(3);
    else if (m_grabbed)
        SendMarkerEvent(3);
    DropGrabbed();
    m_dragState = 0;
    m_model.SetDragRunning(false);
    m_viewAtPress = {0, 0};
    m_pressFrame = 0;
    m_hoverX = m_currentX = m_output.GetPointerX();
    m_model.RequestRedraw(CPlotModel::kRedrawFull);
}

void CPlotMouse::OnCaptureLost()
{
    m_rightPressed = false;
    // A selection drag outlives the loss of capture; other drags end here with action 3 and no
    // action 2.
    if (m_dragState == 1 && m_grabbed && m_grabbed->GetElement()->GetType() == 13)
        return;
    EndDrag();
}

void CPlotMouse::UpdateHover(const SMouseInput& in)
{
    const CPlotGeometry& g = m_model.Geometry();
    const int snapped = g.Snap(in.x);
    if (HasKey(in.keys, CModifierKeys::kModShift)) {
        SetShape(kShapeSelect);
    } else {
        const SHitPoint p{in.x, in.y, g.ChannelAt(in.x, in.y)};
        if (CElementPart* handle = m_model.FindHandle(p, HasKey(in.keys, CModifierKeys::kModAlt)).part) {
            SetShape(handle->GetHoverCursor());
            m_hot.Set(*handle);
        } else {
            m_hot.Clear();
            SetShape(kShapeNormal);
        }
    }
    m_model.RequestRedraw(CPlotModel::kRedrawFull);
    // m_hoverX is also the origin for drag travel, but StartDrag sets it anew at each press.
    if (m_model.GetHoverLineEnabled() && snapped != m_hoverX) {
        m_hoverX = m_currentX = snapped;
        m_model.RequestRedraw(CPlotModel::kRedrawFull);
    }
}

void CPlotMouse::OnDoubleClick(const SMouseInput& in)
{
    const CPlotGeometry& g = m_model.Geometry();
    const SHitPoint p{in.x, in.y, g.ChannelAt(in.x, in.y)};
    CElementPart* best = nullptr;
    int bestDistance = 0;
    for (const auto& e : m_model.GetElements()) {
        CElementPart* part = e->HitTest(p, 2, g.GetScale());
        if (!part)
            continue;
        const int distance = std::abs(in.x - part->GetPixel());
        // The strict comparison keeps the earlier element when two parts are equally near.
        if (!best || distance < bestDistance) {
            best = part;
            bestDistance = distance;
        }
    }
    if (!best)
        return;
    const int snapped = g.Snap(in.x);
    SMouseEventData event;
    event.action = 6;
    event.elementType = best->GetElement()->GetType();
    event.x = in.x;
    event.relX = g.GetWidth() > 0 ? double(snapped) / g.GetWidth() : 0.0;
    event.frame = g.PixelToFrame(snapped);
    event.sourcePos = double(event.frame);
    event.keys = m_keys;
    SendMouse(event, false);
}

void CPlotMouse::SendPanEvent(int action)
{
    // Actions 1 and 2 need real movement, so a plain click yields only the opening and closing
    // events.
    if (!(m_moved || action == 0 || action == 3))
        return;
    SCurveEventData event;
    event.action = action;
    event.viewStart = m_viewAtPress.first;
    event.viewEnd = m_viewAtPress.last;
    event.pressFrame = m_pressFrame;
    // Frames are the total since the press, while deltaY below is the step since the last reported
    // one. At 10 frames per pixel, 30 pixels to the right give 300 frames.
    event.deltaFrames =
        TruncToInt(double(int64_t(m_currentX) - m_pressPoint.x) * m_model.Geometry().GetFramesPerPixel());
    int dy = m_currentPoint.y - m_refPoint.y;
    // Until vertical panning starts, the dead zone is taken off the travel: kDeadZone + 3 pixels
    // down reports 3. From then on steps count in full, so one more pixel reports 1.
    if (!m_verticalPanStarted)
        dy = dy > kDeadZone ? dy - kDeadZone : dy < -kDeadZone ? dy + kDeadZone : 0;
    if (dy != 0) {
        m_refPoint.y = m_currentPoint.y;
        m_verticalPanStarted = true;
    }
    event.deltaY = dy;
    Send(event);
}

void CPlotMouse::SendMarkerEvent(int action)
{
    if (!m_grabbed || !(m_moved || action == 0 || action == 3))
        return;
    const CElement& element = *m_grabbed->GetElement();
    // Dragging one end past the other can reverse them, so the range is sorted before it is sent.
    const int32_t lo = std::min(element.GetStart(), element.GetEnd());
    const int32_t hi = std::max(element.GetStart(), element.GetEnd());
    const NAudio::CAData* data = m_model.GetFirstData();
    const int32_t limit = data ? std::min(hi, data->GetEndFrame()) : hi;
    // Keeps both ends between 0 and the data's end: a drag from 500 to 200 with the data ending at
    // 400 sends 200..400. The inner max keeps the bounds in order when the limit is negative.
    auto clamp = [limit](int32_t v) { return std::clamp(v, int32_t(0), std::max(limit, int32_t(0))); };
    SMarkerEventData event;
    event.elementType = element.GetType();
    event.action = action;
    event.range = {clamp(lo), clamp(hi)};
    event.sourcePos = SourcePosOf(event.range.first);
    event.keys = m_keys;
    Send(event);
}

}  // namespace Plot
