#include "project/FilePaths.h"

#include <wx/filename.h>

namespace Project {

wxString FolderOf(const wxString& path)
{
    return wxFileName(path).GetPath(wxPATH_GET_VOLUME);
}

wxString PathInFolder(const wxString& folder, const wxString& path)
{
    return folder + wxFILE_SEP_PATH + wxFileName(path).GetFullName();
}

}  // namespace Project
