/*
 * Joins a wxControl to CButtonMachine: window events go into the machine, and CHost carries its
 * questions, hooks and clicks back to the button. Painting picks the colour set of the current
 * state, draws it into a cached bitmap through DrawButton and copies that to the screen. CButton
 * adds a drawn label, and CTabBarButton adds an active look and a separate accessible text. Init
 * has to run before Create, because window events and Show use the machine.
 */
#include "kivo/widget/ui/ButtonBase.h"

#include <cmath>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "kivo/app/ui/ContentScale.h"
#include "kivo/filemanager/view/DisplayScale.h"
#include "kivo/widget/ui/MouseInput.h"

namespace Kivo::Widget {

using FileManager::View::GetDPIScale;
using FileManager::View::ScaleByDPI;
using FileManager::View::ScaleSizeByDPI;

wxColour ToColour(const SRgba& rgba) { return wxColour(rgba.m_r, rgba.m_g, rgba.m_b, rgba.m_a); }

namespace {
SRgba ToRgba(const wxColour& colour) { return {colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()}; }
}  // namespace

// The window side of the button machine.
class CButtonBase::CHost : public IButtonHost {
public:
    explicit CHost(CButtonBase& button) : m_button(button) {}
    bool HasCapture() const override { return m_button.HasCapture(); }
    void CaptureMouse() override { m_button.CaptureMouse(); }
    void ReleaseMouse() override { m_button.ReleaseMouse(); }
    bool IsEnabled() const override { return m_button.IsEnabled(); }
    bool IsClickable() const override { return m_button.IsClickable(); }
    void SendClick() override { m_button.DoSendClick(); }
    void Refresh() override { m_button.Refresh(); }
    void OnEnter() override { m_button.OnEnter(); }
    void OnLeave() override { m_button.OnLeave(); }
    void OnPress() override { m_button.OnPress(); }
    void OnDoubleClick() override { m_button.OnDoubleClick(); }
    void OnRelease() override { m_button.OnRelease(); }
    void OnRightDown() override { m_button.OnRightDown(); }
    void OnRightUp() override { m_button.OnRightUp(); }
    void OnMotion(SPoint p) override { m_button.OnMotion(wxPoint(p.m_x, p.m_y)); }
    void OnDrag(SPoint from, SPoint to) override
    {
        m_button.OnDrag(wxPoint(from.m_x, from.m_y), wxPoint(to.m_x, to.m_y));
    }

private:
    CButtonBase& m_button;
};

// wxWidgets expects a window that captures the mouse to handle the capture-lost event too, hence
// its own entry beside the mouse events.
wxBEGIN_EVENT_TABLE(CButtonBase, wxControl)
    EVT_ERASE_BACKGROUND(CButtonBase::OnEraseBackground)
    EVT_PAINT(CButtonBase::OnPaint)
    EVT_MOUSE_EVENTS(CButtonBase::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(CButtonBase::OnCaptureLost)
    EVT_SIZE(CButtonBase::OnSize)
    EVT_CHAR(CButtonBase::OnChar)
    EVT_SYS_COLOUR_CHANGED(CButtonBase::OnSysColourChanged)
wxEND_EVENT_TABLE()

CButtonBase::CButtonBase() { Init(); }

CButtonBase::CButtonBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

void CButtonBase::Init()
{
    // The host comes first because the machine keeps a reference to it.
    m_host = std::make_unique<CHost>(*this);
    // The two timers (repeat and flash) come from the clock seam.
    m_machine = std::make_unique<CButtonMachine>(*m_host);
    m_colours = DefaultButtonColours();
    m_dark = wxSystemSettings::GetAppearance().IsDark();
}

CButtonBase::~CButtonBase()
{
    // The capture is given back while the window still exists; wxWidgets does not allow a window
    // to be destroyed holding it.
    if (HasCapture())
        ReleaseMouse();
    // The machine goes before the host it refers to, and its destructor stops the timers.
    m_machine.reset();
}

bool CButtonBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // Only the size is scaled by DPI here; the position is passed on as given.
    wxSize scaled;
    ScaleSizeByDPI(scaled, size.GetWidth(), size.GetHeight());
    if (!wxControl::Create(parent, id, pos, scaled, style, wxDefaultValidator, wxS("control")))
        return false;
    // Tells wxWidgets not to erase the background itself: OnPaint covers the whole client area,
    // which avoids flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The system's sans serif (the swiss family) at 10 points.
    SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS)));
    return true;
}

