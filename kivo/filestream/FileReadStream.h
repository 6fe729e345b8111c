#pragma once
// A read-only toolkit stream over a POSIX descriptor. The length is taken once when the
// file opens, a seek only moves the position, and small reads are served from a block
// buffer, so parsing a header costs a few system calls instead of dozens. Regular files
// only: a folder or a pipe is never opened. Opening costs open and fstat (which also gives
// the modification time); the first read then fills a page, later ones a whole block. One
// thread at a time, except ReadAt.

#include <cstdint>
#include <memory>

#include <wx/stream.h>
#include <wx/string.h>

namespace Kivo::FileStream {

class CFileReadStream : public wxInputStream {
public:
    CFileReadStream() = default;
    ~CFileReadStream() override;
    CFileReadStream(const CFileReadStream&) = delete;
    CFileReadStream& operator=(const CFileReadStream&) = delete;

    // Opens a regular file at position 0 with no error state (a pipe without writer does
    // not block); false when it is missing, unreadable or not a regular file.
    bool Open(const wxString& path);
    // Gives the descriptor back and drops the buffer; false when close() failed.
    bool Close();
    bool IsOpened() const { return m_fd >= 0; }
    // Seconds since 1970 of the last modification, as fstat saw it at the last successful open.
    int64_t GetModificationSeconds() const { return m_modSeconds; }
    // Reads up to size bytes at offset, retrying interrupted and partial reads: the count
    // read (short only at the end of the file), or -1. Touches neither the position nor the
    // buffer, so any number of threads may call it at once while the file stays open.
    int64_t ReadAt(uint8_t* out, size_t size, int64_t offset) const;

    bool IsOk() const override { return wxInputStream::IsOk() && IsOpened(); }
    wxFileOffset GetLength() const override { return IsOpened() ? m_length : wxInvalidOffset; }
    bool IsSeekable() const override { return true; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override;

private:
    bool FillBuffer();

    static constexpr size_t kBufferSize = 16384;
    static constexpr size_t kFirstFill = 4096;

    int m_fd = -1;
    int64_t m_length = 0;
    int64_t m_modSeconds = 0;
    int64_t m_pos = 0;
    // Sized at the first read: the file length seen at open, at least 4 KiB, at most kBufferSize.
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_bufferCapacity = 0;
    int64_t m_bufferStart = 0;
    size_t m_bufferFill = 0;
    bool m_filledOnce = false;  // since the last open
};

}  // namespace Kivo::FileStream
