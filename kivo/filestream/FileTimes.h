#pragma once
// File times as the toolkit's millisecond values.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::FileStream {

// The modification time of a path, or kTimeUnset when the file system gives none.
int64_t GetFileModificationTime(const wxString& path);
// Sets access and modification time (and creation time where the platform keeps one).
bool SetFileTimesTo(const wxString& path, int64_t time);
// The file name without folder and extension.
wxString GetBareName(const wxString& path);

}  // namespace Kivo::FileStream
