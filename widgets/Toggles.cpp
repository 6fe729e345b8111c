/*
 * Paints the two-state buttons and the symbols on them. Most symbol classes first call
 * DrawBodyAndSymbolColours, which paints the body and leaves pen and brush in the symbol's colour,
 * and then draw their shape from the button's size less one scale unit. The two keyboard buttons
 * share DrawKeyboard, and CButtonShowFile paints plain text instead. The value and the mixed flag
 * change through SetValue and SetMixed, which also ask for the repaint.
 */
#include "widgets/Toggles.h"

#include <initializer_list>
#include <wx/dc.h>

#include "widgets/Theme.h"

namespace Widgets {

namespace {

wxPen TogglePen(const wxColour& colour, int width = 1) { return wxPen(colour, width, wxPENSTYLE_SOLID); }

// A keyboard: outline, keys block and the gaps between key groups at the given fifths or
// thirteenths of the keys' width.
void DrawKeyboard(wxDC& dc, int w, int h, const wxColour& c, const wxColour& face, int left, int right,
                  std::initializer_list<int> gaps, int parts)
{
    // The outline is filled with the brush the caller has set, so that brush must be chosen before
    // the call.
    dc.SetPen(TogglePen(c));
    dc.DrawRoundedRectangle(7, 5, w - 12, h - 8, 1.5);
    dc.SetBrush(wxBrush(c, wxBRUSHSTYLE_SOLID));
    const int bottom = h - 7;
    dc.DrawRectangle(left, 8, right - left + 1, bottom - 8 + 1);
    dc.SetPen(TogglePen(face, 2));
    // The gaps end a little below the middle of the keys. With h = 24 the block runs from 8 to 17
    // and the gaps stop at 17 - 4 + 2 = 15.
    const int gapBottom = bottom - (bottom - 8) / 2 + 2;
    for (int n : gaps) {
        // Multiplying before the integer division keeps the gaps evenly spread. For left 16, right
        // 44 and 5 parts, gap 2 lies at 16 + 56 / 5 = 27 and gap 4 at 16 + 112 / 5 = 38.
        const int x = left + n * (right - left) / parts;
        dc.DrawLine(x, 8, x, gapBottom);
    }
}

}  // namespace

// These macros create objects through the default constructor, so each class here must keep one.
wxIMPLEMENT_DYNAMIC_CLASS(CButtonToggle, CWidgetBase);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonFadeIn, CButtonToggle);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonFadeOut, CButtonToggle);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonLoop, CButtonToggle);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonUnpitched, CButtonToggle);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonRemoveZone, CButtonToggle);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonSelectZone, CButtonToggle);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonSelectZoneAll, CButtonToggle);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonShowFile, CButtonToggle);

CButtonToggle::CButtonToggle(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
}

void CButtonToggle::SetValue(bool value)
{
    m_value = value;
    m_mixed = false;
    // A button made with the default constructor has no native window yet; the state is stored and
    // shows at the first paint.
    if (GetHandle())
        Refresh();
}

// Leaves the value as it is, so the body still shows the last on or off state under the mark.
void CButtonToggle::SetMixed()
{
    m_mixed = true;
    if (GetHandle())
        Refresh();
}

void CButtonToggle::DrawMixedMark(wxDC& dc, const wxColour& colour, int x, int y) const
{
    if (!m_mixed)
        return;
    const CTheme* theme = CTheme::Get();
    // A copy, because the enlargement below must not reach the theme's shared font, which would
    // otherwise grow with every paint.
    wxFont font = theme ? *theme->GetFont(2) : *wxNORMAL_FONT;
    font.SetFractionalPointSize(font.GetFractionalPointSize() + 1);
    dc.SetFont(font);
    dc.SetTextForeground(colour);
    dc.DrawText(wxS("*"), x, y);
}

void CButtonToggle::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const double s = GetScale();
    // A button that is on takes the hover colours whatever set the caller passes.
    const SWidgetColours& body = m_value ? m_colours[kHover] : colours;
    dc.SetBrush(wxBrush(body.m_face, wxBRUSHSTYLE_SOLID));
    dc.SetPen(TogglePen(body.m_frame));
    // At a scale of 1, a width of 30 gives a rectangle 29 wide from x = 1, which ends on the last
    // column.
    dc.DrawRoundedRectangle(1, 1, static_cast<int>(width - s), static_cast<int>(height - s), GetCornerRadius());
}

wxColour CButtonToggle::DrawBodyAndSymbolColours(wxDC& dc, int w, int h, const SWidgetColours& colours)
{
    // The qualified name is needed: a virtual call would reach the symbol class's Draw, which
    // called this method, and recurse without end.
    CButtonToggle::Draw(dc, w, h, colours);
    wxColour c;
    // The value is tested before the enabled state, so a disabled button that is on keeps its
    // black symbol.
    if (m_value) {
        c = *wxBLACK;
        dc.SetBrush(*wxBLACK_BRUSH);
    } else {
        c = IsThisEnabled() ? colours.m_symbol : colours.m_background;
        dc.SetBrush(wxBrush(c, wxBRUSHSTYLE_SOLID));
    }
    dc.SetPen(TogglePen(c));
    return c;
}

void CButtonFadeIn::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const wxColour c = DrawBodyAndSymbolColours(dc, width, height, colours);
    const int w = static_cast<int>(width - GetScale());
    const int h = static_cast<int>(height - GetScale());
    // A ramp that rises to the right, closed by repeating its first point. With w = 40 and h = 20
    // the corners are (30, 5), (30, 15) and (8, 15), and DrawPolygon shifts them 2 to the right.
    const wxPoint ramp[] = {{3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4 - 2, 3 * h / 4}, {3 * w / 4, h / 4}};
    dc.DrawPolygon(4, ramp, 2, 0, wxODDEVEN_RULE);
    DrawMixedMark(dc, c, w - 8, 0);
}

