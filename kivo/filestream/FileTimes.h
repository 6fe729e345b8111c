#pragma once
// File times as the metadata's millisecond values, on top of the folder helpers.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::FileStream {

// The modification time of a file, or kTimeUnset when it is missing or has none.
int64_t GetFileModificationTime(const wxString& path);
// Sets access, modification and creation time of a file.
bool SetFileTimesTo(const wxString& path, int64_t time);
// The metadata time of a modification time in seconds since 1970, as the toolkit's file
// times give it: whole seconds, and -1 is unset.
int64_t ModificationTimeFromSeconds(int64_t seconds);
// The file name without folder and extension.
wxString GetBareName(const wxString& path);
// Name and extension of the last path component, split as the toolkit's file names split
// them on this platform: the last dot starts the extension unless it begins the name.
void SplitFileName(const wxString& path, wxString* name, wxString* ext);

}  // namespace Kivo::FileStream
