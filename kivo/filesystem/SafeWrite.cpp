#include "kivo/filesystem/SafeWrite.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

namespace Kivo::FileSystem {

namespace {

constexpr const char* kSafeMarker = ".part-";

mode_t SafeUmask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

std::string SafeNative(const wxString& path)
{
    return std::string(path.fn_str());
}

wxString SafeFolderOf(const wxString& path)
{
    const wxString folder = wxFileName(path).GetPath();
    return folder.empty() ? wxString(".") : folder;
}

// Never destroyed: temporary folders held by static objects go after every other static.
std::mutex& ScratchMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Native paths of the scratch folders, each without a trailing separator.
std::multiset<std::string>& ScratchFolders()
{
    static auto* folders = new std::multiset<std::string>;
    return *folders;
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool SafeExists(const wxString& path)
{
    struct stat st;
    return ::lstat(SafeNative(path).c_str(), &st) == 0;
}

// Flushes temp, renames it over target and flushes the folder; on failure failure names
// the target and the system's reason, text says which step failed.
bool Replace(const wxString& temp, const wxString& target, SWriteFailure& failure, wxString& text);

}  // namespace

wxString SystemErrorText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

wxString CSafeWrite::TempPrefix(const wxString& fullName)
{
    return "." + fullName + kSafeMarker;
}

CSafeWrite::CSafeWrite(const wxString& target) : m_target(target)
{
    // A symbolic link is written through: the file it points to is replaced, the link stays.
    struct stat link;
    if (::lstat(SafeNative(target).c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(SafeNative(target).c_str(), nullptr)) {
            m_target = wxString(real, *wxConvFileName);
            std::free(real);
        }
    }
    const wxFileName name(m_target);
    if (name.GetFullName().empty()) {
        Fail("cannot write ", target, EISDIR);
        return;
    }
    const std::string native = SafeNative(m_target);
    struct stat st;
    const bool exists = ::stat(native.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        Fail("cannot write ", target, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return;
    }
    // A file that could not be written in place is not replaced either.
    if (exists && ::access(native.c_str(), W_OK) != 0) {
        Fail("cannot write ", target, errno);
        return;
    }
    const wxString folder = SafeFolderOf(m_target);
    RemoveStaleTempFiles(folder, name.GetFullName());
    if (WriteFaultDue(EWriteFault::kOpen)) {
        Fail("cannot create a file in ", folder, errno);
        return;
    }
    std::string pattern = SafeNative(folder + wxFILE_SEP_PATH + TempPrefix(name.GetFullName())) + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        Fail("cannot create a file in ", folder, errno);
        return;
    }
    // A new file gets the usual permissions; a replaced one keeps its own.
    ::fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~SafeUmask()));
    ::close(fd);
    m_temp = wxString(pattern.c_str(), *wxConvFileName);
}

CSafeWrite::~CSafeWrite()
{
    if (!m_committed)
        Discard();
}

void CSafeWrite::Fail(const wxString& what, const wxString& file, int error)
{
    if (m_failure.HasFailed())
        return;
    m_failure = {file, error != 0 ? error : EIO};
    m_error = what + m_failure.Describe();
}

SWriteFailure CSafeWrite::GetFailure() const
{
    if (m_failure.HasFailed() || !m_output || !m_output->HasFailed())
        return m_failure;
    return {m_target, m_output->GetError()};
}

wxString CSafeWrite::GetErrorText() const
{
    if (!m_error.empty() || !m_output || !m_output->HasFailed())
        return m_error;
    return "cannot write " + GetFailure().Describe();
}

COutputFile& CSafeWrite::Output()
{
    if (!m_output) {
        m_output = std::make_unique<COutputFile>();
        if (!m_temp.empty())
            m_output->Open(m_temp);
    }
    return *m_output;
}

wxOutputStream& CSafeWrite::Stream()
{
    if (!m_stream)
        m_stream = std::make_unique<CFileOutputStream>(Output());
    return *m_stream;
}

