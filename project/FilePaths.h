#pragma once
// Path pieces used when the project's files are placed in folders.

#include <wx/string.h>

namespace Project {

// The folder part of a path, with its volume.
wxString FolderOf(const wxString& path);
// path made absolute against the working folder of the moment.
wxString AbsolutePathOf(const wxString& path);
// The path that the file of path (its name and extension) has inside folder.
wxString PathInFolder(const wxString& folder, const wxString& path);
// The absolute folder of a file's path, its links resolved as far as it exists: the folder
// that the project's stored media paths are relative to.
wxString ResolvedFolderOf(const wxString& path);

}  // namespace Project
