/*
 * Builds, paints and tears down a single help balloon. The constructor copies the content,
 * measures it, places the window so that its tip lands on the requested point, starts the optional
 * timeout and registers with the handler. Dismiss and the destructor share m_handler and
 * m_dismissed, so the handler gets at most one unregistration, whichever of the two comes first.
 * Measuring and drawing rely on the same fonts, padding and tip height, so a layout change has to
 * go into both or the text no longer fits the window.
 */
#include "widgets/TooltipPopup.h"

#include <string>
#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/arrstr.h>
#include <wx/settings.h>

#include "widgets/ImageResource.h"
#include "widgets/Theme.h"

namespace Tooltip {

namespace {

wxFont TitleFont(const wxFont& base)
{
    wxFont font = base;
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

bool TipOnTop(ETipKind tip) { return tip == ETipKind::kTopLeft || tip == ETipKind::kTopRight; }
bool TipOnLeft(ETipKind tip) { return tip == ETipKind::kTopLeft || tip == ETipKind::kBottomLeft; }

}  // namespace

wxBitmap CTooltipPopup::LoadIcon(const char* name) { return Widgets::LoadImageResource(name); }

// The tip pixel belongs to the balloon, hence the + 1 on the far sides. A 100 by 60 balloon with
// its tip at top right and screenTip (500, 300) starts at x = 500 - 100 + 1 = 401, so its last
// column is 500.
wxRect CTooltipPopup::PlaceBalloon(const wxSize& size, ETipKind tip, const wxPoint& screenTip)
{
    const int x = TipOnLeft(tip) ? screenTip.x : screenTip.x - size.x + 1;
    const int y = TipOnTop(tip) ? screenTip.y : screenTip.y - size.y + 1;
    return wxRect(wxPoint(x, y), size);
}

CTooltipPopup::CTooltipPopup(IToolTipHandler* handler, wxWindow* parent, const SPopupContent& content)
    : wxPopupWindow(parent, wxBORDER_NONE), m_handler(handler), m_content(content), m_icon(LoadIcon(content.m_icon))
{
    // The wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTooltipPopup::OnPaint, this);
    const wxRect balloon = PlaceBalloon(Measure(), content.m_tip, parent->ClientToScreen(content.m_point));
    SetSize(balloon);
    // Created even without a timeout, because Dismiss stops it unconditionally.
    m_timer = Kivo::GetClock().CreateTimer([this] { Dismiss(); });
    if (content.m_timeoutMs > 0)
        m_timer->StartOnce(content.m_timeoutMs);
    Show();
    if (m_handler)
        m_handler->RegisterPopup(this);
}

CTooltipPopup::~CTooltipPopup()
{
    // Destroyed by the toolkit (with its parent) without a dismissal.
    if (m_handler && !m_dismissed)
        m_handler->UnregisterPopup(this);
}

void CTooltipPopup::Dismiss()
{
    if (m_dismissed)
        return;
    // The flag and the pointer change before the handler is called, so a nested Dismiss from
    // UnregisterPopup returns at once.
    m_dismissed = true;
    m_timer->Stop();
    IToolTipHandler* handler = m_handler;
    m_handler = nullptr;
    if (handler)
        handler->UnregisterPopup(this);
    Hide();
    // Not at once: the timeout's own callback may be running. Detached, so that the
    // parent's destruction meanwhile does not delete it as well.
    if (wxWindow* parent = GetParent())
        parent->RemoveChild(this);
    wxTheApp->ScheduleForDestruction(this);
}

wxSize CTooltipPopup::Measure() const
{
    const wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    int width = 0;
    int height = 0;
    // The null escape character keeps wxSplit from treating a backslash in the message as an
    // escape. An empty line is measured as a space so that it still adds its height.
    for (const wxString& line : wxSplit(m_content.m_message, '\n', '\0')) {
        wxCoord lineWidth = 0;
        wxCoord lineHeight = 0;
        GetTextExtent(line.empty() ? wxString(wxS(" ")) : line, &lineWidth, &lineHeight, nullptr, nullptr, &base);
        width = std::max(width, static_cast<int>(lineWidth));
        height += lineHeight;
    }
    wxCoord titleWidth = 0;
    wxCoord titleHeight = 0;
    const wxFont bold = TitleFont(base);
    GetTextExtent(m_content.m_title, &titleWidth, &titleHeight, nullptr, nullptr, &bold);
    const int iconSide = m_icon.IsOk() ? m_icon.GetWidth() + kPadding : 0;
    // Icon and title share the first row; the message runs below them. With a 16 pixel icon, a 100
    // pixel title and a 150 pixel message this is max(24 + 100, 150) = 150, and the window is 166
    // wide.
    const int inner = std::max(iconSide + static_cast<int>(titleWidth), width);
    return wxSize(inner + 2 * kPadding, titleHeight + height + 2 * kPadding + kTipSize);
}

void CTooltipPopup::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CTooltipPopup::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const wxColour back = Widgets::CTheme::GetColour(12);
    const wxColour frame = Widgets::CTheme::GetColour(24);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    const bool top = TipOnTop(m_content.m_tip);
    const bool left = TipOnLeft(m_content.m_tip);
    // The body leaves room for the tip at its top or bottom edge.
    const wxRect body(0, top ? kTipSize : 0, size.x, size.y - kTipSize);
    dc.SetPen(wxPen(frame));
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(body);
    const int cornerX = left ? 0 : size.x - 1;
    const int cornerY = top ? 0 : size.y - 1;
    const int edgeY = top ? body.GetTop() : body.GetBottom();
    const int inward = left ? kTipSize : -kTipSize;
    // In a 200 by 80 window with the tip at bottom right, the body covers rows 0 to 69 and the
    // triangle is (199, 79), (199, 69), (189, 69).
    const wxPoint tip[] = {{cornerX, cornerY}, {cornerX, edgeY}, {cornerX + inward, edgeY}};
    dc.DrawPolygon(3, tip);
    int x = body.x + kPadding;
    const int y = body.y + kPadding;
    if (m_icon.IsOk()) {
        dc.DrawBitmap(m_icon, x, y, true);
        x += m_icon.GetWidth() + kPadding;
    }
    const wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    dc.SetTextForeground(Widgets::CTheme::GetColour(5));
    dc.SetFont(TitleFont(base));
    dc.DrawText(m_content.m_title, x, y);
    const int titleHeight = dc.GetTextExtent(m_content.m_title.empty() ? wxString(wxS(" ")) : m_content.m_title).y;
    dc.SetFont(base);
    dc.DrawText(m_content.m_message, body.x + kPadding, y + titleHeight);
}

}  // namespace Tooltip
