/*
 * Turns the plain colour, pen and brush values into toolkit objects at the point of use, and ties
 * the theme's deletion to program exit.
 */
#include "src/framework/colour/ui/GuiColours.h"

#include "kivo/app/AppExit.h"
#include "widgets/Theme.h"

namespace GuiColours {

namespace {

class CThemeRelease : public Kivo::CAppExit {
public:
    void OnExit() override { delete Widgets::CTheme::Get(); }
};

}  // namespace

wxColour ToColour(const SRgba& colour) { return wxColour(colour.m_r, colour.m_g, colour.m_b, colour.m_a); }

wxPen ToPen(const SPenSpec& pen)
{
    switch (pen.m_style) {
    case EPenStyle::kSolid:
        return wxPen(ToColour(pen.m_colour), pen.m_width, wxPENSTYLE_SOLID);
    case EPenStyle::kDot:
        return wxPen(ToColour(pen.m_colour), pen.m_width, wxPENSTYLE_DOT);
    case EPenStyle::kTransparent:
        // The stock pen is returned, so the colour and width of the description have no effect.
        return *wxTRANSPARENT_PEN;
    case EPenStyle::kNone:
        break;
    }
    // A default-constructed pen is invalid, which is how the toolkit expresses no pen.
    return wxPen();
}

wxBrush ToBrush(const SBrushSpec& brush)
{
    switch (brush.m_style) {
    case EBrushStyle::kSolid:
        return wxBrush(ToColour(brush.m_colour), wxBRUSHSTYLE_SOLID);
    case EBrushStyle::kForwardDiagonalHatch:
        return wxBrush(ToColour(brush.m_colour), wxBRUSHSTYLE_FDIAGONAL_HATCH);
    case EBrushStyle::kTransparent:
        return *wxTRANSPARENT_BRUSH;
    case EBrushStyle::kDefault:
        break;
    }
    return wxBrush();
}

void InitGuiColours()
{
    InitColourConstants();
    // A local static is constructed once, so repeated calls create no second release object.
    static CThemeRelease release;
}

}  // namespace GuiColours
