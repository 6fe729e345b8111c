/*
 * Forwards each query to the toolkit's one shared paths object and caches no folder, so every call
 * asks again.
 */
#include "kivo/filesystem/StandardFolders.h"

#include <wx/filename.h>

namespace Kivo::FileSystem {

wxStandardPaths& GetStandardPaths()
{
    static wxStandardPaths& paths = wxStandardPaths::Get();
    return paths;
}

wxString GetTempFolder()
{
    wxString dir = GetStandardPaths().GetTempDir();
    // The length check keeps a bare "/" from becoming empty; "/tmp//" ends as "/tmp".
    while (dir.length() > 1 && wxFileName::IsPathSeparator(dir.Last()))
        dir.RemoveLast();
    return dir;
}

wxString GetUserDataFolder()
{
    return GetStandardPaths().GetUserDataDir();
}

wxString GetUserLocalDataFolder()
{
    return GetStandardPaths().GetUserLocalDataDir();
}

wxString GetDocumentsFolder()
{
    return GetStandardPaths().GetDocumentsDir();
}

wxString GetResourcesFolder()
{
    return GetStandardPaths().GetResourcesDir();
}

wxString GetExecutableFolder()
{
    // Drops the file name: "/opt/bin/tool" gives "/opt/bin".
    return wxFileName(GetStandardPaths().GetExecutablePath()).GetPath(wxPATH_GET_VOLUME);
}

}  // namespace Kivo::FileSystem