bool CButtonBase::Show(bool show)
{
    // Resets the machine before the window disappears, so no press or running repeat outlives the
    // hide.
    if (!show)
        m_machine->OnHide();
    return wxControl::Show(show);
}

bool CButtonBase::Enable(bool enable)
{
    // Refresh only marks the window for a later paint, so the colours are picked after the enabled
    // state has changed.
    Refresh();
    return wxControl::Enable(enable);
}

bool CButtonBase::SetBackgroundColour(const wxColour& colour)
{
    // Only the fill of the normal state changes; the hover, pressed and disabled fills stay as
    // they are.
    m_colours[kStateNormal][kColourFill] = ToRgba(colour);
    Refresh();
    return wxControl::SetBackgroundColour(colour);
}

bool CButtonBase::SetFont(const wxFont& font)
{
    m_font = font;
    // Drawing and measuring use m_font, rounded to whole points (9.6 becomes 10), while the
    // control itself gets the font unrounded.
    if (m_font.IsOk())
        m_font.SetFractionalPointSize(std::round(font.GetFractionalPointSize()));
    return wxControl::SetFont(font);
}

void CButtonBase::SetFrameColour(const wxColour& colour)
{
    m_colours[kStateNormal][kColourFrame] = ToRgba(colour);
    Refresh();
}

void CButtonBase::SetTextColour(const wxColour& colour)
{
    m_colours[kStateNormal][kColourText] = ToRgba(colour);
    Refresh();
}

void CButtonBase::SetDarkAppearance(bool dark)
{
    m_dark = dark;
    UpdateColours();
    Refresh();
}

// Measures on a throwaway 1x1 bitmap, so it works outside a paint too. It uses the same kind of
// context and content scale as PaintToCache, so the measured size fits the drawn text.
wxSize CButtonBase::GetTextSize(const wxString& text) const
{
    wxBitmap bitmap;
    bitmap.CreateWithDIPSize(wxSize(1, 1), GetContentScale(this));
    wxMemoryDC memory(bitmap);
    wxGCDC dc(memory);
    dc.SetFont(m_font);
    return dc.GetTextExtent(text);
}

void CButtonBase::DrawCentredText(wxDC& dc, const wxRect& rect, const wxColour& colour, const wxString& text,
                                  int xOffset) const
{
    dc.SetFont(m_font);
    dc.SetTextForeground(colour);
    const wxSize size = GetTextSize(text);
    // With rect.x 10, width 100 and a text 40 wide, the text starts at 10 + 30 = 40, then moves by
    // xOffset. A text wider than the rectangle sticks out on both sides.
    dc.DrawText(text, rect.x + (rect.width - size.x) / 2 + xOffset, rect.y + (rect.height - size.y) / 2);
}

// The event carries m_toggle as its int. ProcessEvent runs the handlers before it returns, so they
// finish inside the machine's Click.
void CButtonBase::DoSendClick()
{
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetInt(m_toggle);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void CButtonBase::OnMouse(wxMouseEvent& event)
{
    m_machine->OnMouse(MouseInputOf(event));
    // Skipping lets the default handling go on after the machine, such as taking the focus on a
    // press.
    event.Skip();
}

// The capture is already gone here, so the machine resets its flags without calling ReleaseMouse.
void CButtonBase::OnCaptureLost(wxMouseCaptureLostEvent&) { m_machine->OnCaptureLost(); }

void CButtonBase::OnSize(wxSizeEvent& event)
{
    // The cached bitmap is not touched here; PaintToCache notices the new size at the next paint.
    Refresh(true);
    event.Skip();
}

void CButtonBase::OnChar(wxKeyEvent& event)
{
    // Consumed whatever the key: only Space does something.
    m_machine->OnChar(event.GetKeyCode());
}

// Reuses the bitmap while the size stays the same but redraws its content on each call, so a
// change of state or colour needs only a Refresh.
const wxBitmap& CButtonBase::PaintToCache()
{
    const wxSize client = GetClientSize();
    // A bitmap needs at least one pixel each way, and a collapsed window can report 0.
    const int width = std::max(client.x, 1);
    const int height = std::max(client.y, 1);
    const TColourSet& colours = m_colours[GetState()];
    if (!m_bitmap || m_bitmapSize != wxSize(width, height)) {
        m_bitmap = std::make_unique<wxBitmap>();
        m_bitmap->CreateWithDIPSize(wxSize(width, height), GetContentScale(this));
        m_bitmapSize = wxSize(width, height);
    }
    wxMemoryDC memory(*m_bitmap);
    {
        // The inner scope destroys the wxGCDC, which flushes its drawing, before the bitmap is
        // taken out of the memory DC.
        wxGCDC dc(memory);
        const wxWindow* parent = GetParent();
        // The parent's colour shows in the corners outside the rounded rectangle and through fills
        // with a low alpha, such as an inactive tab-bar button.
        dc.SetBackground(wxBrush(parent ? parent->GetBackgroundColour() : GetBackgroundColour()));
        dc.Clear();
        DrawButton(dc, width, height, colours);
    }
    memory.SelectObject(wxNullBitmap);
    return *m_bitmap;
}

void CButtonBase::OnPaint(wxPaintEvent&)
{
    const wxBitmap& bitmap = PaintToCache();
    wxPaintDC dc(this);
    dc.DrawBitmap(bitmap, 0, 0, false);
}

// The plain drawing takes its frame from kColourBaseFrame, so SetFrameColour has no effect on it;
// CButton's override uses kColourFrame.
void CButtonBase::DrawButton(wxDC& dc, int width, int height, const TColourSet& colours)
{
    dc.SetBrush(wxBrush(ToColour(colours[kColourFill])));
    dc.SetPen(wxPen(ToColour(colours[kColourBaseFrame]), 1));
    dc.DrawRoundedRectangle(0, 0, width, height, 5 * GetDPIScale());
}

CButton::CButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size,
                 long style)
    : CButtonBase(parent, id, pos, size, style)
{
    SetLabel(label);
}

