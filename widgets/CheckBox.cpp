#include "widgets/CheckBox.h"

#include <wx/dc.h>

#include "widgets/Theme.h"
#include "widgets/logic/ButtonRules.h"

namespace Widgets {

namespace {

wxPen RoundPen(const wxColour& colour, int width)
{
    wxPen pen(colour, width, wxPENSTYLE_SOLID);
    pen.SetCap(wxCAP_ROUND);
    return pen;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CCheckBox, CWidgetBase);
wxIMPLEMENT_DYNAMIC_CLASS(CCheckBoxSymbol, CWidgetBase);

CCheckBox::CCheckBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
    m_label = GetName();
}

void CCheckBox::SetValue(bool checked)
{
    m_checked = checked;
    m_mixed = false;
    if (GetHandle())
        Refresh();
}

void CCheckBox::SetMixed()
{
    m_mixed = true;
    if (GetHandle())
        Refresh();
}

void CCheckBox::SetLabel(const wxString& label)
{
    m_label = label;
    if (GetHandle())
        Refresh();
}

bool CCheckBox::AcceptClick()
{
    m_checked = CheckBoxAfterClick(m_checked, m_mixed);
    m_mixed = false;
    return true;
}

void CCheckBox::DrawCheckMark(wxDC& dc, int f, int x, int y) const
{
    dc.DrawLine(x + f / 4, y + f / 2, x + 2 * f / 5, y + 3 * f / 4);
    dc.DrawLine(x + 2 * f / 5, y + 3 * f / 4, x + 3 * f / 4, y + f / 4);
}

void CCheckBox::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const int f = static_cast<int>(height - 2 * GetScale());
    dc.SetBrush(wxBrush(colours.m_face, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_frame, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(1, 1, f, f, GetCornerRadius());
    const bool enabled = IsThisEnabled();
    if (enabled && m_mixed) {
        const wxColour mark = CTheme::Darken(colours.m_symbol, 0.8);
        const wxBrush previous = dc.GetBrush();
        dc.SetPen(RoundPen(mark, 3));
        dc.SetBrush(wxBrush(mark, wxBRUSHSTYLE_SOLID));
        const int g = f / 4;
        dc.DrawRoundedRectangle(g + 1, g + 1, f - 2 * g, f - 2 * g, 0.5);
        dc.SetBrush(previous);
    } else if (enabled && m_checked) {
        dc.SetPen(RoundPen(CTheme::Darken(colours.m_face, 0.75), 3));
        DrawCheckMark(dc, f, 1, 2);
        dc.SetPen(RoundPen(colours.m_symbol, 3));
        DrawCheckMark(dc, f, 1, 1);
    }
    // Hover and press never recolour the label.
    const SWidgetColours& normal = m_colours[kNormal];
    dc.SetFont(m_font);
    dc.SetTextForeground(enabled ? CTheme::Readable(normal.m_text, colours.m_background) : normal.m_face);
    const int textHeight = dc.GetTextExtent(m_label.empty() ? wxString(wxS(" ")) : m_label).y;
    dc.DrawText(m_label, static_cast<int>(f * 1.5 + 1), (height - textHeight) / 2);
}

CCheckBoxSymbol::CCheckBoxSymbol(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
}

void CCheckBoxSymbol::SetValue(bool value)
{
    m_value = value;
    if (GetHandle())
        Refresh();
}

bool CCheckBoxSymbol::AcceptClick()
{
    m_value = !m_value;
    return true;
}

void CCheckBoxSymbol::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const double s = GetScale();
    const int w = static_cast<int>(width - s);
    const int h = static_cast<int>(height - s);
    dc.SetBrush(wxBrush(colours.m_face, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_frame, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(1, 1, w, w, GetCornerRadius());
    if (m_symbol != 1)
        return;
    const bool on = m_value && IsThisEnabled();
    dc.SetPen(RoundPen(on ? colours.m_symbol : CTheme::Darken(colours.m_symbol, 0.6), 3));
    const int e = (2 * h + 2) / 7;
    dc.DrawLine(w / 2 + 1, e, w / 2 + 1, h - e + 1);
}

}  // namespace Widgets
