/*
 * Connects a wxWidgets window to Kbd::CPanelController: mouse handlers convert the position to a
 * Kbd::SPoint and forward it, while the Pnl hooks let the controller act on the window in return.
 * Drawing is deferred. Invalidate sets m_redraw and requests a refresh, and OnPaint later renders
 * into m_buffer if the flag is set, then copies the buffer to the screen. Create registers the
 * panel with the engine, and the destructor undoes that.
 */
#include "keyboard/ui/PnlKeyboard.h"

#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

#include "keyboard/Engine.h"
#include "keyboard/PnlKbdEvent.h"
#include "keyboard/ui/DropTarget.h"
#include "kivo/app/ui/ContentScale.h"
#include "widgets/Theme.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPnlKeyboard, Widgets::CPnlCustomBase);

wxBEGIN_EVENT_TABLE(CPnlKeyboard, Widgets::CPnlCustomBase)
    EVT_PAINT(CPnlKeyboard::OnPaint)
    EVT_LEFT_DOWN(CPnlKeyboard::OnLeftDown)
    EVT_LEFT_DCLICK(CPnlKeyboard::OnLeftDClick)
    EVT_LEFT_UP(CPnlKeyboard::OnLeftUp)
    EVT_RIGHT_DOWN(CPnlKeyboard::OnRightDown)
    EVT_LEAVE_WINDOW(CPnlKeyboard::OnLeaveWindow)
    EVT_ENTER_WINDOW(CPnlKeyboard::OnEnterWindow)
    EVT_MOTION(CPnlKeyboard::OnMotion)
    EVT_ERASE_BACKGROUND(CPnlKeyboard::OnEraseBackground)
    EVT_MOUSE_CAPTURE_LOST(CPnlKeyboard::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

namespace {

// The process's engine; a panel made before the main view gets one without a view.
Kbd::CEngine& TheEngine()
{
    if (Kbd::CEngine* engine = Kbd::CEngine::Get())
        return *engine;
    return *Kbd::CEngine::Create(nullptr);
}

Kbd::SPoint ToPoint(const wxPoint& p) { return Kbd::SPoint{p.x, p.y}; }

}  // namespace

// Makes no window, so Create must still be called; until it succeeds the panel stays unknown to
// the engine.
CPnlKeyboard::CPnlKeyboard() : Kbd::CPanelController(TheEngine()) {}

CPnlKeyboard::CPnlKeyboard(wxWindow* parent, wxWindowID id) : Kbd::CPanelController(TheEngine())
{
    Create(parent, id, wxDefaultPosition, wxDefaultSize, 0);
}

CPnlKeyboard::~CPnlKeyboard()
{
    // The engine can go before the panel does, so its address is checked for liveness before
    // RemovePanel is called on it.
    if (m_registered && Kbd::CEngine::IsLive(&GetEngine()))
        GetEngine().RemovePanel(this);
    // wxWidgets asserts when a window is destroyed while it still holds the mouse capture.
    if (HasCapture())
        ReleaseMouse();
}

bool CPnlKeyboard::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    // Tells wxWidgets that OnPaint covers the whole client area, so no background is erased first
    // and the picture does not flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    GetGeometry().ComputeShapes();
    GetEngine().AddPanel(this);
    m_registered = true;
    m_dropTarget = new Kbd::CDropTarget(GetEngine(), *this);
    // The window deletes its drop target when another is set, so replacing it later would leave
    // m_dropTarget dangling.
    SetDropTarget(m_dropTarget);
    return true;
}

wxObject* CreateKeyboardPanel() { return new CPnlKeyboard; }

// ---- IKeyboardPnl ----

void CPnlKeyboard::Invalidate()
{
    // The flag is set even while the panel is hidden, so the next paint after it is shown renders
    // afresh.
    m_redraw = true;
    if (IsShownOnScreen())
        Refresh(false);
}

void CPnlKeyboard::Freeze() { wxWindow::Freeze(); }

void CPnlKeyboard::Thaw()
{
    wxWindow::Thaw();
    Invalidate();
}

// ---- Hooks ----

Kbd::SSize CPnlKeyboard::PnlGetSize() const
{
    const wxSize size = GetClientSize();
    return Kbd::SSize{size.x, size.y};
}

