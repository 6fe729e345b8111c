/*
 * Draws the waveform plot from two bitmaps and turns native window input into calls on a plot
 * model and a mouse handler. The back image holds the plot without the play cursor, and the front
 * image is that picture with the cursor on top, so a cursor move restores and redraws a few
 * columns instead of the whole plot. Play position notices are queued to the window and taken up
 * on the GUI thread, where they lead to a repaint of those columns. Mouse input is repacked for
 * the handler, and results go out to the parent as graph events. The model's pending redraw level
 * decides which way a paint goes, so a change to the picture must request a full redraw.
 */
#include "src/panel/graph/PnlWavePlot.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/thread.h>

#include "kivo/app/GuiHost.h"
#include "src/framework/colour/ColourConstants.h"
#include "src/framework/colour/ui/GuiColours.h"
#include "src/panel/graph/CurveDraw.h"
#include "src/panel/graph/ElementDraw.h"
#include "src/panel/graph/GridLines.h"
#include "src/panel/graph/TextMeasureDc.h"
#include "widgets/Theme.h"
#include "widgets/logic/ModifierKeys.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPnlWavePlot, Widgets::CPnlCustomBase);

wxBEGIN_EVENT_TABLE(CPnlWavePlot, Widgets::CPnlCustomBase)
    EVT_PAINT(CPnlWavePlot::OnPaint)
    EVT_SIZE(CPnlWavePlot::OnSize)
    EVT_MOUSE_EVENTS(CPnlWavePlot::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(CPnlWavePlot::OnCaptureLost)
    EVT_ERASE_BACKGROUND(CPnlWavePlot::OnEraseBackground)
    EVT_GESTURE_ZOOM(wxID_ANY, CPnlWavePlot::OnGesture)
wxEND_EVENT_TABLE()

namespace {

const wxColour kCursorColour(164, 175, 183);

// The cursor's pen, made once and shared by every plot.
const wxPen& CursorPen()
{
    // Built at the first call rather than during static initialisation, when the toolkit is not
    // yet running.
    static const wxPen pen(kCursorColour, 1, wxPENSTYLE_SOLID);
    return pen;
}

}  // namespace

// Leaves the object without a native window; the caller must follow with Create, as wx does for
// classes made through its dynamic class table.
CPnlWavePlot::CPnlWavePlot() { Init(); }

CPnlWavePlot::CPnlWavePlot(wxWindow* parent, wxWindowID id)
{
    // Has to precede Create: a size event uses m_timer, and Create itself passes the client size
    // to the model.
    Init();
    Create(parent, id, wxDefaultPosition, wxDefaultSize, 0);
}

CPnlWavePlot::~CPnlWavePlot()
{
    // wx requires a window to give up the mouse capture before it is destroyed.
    if (wxWindow::HasCapture())
        wxWindow::ReleaseMouse();
}

void CPnlWavePlot::Init()
{
    m_background = Widgets::CTheme::GetColour(0);
    m_timer = Kivo::GetClock().CreateTimer([this] { OnSettled(); });
    m_model.SetScale(Kivo::GetGuiScale());
    Bind(EVT_PLAY_POS, &CPnlWavePlot::OnPlayPos, this);
}

bool CPnlWavePlot::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    // Tells wx not to erase the background before a paint, which would flicker; Paint fills the
    // area from the front image.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    ApplyClientSize();
    return true;
}

// Besides invalidating the window this asks the model for a full redraw, without which Paint would
// only copy the existing images again. Code that wants just that copy calls wxPanel::Refresh
// directly, as Invalidate does. During a batched update the call is dropped.
void CPnlWavePlot::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (m_model.IsUpdating())
        return;
    m_model.RequestRedraw(Plot::CPlotModel::kRedrawFull);
    wxPanel::Refresh(eraseBackground, rect);
}

bool CPnlWavePlot::SetBackgroundColour(const wxColour& colour)
{
    m_background = colour;
    m_model.RequestRedraw(Plot::CPlotModel::kRedrawFull);
    return wxPanel::SetBackgroundColour(colour);
}

void CPnlWavePlot::SetCursorOverride(bool on)
{
    m_model.SetCursorOverride(on);
    SetPointerShape(on ? Plot::CPlotMouse::kShapeVertical : Plot::CPlotMouse::kShapeNormal);
}

// May be called from another thread: on the GUI thread the notice is handled at once, elsewhere a
// clone is queued, since the local event is gone when the method returns.
void CPnlWavePlot::ShowPlayCursor(bool on)
{
    if (!m_model.ShowPlayCursor(on))
        return;
    CPlayPosEvent event(1, this);
    if (wxIsMainThread())
        OnPlayPos(event);
    else
        wxQueueEvent(this, event.Clone());
}

