#pragma once
// Renames the files of a folder tree so that no name carries a "#n" suffix and no two
// files share a name without extension, before the tree goes to the instrument.

#include <wx/string.h>

namespace Kivo::FileManager::Util {

// 1 when every file of folder/subFolder (whole tree, junk left out) has an acceptable
// name, renaming as needed; 0 when a unique name cannot be found, the new name is taken
// by an existing file (nothing is ever overwritten) or a rename fails. Files are taken in
// name order (full path breaking ties); the names equal those of restarting the scan
// after every rename, without rescanning the tree.
int SanitizeFileNames(const wxString& folder, const wxString& subFolder);

}  // namespace Kivo::FileManager::Util
