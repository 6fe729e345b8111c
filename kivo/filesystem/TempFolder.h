#pragma once
// Private scratch folders under the user's temporary folder.

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/app/AppExit.h"
#include "kivo/filesystem/WriteFailure.h"

namespace Kivo::FileSystem {

// Removes the registered folders when the application exits. One instance, made on
// first use; it registers itself with the application's exit hooks then. A process that
// runs no exit hooks (a command-line tool) has them removed when it ends normally.
class CExitHook : public Kivo::CAppExit {
public:
    ~CExitHook() override;
    static CExitHook& Get();
    void AddFolder(const wxString& path) { m_folders.Add(path); }
    // The folder is left in place at the exit (the output of a command-line run).
    void Keep(const wxString& path)
    {
        for (int i = int(m_folders.size()) - 1; i >= 0; --i)
            if (m_folders[size_t(i)] == path)
                m_folders.RemoveAt(size_t(i));
    }
    const wxArrayString& GetFolders() const { return m_folders; }
    // Removes every registered folder that still exists, in registration order.
    void OnExit() override;

private:
    CExitHook() = default;
    wxArrayString m_folders;
};

// A folder created atomically with owner-only access (as mkdtemp does), so nobody
// else can plant it or a link in its place. Mode 0: removed with the object;
// mode 1: removed when the application exits.
class CTempFolder {
public:
    explicit CTempFolder(int mode = 0);
    virtual ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    wxString GetPath() const { return m_path; }
    // Creates the folder at the current path (one this object made and still has is kept as
    // it is); on failure once more at a new unique path. 0 on success, 1 on failure.
    int Create();
    // Removes the folder (if it exists) and creates it again empty. 0 or 1 as Create.
    int Recreate();
    // 1 when an existing folder could not be removed, else 0.
    int Remove();
    // Picks a new unique path without creating the folder.
    void MakeUniqueName();
    // After a failed creation: the folder it was made in and the system's errno; nothing
    // while the folder exists.
    SWriteFailure GetFailure() const;
    // After a failed creation: "cannot create a temporary folder in FOLDER: REASON"; empty
    // while the folder exists.
    wxString GetErrorText() const;

private:
    // Creates a new folder with a unique name; the path is empty on failure.
    bool CreateUnique();

    int m_mode;
    wxString m_path;
    SWriteFailure m_failure;  // the folder the last failed creation was in, and its errno
};

}  // namespace Kivo::FileSystem
