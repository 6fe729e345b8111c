/*
 * Turns the keyboard's colour, pen and brush descriptions into wxWidgets objects and defines the
 * CKeyboardPanelBase methods that need them. Pens and brushes take their colour from ToColour,
 * which asks the theme on each call. Key paints and drawing likewise read the engine's active
 * layout each time, so nothing is cached here.
 */
#include "keyboard/ui/ToolkitPaint.h"

#include <wx/app.h>
#include <wx/window.h>

#include "keyboard/Engine.h"
#include "keyboard/KeyboardPanelBase.h"
#include "widgets/Theme.h"

namespace Kbd {

wxColour ToColour(const SColourRef& colour)
{
    wxColour base;
    if (colour.index == SColourRef::kBlack)
        base = *wxBLACK;
    else if (colour.index == SColourRef::kWhite)
        base = *wxWHITE;
    else
        base = Widgets::CTheme::GetColour(colour.index);
    // A factor of exactly 1.0 means unchanged and skips Darken; any other factor applies to black
    // and white as well.
    return colour.darken != 1.0 ? Widgets::CTheme::Darken(base, colour.darken) : base;
}

wxPen ToPen(const SPen& pen) { return wxPen(ToColour(pen.colour), pen.width, wxPENSTYLE_SOLID); }

wxBrush ToBrush(const SBrush& brush)
{
    switch (brush.style) {
    case EBrushStyle::kForwardHatch:
        return wxBrush(ToColour(brush.colour), wxBRUSHSTYLE_FDIAGONAL_HATCH);
    case EBrushStyle::kTransparent:
        return *wxTRANSPARENT_BRUSH;
    // Leaves the switch for the solid brush below, which also serves any value outside the listed
    // styles.
    case EBrushStyle::kSolid:
        break;
    }
    return wxBrush(ToColour(brush.colour), wxBRUSHSTYLE_SOLID);
}

int CWxTopWindowHeight::GetTopWindowHeight() const
{
    // wxTheApp is null before the application object exists.
    const wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return top ? top->GetSize().GetHeight() : -1;
}

// ---- The panel base's toolkit side ----

// A key outside the table answers the paint of a key outside every zone.
wxBrush CKeyboardPanelBase::GetKey(int key) const
{
    return ToBrush(CZoneLayout::InRange(key) ? m_engine.GetActiveLayout().GetPaint(key).fill : SKeyPaint().fill);
}

wxPen CKeyboardPanelBase::GetKeyPen(int key) const
{
    return ToPen(CZoneLayout::InRange(key) ? m_engine.GetActiveLayout().GetPaint(key).outline : SKeyPaint().outline);
}

wxBrush CKeyboardPanelBase::GetHighlightKeyBrush() const { return GetKey(GetHighlightKey()); }

void CKeyboardPanelBase::Draw(wxDC& dc, int width, int height)
{
    m_geometry->DrawAll(m_engine.GetActiveLayout(), dc, width, height);
}

}  // namespace Kbd
