#pragma once
// Display scaling of pixel values: every view, and dialogs elsewhere, scale their sizes by
// the display's scale factor (vertical DPI / 96). GUI thread.
#include <wx/gdicmn.h>

namespace Kivo::FileManager::View {

// Measured once per process (or the scale the display scale seam fixes).
double GetDPIScale();
// out = value x scale, truncated toward zero; answers out.
int& ScaleByDPI(int& out, int value);
// Both components scaled as by ScaleByDPI; -1 (the toolkit's default) stays -1.
wxSize& ScaleSizeByDPI(wxSize& out, int width, int height);

}  // namespace Kivo::FileManager::View
