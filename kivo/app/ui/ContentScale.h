#pragma once
// Content scale factors of windows, through the display scale seam (kivo/app/DisplayScale.h).
class wxWindow;

namespace Kivo {

// The window's content scale; 1.0 for no window.
double GetContentScale(const wxWindow* window);
// The content scale of the application's top window; 1.0 while there is none (start-up,
// early dialogs, tests).
double GetTopWindowContentScale();

}  // namespace Kivo
