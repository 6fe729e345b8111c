#pragma once
// The toolkit forms of the fixed colours and of the plain pen and brush descriptions.
// GUI thread only.

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/pen.h>

#include "src/framework/colour/ColourConstants.h"

namespace GuiColours {

wxColour ToColour(const SRgba& colour);
wxPen ToPen(const SPenSpec& pen);
wxBrush ToBrush(const SBrushSpec& brush);

// Builds the colour constants and registers the release of the theme (its cursors, fonts
// and the theme object) at process exit. Called once at start-up; later calls do nothing.
void InitGuiColours();

}  // namespace GuiColours
