#pragma once
// A local instrument (or sound) file: its path, and its header and metadata read on first
// use through the stream factory with the current model's converter. The checksum is
// computed on demand, and the operating-system handle is given back between uses so long
// lists never hold many files open. Shared through counted CLocalFileRef references.
// GUI thread, except that a file made and used on one other thread stays there.

#include <atomic>
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/filestream/FileStreamBase.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/filesystem/File.h"

namespace Kivo::FileManager {

class CLocalFileRef;

class CLocalFile : public Kivo::FileSystem::CFile, public Kivo::FileStream::CMetaData::ILazyCRC {
public:
    CLocalFile() = default;
    explicit CLocalFile(const wxString& path) : Kivo::FileSystem::CFile(path) {}
    ~CLocalFile() override;
    CLocalFile(const CLocalFile&) = delete;
    CLocalFile& operator=(const CLocalFile&) = delete;

    static CLocalFileRef Create(const wxString& path);
    // The process-wide no-file value; never deleted.
    static CLocalFileRef GetEmpty();

    // Read once, without checking the checksum; the handle is given back afterwards.
    Kivo::FileStream::CMetaData* GetMetaData(int32_t* error = nullptr);
    // The header has been read (or its reading failed) and is kept: GetMetaData opens nothing.
    bool HasMetaData() const { return m_meta != nullptr; }
    // Ready to read; a checked stream re-reads a file that was opened unchecked. May be null.
    Kivo::FileStream::CVaskFileInputStreamBase* GetStream(int32_t* error = nullptr, bool skipChecksum = true);
    // The last result, after reopening a stream whose handle was given back.
    int32_t GetError();
    wxString GetErrorText() const { return m_errorText; }
    wxString GetOpenErrorMessage() const;
    bool IsVerified() const { return m_verified; }
    // The operating-system file is open now.
    bool IsFileOpen() const { return m_stream && m_stream->IsOpened(); }

    void ReleaseFileHandle();
    // Forgets stream and metadata; the next request reads the file again.
    void Close();
    // Close, and back to the state of a new file (error 1, "No error", not verified).
    void Reset();
    bool Remove() override;

    // The metadata's on-demand CRC: reopens the file if needed and restores the handle state.
    int32_t ComputeCRC(int32_t* crc) override;

    int32_t GetRefCount() const { return m_refCount.load(); }

private:
    friend class CLocalFileRef;

    void Open(bool skipChecksum);

    std::unique_ptr<Kivo::FileStream::CMetaData> m_meta;
    std::unique_ptr<Kivo::FileStream::CVaskFileInputStreamBase> m_stream;
    int32_t m_error = 1;
    wxString m_errorText = wxS("No error");
    bool m_verified = false;
    std::atomic<int32_t> m_refCount{0};
    Kivo::FileStream::CMetaData::ILazyCRC* m_streamCrc = nullptr;
};

class CLocalFileRef {
public:
    CLocalFileRef() = default;
    explicit CLocalFileRef(CLocalFile* file);
    CLocalFileRef(const CLocalFileRef& other);
    CLocalFileRef& operator=(const CLocalFileRef& other);
    ~CLocalFileRef();

    CLocalFile* Get() const { return m_file; }
    CLocalFile* GetFile() const { return m_file; }
    CLocalFile* operator->() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }

private:
    void Release();

    CLocalFile* m_file = nullptr;
};

}  // namespace Kivo::FileManager
