#pragma once
// Folder helpers: test, create, remove and walk folders, file date-times.

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/string.h>

namespace Kivo::FileSystem {

// True for an existing folder (a link to one counts); an empty path gives false.
bool FolderExists(const wxString& path);
inline bool IsFolder(const wxString& path) { return FolderExists(path); }

// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateFolder(const wxString& path);
inline bool MakeFolder(const wxString& path) { return CreateFolder(path); }

// Removes the folder with everything in it; true when it is gone (or never was).
// Refuses "", "/", top-level folders and the home folder (and its ancestors).
// A link to a folder is removed itself; links inside the tree are removed as
// entries, never followed. Stops at the first entry that cannot be removed.
bool RemoveFolder(const wxString& path);
bool RemoveEmptyFolder(const wxString& path);

// Appends every file and folder of the tree, hidden ones included. Links are never
// entered: a link (also one to a folder) is reported as a file.
void TraverseFolder(const wxString& path, wxArrayString& files, wxArrayString& folders);

// True when the path is the folder or lies inside it (path-prefix test on normalised paths,
// at a separator boundary). Nothing lies in an empty folder name.
bool IsInFolder(const wxString& path, const wxString& folder);
// IsInFolder of the user's temporary folder (the system's, TMPDIR or /tmp; not a program's
// own folder below it).
bool IsInTempFolder(const wxString& path);

bool GetFileTimes(const wxString& path, wxDateTime* access, wxDateTime* modification,
                  wxDateTime* creation);
bool SetFileTimes(const wxString& path, const wxDateTime* access, const wxDateTime* modification,
                  const wxDateTime* creation);
// The invalid date-time when it cannot be read.
wxDateTime GetModificationTime(const wxString& path);

// Directory traverser that collects file and folder paths into two arrays (not owned).
class wxDirTraverserDetailed : public wxDirTraverser {
public:
    wxDirTraverserDetailed(wxArrayString& files, wxArrayString& folders)
        : m_files(files), m_folders(folders)
    {
    }
    wxDirTraverseResult OnFile(const wxString& filename) override
    {
        m_files.Add(filename);
        return wxDIR_CONTINUE;
    }
    wxDirTraverseResult OnDir(const wxString& dirname) override
    {
        m_folders.Add(dirname);
        return wxDIR_CONTINUE;
    }

private:
    wxArrayString& m_files;
    wxArrayString& m_folders;
};

}  // namespace Kivo::FileSystem
