#pragma once
// The file layer's one way to write a file: a descriptor with a write buffer that is closed
// exactly once, whatever the close answers, and that names the system's reason for a
// failure. A test can make the nth write or close fail as on a full disk.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/stream.h>
#include <wx/string.h>

namespace Kivo::FileSystem {

// kOpen: the open (or creation) of a file to be written, as in a read-only folder.
enum class EWriteFault { kWrite, kClose, kOpen };

// Full-disk seam: from now on the nth write (or close, or open for writing) of a file being
// written fails with error (ENOSPC unless told); 0 turns it off. Without a call,
// VASK_WRITE_FAULT ("write:N" or "close:N") sets it at the first write of the process, so a
// run of a tool can be made to fail.
void FailWriteAt(EWriteFault what, int nth, int error = ENOSPC);
// Asked by every writer of the file layer before an open, a write or a close: true, with
// errno set to the planned error, when this one must fail. Thread-safe.
bool WriteFaultDue(EWriteFault what);

class COutputFile {
public:
    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Opens path for writing, created or truncated.
    bool Open(const wxString& path);
    bool IsOpen() const { return m_fd >= 0; }

    // Writes all bytes (buffered); false once any write failed.
    bool Write(const void* data, size_t size);
    // Positions from the start of the file; -1 on failure.
    int64_t Seek(int64_t position);
    int64_t Tell() const;
    int64_t Length();
    // Writes what is buffered and closes; the file is closed after the call either way.
    bool Close();
    // Closes without caring about the content (after a failure).
    void Abandon();

    bool HasFailed() const { return m_error != 0; }
    // The system's reason for the first failure ("No space left on device"), empty if none.
    wxString GetErrorText() const;
    int GetError() const { return m_error; }

private:
    bool Flush();
    bool Fail(int error);

    int m_fd = -1;
    int m_error = 0;
    int64_t m_position = 0;  // of the buffer's start
    std::vector<char> m_buffer;
};

// A seekable toolkit output stream over a COutputFile: one the caller keeps open, or its
// own, opened on a path and closed by Close() (or, unchecked, by the destructor).
class CFileOutputStream : public wxOutputStream {
public:
    explicit CFileOutputStream(COutputFile& file) : m_file(file) {}
    explicit CFileOutputStream(const wxString& path);
    bool IsOk() const override { return wxOutputStream::IsOk() && m_file.IsOpen() && !m_file.HasFailed(); }
    bool IsSeekable() const override { return true; }
    wxFileOffset GetLength() const override;
    // Closes an own file: false, with the reason in GetFile(), when it could not be written.
    bool Close() override;
    const COutputFile& GetFile() const { return m_file; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override;

private:
    std::unique_ptr<COutputFile> m_own;
    COutputFile& m_file;
};

}  // namespace Kivo::FileSystem
