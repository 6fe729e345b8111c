#pragma once
// The program's images by name: "images/NAME.png" of the embedded resources, decoded once
// per process and shared (the bitmaps are reference-counted).
// GUI thread only.
#include <string>

#include <wx/bitmap.h>

namespace Widgets {

// A null bitmap when there is no such image or it does not decode.
wxBitmap LoadImageResource(const std::string& name);

}  // namespace Widgets
