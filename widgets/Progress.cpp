/*
 * Draws an animated progress bar whose state is kept by m_animation and whose pace is set by a
 * one-shot timer. SetValue and OnTimer ask the animation for the next delay in milliseconds, start
 * the timer with it and request a repaint. Painting goes through a buffer bitmap that is then
 * copied to the window. Painting is not passive: DrawBar asks the animation for the fade and may
 * start the timer itself.
 */
#include "widgets/Progress.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>

#include "kivo/app/GuiHost.h"
#include "widgets/Theme.h"

namespace Widgets::Widget {

wxIMPLEMENT_DYNAMIC_CLASS(CProgress, CPnlCustomBase);

wxBEGIN_EVENT_TABLE(CProgress, CPnlCustomBase)
    EVT_ERASE_BACKGROUND(CProgress::OnEraseBackground)
    EVT_PAINT(CProgress::OnPaint)
wxEND_EVENT_TABLE()

CProgress::CProgress()
    : m_background(CTheme::GetColour(2)), m_timer(Kivo::GetClock().CreateTimer([this] { OnTimer(); }))
{
}

// The timer's callback captures this, so the timer goes first, while the rest of the object still
// exists.
CProgress::~CProgress() { m_timer.reset(); }

bool CProgress::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    // Tells the toolkit not to erase the window itself; OnPaint covers the whole client area,
    // which avoids flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    return true;
}

bool CProgress::SetBackgroundColour(const wxColour& colour)
{
    // Kept separately because the buffer is filled with it and the finished bar fades towards it.
    m_background = colour;
    return CPnlCustomBase::SetBackgroundColour(colour);
}

void CProgress::StartTimer(int ms)
{
    // A delay of 0 means that no further tick is wanted; a timer already running is left alone.
    if (ms > 0)
        m_timer->StartOnce(ms);
}

void CProgress::Repaint()
{
    // There is no native window before Create, so values set earlier are just remembered.
    if (GetHandle())
        Refresh(true);
}

void CProgress::SetValue(int percent)
{
    const int timer = m_animation.SetValue(percent);
    // The animation wants no tick, so nothing is started or repainted.
    if (timer == 0)
        return;
    StartTimer(timer);
    Repaint();
}

void CProgress::OnTimer()
{
    StartTimer(m_animation.OnTimer());
    Repaint();
}

const wxBitmap& CProgress::PaintToBuffer()
{
    int width = 0;
    int height = 0;
    GetClientSize(&width, &height);
    // A bitmap needs at least one pixel each way, while a window not yet laid out may report 0.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!m_buffer || m_bufferSize != wxSize(width, height)) {
        m_buffer = std::make_unique<wxBitmap>();
        // The size is in logical units: 200 x 20 at a scale factor of 2 allocates 400 x 40 pixels,
        // while drawing goes on in 200 x 20 coordinates.
        m_buffer->CreateWithDIPSize(wxSize(width, height), GetContentScaleFactor());
        m_bufferSize = wxSize(width, height);
    }
    // Both contexts end with this function, which frees the bitmap to be selected as a source in
    // OnPaint.
    wxMemoryDC memory(*m_buffer);
    wxGCDC dc(memory);
    PrepareDC(dc);
    dc.SetPen(wxPen(m_background, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_background, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, width, height);
    DrawBar(dc, width, height);
    return *m_buffer;
}

void CProgress::OnPaint(wxPaintEvent&)
{
    // A paint handler must create a wxPaintDC, even if it were to draw nothing.
    wxPaintDC dc(this);
    const wxBitmap& buffer = PaintToBuffer();
    wxMemoryDC source;
    source.SelectObjectAsSource(buffer);
    dc.Blit(0, 0, m_bufferSize.x, m_bufferSize.y, &source, 0, 0);
}

void CProgress::DrawBar(wxDC& dc, int width, int height)
{
    wxColour frame = CTheme::GetColour(50);
    wxColour trough = CTheme::GetColour(63);
    wxColour bar = CTheme::GetColour(55);
    int start = 0;
    // Answers the fade amount and writes a delay into start, which stays 0 if no timer is to be
    // started.
    const double x = m_animation.PaintFade(m_timer->IsRunning(), start);
    StartTimer(start);
    if (m_animation.IsFinished()) {
        const SRgba background = ToRgba(m_background);
        frame = ToColour(CProgressAnimation::Faded(ToRgba(frame), background, x));
        trough = ToColour(CProgressAnimation::Faded(ToRgba(trough), background, x));
        bar = ToColour(CProgressAnimation::Faded(ToRgba(bar), background, x));
    }
    const double r = 2 * Kivo::GetGuiScale();
    dc.SetPen(wxPen(frame, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(trough, wxBRUSHSTYLE_SOLID));
    dc.DrawRoundedRectangle(3, 1, width - 6, height - 2, r);
    // At 100 % the bar is as wide as the trough: 200 - 6 = 194. At 50 % it is 94, and at 2 % it
    // would be -2, which the test below catches.
    const int barWidth = static_cast<int>(m_animation.GetShown() / 100.0 * width - 6);
    // A bar of no width draws nothing.
    if (barWidth <= 0)
        return;
    dc.SetPen(wxPen(bar, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(bar, wxBRUSHSTYLE_SOLID));
    dc.DrawRoundedRectangle(3, 1, barWidth, height - 2, r);
}

}  // namespace Widgets::Widget