bool CPnlKeyboard::PnlGetMousePosition(Kbd::SPoint& point) const
{
    if (!IsShownOnScreen())
        return false;
    // The result may lie outside the client area, with negative coordinates when the pointer is
    // left of or above the panel.
    point = ToPoint(ScreenToClient(wxGetMousePosition()));
    return true;
}

void CPnlKeyboard::PnlSetCursor(int kind)
{
    if (const Widgets::CTheme* theme = Widgets::CTheme::Get())
        if (const wxCursor* cursor = theme->GetCursor(kind))
            SetCursor(*cursor);
}

void CPnlKeyboard::PnlSendEvent(CPnlKbdEvent& event, bool post)
{
    event.SetEventObject(this);
    // A queued event outlives this call, so a heap clone is handed over and wxWidgets deletes it.
    // ProcessEvent runs the handlers before returning, so the caller can read what they changed in
    // the event.
    if (post)
        wxQueueEvent(GetEventHandler(), event.Clone());
    else
        GetEventHandler()->ProcessEvent(event);
}

int32_t CPnlKeyboard::GetHelpId(const wxPoint& screenPoint, wxPoint& areaOrigin)
{
    const wxPoint p = ScreenToClient(screenPoint);
    int y = 0;
    const int id = GetHelpTextId(ToPoint(p), y);
    // Client coordinates: x is the pointer's own, and only y comes from GetHelpTextId.
    areaOrigin = wxPoint(p.x, y);
    return id;
}

// ---- Events ----

void CPnlKeyboard::OnPaint(wxPaintEvent&)
{
    // Must be constructed even when nothing is drawn, since on Windows an unvalidated region keeps
    // producing paint messages.
    wxPaintDC paint(this);
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    if (w <= 0 || h <= 0)
        return;
    // One side being too small is enough to remake the buffer at exactly w by h: an 800x200 buffer
    // for a 600x300 panel becomes 600x300. The new bitmap has no picture yet, hence the forced
    // redraw.
    if (!m_buffer || m_buffer->GetLogicalWidth() < w || m_buffer->GetLogicalHeight() < h) {
        m_buffer = std::make_unique<wxBitmap>();
        m_buffer->CreateWithDIPSize(wxSize(w, h), Kivo::GetContentScale(this), wxBITMAP_SCREEN_DEPTH);
        m_redraw = true;
    }
    wxMemoryDC memory(*m_buffer);
    if (m_redraw) {
        // Cleared before drawing, so an Invalidate made during Draw survives for the next paint.
        m_redraw = false;
        // The inner scope destroys the wxGCDC before the Blit, which flushes its output into the
        // bitmap.
        wxGCDC gc(memory);
        PrepareDC(gc);
        GetGeometry().SetPanelSize(Kbd::SSize{w, h});
        Draw(gc, w, h);
    }
    paint.Blit(0, 0, w, h, &memory, 0, 0);
}

void CPnlKeyboard::OnLeftDown(wxMouseEvent& event) { Kbd::CPanelController::OnLeftDown(ToPoint(event.GetPosition())); }

void CPnlKeyboard::OnLeftDClick(wxMouseEvent& event)
{
    Kbd::CPanelController::OnLeftDClick(ToPoint(event.GetPosition()));
}

void CPnlKeyboard::OnLeftUp(wxMouseEvent& event) { Kbd::CPanelController::OnLeftUp(ToPoint(event.GetPosition())); }

void CPnlKeyboard::OnRightDown(wxMouseEvent& event)
{
    Kbd::CPanelController::OnRightDown(ToPoint(event.GetPosition()));
}

void CPnlKeyboard::OnLeaveWindow(wxMouseEvent&) { Kbd::CPanelController::OnLeaveWindow(); }

void CPnlKeyboard::OnEnterWindow(wxMouseEvent& event)
{
    Kbd::CPanelController::OnEnterWindow(ToPoint(event.GetPosition()), event.LeftIsDown());
}

void CPnlKeyboard::OnMotion(wxMouseEvent& event) { Kbd::CPanelController::OnMotion(ToPoint(event.GetPosition())); }

void CPnlKeyboard::OnEraseBackground(wxEraseEvent&) {}

// wxWidgets requires a capturing window to handle this event. The capture is already gone by now,
// so ReleaseMouse must not be called in response.
void CPnlKeyboard::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { OnCaptureLost(); }