void CPnlWavePlot::Invalidate()
{
    ++m_invalidates;
    // Without a native window there is nothing to repaint; Init already sets the model's scale
    // before Create.
    if (!GetHandle())
        return;
    // A cursor move invalidates its columns only: the rest of the window keeps its pixels.
    if (m_model.GetRedrawLevel() == Plot::CPlotModel::kRedrawCursor)
        InvalidateCursorColumns();
    else
        wxPanel::Refresh(false);
}

// The cursor's column and one on each side, clipped to the window: x = 100 gives columns 99 to
// 101, x = 0 gives 0 and 1. A cursor well outside gives an empty rectangle.
wxRect CPnlWavePlot::CursorColumns(int x) const
{
    const wxSize size = GetClientSize();
    return wxRect(x - 1, 0, 3, std::max(size.y, 1)).Intersect(wxRect(0, 0, std::max(size.x, 1), std::max(size.y, 1)));
}

void CPnlWavePlot::InvalidateCursorColumns()
{
    if (!GetHandle())
        return;
    // Both places need repainting: the drawn column to remove the old line, the current one to
    // show the new.
    for (const int x : {m_model.GetDrawnPlayX(), m_model.GetPlayX()}) {
        if (x == Plot::CPlotModel::kNoCursor)
            continue;
        const wxRect r = CursorColumns(x);
        if (!r.IsEmpty())
            wxPanel::Refresh(false, &r);
    }
}

// wxQueueEvent may be called from any thread and takes ownership of the event, so it must be on
// the heap and is not deleted here.
void CPnlWavePlot::PostPlayPosition() { wxQueueEvent(this, new CPlayPosEvent(0, this)); }

void CPnlWavePlot::OnPlayPos(CPlayPosEvent& event)
{
    // Turned off: the cursor's columns come back from the back image.
    if (event.GetKind() == 1) {
        m_model.RequestRedraw(Plot::CPlotModel::kRedrawCursor);
        return;
    }
    // Another plot's notice, or one that arrives after the cursor went off, passes on.
    if (event.GetSource() != this || !m_model.IsPlayCursorShown()) {
        event.Skip();
        return;
    }
    // A cursor redraw already pending did not invalidate again: add the new cursor's columns.
    const bool pending = m_model.IsRedrawPending();
    // OnPlayPosition stands first so that it runs whatever pending holds. pending was read before
    // it because the call may itself leave a redraw pending.
    if (m_model.OnPlayPosition() && pending && m_model.GetRedrawLevel() == Plot::CPlotModel::kRedrawCursor)
        InvalidateCursorColumns();
}

// ---- mouse ----

void CPnlWavePlot::SetPointerShape(int shape)
{
    if (const Widgets::CTheme* theme = Widgets::CTheme::Get())
        SetCursor(*theme->GetCursor(shape));
}

int CPnlWavePlot::GetPointerX() const { return ScreenToClient(wxGetMousePosition()).x; }

void CPnlWavePlot::SendCurve(const Plot::SCurveEventData& data)
{
    CGraphCurveEvent event(GetId());
    event.SetEventObject(this);
    event.m_action = data.action;
    event.m_viewStart = data.viewStart;
    event.m_viewEnd = data.viewEnd;
    event.m_pressFrame = data.pressFrame;
    event.m_deltaFrames = data.deltaFrames;
    event.m_deltaY = data.deltaY;
    ProcessWindowEvent(event);
}

void CPnlWavePlot::SendMarker(const Plot::SMarkerEventData& data)
{
    CGraphMarkerEvent event(GetId());
    event.SetEventObject(this);
    event.m_elementType = data.elementType;
    event.m_action = data.action;
    event.m_range = data.range;
    event.m_sourcePos = data.sourcePos;
    event.m_keys = Widgets::CModifierKeys(data.keys);
    ProcessWindowEvent(event);
}

// With post the handler runs later from the event queue, on a clone; otherwise it has finished by
// the time this returns, and its effects are already in place for the caller.
void CPnlWavePlot::SendMouse(const Plot::SMouseEventData& data, bool post)
{
    CGraphMouseEvent event(GetId());
    event.SetEventObject(this);
    event.m_x = data.x;
    event.m_relX = data.relX;
    event.m_frame = data.frame;
    event.m_sourcePos = data.sourcePos;
    event.m_action = data.action;
    event.m_elementType = data.elementType;
    event.m_continuous = data.continuous;
    event.m_keys = Widgets::CModifierKeys(data.keys);
    if (post)
        wxQueueEvent(this, event.Clone());
    else
        ProcessWindowEvent(event);
}

