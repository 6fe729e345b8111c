#pragma once
// Bases of the file streams: file name and result code, the input base over a
// descriptor stream that can be closed and reopened, the plain input stream
// and the plain output base. Streams never throw; failures are result codes.

#include <climits>
#include <cstdint>
#include <memory>

#include <wx/ffile.h>
#include <wx/wfstream.h>

#include "kivo/filesystem/OutputFile.h"

#include "kivo/filestream/FileReadStream.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/filestream/ResultCode.h"
#include "kivo/filestream/Stream.h"

namespace Kivo::FileStream {

// File metadata holds sizes as signed 32-bit numbers: a larger file is refused
// (kResultFileTooLarge) rather than reported with a wrapped size.
inline bool FitsMetaSize(int64_t bytes)
{
    return bytes >= 0 && bytes <= INT32_MAX;
}

// Stream kinds.
enum EStreamKind : int32_t { kStreamPlain = 0, kStreamContainer = 1, kStreamPackage = 2 };

class CVaskFileStreamBase {
public:
    explicit CVaskFileStreamBase(const wxString& fileName) : m_fileName(fileName) {}
    virtual ~CVaskFileStreamBase() = default;
    virtual int32_t GetStreamKind() const = 0;

    int32_t GetStatus() const { return m_result; }
    wxString GetFileName() const { return m_fileName; }

protected:
    wxString m_fileName;
    int32_t m_result = kResultInternalError;  // until the constructor has finished
};

class CVaskFileInputStreamBase : public Stream::IInput, public CVaskFileStreamBase {
public:
    // Opens the path for reading ("rb"); the result code becomes 0.
    CVaskFileInputStreamBase(const wxString& path, CMetaData* meta);
    // Takes a stream already opened on the path (or one that failed to open), from
    // position 0 with no error state.
    CVaskFileInputStreamBase(const wxString& path, CMetaData* meta, std::unique_ptr<CFileReadStream> file);
    ~CVaskFileInputStreamBase() override;
    CVaskFileInputStreamBase(const CVaskFileInputStreamBase&) = delete;
    CVaskFileInputStreamBase& operator=(const CVaskFileInputStreamBase&) = delete;

    bool IsOk() const override;
    Stream::IInput& Read(void* buffer, uint64_t count) override;
    uint64_t LastRead() const override { return m_lastRead; }
    int64_t Seek(int64_t position) override;
    int64_t Tell() const override;
    int64_t GetLength() const override;

    bool IsOpened() const { return m_stream->IsOpened(); }
    // Gives the file handle back and remembers the position: 0 or 16.
    int32_t Close();
    // Opens again at the remembered position: 0, 10 or 13.
    int32_t Reopen();
    // The result code, or the toolkit stream's state mapped to a code.
    int32_t GetStreamError() const;
    // The toolkit stream; only to be used while IsOpened().
    CFileReadStream* GetWxStream() const { return m_stream.get(); }
    CMetaData* GetMetaData() const { return m_meta; }
    // Hands the open file to another stream; this one is then closed at position 0.
    std::unique_ptr<CFileReadStream> ReleaseFile();

    // A read stream opened on the path; closed when the path cannot be opened.
    static std::unique_ptr<CFileReadStream> OpenFile(const wxString& path);

protected:
    // Toolkit stream usable: file open and no error state.
    bool StreamUsable() const { return m_stream->IsOk(); }
    // The metadata time of the file: from the open descriptor, else from the path.
    int64_t GetFileTime() const;

    uint64_t m_lastRead = 0;
    CMetaData* m_meta;

private:
    std::unique_ptr<CFileReadStream> m_stream;
    int64_t m_rememberedPos = 0;
};

// A file without container header; positions count from the start of the file.
class CVaskFileInputStream : public CVaskFileInputStreamBase {
public:
    CVaskFileInputStream(const wxString& path, CMetaData* meta);
    CVaskFileInputStream(const wxString& path, CMetaData* meta, std::unique_ptr<CFileReadStream> file);
    int32_t GetStreamKind() const override { return kStreamPlain; }
};

class CVaskFileOutputStreamBase : public Stream::IOutput, public CVaskFileStreamBase {
public:
    // Creates or empties the file ("wb").
    CVaskFileOutputStreamBase(const wxString& path, CMetaData* meta);
    CVaskFileOutputStreamBase(const CVaskFileOutputStreamBase&) = delete;
    CVaskFileOutputStreamBase& operator=(const CVaskFileOutputStreamBase&) = delete;

    Stream::IOutput& Write(const void* buffer, uint64_t count) override;
    int64_t Seek(int64_t position) override;
    int64_t Tell() const override;
    int64_t GetLength() const override;
    bool Close() override;
    int32_t GetStreamKind() const override { return kStreamPlain; }

protected:
    uint64_t m_lastWrite = 0;
    CMetaData* m_meta;
    mutable Kivo::FileSystem::COutputFile m_file;  // GetLength writes what is buffered
};

}  // namespace Kivo::FileStream
