/*
 * Opens a sound file on demand and keeps its metadata and stream object while the system handle
 * comes and goes. Open builds both together; GetMetaData then gives the handle back, and GetStream
 * gets it again through GetError. The last result stays in m_error, and a non-zero one stops
 * GetError from reopening until Open or Reset sets it anew. A CRC asked of the metadata comes back
 * to this object, which passes it on to the stream. CLocalFileRef keeps its count inside the file
 * and deletes the file with the last reference.
 */
#include "kivo/filemanager/LocalFile.h"

#include <wx/app.h>

#include "kivo/filestream/Convert.h"
#include "kivo/filestream/OpenFileInputStream.h"
#include "kivo/filestream/ResultCode.h"
#include "kivo/product/Check.h"

namespace Kivo::FileManager {

using Kivo::FileStream::CMetaData;
using Kivo::FileStream::CVaskFileInputStreamBase;

CLocalFile::~CLocalFile()
{
    Close();
}

CLocalFileRef CLocalFile::Create(const wxString& path)
{
    return CLocalFileRef(new CLocalFile(path));
}

CLocalFileRef CLocalFile::GetEmpty()
{
    // Holds a reference of its own for the life of the process.
    static const CLocalFileRef empty(new CLocalFile());
    return empty;
}

void CLocalFile::Open(bool skipChecksum)
{
    m_errorText = wxS("No error");
    // Created before the open is tried, so metadata exists even after a failure and GetMetaData
    // does not try the file again; GetStream does, when no stream was kept.
    m_meta = std::make_unique<CMetaData>();
    Kivo::Stream::IInput* raw = nullptr;
    m_error = Kivo::FileStream::OpenFileInputStream(GetFullPath(), &raw, *m_meta,
                                                    Kivo::FileStream::GetCurrentConverter(), skipChecksum);
    m_stream.reset(dynamic_cast<CVaskFileInputStreamBase*>(raw));
    // A stream of another type cannot be kept, and nothing else owns it at this point.
    if (raw && !m_stream)
        delete raw;
    if (m_error != 0) {
        m_errorText = Kivo::FileStream::GetResultText(m_error);
        return;
    }
    if (skipChecksum) {
        // The stream's own CRC source is remembered and this object put in its place, because only
        // this object can reopen a handle that was given back before the CRC is computed.
        m_streamCrc = m_meta->GetStoredLazyCRC();
        m_meta->SetLazyCRC(this);
    } else {
        m_verified = true;
        m_streamCrc = nullptr;
        m_meta->SetLazyCRC(nullptr);
    }
}

CMetaData* CLocalFile::GetMetaData(int32_t* error)
{
    if (!m_meta) {
        Open(true);
        ReleaseFileHandle();
    }
    if (error)
        *error = m_error;
    return m_meta.get();
}

CVaskFileInputStreamBase* CLocalFile::GetStream(int32_t* error, bool skipChecksum)
{
    // Asking for a checked stream while the file is unverified opens it afresh, which destroys the
    // old stream and metadata: pointers obtained earlier from GetStream or GetMetaData are then
    // dead.
    if (!m_stream || (!m_verified && !skipChecksum)) {
        Close();
        Open(skipChecksum);
    }
    const int32_t e = GetError();
    if (error)
        *error = e;
    return m_stream.get();
}

int32_t CLocalFile::GetError()
{
    if (m_stream && !m_stream->IsOpened() && m_error == 0) {
        m_error = m_stream->Reopen();
        if (m_error != 0)
            m_errorText = Kivo::FileStream::GetResultText(m_error);
    }
    return m_error;
}

wxString CLocalFile::GetOpenErrorMessage() const
{
    wxString message = "Unable to open file " + GetFullName() + ": " + m_errorText;
    if (m_error == Kivo::FileStream::kResultUnsupportedVersion) {
        const wxAppConsole* instance = wxAppConsole::GetInstance();
        const wxString app = instance ? instance->GetAppDisplayName() : wxString("Vask Sample Editor");
        message += "\n\nPlease make sure that you are running the latest version of " + app +
                   ", and try again.\n\nSoftware updates are found at " + Kivo::Product::kMakerWebAddress + ".";
    }
    return message;
}

void CLocalFile::ReleaseFileHandle()
{
    if (m_stream && m_stream->IsOpened())
        m_stream->Close();
}

void CLocalFile::Close()
{
    // The stream unhooks itself from the metadata, so it goes first.
    if (m_stream && m_stream->IsOpened())
        m_stream->Close();
    m_stream.reset();
    m_meta.reset();
    m_streamCrc = nullptr;
}

void CLocalFile::Reset()
{
    Close();
    m_error = 1;
    m_errorText = wxS("No error");
    m_verified = false;
}

bool CLocalFile::Remove()
{
    Reset();
    return Kivo::FileSystem::CFile::Remove();
}

int32_t CLocalFile::ComputeCRC(int32_t* crc)
{
    *crc = -1;
    // Noted before GetError, which may reopen the handle; a handle opened just for this
    // calculation is released again at the end.
    const bool wasOpen = IsFileOpen();
    if (const int32_t e = GetError(); e != 0)
        return e;
    // Without a CRC source, as after a checked open, the result is 0 while the value stays -1.
    if (!m_streamCrc)
        return 0;
    m_error = m_streamCrc->ComputeCRC(crc);
    if (m_error == 0)
        m_verified = true;
    else
        m_errorText = Kivo::FileStream::GetResultText(m_error);
    if (!wasOpen && IsFileOpen())
        ReleaseFileHandle();
    return m_error;
}

CLocalFileRef::CLocalFileRef(CLocalFile* file) : m_file(file)
{
    if (m_file)
        m_file->m_refCount.fetch_add(1);
}

CLocalFileRef::CLocalFileRef(const CLocalFileRef& other) : CLocalFileRef(other.m_file) {}

CLocalFileRef& CLocalFileRef::operator=(const CLocalFileRef& other)
{
    CLocalFile* file = other.m_file;
    // The new file is counted before the old one is released. In a self-assignment with one
    // reference the count goes 1, 2, 1; the other order would delete the file in use.
    if (file)
        file->m_refCount.fetch_add(1);
    Release();
    m_file = file;
    return *this;
}

CLocalFileRef::~CLocalFileRef()
{
    Release();
}

void CLocalFileRef::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference.
    if (m_file && m_file->m_refCount.fetch_sub(1) == 1)
        delete m_file;
    m_file = nullptr;
}

}  // namespace Kivo::FileManager
