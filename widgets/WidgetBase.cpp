/*
 * Base window for custom-drawn widgets. Mouse events go to a button machine, which tracks the
 * state and calls back through CHost into the widget's virtual hooks; the state in turn selects
 * the colour set for painting. Painting fills a cached bitmap with background, content and focus
 * ring in that order, then copies it to the screen. Keyboard use depends on the shared
 * g_tabFocused: only a widget that Tab reached shows a ring and clicks on keys. Init has to run
 * before the native window exists, because the event handlers use the machine and its host without
 * checking them.
 */
#include "widgets/WidgetBase.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/weakref.h>

#include "kivo/app/GuiHost.h"
#include "kivo/widget/ui/MouseInput.h"
#include "widgets/Theme.h"
#include "widgets/logic/ThemeColours.h"

namespace Widgets {

namespace {

// The window that Tab last gave the focus to: only it shows its ring and takes the keys of
// its role while it holds the focus, so a focus that a click or a page command placed (a
// panel handing its focus to its first child) stays unmarked and leaves Space to the page.
// A mouse press on any widget ends it. Process-wide, like the toolkit's keyboard focus it
// follows: a press in any window ends it for all of them, so no one window can hold it.
wxWeakRef<wxWindow> g_tabFocused;

}  // namespace

using Kivo::Widget::SPoint;

namespace {

wxPoint ToWx(SPoint p) { return wxPoint(p.m_x, p.m_y); }

}  // namespace

// The window side of the button machine: its hooks are the widget's virtual hooks.
class CWidgetBase::CHost : public Kivo::Widget::IButtonHost {
public:
    // The widget owns this host, so the reference stays valid for the host's whole life.
    explicit CHost(CWidgetBase& widget) : m_widget(widget) {}
    // The handle test comes first because the machine exists before the native window does.
    bool HasCapture() const override { return m_widget.GetHandle() && m_widget.HasCapture(); }
    void CaptureMouse() override { m_widget.CaptureMouse(); }
    void ReleaseMouse() override { m_widget.ReleaseMouse(); }
    bool IsEnabled() const override { return m_widget.IsThisEnabled(); }
    bool IsClickable() const override { return m_widget.AcceptClick(); }
    void SendClick() override { m_widget.DoSendClick(); }
    void Refresh() override
    {
        if (m_widget.GetHandle())
            m_widget.Refresh();
    }
    void OnEnter() override { m_widget.OnMouseEnter(); }
    void OnLeave() override { m_widget.OnMouseLeave(); }
    void OnPress() override { m_widget.OnLeftDown(); }
    void OnDoubleClick() override { m_widget.OnLeftDClick(); }
    void OnRelease() override { m_widget.OnLeftUp(); }
    void OnRightDown() override { m_widget.OnRightDown(); }
    void OnRightUp() override { m_widget.OnRightUp(); }
    void OnMotion(SPoint p) override { m_widget.OnMouseMove(ToWx(p)); }
    void OnDrag(SPoint from, SPoint to) override { m_widget.OnDrag(ToWx(from), ToWx(to)); }
    void FocusCurrentPage() override { Kivo::GetGuiHost().FocusCurrentTab(); }

private:
    CWidgetBase& m_widget;
};

wxIMPLEMENT_DYNAMIC_CLASS(CWidgetBase, wxWindow);

wxBEGIN_EVENT_TABLE(CWidgetBase, wxWindow)
    EVT_ERASE_BACKGROUND(CWidgetBase::OnEraseBackground)
    EVT_PAINT(CWidgetBase::OnPaint)
    EVT_MOUSE_EVENTS(CWidgetBase::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(CWidgetBase::OnMouseCaptureLost)
    EVT_CHAR_HOOK(CWidgetBase::OnCharHook)
wxEND_EVENT_TABLE()

CWidgetBase::CWidgetBase() { Init(); }

CWidgetBase::CWidgetBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // Before Create, since creating the window can already send events to handlers that need the
    // machine.
    Init();
    CWidgetBase::Create(parent, id, pos, size, style);
}

void CWidgetBase::Init()
{
    // The machine is built on a reference to the host, so the host must exist first; the
    // destructor goes the other way round.
    m_host = std::make_unique<CHost>(*this);
    Kivo::Widget::SButtonOptions options;
    options.m_focusPageOnRelease = true;
    m_machine = std::make_unique<Kivo::Widget::CButtonMachine>(*m_host, options);
    InitColours();
    const CTheme* theme = CTheme::Get();
    m_font = theme ? *theme->GetFont(2) : *wxNORMAL_FONT;
    Bind(wxEVT_SET_FOCUS, &CWidgetBase::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &CWidgetBase::OnFocusChange, this);
    // Handlers added with Bind run before the event table, so the ring mark is gone by the time
    // OnMouse passes the press to the machine. Without Skip, OnMouse would not get the press at
    // all.
    const auto endKeyboardFocus = [](wxMouseEvent& event) {
        g_tabFocused = nullptr;
        event.Skip();
    };
    Bind(wxEVT_LEFT_DOWN, endKeyboardFocus);
    Bind(wxEVT_RIGHT_DOWN, endKeyboardFocus);
}

void CWidgetBase::FocusFromTab(wxWindow& window)
{
    // Marked before the focus moves, so that a repaint caused by the focus event already finds the
    // ring due.
    g_tabFocused = &window;
    window.SetFocusFromKbd();
}

bool CWidgetBase::HasKeyboardFocus() const
{
    // The mark outlives a loss of focus, so HasFocus is needed as well. The weak reference turns
    // null when the marked window is destroyed and then matches no widget.
    return GetHandle() && HasFocus() && g_tabFocused.get() == this;
}

void CWidgetBase::OnFocusChange(wxFocusEvent& event)
{
    // Gaining or losing the focus can show or remove the ring, which is part of the cached
    // picture.
    Refresh();
    event.Skip();
}

void CWidgetBase::OnCharHook(wxKeyEvent& event)
{
    // A disabled widget under the focus hands its keys to the page, and so does one focused
    // by a click or a command, which shows no ring. The click may destroy the widget:
    // nothing of it is used afterwards.
    if (!IsThisEnabled() || !HasKeyboardFocus() ||
        !KeyClicks(GetKeyRole(), event.GetKeyCode(), event.GetModifiers())) {
        event.Skip();
        return;
    }
    // The event is not skipped on this path, so the key is used up here and does not also act on
    // the page.
    SendClick();
}

// Tries three choices in order: the wanted colour if its contrast with the ground reaches minimum,
// then a theme colour that does, then plain black or white. A negative index means that the theme
// has no fitting colour; a ground of luminance 0.5 then gets black, one of 0.1 white.
wxColour CWidgetBase::Legible(const wxColour& text, const wxColour& ground, double minimum)
{
    const SRgba t = ToRgba(text);
    const SRgba g = ToRgba(ground);
    if (CThemeColours::Contrast(t, g) >= minimum)
        return text;
    const int index = CThemeColours::NearestLegible(t, g, minimum);
    if (index >= 0)
        return CTheme::GetColour(index);
    return CThemeColours::Luminance(g) > 0.18 ? *wxBLACK : *wxWHITE;
}

void CWidgetBase::DrawFocusRing(wxDC& dc, int width, int height)
{
    const SWidgetColours& normal = m_colours[kNormal];
    // The ring takes the normal state's colours in every state, so it does not change on hover or
    // press. The inset of one pixel keeps the 2 pixel stroke inside the bitmap.
    dc.SetPen(wxPen(Legible(normal.m_symbol, normal.m_background, 3.0), 2, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(1, 1, width - 2, height - 2, GetCornerRadius());
}

CWidgetBase::~CWidgetBase()
{
    // The toolkit does not allow a window to be destroyed while it holds the mouse capture.
    if (GetHandle() && HasCapture())
        ReleaseMouse();
    // The machine calls into the host, so it has to go before the host does.
    m_machine.reset();
}

bool CWidgetBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxWindow::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    // Tells the toolkit that the paint handler covers the whole area, so that it does not erase
    // the window first and cause flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    return true;
}

void CWidgetBase::InitColours()
{
    for (int state = 0; state < 4; ++state) {
        SWidgetColours& set = m_colours[state];
        // Four consecutive theme colours per state: state 0 takes 50 to 53, state 3 takes 62 to
        // 65. The background is the same in all states.
        const int first = 50 + 4 * state;
        set.m_background = CTheme::GetColour(2);
        set.m_frame = CTheme::GetColour(first);
        set.m_face = CTheme::GetColour(first + 1);
        set.m_symbol = CTheme::GetColour(first + 2);
        set.m_text = CTheme::GetColour(first + 3);
    }
}

bool CWidgetBase::Show(bool show)
{
    if (!show)
        m_machine->OnHide();
    return wxWindow::Show(show);
}

bool CWidgetBase::Enable(bool enable)
{
    // This only requests a repaint, so it may precede the change: the paint itself comes later and
    // sees the new state. Going through the host also covers a widget without a native window.
    m_host->Refresh();
    return wxWindow::Enable(enable);
}

bool CWidgetBase::SetBackgroundColour(const wxColour& colour)
{
    // Set for all states, or the background would switch back on hover or press.
    for (SWidgetColours& set : m_colours)
        set.m_background = colour;
    return wxWindow::SetBackgroundColour(colour);
}

bool CWidgetBase::SetFont(const wxFont& font)
{
    // DrawLabel uses this copy, not the window's own font, so both have to be set.
    m_font = font;
    return wxWindow::SetFont(font);
}

// The cast relies on both enumerations having the same numbering. The result also indexes
// m_colours, so a new state needs a colour set of its own.
EWidgetState CWidgetBase::GetState() const { return static_cast<EWidgetState>(m_machine->GetState()); }

void CWidgetBase::SetColour(const wxColour& colour)
{
    m_colours[kNormal].m_face = colour;
    m_host->Refresh();
}

void CWidgetBase::SetThemeCursor(int index)
{
    if (const CTheme* theme = CTheme::Get())
        SetCursor(*theme->GetCursor(index));
}

double CWidgetBase::GetCornerRadius() const { return 5.0 * GetScale(); }

double CWidgetBase::GetScale() { return Kivo::GetGuiScale(); }

wxPoint CWidgetBase::GetPressPoint() const { return ToWx(m_machine->GetPressPosition()); }

void CWidgetBase::DoSendClick()
{
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    // Handlers run before this returns, and one of them may destroy the widget, so no member may
    // be used after it.
    GetEventHandler()->ProcessEvent(event);
}

void CWidgetBase::OnMouse(wxMouseEvent& event)
{
    m_machine->OnMouse(Kivo::Widget::MouseInputOf(event));
    event.Skip();
}

// The toolkit demands a handler for this event from any window that captures the mouse; the
// machine must also learn that its capture is gone.
void CWidgetBase::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { m_machine->OnCaptureLost(); }

const wxBitmap& CWidgetBase::PaintToCache()
{
    int width = 0;
    int height = 0;
    GetClientSize(&width, &height);
    // A bitmap cannot have a zero side, and a collapsed widget may report one.
    width = std::max(width, 1);
    height = std::max(height, 1);
    const SWidgetColours& colours = m_colours[GetState()];
    if (!m_bitmap || m_bitmapSize != wxSize(width, height)) {
        m_bitmap = std::make_unique<wxBitmap>();
        // The size is in logical pixels: 100 by 40 at a scale factor of 2 makes a bitmap of 200 by
        // 80 physical pixels. m_bitmapSize keeps the logical size, which PaintOnto needs for its
        // copy.
        m_bitmap->CreateWithDIPSize(wxSize(width, height), GetContentScaleFactor());
        m_bitmapSize = wxSize(width, height);
    }
    wxMemoryDC memory(*m_bitmap);
    wxGCDC dc(memory);
    dc.GetGraphicsContext()->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    PrepareDC(dc);
    // The bitmap is reused between paints, so the background must cover the last picture
    // completely before Draw adds to it.
    DrawBackground(dc, width, height, colours);
    Draw(dc, width, height, colours);
    if (HasKeyboardFocus())
        DrawFocusRing(dc, width, height);
    return *m_bitmap;
}

void CWidgetBase::PaintOnto(wxDC& dc)
{
    wxMemoryDC source;
    // PaintToCache has returned by now and its drawing contexts are gone, so the drawing is
    // complete and the bitmap is free to be selected here.
    source.SelectObjectAsSource(PaintToCache());
    dc.Blit(0, 0, m_bitmapSize.x, m_bitmapSize.y, &source, 0, 0);
}

void CWidgetBase::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PaintOnto(dc);
}

void CWidgetBase::DrawBackground(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    // The pen has the fill's colour, so no outline shows at the edges.
    dc.SetPen(wxPen(colours.m_background, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colours.m_background, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, width, height);
}

void CWidgetBase::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    dc.SetBrush(wxBrush(colours.m_background, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_symbol, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(0, 0, width, height, GetCornerRadius());
}

void CWidgetBase::DrawLabel(wxDC& dc, const wxRect& rect, const wxColour& colour, const wxString& text, int xOffset)
{
    dc.SetFont(m_font);
    wxCoord textWidth = 0;
    wxCoord textHeight = 0;
    dc.GetTextExtent(text, &textWidth, &textHeight);
    // Integer division truncates toward zero, also for text wider than the rectangle.
    const int x = rect.x + (rect.width - textWidth) / 2 + xOffset;
    // Text larger than the rectangle is not clipped but sticks out on both sides: with rect.y =
    // 10, height 20 and a text height of 25, y is 10 + (-5) / 2 = 8.
    const int y = rect.y + (rect.height - textHeight) / 2;
    dc.SetTextForeground(colour);
    dc.DrawText(text, x, y);
}

}  // namespace Widgets
