#include "kivo/filestream/FileReadStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kivo::FileStream {

CFileReadStream::~CFileReadStream()
{
    Close();
}

bool CFileReadStream::Open(const wxString& path)
{
    Close();
    if (path.empty())
        return false;
    // Non-blocking, so opening a pipe without writer returns at once; it is refused below.
    const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_length = static_cast<int64_t>(st.st_size);
    m_modSeconds = static_cast<int64_t>(st.st_mtime);
    m_pos = 0;
    m_bufferStart = 0;
    m_bufferFill = 0;
    m_filledOnce = false;
    Reset();
    return true;
}

bool CFileReadStream::Close()
{
    m_buffer.reset();
    m_bufferFill = 0;
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
}

int64_t CFileReadStream::ReadAt(uint8_t* out, size_t size, int64_t offset) const
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
        // A short read that reaches the length seen at open is the end: no second call.
        if (done < size && offset + static_cast<int64_t>(done) >= m_length)
            break;
    }
    return static_cast<int64_t>(done);
}

bool CFileReadStream::FillBuffer()
{
    if (!m_buffer) {
        // A file that grew since it was opened is still read, in blocks of at least 4 KiB.
        m_bufferCapacity = static_cast<size_t>(std::clamp<int64_t>(m_length, 4096, int64_t(kBufferSize)));
        m_buffer = std::make_unique_for_overwrite<uint8_t[]>(m_bufferCapacity);
    }
    m_bufferStart = m_pos;
    m_bufferFill = 0;
    // The first fill reads one page: most opens read a header and no more (a header check
    // over many files copies a page of each, not a whole block).
    const size_t want = m_filledOnce ? m_bufferCapacity : std::min(m_bufferCapacity, kFirstFill);
    m_filledOnce = true;
    const int64_t got = ReadAt(m_buffer.get(), want, m_pos);
    if (got < 0)
        return false;
    m_bufferFill = static_cast<size_t>(got);
    return true;
}

size_t CFileReadStream::OnSysRead(void* buffer, size_t size)
{
    if (m_fd < 0) {
        m_lasterror = wxSTREAM_EOF;
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        if (m_bufferFill > 0 && m_pos >= m_bufferStart && m_pos < m_bufferStart + int64_t(m_bufferFill)) {
            const size_t offset = static_cast<size_t>(m_pos - m_bufferStart);
            const size_t n = std::min(size - done, m_bufferFill - offset);
            std::memcpy(out + done, m_buffer.get() + offset, n);
            done += n;
            m_pos += static_cast<int64_t>(n);
            continue;
        }
        const size_t want = size - done;
        int64_t got;
        if (want >= kBufferSize) {
            // Large reads go straight into the caller's memory.
            got = ReadAt(out + done, want, m_pos);
            if (got > 0) {
                done += static_cast<size_t>(got);
                m_pos += got;
            }
        } else {
            got = FillBuffer() ? static_cast<int64_t>(m_bufferFill) : -1;
        }
        if (got < 0) {
            m_lasterror = wxSTREAM_READ_ERROR;
            return done;
        }
        if (got == 0 || (want >= kBufferSize && size_t(got) < want))
            break;
    }
    if (done < size)
        m_lasterror = wxSTREAM_EOF;
    return done;
}

wxFileOffset CFileReadStream::OnSysSeek(wxFileOffset pos, wxSeekMode mode)
{
    if (m_fd < 0)
        return wxInvalidOffset;
    int64_t target = pos;
    if (mode == wxFromCurrent)
        target += m_pos;
    else if (mode == wxFromEnd)
        target += m_length;
    if (target < 0)
        return wxInvalidOffset;
    m_pos = target;
    return m_pos;
}

wxFileOffset CFileReadStream::OnSysTell() const
{
    return m_fd < 0 ? wxInvalidOffset : m_pos;
}

}  // namespace Kivo::FileStream
