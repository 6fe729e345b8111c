#include "kivo/filemanager/feature/backup/ArchiveNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <wx/filename.h>

#include "kivo/filemanager/FileOps.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileManager::Feature {

namespace {

const wxUniChar kColon(':');
const wxUniChar kStandIn(0xFF1A);

// Renames every file and folder below root whose name holds from, each from becoming to;
// the deepest first, so that a folder's path stays good until its contents are done.
bool RenameBelow(const wxString& root, wxUniChar from, wxUniChar to, wxString& error)
{
    wxArrayString files, folders;
    if (Kivo::FileSystem::FolderExists(root))
        Kivo::FileSystem::TraverseFolder(root, files, folders);
    std::vector<wxString> paths(files.begin(), files.end());
    paths.insert(paths.end(), folders.begin(), folders.end());
    std::sort(paths.rbegin(), paths.rend());
    for (const wxString& path : paths) {
        const wxFileName name(path);
        wxString fullName = name.GetFullName();
        if (fullName.Replace(wxString(from), wxString(to)) == 0)
            continue;
        const wxString target = name.GetPathWithSep() + fullName;
        struct stat st {};
        errno = 0;
        if (::lstat(target.fn_str(), &st) == 0)
            errno = EEXIST;
        else if (GetFileOps().Rename(path, target))
            continue;
        error = "cannot rename " + path + " to " + fullName + ": " +
                Kivo::FileSystem::SystemErrorText(errno ? errno : EIO);
        return false;
    }
    return true;
}

}  // namespace

bool MakeEntryNamesSafe(const wxString& folder, wxString& error)
{
    return RenameBelow(folder, kColon, kStandIn, error);
}

bool RestoreInstrumentNames(const wxString& folder, wxString& error)
{
    return RenameBelow(folder, kStandIn, kColon, error);
}

}  // namespace Kivo::FileManager::Feature
