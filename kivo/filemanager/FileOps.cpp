/*
 * Copies, writes, renames, removes and probes files through POSIX calls, with failures given back
 * as false or -1. Whole-file copies and writes share one loop that finishes partial writes. The
 * virtual operations are reached through GetFileOps, while the free functions below it call the
 * system directly, so an installed service does not change what they do.
 */
#include "kivo/filemanager/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wx/filename.h>

#include "kivo/app/Services.h"

namespace Kivo::FileManager {

namespace {

// write() may accept fewer bytes than offered, so the loop advances by what was taken: if 4 of 10
// bytes go out, the next call offers the other 6. A call interrupted by a signal is repeated. A
// result of 0 counts as failure, as repeating it could loop for ever.
bool WriteAll(int fd, const char* data, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool CopyDescriptors(int in, int out)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(n)))
            return false;
    }
}

}  // namespace

bool CFileOps::Write(Kivo::Stream::IOutput& out, const void* data, uint64_t count)
{
    out.Write(data, count);
    return out.LastWrite() == count && out.IsOk();
}

bool CFileOps::Close(Kivo::Stream::IOutput& out)
{
    return out.Close();
}

bool CFileOps::CopyFile(const wxString& source, const wxString& destination)
{
    const int in = ::open(source.fn_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // Until this open succeeds an existing destination keeps its content; afterwards the old
    // content is gone, and a later failure removes the file.
    const int out = ::open(destination.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    // fsync makes a disk error show up here, while the copy can still be reported as failed.
    bool ok = CopyDescriptors(in, out) && ::fsync(out) == 0;
    // Saved before the two closes, which may overwrite errno.
    int error = ok ? 0 : errno;
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(destination.fn_str());
        // The caller reports why the copy failed, not why the removal did.
        errno = error;
    }
    return ok;
}

bool CFileOps::Rename(const wxString& from, const wxString& to)
{
    return ::rename(from.fn_str(), to.fn_str()) == 0;
}

bool CFileOps::Remove(const wxString& path)
{
    return ::unlink(path.fn_str()) == 0;
}

IFileOps& GetFileOps()
{
    static CFileOps standard;
    return Kivo::TService<IFileOps>::GetOr(standard);
}

int64_t GetFileSize64(const wxString& path)
{
    struct stat st {};
    // stat() follows symbolic links, so a link to a regular file gives its target's size; a folder
    // or device gives -1.
    if (::stat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool IsWritableOrMissing(const wxString& path)
{
    struct stat st {};
    // Only a missing file counts as replaceable here; another error, such as a folder that may not
    // be searched, answers false.
    if (::stat(path.fn_str(), &st) != 0)
        return errno == ENOENT;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    // Opened without O_TRUNC, so the probe leaves the content alone.
    const int fd = ::open(path.fn_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool WriteWholeFile(const wxString& path, const std::string& bytes)
{
    const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    // The close stands first so that the descriptor is released even after a failed write.
    return ::close(fd) == 0 && written;
}

wxString MakeTempPath(const wxString& finalPath)
{
    const wxFileName name(finalPath);
    // "/a/b.vpno" becomes "/a/.b.vpno.part"; staying in the same folder lets a plain rename put it
    // in place.
    return name.GetPathWithSep() + "." + name.GetFullName() + ".part";
}

}  // namespace Kivo::FileManager
