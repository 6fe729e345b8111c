#pragma once
// Names that come from the instrument become single path components before they touch
// the local file system.

#include <wx/string.h>

namespace Kivo::FileManager {

// "/", backslash, NUL and control characters become "_"; "", "." and ".." become
// "Unnamed". The result never leaves the folder it is joined to.
wxString MakeSafeFileName(const wxString& name);

}  // namespace Kivo::FileManager