bool CSafeWrite::Write(const void* data, size_t size)
{
    if (Output().Write(data, size))
        return true;
    Fail("cannot write ", m_target, Output().GetError());
    return false;
}

void CSafeWrite::Discard()
{
    if (m_output)
        m_output->Abandon();
    if (m_temp.empty())
        return;
    ::unlink(SafeNative(m_temp).c_str());
    m_temp.clear();
}

bool CSafeWrite::Commit()
{
    if (m_temp.empty()) {
        Fail("cannot write ", m_target, EBADF);
        return false;
    }
    if (m_output && (m_output->HasFailed() || m_output->IsOpen()) && !m_output->Close()) {
        Fail("cannot write ", m_target, m_output->GetError());
        Discard();
        return false;
    }
    // A writer that closed its own handle on the file: the full-disk seam may fail that close.
    if (!m_output && WriteFaultDue(EWriteFault::kClose)) {
        Fail("cannot write ", m_target, errno);
        Discard();
        return false;
    }
    if (!Replace(m_temp, m_target, m_failure, m_error)) {
        // A rename that happened leaves nothing to remove; only durability is in doubt.
        if (!SafeExists(m_temp))
            m_temp.clear();
        Discard();
        return false;
    }
    m_temp.clear();
    m_committed = true;
    return true;
}

namespace {

// Replaced files from this size on are given back to the system on a thread of their own.
constexpr off_t kReleaseLaterBytes = off_t(1) << 20;

// The large file a rename is about to replace, held open across the rename: the rename
// then does not wait while the system frees its blocks, which happens when it is closed.
class CReplacedFile {
public:
    explicit CReplacedFile(const std::string& path)
        // Never blocks on a pipe, never follows a link (the link is what gets replaced).
        : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC))
    {
        struct stat info;
        if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
                          info.st_size < kReleaseLaterBytes))
            Close();
    }
    ~CReplacedFile() { Close(); }
    CReplacedFile(const CReplacedFile&) = delete;
    CReplacedFile& operator=(const CReplacedFile&) = delete;

    // After the rename: the last close frees the old blocks, off the caller's thread.
    void ReleaseLater()
    {
        if (m_fd < 0)
            return;
        const int fd = std::exchange(m_fd, -1);
        try {
            std::thread([fd] { ::close(fd); }).detach();
        } catch (...) {
            ::close(fd);
        }
    }

private:
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
};

}  // namespace

namespace {

bool Replace(const wxString& temp, const wxString& target, SWriteFailure& failure, wxString& text)
{
    const auto fail = [&](const wxString& what, int code) {
        failure = {target, code != 0 ? code : EIO};
        text = what + failure.Describe();
        return false;
    };
    const std::string native = SafeNative(temp);
    const bool durable = !IsInScratchFolder(target);
    if (durable) {
        const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail("cannot write ", errno);
        if (::fsync(fd) != 0) {
            const int code = errno;
            ::close(fd);
            return fail("cannot write ", code);
        }
        ::close(fd);
    }
    const std::string targetNative = SafeNative(target);
    CReplacedFile replaced(targetNative);
    if (std::rename(native.c_str(), targetNative.c_str()) != 0)
        return fail("cannot replace ", errno);
    replaced.ReleaseLater();
    if (durable && !SyncFolder(SafeFolderOf(target)))
        return fail("cannot flush the folder of ", errno);
    return true;
}

}  // namespace

bool ReplaceWithFile(const wxString& temp, const wxString& target, wxString* error)
{
    SWriteFailure failure;
    wxString text;
    if (Replace(temp, target, failure, text))
        return true;
    if (error)
        *error = text;
    return false;
}

bool WriteFileSafely(const wxString& target, const void* data, size_t size, wxString* error)
{
    CSafeWrite write(target);
    bool ok = write.IsOk() && write.Write(data, size) && write.Commit();
    if (!ok && error)
        *error = write.GetErrorText();
    return ok;
}

