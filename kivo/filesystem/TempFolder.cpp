#include "kivo/filesystem/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>
#include <wx/filename.h>

#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/StandardFolders.h"

namespace Kivo::FileSystem {

CExitHook& CExitHook::Get()
{
    static CExitHook hook;
    return hook;
}

CExitHook::~CExitHook()
{
    OnExit();
}

void CExitHook::OnExit()
{
    for (const auto& folder : m_folders)
        if (FolderExists(folder))
            RemoveFolder(folder);
}

CTempFolder::CTempFolder(int mode) : m_mode(mode)
{
    if (!CreateUnique())
        CreateUnique();
    if (m_mode == 1 && !m_path.empty())
        CExitHook::Get().AddFolder(m_path);
}

CTempFolder::~CTempFolder()
{
    MarkScratchFolder(m_path, false);
    if (m_mode == 0 && !m_path.empty()) {
        if (FolderExists(m_path))
            RemoveFolder(m_path);
        CExitHook::Get().Keep(m_path);
    }
}

bool CTempFolder::CreateUnique()
{
    MarkScratchFolder(m_path, false);
    // An owner that is never destroyed (a process-wide feature) still has its folder
    // removed at the exit; the registration goes with the folder's name.
    if (m_mode == 0 && !m_path.empty())
        CExitHook::Get().Keep(m_path);
    const wxString parent = GetTempFolder();
    const wxString pattern = parent + wxFileName::GetPathSeparator() + "vask-XXXXXX";
    const wxCharBuffer native = pattern.fn_str();
    std::vector<char> buf(native.data(), native.data() + native.length() + 1);
    if (!mkdtemp(buf.data())) {
        m_failure = {parent, errno != 0 ? errno : EIO};
        m_path.clear();
        return false;
    }
    m_failure = SWriteFailure();
    m_path = wxString(buf.data(), *wxConvFileName);
    // Nothing below a folder of ours outlives it: files there need no flush to the disk.
    MarkScratchFolder(m_path, true);
    if (m_mode == 0)
        CExitHook::Get().AddFolder(m_path);
    return true;
}

void CTempFolder::MakeUniqueName()
{
    // The name is reserved by creating the folder, then released; Create makes it
    // again with mkdir, which fails rather than follow anything planted meanwhile.
    if (CreateUnique())
        rmdir(m_path.fn_str());
}

SWriteFailure CTempFolder::GetFailure() const
{
    return m_path.empty() ? m_failure : SWriteFailure();
}

wxString CTempFolder::GetErrorText() const
{
    const SWriteFailure failure = GetFailure();
    return failure.HasFailed() ? "cannot create a temporary folder in " + failure.Describe() : wxString();
}

int CTempFolder::Create()
{
    if (!m_path.empty()) {
        if (mkdir(m_path.fn_str(), 0700) == 0)
            return 0;
        // Still there: kept when it is the private folder this user made, not a link.
        struct stat st;
        if (errno == EEXIST && lstat(m_path.fn_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
            (st.st_mode & 077) == 0)
            return 0;
    }
    return CreateUnique() ? 0 : 1;
}

int CTempFolder::Recreate()
{
    // A folder that cannot be removed makes Create fall back to a new unique one.
    Remove();
    return Create();
}

int CTempFolder::Remove()
{
    if (m_path.empty() || !FolderExists(m_path))
        return 0;
    return RemoveFolder(m_path) ? 0 : 1;
}

}  // namespace Kivo::FileSystem
