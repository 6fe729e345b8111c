/*
 * Provides the bottom of a chunk chain: a disk file with reads, writes and inserts at a position
 * counted in m_position. Read, Write and SeekAbs move the descriptor and that count together, and
 * the shortcut in SeekAbs depends on their agreement. ReadAt and WriteAt use positioned system
 * calls and touch neither. Both kinds of write pass through Store, which records the first error,
 * and then WroteTo, which keeps a cached length up to date.
 */
#include "kivo/riff/File.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

#include "kivo/filesystem/InputFile.h"
#include "kivo/filesystem/OutputFile.h"

namespace Kivo::RIFF {

CFile::CFile(const wxString& path, const char* mode)
{
    wxLogNull quiet;
    // Cleared so that an errno left by an earlier call is not taken for the reason of this open;
    // if the open sets none, ENOENT stands in below.
    errno = 0;
    const std::string m(mode ? mode : "");
    bool ok;
    const bool create = m.find('w') != std::string::npos;
    // A folder or a pipe is refused before it is opened: opening a pipe without a writer
    // would wait for one.
    if (!create && FileSystem::CheckInputFile(path, UINT64_MAX).result == FileSystem::EInputFile::kNotRegular) {
        m_openError = "Not a regular file";
        return;
    }
    if (create)
        ok = m_file.Create(path, true) && (m_file.Close(), m_file.Open(path, wxFile::read_write));
    else if (m.find('+') != std::string::npos)
        ok = m_file.Open(path, wxFile::read_write);
    else
        ok = m_file.Open(path, wxFile::read);
    m_writable = ok && (create || m.find('+') != std::string::npos);
    if (!ok) {
        m_openErrno = errno ? errno : ENOENT;
        if (m_file.IsOpened())
            m_file.Close();
    }
}

CFile::~CFile()
{
    if (m_file.IsOpened())
        m_file.Close();
}

wxString CFile::GetLastErrorText() const
{
    if (!m_openError.empty())
        return m_openError;
    // An open failure outranks a write failure, and the current errno is consulted only when
    // neither was recorded.
    const int e = m_openErrno ? m_openErrno : m_writeErrno ? m_writeErrno : errno;
    return wxString(std::strerror(e));
}

int64_t CFile::GetLength() const
{
    if (m_length >= 0)
        return m_length;
    struct stat st;
    if (!m_file.IsOpened() || fstat(m_file.fd(), &st) != 0)
        return 0;
    // A read-only file is measured afresh on each call, so its length follows changes made by
    // other processes.
    if (m_writable)
        m_length = static_cast<int64_t>(st.st_size);
    return static_cast<int64_t>(st.st_size);
}

int64_t CFile::Read(void* buffer, int64_t count)
{
    if (!m_file.IsOpened() || count <= 0)
        return 0;
    int64_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = m_file.Read(p + done, static_cast<size_t>(count - done));
        // Short reads are continued, so a result below count means the end of the file or an
        // error.
        if (n <= 0 || n == ssize_t(wxInvalidOffset))
            break;
        done += n;
    }
    m_position += done;
    return done;
}

int64_t CFile::ReadAt(int64_t absOffset, void* buffer, int64_t count)
{
    if (!m_file.IsOpened() || absOffset < 0 || count <= 0)
        return 0;
    int64_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = pread(m_file.fd(), p + done, static_cast<size_t>(count - done), off_t(absOffset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t CFile::Store(const void* buffer, int64_t count, int64_t absOffset)
{
    if (FileSystem::WriteFaultDue(FileSystem::EWriteFault::kWrite)) {
        FailWrite(errno);
        return 0;
    }
    // A short write is continued: the system names its reason ("No space left on device")
    // only for the write that stores nothing.
    int64_t done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < count) {
        const auto left = static_cast<size_t>(count - done);
        const ssize_t n = absOffset < 0 ? ::write(m_file.fd(), p + done, left)
                                        : ::pwrite(m_file.fd(), p + done, left, off_t(absOffset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO is recorded in its place.
            FailWrite(n < 0 ? errno : EIO);
            break;
        }
        done += n;
    }
    return done;
}

int64_t CFile::Write(const void* buffer, int64_t count)
{
    if (!m_file.IsOpened() || count <= 0)
        return 0;
    const int64_t done = Store(buffer, count, -1);
    m_position += done;
    WroteTo(m_position);
    return done;
}

int64_t CFile::WriteAt(int64_t absOffset, const void* buffer, int64_t count)
{
    if (!m_file.IsOpened() || absOffset < 0 || count <= 0)
        return 0;
    const int64_t done = Store(buffer, count, absOffset);
    // Patching bytes inside the file leaves the cached length alone; only an end beyond it raises
    // it.
    WroteTo(absOffset + done);
    return done;
}

int64_t CFile::Insert(const void* buffer, int64_t count)
{
    if (!m_file.IsOpened() || count <= 0)
        return 0;
    int64_t p = TellAbs();
    int64_t tail = GetLength() - p;
    if (tail < 0)
        return 0;
    if (tail == 0)
        return Write(buffer, count);
    // The tail is held in memory because the new bytes overwrite its start. Inserting 8 bytes at
    // 40 in a 100-byte file saves 60 bytes, writes the new ones at 40 and the tail at 48, and
    // leaves the position at 48 and the length at 108.
    std::vector<uint8_t> rest(static_cast<size_t>(tail));
    if (ReadAt(p, rest.data(), tail) != tail)
        return 0;
    SeekAbs(p);
    int64_t n = Write(buffer, count);
    if (n != count)
        return n;
    // The returned count covers the inserted bytes alone; an error while storing the tail is
    // recorded by Store.
    Write(rest.data(), tail);
    SeekAbs(p + count);
    return n;
}

int64_t CFile::TellAbs()
{
    return m_file.IsOpened() ? m_position : 0;
}

bool CFile::SeekAbs(int64_t absOffset)
{
    if (!m_file.IsOpened() || absOffset < 0)
        return false;
    if (absOffset == m_position)
        return true;
    wxLogNull quiet;
    const wxFileOffset pos = m_file.Seek(static_cast<wxFileOffset>(absOffset), wxFromStart);
    if (pos == wxInvalidOffset)
        return false;
    m_position = static_cast<int64_t>(pos);
    return true;
}

int64_t CFile::GetLimitAbs()
{
    // A chunk placed directly on the file takes its limit from here, which cuts a size field
    // running past the end.
    return GetLength();
}

}  // namespace Kivo::RIFF
