#pragma once
// The keyboard's theme-indexed colours, pens and brushes as toolkit objects, and the
// toolkit's reader of the top window's height. GUI thread only.
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/pen.h>

#include "keyboard/KeyGeometry.h"
#include "keyboard/KeyTypes.h"

namespace Kbd {

wxColour ToColour(const SColourRef& colour);
wxPen ToPen(const SPen& pen);
wxBrush ToBrush(const SBrush& brush);

// The outer height of the application's top window, -1 without one.
class CWxTopWindowHeight : public ITopWindowHeight {
public:
    int GetTopWindowHeight() const override;
};

}  // namespace Kbd
