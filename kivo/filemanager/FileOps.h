#pragma once
// The file-system calls through which the file manager replaces files: writes and closes
// of output streams, copies and renames. A service of the registry (kivo/app/Services.h),
// so tests can make any one of them fail; the default does the real work.

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "kivo/filestream/Stream.h"

namespace Kivo::FileManager {

class IFileOps {
public:
    virtual ~IFileOps() = default;
    // True when every byte was written and the stream is still good.
    virtual bool Write(Kivo::Stream::IOutput& out, const void* data, uint64_t count) = 0;
    virtual bool Close(Kivo::Stream::IOutput& out) = 0;
    // Copies source to a new file at destination (replacing one), with every read, write
    // and the close checked; a failed copy removes what it wrote.
    virtual bool CopyFile(const wxString& source, const wxString& destination) = 0;
    // POSIX rename(): atomic within one file system, replaces an existing destination.
    virtual bool Rename(const wxString& from, const wxString& to) = 0;
    virtual bool Remove(const wxString& path) = 0;
};

class CFileOps : public IFileOps {
public:
    bool Write(Kivo::Stream::IOutput& out, const void* data, uint64_t count) override;
    bool Close(Kivo::Stream::IOutput& out) override;
    bool CopyFile(const wxString& source, const wxString& destination) override;
    bool Rename(const wxString& from, const wxString& to) override;
    bool Remove(const wxString& path) override;
};

// The installed operations, or a shared CFileOps. Any thread.
IFileOps& GetFileOps();

// File size in bytes, 64-bit; -1 when it cannot be read.
int64_t GetFileSize64(const wxString& path);

// True when the file may be replaced: it does not exist, or it carries a write permission
// bit and opens for writing (a file without write bits counts as read-only even for root).
bool IsWritableOrMissing(const wxString& path);

// Creates or empties the file and writes the bytes, with every write and the close checked.
bool WriteWholeFile(const wxString& path, const std::string& bytes);

// A name in the same folder for a file being written before it is renamed into place:
// hidden (a leading dot), so folder listings leave it alone.
wxString MakeTempPath(const wxString& finalPath);

}  // namespace Kivo::FileManager
