#pragma once
// What the dialogs of this folder share in styling: the live test for placeholders, the
// theme's font 2 on a static text, and the painted background. GUI thread only.

class wxColour;
class wxWindow;

namespace Kivo::Widget {
class CStaticText;
}

namespace DialogStyle {

// A placeholder of a toolkit class has no native window: calls on it would assert, so the
// dialogs leave it alone.
bool IsLive(const wxWindow* window);

// Theme font 2, text colour textColour and background colour 4 (theme colour numbers).
void StyleText(Kivo::Widget::CStaticText* text, int textColour);

// Fills the client area plus one pixel to the right with colour (pen and brush, solid),
// through a buffered paint context: call from a paint handler only.
void PaintBackground(wxWindow* window, const wxColour& colour);

}  // namespace DialogStyle