void CButton::SetLabel(const wxString& label)
{
    m_label = label;
    // The window text is set beside m_label, which is what gets drawn; CTabBarButton later lets
    // the two differ.
    CButtonBase::SetLabel(label);
    SetHelpText(label);
    Refresh();
}

void CButton::DrawButton(wxDC& dc, int width, int height, const TColourSet& colours)
{
    int penWidth = 0;
    ScaleByDPI(penWidth, 2);
    dc.SetBrush(wxBrush(ToColour(colours[kColourFill])));
    dc.SetPen(wxPen(ToColour(colours[kColourFrame]), penWidth));
    // The outline is inset by 1 because the pen is centred on it: at width 100 and a pen of 2, the
    // edges at 1 and 99 paint 0 to 2 and 98 to 100, all inside the bitmap.
    dc.DrawRoundedRectangle(1, 1, width - 2, height - 2, 5 * GetDPIScale());
    const wxSize text = GetTextSize(m_label);
    dc.SetFont(m_font);
    dc.SetTextForeground(ToColour(colours[kColourText]));
    dc.DrawText(m_label, (width - 2 - text.x) / 2 + 1, (height - 2 - text.y) / 2 + 1);
}

CTabBarButton::CTabBarButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                             const wxSize& size)
    : CButton(parent, id, label, pos, size, wxBORDER_NONE)
{
    // The base constructors have already set the default colours, the font and the plain label;
    // these three calls replace them with the tab-bar versions.
    UpdateColours();
    SetFont(wxFont(wxFontInfo(wxSize(0, FontPixelHeight())).Family(wxFONTFAMILY_SWISS).Bold()));
    UpdateAccessibleName();
}

int CTabBarButton::FontPixelHeight()
{
    int once = 0, twice = 0;
    ScaleByDPI(once, 12);
    // The second call scales the result of the first, so at a factor of 2 the height goes from 12
    // to 24 to 48.
    return ScaleByDPI(twice, once);
}

void CTabBarButton::SetActive(bool active)
{
    if (active == m_active)
        return;
    // The flag is set first because both updates read it.
    m_active = active;
    UpdateAccessibleName();
    UpdateColours();
    Refresh();
}

void CTabBarButton::SetAccessibleLabel(const wxString& text)
{
    m_title = text;
    UpdateAccessibleName();
}

void CTabBarButton::UpdateAccessibleName()
{
    // "Mixer" with title "Main" gives "Mixer Main button", plus " (active)" when active. The
    // qualified wxControl call below bypasses CButton::SetLabel, which would store this text in
    // m_label and make it grow at every update.
    const wxString text = TabBarAccessibleText(m_label, m_title, m_active);
    // The window text and help text; the drawn label stays.
    wxControl::SetLabel(text);
    SetHelpText(text);
}

// The current table is passed back in so that its disabled set survives; colours set by hand on
// the normal state are overwritten.
void CTabBarButton::UpdateColours() { m_colours = TabBarColours(m_colours, m_active, IsDarkAppearance()); }

}  // namespace Kivo::Widget
