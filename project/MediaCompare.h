#pragma once
// Byte comparison of two files.

#include <wx/string.h>

namespace Project {

// True when both files can be read and hold the same bytes.
bool SameFileContents(const wxString& first, const wxString& second);

}  // namespace Project