void CPnlWavePlot::OnMouse(wxMouseEvent& event)
{
    using Plot::SMouseInput;
    SMouseInput in;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN)
        in.kind = SMouseInput::kLeftDown;
    else if (type == wxEVT_LEFT_UP)
        in.kind = SMouseInput::kLeftUp;
    else if (type == wxEVT_LEFT_DCLICK)
        in.kind = SMouseInput::kLeftDClick;
    else if (type == wxEVT_RIGHT_DOWN)
        in.kind = SMouseInput::kRightDown;
    else if (type == wxEVT_RIGHT_UP)
        in.kind = SMouseInput::kRightUp;
    else if (type == wxEVT_MOTION)
        in.kind = SMouseInput::kMotion;
    else if (type == wxEVT_ENTER_WINDOW)
        in.kind = SMouseInput::kEnter;
    else if (type == wxEVT_LEAVE_WINDOW)
        in.kind = SMouseInput::kLeave;
    else if (type == wxEVT_MOUSEWHEEL)
        in.kind = SMouseInput::kWheel;
    else
        in.kind = SMouseInput::kOtherButton;
    in.x = event.GetX();
    in.y = event.GetY();
    in.leftDown = event.LeftIsDown();
    in.middleDown = event.MiddleIsDown();
    in.rightDown = event.RightIsDown();
    // The event's own flags, which simulated input sets as well.
    using Widgets::CModifierKeys;
    // The modifiers are combined as bits, so Ctrl and Shift together give kModControl | kModShift.
    in.keys = (event.AltDown() ? CModifierKeys::kModAlt : 0) | (event.ControlDown() ? CModifierKeys::kModControl : 0) |
              (event.ShiftDown() ? CModifierKeys::kModShift : 0);
    in.rotation = event.GetWheelRotation();
    in.axis = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL ? SMouseInput::kAxisHorizontal : SMouseInput::kAxisVertical;
    // wx 3.2 on GTK reports no continuous (touch-pad) flag: every wheel event is a notch.
    in.continuous = false;
    m_mouse.OnMouse(in);
}

// wx demands a handler for this event from a window that captures the mouse; it arrives when the
// capture is taken away, with no button-up to end a drag.
void CPnlWavePlot::OnCaptureLost(wxMouseCaptureLostEvent&) { m_mouse.OnCaptureLost(); }

void CPnlWavePlot::OnGesture(wxZoomGestureEvent& event)
{
    if (m_gestureHandler)
        m_gestureHandler->ProcessEvent(event);
}

// ---- size ----

void CPnlWavePlot::ApplyClientSize()
{
    m_model.SetScale(Kivo::GetGuiScale());
    const wxSize client = GetClientSize();
    m_model.SetClientSize(client.x, client.y);
}

void CPnlWavePlot::SendSizeEvent(Plot::SSize size)
{
    // Only the notice to the parent is held back while recording; the model has already taken the
    // new size.
    if (m_model.IsRecordingState())
        return;
    CGraphSizeEvent event(GetId());
    event.SetEventObject(this);
    event.m_size = size;
    ProcessWindowEvent(event);
}

void CPnlWavePlot::OnSize(wxSizeEvent& event)
{
    const Plot::SSize size{event.GetSize().x, event.GetSize().y};
    // A repeated event with the same size neither starts the timer nor notifies again.
    if (size != m_lastSizeEventSize) {
        m_lastSizeEventSize = size;
        ApplyClientSize();
        m_timer->StartOnce(kResizeSettleMs);
        SendSizeEvent(size);
    }
    event.Skip();
}

// The timer's second pass after a resize. It reads the client size afresh and sends the size event
// again, even if the size is the one already reported.
void CPnlWavePlot::OnSettled()
{
    ApplyClientSize();
    const wxSize client = GetClientSize();
    SendSizeEvent({client.x, client.y});
}

// ---- paint ----

void CPnlWavePlot::OnPaint(wxPaintEvent&)
{
    // wx needs a wxPaintDC in every paint handler, and the update region is valid only while that
    // handler runs.
    wxPaintDC dc(this);
    const wxRegion update = GetUpdateRegion();
    Paint(dc, &update);
}

