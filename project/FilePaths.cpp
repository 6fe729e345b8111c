/*
 * Splits, joins and resolves paths through wxFileName and std::filesystem. ResolvedFolderOf makes
 * the path absolute before taking its folder, so a bare file name still yields one.
 */
#include "project/FilePaths.h"

#include <filesystem>
#include <system_error>

#include <wx/filename.h>

namespace Project {

wxString FolderOf(const wxString& path)
{
    return wxFileName(path).GetPath(wxPATH_GET_VOLUME);
}

wxString AbsolutePathOf(const wxString& path)
{
    wxFileName name(path);
    name.MakeAbsolute();
    return name.GetFullPath();
}

wxString PathInFolder(const wxString& folder, const wxString& path)
{
    return folder + wxFILE_SEP_PATH + wxFileName(path).GetFullName();
}

wxString ResolvedFolderOf(const wxString& path)
{
    const wxString folder = FolderOf(AbsolutePathOf(path));
    std::error_code error;
    // weakly_canonical accepts a path whose last parts do not exist; if it fails, the unresolved
    // absolute folder is returned.
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::path(folder.fn_str().data()), error);
    if (error || resolved.empty()) {
        return folder;
    }
    return wxString(resolved.c_str(), *wxConvFileName);
}

}  // namespace Project
