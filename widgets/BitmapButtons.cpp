/*
 * Implements four widgets that paint themselves from a little state of their own: an image pair, a
 * blinking lamp, a play or stop symbol and a single image. Setters store the state, and the widget
 * base calls Draw with the size and colours to use. The image widgets take their window size from
 * the bitmap, while the lamp and play buttons share one body shape. State may be set before the
 * native window exists, so code that resizes or refreshes tests the handle first.
 */
#include "widgets/BitmapButtons.h"

#include <wx/dc.h>

#include "widgets/Theme.h"

namespace Widgets {

namespace {

// The shape is inset by one pixel on each side. Brush and pen stay set on the dc, so callers
// choose their own before drawing the symbol.
void DrawPlainBody(wxDC& dc, int width, int height, double radius, const SWidgetColours& colours)
{
    dc.SetBrush(wxBrush(colours.m_face, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_frame, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(1, 1, width - 2, height - 2, radius);
}

void TakeBitmapSize(wxWindow& window, const wxBitmap& bitmap)
{
    // An invalid bitmap leaves the window's size and least size as they were.
    if (!bitmap.IsOk())
        return;
    const wxSize size = bitmap.GetSize();
    if (window.GetHandle())
        window.SetSize(size);
    // Set even without a native window, so a later layout can already respect the image's size.
    window.SetMinSize(size);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CButtonBitmap, CWidgetBase);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonRecord, CWidgetBase);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonPlay, CWidgetBase);
wxIMPLEMENT_DYNAMIC_CLASS(CBitmap, CWidgetBase);

// Both tables are empty, so event lookup goes on to the table of CWidgetBase.
wxBEGIN_EVENT_TABLE(CButtonBitmap, CWidgetBase)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CBitmap, CWidgetBase)
wxEND_EVENT_TABLE()

CButtonBitmap::CButtonBitmap(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    CButtonBitmap::Create(parent, id, pos, size, style);
}

bool CButtonBitmap::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    return CWidgetBase::Create(parent, id, pos, size, style);
}

bool CButtonBitmap::SetBackgroundColour(const wxColour& colour) { return CWidgetBase::SetBackgroundColour(colour); }

void CButtonBitmap::SetBitmaps(const wxBitmap& normal, const wxBitmap& hover, const wxColour& colour)
{
    m_normal = normal;
    m_hover = hover;
    // Only the normal image sets the size; the hover image is drawn from the same corner, so it
    // should have the same dimensions.
    TakeBitmapSize(*this, m_normal);
    m_colour = colour;
    m_backgroundColour = GetBackgroundColour();
}

// Neither resizes nor refreshes the window, so the new images appear with the next repaint.
void CButtonBitmap::SetImages(const wxBitmap& normal, const wxBitmap& hover)
{
    m_normal = normal;
    m_hover = hover;
}

void CButtonBitmap::Draw(wxDC& dc, int width, int height, const SWidgetColours&)
{
    // Nothing is drawn until both images are valid, even if only one would be shown.
    if (!m_normal.IsOk() || !m_hover.IsOk())
        return;
    // A press wins over both the real and the forced hover, so the normal image shows while the
    // button is held.
    const bool hover = !IsPressed() && (IsHover() || m_forceHover);
    dc.DrawBitmap(hover ? m_hover : m_normal, 0, 0, true);
}

// The callback captures this, so the timer must not outlive the button; m_timer owns it.
CButtonRecord::CButtonRecord() : m_timer(Kivo::GetClock().CreateTimer([this] { OnBlinkTimer(); })) {}

CButtonRecord::CButtonRecord(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style), m_timer(Kivo::GetClock().CreateTimer([this] { OnBlinkTimer(); }))
{
}

// Drops the timer first, while the members its callback uses still exist.
CButtonRecord::~CButtonRecord() { m_timer.reset(); }

void CButtonRecord::StartBlinking()
{
    m_timer->StartPeriodic(kBlinkMs);
    // Set after starting, so the lamp is lit at once and the first tick, 500 ms later, turns it
    // dark.
    m_lit = true;
    Repaint();
}

void CButtonRecord::SetRecording()
{
    // Stopped before the lamp is set, so that no later tick flips it back.
    m_timer->Stop();
    m_lit = true;
    Repaint();
}

void CButtonRecord::SetIdle()
{
    m_timer->Stop();
    m_lit = false;
    Repaint();
}

void CButtonRecord::OnBlinkTimer()
{
    m_lit = !m_lit;
    Repaint();
}

void CButtonRecord::Repaint()
{
    if (GetHandle())
        Refresh();
}

// Both states use the same red and differ only in the factor passed to Darken.
wxColour CButtonRecord::LampColour(bool lit) { return CTheme::Darken(wxColour(255, 0, 0), lit ? 0.9 : 0.6); }

void CButtonRecord::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    DrawPlainBody(dc, width, height, GetCornerRadius(), colours);
    // The lamp's radius follows the height alone: a height of 24 gives 7, a circle 14 pixels
    // across.
    const int g = height / 3 - 1;
    dc.SetBrush(wxBrush(LampColour(m_lit), wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_frame, 1, wxPENSTYLE_SOLID));
    dc.DrawEllipse(width / 2 - g, height / 2 - g, 2 * g, 2 * g);
}

CButtonPlay::CButtonPlay(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
}

// Changes only the symbol shown; no event is sent from here.
void CButtonPlay::SetState(bool playing)
{
    m_playing = playing;
    if (GetHandle())
        Refresh();
}

void CButtonPlay::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    DrawPlainBody(dc, width, height, GetCornerRadius(), colours);
    dc.SetBrush(wxBrush(colours.m_symbol, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_symbol, 1, wxPENSTYLE_SOLID));
    if (m_playing) {
        // For 30 by 24 this is a block at (10, 7), 10 wide and 11 high.
        dc.DrawRoundedRectangle(width / 3, height / 4 + 1, width / 3, height / 2 - 1, 1.0);
        return;
    }
    // The first corner is repeated to close the outline.
    const wxPoint triangle[] = {{width / 3, height / 4},
                                {width / 3, height - height / 4},
                                {width - width / 3, height / 2},
                                {width / 3, height / 4}};
    // The offset moves the triangle two pixels right: at width 30 it spans 12 to 22 and not 10 to
    // 20.
    dc.DrawPolygon(4, triangle, 2, 0, wxODDEVEN_RULE);
}

CBitmap::CBitmap(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    CBitmap::Create(parent, id, pos, size, style);
}

bool CBitmap::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    return CWidgetBase::Create(parent, id, pos, size, style);
}

bool CBitmap::SetBackgroundColour(const wxColour& colour) { return CWidgetBase::SetBackgroundColour(colour); }

void CBitmap::SetBitmap(const wxBitmap& bitmap, const wxColour& colour)
{
    m_bitmap = bitmap;
    // Must follow the assignment above, since the size is read from the stored bitmap.
    TakeBitmapSize(*this, m_bitmap);
    m_colour = colour;
    m_backgroundColour = GetBackgroundColour();
}

void CBitmap::Draw(wxDC& dc, int, int, const SWidgetColours&)
{
    // Without a valid bitmap the widget paints nothing of its own.
    if (m_bitmap.IsOk())
        dc.DrawBitmap(m_bitmap, 0, 0, true);
}

}  // namespace Widgets
