#include "widgets/Button.h"

#include <algorithm>
#include <wx/dc.h>
#include "widgets/Theme.h"

namespace Widgets {

namespace {

wxPen SolidPen(const wxColour& colour, int width = 1) { return wxPen(colour, width, wxPENSTYLE_SOLID); }
wxBrush SolidBrush(const wxColour& colour) { return wxBrush(colour, wxBRUSHSTYLE_SOLID); }

void DrawBody(wxDC& dc, int width, int height, double radius, const SWidgetColours& colours)
{
    dc.SetBrush(SolidBrush(colours.m_face));
    dc.SetPen(SolidPen(colours.m_frame));
    dc.DrawRoundedRectangle(1, 1, width - 2, height - 2, radius);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CButton, CWidgetBase);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonSegment, CButton);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonSymbol, CButton);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonZoom, CButton);

CButton::CButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
    m_label = GetName();
}

void CButton::SetLabel(const wxString& label)
{
    m_label = label;
    if (GetHandle())
        Refresh();
}

void CButton::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    DrawBody(dc, width, height, GetCornerRadius(), colours);
    DrawLabel(dc, wxRect(1, 1, width - 2, height - 2), CTheme::Readable(colours.m_text, colours.m_face), m_label);
}

CButtonSegment::CButtonSegment(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CButton(parent, id, pos, size, style)
{
}

void CButtonSegment::Draw(wxDC& dc, int width, int height, const SWidgetColours& given)
{
    // The pressed look needs the segment itself enabled.
    const SWidgetColours& colours = m_selected && IsThisEnabled() ? m_colours[kPressed] : given;
    const double radius = GetCornerRadius();
    dc.SetBrush(SolidBrush(colours.m_face));
    dc.SetPen(SolidPen(colours.m_frame));
    switch (m_position) {
    case 0: {
        dc.DrawRoundedRectangle(1, 1, width - 2, height - 2, radius);
        const int x0 = static_cast<int>(width - 1 - radius);
        dc.DrawRectangle(x0, 1, static_cast<int>(radius + 2), height - 2);
        dc.SetPen(SolidPen(colours.m_face));
        dc.DrawLine(x0, 2, x0, height - 3);
        break;
    }
    case 1:
        // The right edge falls outside the window: the next segment's left edge shows.
        dc.DrawRectangle(0, 1, width + 1, height - 2);
        break;
    case 2: {
        dc.DrawRoundedRectangle(1, 1, width - 2, height - 2, radius);
        const int x1 = static_cast<int>(radius + 2);
        dc.DrawRectangle(0, 1, x1, height - 2);
        dc.SetPen(SolidPen(colours.m_face));
        dc.DrawLine(x1 - 1, 2, x1 - 1, height - 3);
        break;
    }
    default:
        break;
    }
    DrawLabel(dc, wxRect(1, 1, width - 2, height - 2), CTheme::Readable(colours.m_text, colours.m_face), m_label);
}

CButtonSymbol::CButtonSymbol() { SetAutoRepeat(true); }

CButtonSymbol::CButtonSymbol(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CButton(parent, id, pos, size, style)
{
    SetAutoRepeat(true);
}

void CButtonSymbol::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const double s = GetScale();
    const int w = static_cast<int>(width - s);
    const int h = static_cast<int>(height - s);
    dc.SetBrush(SolidBrush(colours.m_face));
    dc.SetPen(SolidPen(colours.m_frame));
    dc.DrawRoundedRectangle(1, 1, w, h, GetCornerRadius());
    dc.SetPen(SolidPen(colours.m_symbol, 2));
    switch (m_symbol) {
    case kPlus:
        dc.DrawLine(w / 2 + 1, h / 4 + 1, w / 2 + 1, 3 * h / 4 + 1);
        [[fallthrough]];
    case kMinus:
        dc.DrawLine(w / 4 + 1, h / 2 + 1, 3 * w / 4 + 1, h / 2 + 1);
        break;
    case kLeftArrow: {
        const int a = w + 2;
        const int b = h + 2;
        dc.DrawLine(2 * a / 3, b / 3, a / 3, b / 2);
        dc.DrawLine(a / 3, b / 2, 2 * a / 3, 2 * b / 3);
        break;
    }
    case kRightArrow: {
        const int a = w + 3;
        const int b = h + 2;
        dc.DrawLine(a / 3, b / 3, 2 * a / 3, b / 2);
        dc.DrawLine(2 * a / 3, b / 2, a / 3, 2 * b / 3);
        break;
    }
    default:
        break;
    }
}

CButtonZoom::CButtonZoom(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CButton(parent, id, pos, size, style)
{
}

void CButtonZoom::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const int c = m_mode != 0 ? width / 5 : 0;
    DrawBody(dc, width, height, GetCornerRadius(), colours);
    if (m_mode != 0)
        DrawMagnifier(dc, wxRect(1, 1, c, height - 2), colours);
    const int offset = m_mode != 0 ? static_cast<int>(-5.0 * GetScale()) : 0;
    DrawLabel(dc, wxRect(1 + c, 1, width - 2 - c, height - 2), CTheme::Readable(colours.m_text, colours.m_face), m_label,
              offset);
}

void CButtonZoom::DrawMagnifier(wxDC& dc, const wxRect& rect, const SWidgetColours& colours) const
{
    const double s = GetScale();
    dc.SetPen(SolidPen(colours.m_symbol, static_cast<int>(s)));
    const double m = std::min(rect.width / 3, rect.height / 3);
    const int r = static_cast<int>(m);
    const int cx = (rect.x + rect.width) / 2 + static_cast<int>(2 * s);
    const int cy = (rect.y + rect.height) / 2;
    const int handle = static_cast<int>(1.2 * m);
    dc.DrawLine(cx, cy, cx + handle, cy + handle);
    dc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
    if (m_mode == 1) {
        const int v = static_cast<int>(m - 2 * s);
        const int b = static_cast<int>(s);
        dc.DrawLine(cx, cy - v, cx, cy + v);
        dc.DrawLine(cx - v, cy, cx + v, cy);
        dc.DrawLine(cx - b, cy - v + b, cx, cy - v);
        dc.DrawLine(cx + b, cy - v + b, cx, cy - v);
        dc.DrawLine(cx - b, cy + v - b, cx, cy + v);
        dc.DrawLine(cx + b, cy + v - b, cx, cy + v);
        dc.DrawLine(cx - v + b, cy - b, cx - v, cy);
        dc.DrawLine(cx - v + b, cy + b, cx - v, cy);
        dc.DrawLine(cx + v - b, cy - b, cx + v, cy);
        dc.DrawLine(cx + v - b, cy + b, cx + v, cy);
    } else if (m_mode == 2 || m_mode == 3) {
        const int t = static_cast<int>(m * 0.5);
        dc.DrawLine(cx - t, cy, cx + t, cy);
        if (m_mode == 2)
            dc.DrawLine(cx, cy - t, cx, cy + t);
    }
}

}  // namespace Widgets