// Brings the images up to date, then copies them to dc. A full redraw copies everything; otherwise
// the update region, the moved cursor's columns or the whole client area is copied, depending on
// whether a region is given and a redraw was pending.
void CPnlWavePlot::Paint(wxDC& dc, const wxRegion* update)
{
    // Read before TakeRedraw takes the request out of the model.
    bool asked = m_model.IsRedrawPending();
    int level = m_model.TakeRedraw();
    wxSize size = GetClientSize();
    // The images are replaced only when too small. At scale 1, shrinking from 800 to 500 wide
    // keeps them and growing to 900 makes new ones. New bitmaps hold no picture, so a full redraw
    // is forced, and sizes are raised to 1 because a bitmap cannot be empty.
    if (!m_front.IsOk() || m_front.GetWidth() < size.x || m_front.GetHeight() < size.y) {
        size.x = std::max(size.x, 1);
        size.y = std::max(size.y, 1);
        const double scale = GetContentScaleFactor();
        m_front.CreateWithDIPSize(size, scale, wxBITMAP_SCREEN_DEPTH);
        m_back.CreateWithDIPSize(size, scale, wxBITMAP_SCREEN_DEPTH);
        level = Plot::CPlotModel::kRedrawFull;
        asked = true;
    }
    if (level == Plot::CPlotModel::kRedrawFull && asked) {
        ++m_fullRedraws;
        {
            // The inner scope ends this DC and so releases m_back, which must not be selected in a
            // DC while it is drawn as a bitmap below.
            wxMemoryDC back(m_back);
            DrawAll(back);
        }
        wxMemoryDC front(m_front);
        front.DrawBitmap(m_back, 0, 0);
        // The copy has just wiped any cursor from the front image; DrawPlayCursor records the new
        // column if it draws one.
        m_model.SetDrawnPlayX(Plot::CPlotModel::kNoCursor);
        DrawPlayCursor(front);
        front.SelectObject(wxNullBitmap);
        dc.DrawBitmap(m_front, 0, 0);
        return;
    }
    // The back image stands: only the cursor moves on the front image.
    wxRect changed[2];
    // Must come before the DC below: MoveFrontCursor selects m_front into a DC of its own, and a
    // bitmap can be in only one at a time.
    const int count = MoveFrontCursor(changed);
    wxMemoryDC front(m_front);
    const auto copy = [&](const wxRect& r) { dc.Blit(r.x, r.y, r.width, r.height, &front, r.x, r.y); };
    if (update) {
        // Copies every damaged rectangle, not just the cursor's, since the window may also have
        // been uncovered.
        for (wxRegionIterator it(*update); it; ++it)
            copy(it.GetRect());
    } else if (asked) {
        for (int i = 0; i < count; ++i)
            copy(changed[i]);
    } else {
        copy(wxRect(0, 0, std::max(size.x, 1), std::max(size.y, 1)));
    }
}

// Fills changed with up to two rectangles and returns their count, 0 if the cursor stands where it
// was drawn. The old columns are restored before the new line is drawn because they can overlap:
// from 120 to 121 the restore covers 119 to 121 and would erase a line already drawn at 121.
int CPnlWavePlot::MoveFrontCursor(wxRect* changed)
{
    const int drawn = m_model.GetDrawnPlayX();
    const bool shown = !m_model.IsEmpty() && m_model.IsPlayCursorShown();
    const int x = shown ? m_model.GetPaintedPlayX() : Plot::CPlotModel::kNoCursor;
    if (x == drawn)
        return 0;
    int count = 0;
    wxMemoryDC front(m_front);
    if (drawn != Plot::CPlotModel::kNoCursor) {
        const wxRect r = CursorColumns(drawn);
        wxMemoryDC back(m_back);
        front.Blit(r.x, r.y, r.width, r.height, &back, r.x, r.y);
        changed[count++] = r;
        m_model.SetDrawnPlayX(Plot::CPlotModel::kNoCursor);
    }
    if (x != Plot::CPlotModel::kNoCursor) {
        DrawPlayCursor(front);
        changed[count++] = CursorColumns(x);
    }
    return count;
}

void CPnlWavePlot::DrawPlayCursor(wxDC& dc)
{
    const int x = m_model.GetPaintedPlayX();
    if (m_model.IsEmpty() || !m_model.IsPlayCursorShown() || x == Plot::CPlotModel::kNoCursor)
        return;
    dc.SetPen(CursorPen());
    for (int c = 0; c < m_model.Geometry().GetChannelCount(); ++c) {
        const Plot::SRect& r = m_model.Geometry().GetRect(c);
        // wx leaves out a line's end point, so y = 10 with height 100 covers rows 10 to 109,
        // exactly the channel's rectangle.
        dc.DrawLine(x, r.y, x, r.y + r.height);
    }
    // Remembered so that the next move knows which columns to restore from the back image.
    m_model.SetDrawnPlayX(x);
}