bool CopyFileSafely(const wxString& source, const wxString& target, bool overwrite, wxString* error)
{
    const auto fail = [&](const wxString& what, int code) {
        if (error)
            *error = what + ": " + SystemErrorText(code);
        return false;
    };
    if (!overwrite && SafeExists(target))
        return fail("cannot write " + target, EEXIST);
    struct stat st {};
    const std::string sourceNative = SafeNative(source);
    // Never blocks on a pipe: only a regular file is copied.
    const int fd = ::open(sourceNative.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail("cannot read " + source, errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return fail("cannot read " + source, code);
    }
    CSafeWrite write(target);
    bool ok = write.IsOk();
    std::vector<char> buffer(ok ? size_t(1) << 20 : 0);
    while (ok) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return fail("cannot read " + source, code);
        }
        if (n == 0)
            break;
        ok = write.Write(buffer.data(), size_t(n));
    }
    ::close(fd);
    ok = ok && write.Commit();
    if (!ok && error)
        *error = write.GetErrorText();
    return ok;
}

void MarkScratchFolder(const wxString& folder, bool scratch)
{
    if (folder.empty())
        return;
    const std::string native = WithoutTrailingSeparators(SafeNative(folder));
    std::lock_guard<std::mutex> lock(ScratchMutex());
    auto& folders = ScratchFolders();
    if (scratch) {
        folders.insert(native);
    } else if (const auto found = folders.find(native); found != folders.end()) {
        folders.erase(found);
    }
}

bool IsInScratchFolder(const wxString& path)
{
    const std::string native = SafeNative(path);
    std::lock_guard<std::mutex> lock(ScratchMutex());
    for (const std::string& folder : ScratchFolders()) {
        // Below the folder itself: "/tmp/vask-ab" does not hold "/tmp/vask-abc/x".
        if (native.size() > folder.size() + 1 && native.compare(0, folder.size(), folder) == 0 &&
            native[folder.size()] == '/')
            return true;
    }
    return false;
}

bool SyncFile(const wxString& path)
{
    if (IsInScratchFolder(path))
        return true;
    const int fd = ::open(SafeNative(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool SyncFolder(const wxString& folder)
{
    const int fd = ::open(SafeNative(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

namespace {

// Removes the regular files in folder whose names match, untouched for a minute.
template <typename Match>
int RemoveStaleMatching(const wxString& folder, Match match)
{
    // A writer still at work touches its file; one left this long was killed.
    constexpr time_t kStaleSeconds = 60;
    DIR* dir = ::opendir(SafeNative(folder).c_str());
    if (!dir)
        return 0;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (match(name))
            names.push_back(name);
    }
    ::closedir(dir);
    int removed = 0;
    const std::string base = SafeNative(folder) + "/";
    const time_t now = ::time(nullptr);
    for (const std::string& name : names) {
        struct stat st;
        const std::string path = base + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kStaleSeconds &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace

int RemoveStaleTempFiles(const wxString& folder, const wxString& fullName)
{
    const std::string prefix = fullName.empty() ? std::string() : SafeNative(CSafeWrite::TempPrefix(fullName));
    const size_t markerSize = std::strlen(kSafeMarker);
    return RemoveStaleMatching(folder, [&](const std::string& name) {
        const size_t marker = name.rfind(kSafeMarker);
        // ".NAME.part-XXXXXX": a leading dot, the marker and six characters after it.
        const bool shaped = name.size() > 1 && name[0] == '.' && marker != std::string::npos && marker > 0 &&
                            name.size() == marker + markerSize + 6;
        const bool ours =
            prefix.empty() || (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0);
        return shaped && ours;
    });
}

int RemoveStaleFilesWithPrefix(const wxString& folder, const wxString& prefix)
{
    const std::string native = SafeNative(prefix);
    if (native.empty())
        return 0;
    return RemoveStaleMatching(folder, [&](const std::string& name) {
        return name.size() == native.size() + 6 && name.compare(0, native.size(), native) == 0;
    });
}

}  // namespace Kivo::FileSystem
