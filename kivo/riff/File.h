#pragma once
// The root medium: a file on disk under a chain of chunks.

#include <cerrno>

#include <wx/file.h>

#include "kivo/riff/Media.h"

namespace Kivo::RIFF {

class CFile : public CMedia {
public:
    // mode is a C mode string: "rb" to read, "wb" or "w+b" to create or truncate (the
    // file is then readable as well, so inserts can move its tail), "r+b" to update.
    // The file is unbuffered: long sample reads go straight into the caller's memory.
    // The position is kept here, so telling costs no call, a seek to where the file
    // already is costs none, and ReadAt / WriteAt leave the position alone. A file opened
    // to write also keeps its length once asked for it: it is the only writer.
    CFile(const wxString& path, const char* mode);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t ReadAt(int64_t absOffset, void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t WriteAt(int64_t absOffset, const void* buffer, int64_t count) override;
    // Inserts at the file position, moving the tail; nothing when the position lies
    // beyond the end.
    int64_t Insert(const void* buffer, int64_t count) override;
    int64_t TellAbs() override;
    bool SeekAbs(int64_t absOffset) override;
    int64_t GetLimitAbs() override;

    bool IsOpened() const { return m_file.IsOpened(); }
    bool HasError() const { return !m_file.IsOpened() || m_file.Error() || m_writeFailed; }
    // The system's reason for the failed open or the first failed write.
    wxString GetLastErrorText() const;
    int64_t GetLength() const;

private:
    // Writes all count bytes at absOffset (-1: at the file's position, which moves on) and
    // answers how many were stored; a shortfall is a failed write.
    int64_t Store(const void* buffer, int64_t count, int64_t absOffset);
    // A write has reached this offset.
    void FailWrite(int error)
    {
        m_writeFailed = true;
        if (m_writeErrno == 0)
            m_writeErrno = error != 0 ? error : EIO;
    }
    void WroteTo(int64_t end)
    {
        if (m_length >= 0 && end > m_length)
            m_length = end;
    }

    wxFile m_file;
    int64_t m_position = 0;
    bool m_writable = false;
    mutable int64_t m_length = -1;  // writable files: the length once known, else -1
    bool m_writeFailed = false;  // a write that stored less than asked
    int m_writeErrno = 0;        // its errno
    int m_openErrno = 0;
    wxString m_openError;  // set when the path was refused before opening
};

// A file that owns one root form, deleted before the file closes.
template <class T>
class TplFile : public CFile {
public:
    using CFile::CFile;
    ~TplFile() override { delete m_root; }

    T* GetRoot() const { return m_root; }
    // Reads the root form at offset 0 with the given byte order (1 little-endian sizes).
    T* CreateRoot(int byteOrder)
    {
        delete m_root;
        m_root = nullptr;
        if (IsOpened()) {
            SeekAbs(0);
            m_root = new T(byteOrder, this);
        }
        return m_root;
    }

protected:
    T* m_root = nullptr;
};

}  // namespace Kivo::RIFF
