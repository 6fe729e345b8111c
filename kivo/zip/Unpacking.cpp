#include "kivo/zip/Unpacking.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <wx/arrstr.h>
#include <wx/filename.h>

#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::Zip {

namespace {

constexpr char kPrefix[] = ".unpack-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

// ".unpack-" and the six letters or digits mkdtemp puts in place of "XXXXXX".
bool IsHiddenFolderName(const char* name)
{
    if (std::strncmp(name, kPrefix, kPrefixLength) != 0 || std::strlen(name) != kPrefixLength + 6)
        return false;
    for (const char* c = name + kPrefixLength; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

// Opens a folder (never through a link) and takes its lock without waiting: -1 when it is
// not a folder or another unpacking holds it.
int LockFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Moves every file below aside back to its place below destination; false when one stays.
bool PutBack(const wxString& aside, const wxString& destination)
{
    if (!Kivo::FileSystem::FolderExists(aside))
        return true;
    wxArrayString files, folders;
    Kivo::FileSystem::TraverseFolder(aside, files, folders);
    bool all = true;
    for (const wxString& file : files) {
        const wxString target = destination + wxS("/") + file.substr(aside.length() + 1);
        if (!Kivo::FileSystem::CreateFolder(wxFileName(target).GetPath()) ||
            ::rename(file.fn_str(), target.fn_str()) != 0)
            all = false;
    }
    return all;
}

wxString Failure(const wxString& path, int error)
{
    return "cannot write " + Kivo::FileSystem::SWriteFailure{path, error ? error : EIO}.Describe();
}

}  // namespace

CUnpacking::CUnpacking(const wxString& destination, TMoveFile move)
    : m_destination(destination), m_move(std::move(move))
{
}

CUnpacking::~CUnpacking() { Release(); }

void CUnpacking::Release()
{
    if (!m_staging.empty())
        Kivo::FileSystem::RemoveFolder(m_staging);
    m_staging.clear();
    // Unlocked only once removed: no leftover cleaning sees the folder half gone.
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

bool CUnpacking::Begin(wxString& error)
{
    if (!MakeFolders(m_destination, error))
        return false;
    // Another unpacking's leftover cleaning may take a folder between its making and its
    // locking: then another one is made.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string path = std::string((m_destination + wxS("/") + kPrefix).fn_str()) + "XXXXXX";
        if (!::mkdtemp(path.data())) {
            error = Failure(m_destination, errno);
            return false;
        }
        const int fd = LockFolder(path);
        struct stat opened {}, named {};
        if (fd >= 0 && ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            m_lock = fd;
            m_staging = wxString(path.c_str(), *wxConvFileName);
            for (const char* part : {"/new", "/old"}) {
                if (::mkdir((m_staging + part).fn_str(), 0700) != 0) {
                    error = Failure(m_destination, errno);
                    return false;
                }
            }
            return true;
        }
        if (fd >= 0)
            ::close(fd);
    }
    error = Failure(m_destination, EBUSY);
    return false;
}

wxString CUnpacking::GetFilesFolder() const { return m_staging + wxS("/new"); }

bool CUnpacking::PutInPlace(const std::vector<SDirectoryEntry>& entries, wxString& error)
{
    for (const SDirectoryEntry& entry : entries) {
        if (entry.IsFolder())
            continue;
        const wxString target = m_destination + wxS("/") + entry.m_name;
        const wxString staged = GetFilesFolder() + wxS("/") + entry.m_name;
        struct stat st {};
        if (::lstat(staged.fn_str(), &st) != 0)
            continue;  // a name the archive holds twice: its last copy is in place already
        if (!MakeFolders(wxFileName(target).GetPath(), error))
            return false;
        if (::lstat(target.fn_str(), &st) == 0) {
            const wxString aside = m_staging + wxS("/old/") + entry.m_name;
            errno = 0;
            if (!Kivo::FileSystem::CreateFolder(wxFileName(aside).GetPath()) || !m_move(target, aside)) {
                error = Failure(target, errno);
                return false;
            }
            m_replaced.push_back({aside, target});
        }
        errno = 0;
        if (!m_move(staged, target)) {
            error = Failure(target, errno);
            return false;
        }
        m_placed.push_back(target);
    }
    return true;
}

void CUnpacking::Commit()
{
    // Renamed in one step: a run killed while the folder goes puts nothing back.
    if (!m_staging.empty())
        ::rename((m_staging + wxS("/old")).fn_str(), (m_staging + wxS("/done")).fn_str());
}

void CUnpacking::TakeBack()
{
    for (auto file = m_placed.rbegin(); file != m_placed.rend(); ++file)
        ::unlink(file->fn_str());
    bool back = true;
    for (auto file = m_replaced.rbegin(); file != m_replaced.rend(); ++file)
        back = ::rename(file->m_aside.fn_str(), file->m_target.fn_str()) == 0 && back;
    if (back)
        Release();
    else
        m_staging.clear();  // holds the user's files: left to the next unpacking here
    for (auto folder = m_made.rbegin(); folder != m_made.rend(); ++folder)
        Kivo::FileSystem::RemoveEmptyFolder(*folder);
}

void CUnpacking::RemoveLeftovers(const wxString& destination)
{
    const std::string folder(destination.fn_str());
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (IsHiddenFolderName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // A lock that is held: a running unpacking's own folder.
        const int fd = LockFolder(path);
        if (fd < 0)
            continue;
        const wxString leftover(path.c_str(), *wxConvFileName);
        if (PutBack(leftover + wxS("/old"), destination))
            Kivo::FileSystem::RemoveFolder(leftover);
        ::close(fd);
    }
}

bool CUnpacking::MakeFolders(const wxString& path, wxString& error)
{
    std::vector<wxString> missing;
    for (wxString at = path; !at.empty() && !Kivo::FileSystem::FolderExists(at);) {
        missing.push_back(at);
        const wxString parent = wxFileName(at).GetPath();
        if (parent == at)
            break;
        at = parent;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (::mkdir(folder->fn_str(), 0777) == 0) {
            m_made.push_back(*folder);
            continue;
        }
        if (errno == EEXIST && Kivo::FileSystem::FolderExists(*folder))
            continue;  // made by someone else meanwhile: not ours to take back
        const int reason = errno == EEXIST ? ENOTDIR : errno;  // a file of that name
        error = Failure(*folder, reason);
        return false;
    }
    return true;
}

}  // namespace Kivo::Zip
