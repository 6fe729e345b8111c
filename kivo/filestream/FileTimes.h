#pragma once
// File times as the metadata's millisecond values, on top of the folder helpers.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::FileStream {

// The modification time of a file, or kTimeUnset when it is missing or has none.
int64_t GetFileModificationTime(const wxString& path);
// Sets access, modification and creation time of a file.
bool SetFileTimesTo(const wxString& path, int64_t time);
// The file name without folder and extension.
wxString GetBareName(const wxString& path);

}  // namespace Kivo::FileStream
