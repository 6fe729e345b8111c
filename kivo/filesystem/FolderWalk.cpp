#include "kivo/filesystem/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "kivo/app/Services.h"

namespace Kivo::FileSystem::Walk {

namespace {
using FileId = std::pair<dev_t, ino_t>;

enum class EKind { kFile, kFolder, kFolderLink, kOther };

// Kind of an entry without following it, except that a link is resolved once to
// tell a link to a folder from any other link.
EKind KindOf(int dirFd, const char* name, unsigned char type)
{
    if (type == DT_DIR)
        return EKind::kFolder;
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return EKind::kOther;
        if (S_ISDIR(st.st_mode))
            return EKind::kFolder;
        if (!S_ISLNK(st.st_mode))
            return EKind::kFile;
    } else if (type != DT_LNK) {
        return EKind::kFile;
    }
    struct stat target;
    if (fstatat(dirFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode))
        return EKind::kFolderLink;
    return EKind::kFile;
}

// Reads a folder's entries straight from its descriptor, in the order readdir gives them,
// without the checks fdopendir makes on a descriptor the walk has just opened itself.
class CEntryReader {
public:
    CEntryReader(int dirFd, char* buffer, size_t size) : m_fd(dirFd), m_buffer(buffer), m_size(size) {}
    CEntryReader(const CEntryReader&) = delete;
    CEntryReader& operator=(const CEntryReader&) = delete;
    ~CEntryReader() { close(m_fd); }

    int Fd() const { return m_fd; }

    // The next entry, or nullptr at the end or on a read error. Entries of deleted files
    // (inode 0) are skipped, as readdir does.
    const struct dirent64* Next()
    {
        for (;;) {
            if (m_offset >= m_filled) {
                const ssize_t got = getdents64(m_fd, m_buffer, m_size);
                if (got <= 0)
                    return nullptr;
                m_filled = static_cast<size_t>(got);
                m_offset = 0;
            }
            const auto* e = reinterpret_cast<const struct dirent64*>(m_buffer + m_offset);
            m_offset += e->d_reclen;
            if (e->d_ino != 0)
                return e;
        }
    }

private:
    int m_fd;
    char* m_buffer;
    size_t m_size;
    size_t m_filled = 0;
    size_t m_offset = 0;
};

struct SWalker {
    // As large as readdir's own buffer, so each folder takes as many reads.
    static constexpr size_t kBufferSize = 32768;

    const SOptions& options;
    const std::function<void(const std::string&)>& onFile;
    const std::function<void(const std::string&)>& onFolder;
    std::set<FileId> visited;
    // One entry buffer per depth, kept for the folders that follow at that depth.
    std::vector<std::unique_ptr<char[]>> buffers;

    // dirFd is owned and closed here.
    void Walk(int dirFd, const std::string& path, size_t depth = 0)
    {
        struct stat st;
        if (fstat(dirFd, &st) != 0 || !S_ISDIR(st.st_mode) || !visited.insert({st.st_dev, st.st_ino}).second) {
            close(dirFd);
            return;
        }
        if (buffers.size() <= depth)
            buffers.push_back(std::make_unique<char[]>(kBufferSize));
        CEntryReader dir(dirFd, buffers[depth].get(), kBufferSize);
        const std::string prefix = (!path.empty() && path.back() == '/') ? path : path + '/';
        std::string filePath;
        while (const struct dirent64* e = dir.Next()) {
            const char* name = e->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (name[0] == '.' && !options.includeHidden)
                continue;
            const EKind kind = KindOf(dir.Fd(), name, e->d_type);
            if (kind == EKind::kFolder) {
                if (!options.recursive)
                    continue;
                const std::string sub = prefix + name;
                if (onFolder)
                    onFolder(sub);
                const int fd = openat(dir.Fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd >= 0)
                    Walk(fd, sub, depth + 1);
            } else if (kind == EKind::kFile || (kind == EKind::kFolderLink && options.reportFolderLinks)) {
                if (onFile) {
                    // One buffer for every file path of this folder: no allocation per file.
                    filePath.assign(prefix).append(name);
                    onFile(filePath);
                }
            }
        }
    }
};

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

bool IsProtectedNormalised(const std::string& p, const std::string& home)
{
    if (p.empty() || p == "/")
        return true;
    // Top-level folder: "/usr", "/home", "/tmp".
    if (p.find('/', 1) == std::string::npos)
        return true;
    // The home folder or one of its ancestors.
    if (!home.empty() && (home == p || (home.size() > p.size() && home.compare(0, p.size(), p) == 0 &&
                                        home[p.size()] == '/')))
        return true;
    return false;
}

std::string Resolved(const std::string& path)
{
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf))
        return buf;
    return {};
}

// Removes the contents of the folder open at dirFd (owned and closed here).
bool EmptyFolder(int dirFd)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return false;
    }
    bool ok = true;
    while (const dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) {
            const int fd = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = fd >= 0 && EmptyFolder(fd) && unlinkat(dirfd(dir), name, AT_REMOVEDIR) == 0;
        } else {
            ok = unlinkat(dirfd(dir), name, 0) == 0;
        }
        if (!ok)
            break;
    }
    closedir(dir);
    return ok;
}
}  // namespace

bool WalkTree(const std::string& root, const SOptions& options,
              const std::function<void(const std::string&)>& onFile,
              const std::function<void(const std::string&)>& onFolder)
{
    if (const IOpenFaults* faults = Kivo::TService<IOpenFaults>::Get()) {
        if (const int error = faults->FolderOpenError(root)) {
            errno = error;
            return false;
        }
    }
    // The root itself is opened following links: it is the folder the caller named.
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    SWalker walker{options, onFile, onFolder, {}, {}};
    walker.Walk(fd, root);
    return true;
}

std::string NormalisePath(const std::string& path)
{
    std::string base;
    if (path.empty() || path[0] != '/') {
        char cwd[PATH_MAX];
        base = getcwd(cwd, sizeof cwd) ? cwd : "/";
        base += '/';
    }
    const std::string full = base + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += '/' + p;
    return out.empty() ? "/" : out;
}

bool IsProtectedPath(const std::string& path)
{
    if (path.empty())
        return true;
    const std::string home = HomeFolder();
    const std::string homeNorm = home.empty() ? home : NormalisePath(home);
    const std::string homeReal = home.empty() ? home : Resolved(home);
    const std::string norm = NormalisePath(path);
    return IsProtectedNormalised(norm, homeNorm) || IsProtectedNormalised(norm, homeReal);
}

bool IsProtectedFolder(const std::string& path)
{
    if (IsProtectedPath(path))
        return true;
    const std::string home = HomeFolder();
    const std::string homeNorm = home.empty() ? home : NormalisePath(home);
    const std::string homeReal = home.empty() ? home : Resolved(home);
    const std::string real = Resolved(path);
    return !real.empty() &&
           (IsProtectedNormalised(real, homeNorm) || IsProtectedNormalised(real, homeReal));
}

bool RemoveTree(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    return EmptyFolder(fd) && rmdir(path.c_str()) == 0;
}

}  // namespace Kivo::FileSystem::Walk