void CButtonFadeOut::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const wxColour c = DrawBodyAndSymbolColours(dc, width, height, colours);
    const int w = static_cast<int>(width - GetScale());
    const int h = static_cast<int>(height - GetScale());
    // The falling counterpart: the upright edge is on the left, at w / 4 - 2.
    const wxPoint ramp[] = {{w / 4 - 2, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4 - 2, 3 * h / 4}, {w / 4 - 2, h / 4}};
    dc.DrawPolygon(4, ramp, 2, 0, wxODDEVEN_RULE);
    DrawMixedMark(dc, c, w - 8, 0);
}

void CButtonLoop::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const wxColour c = DrawBodyAndSymbolColours(dc, width, height, colours);
    const int w = static_cast<int>(width - GetScale());
    const int h = static_cast<int>(height - GetScale());
    // DrawArc fills its sector with the current brush, so the brush is made transparent for the
    // arc and put back for the solid arrowhead.
    const wxBrush fill = dc.GetBrush();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(TogglePen(c, 2));
    // The arc runs anticlockwise from the lower right over the top to the lower left, which leaves
    // the loop open at the bottom. The arrowhead sits on its starting point.
    dc.DrawArc(w / 2 + 5, 3 * h / 4 + 1, w / 2 - 4, 3 * h / 4 + 1, w / 2 + 1, h / 2 + 1);
    dc.SetBrush(fill);
    dc.SetPen(TogglePen(c));
    const wxPoint head[] = {{w / 2 + 5, 3 * h / 4 + 1}, {w / 2 + 11, 3 * h / 4}, {w / 2 + 4, 3 * h / 4 - 5},
                            {w / 2 + 5, 3 * h / 4 + 1}};
    dc.DrawPolygon(4, head, -1, 1, wxODDEVEN_RULE);
    DrawMixedMark(dc, c, w - 8, 0);
}

void CButtonUnpitched::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const wxColour c = DrawBodyAndSymbolColours(dc, width, height, colours);
    const int w = static_cast<int>(width - GetScale());
    const int h = static_cast<int>(height - GetScale());
    dc.SetPen(TogglePen(c, 2));
    dc.DrawLine(w / 2 + 5, h / 4, w / 2 + 5, 3 * h / 4 - 2);
    // The brush still has the symbol's colour, so the note head is solid. It spans w / 2 - 4 to w
    // / 2 + 4 and touches the stem at w / 2 + 5.
    dc.DrawEllipse(w / 2 - 4, 3 * h / 4 - 4, 9, 5);
    dc.DrawLine(w / 2 - 4, h / 4 + 1, 2 * w / 3 + 4, 3 * h / 4 - 2);
    DrawMixedMark(dc, c, w - 8, 0);
}

void CButtonRemoveZone::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const wxColour c = DrawBodyAndSymbolColours(dc, width, height, colours);
    const int w = static_cast<int>(width - GetScale());
    const int h = static_cast<int>(height - GetScale());
    // Half the extent of the cross, which is centred on (w / 2 + 1, h / 2 + 1). With h = 20, k is
    // 5 and the strokes run between y = 6 and y = 16.
    const int k = h / 5 + 1;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(TogglePen(c, 2));
    dc.DrawLine(w / 2 - k + 1, h / 2 + k + 1, w / 2 + k + 1, h / 2 - k + 1);
    dc.DrawLine(w / 2 + k + 1, h / 2 + k + 1, w / 2 - k + 1, h / 2 - k + 1);
}

void CButtonSelectZone::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const SWidgetColours& body = GetValue() ? m_colours[kHover] : colours;
    const wxColour c = DrawBodyAndSymbolColours(dc, width, height, colours);
    const int w = static_cast<int>(width - GetScale());
    const int h = static_cast<int>(height - GetScale());
    // The helper left the brush in the symbol's colour. Without the face colour here the outline
    // would be filled solid and the keys would vanish in it.
    dc.SetBrush(wxBrush(body.m_face, wxBRUSHSTYLE_SOLID));
    DrawKeyboard(dc, w, h, c, colours.m_face, 16, w - 16, {2, 4}, 5);
}

void CButtonSelectZoneAll::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const SWidgetColours& body = GetValue() ? m_colours[kHover] : colours;
    const wxColour c = DrawBodyAndSymbolColours(dc, width, height, colours);
    const int w = static_cast<int>(width - GetScale());
    const int h = static_cast<int>(height - GetScale());
    dc.SetBrush(wxBrush(body.m_face, wxBRUSHSTYLE_SOLID));
    DrawKeyboard(dc, w, h, c, colours.m_face, 10, w - 9, {2, 4, 7, 9, 11}, 13);
}

void CButtonShowFile::Draw(wxDC& dc, int, int, const SWidgetColours& colours)
{
    const CTheme* theme = CTheme::Get();
    dc.SetFont(theme ? *theme->GetFont(1) : *wxNORMAL_FONT);
    dc.SetTextBackground(colours.m_background);
    // The face colour serves as text here, so Readable replaces it where it stands out too little
    // from the background.
    dc.SetTextForeground(CTheme::Readable(colours.m_face, colours.m_background));
    dc.DrawText(wxS("Show in Folder"), 1, 1);
}

}  // namespace Widgets
