/*
 * Provides the plain file streams, including the input base that the container reader builds on.
 * The input side keeps a CFileReadStream that can be closed, reopened at the remembered position
 * or handed to another reader; the pointer stays non-null throughout, so methods test only whether
 * it is open. m_result holds the outcome of construction and ranks above the stream's own error
 * state. The output side forwards to m_file and reports each write through a separate count.
 */
#include "kivo/filestream/FileStreamBase.h"

#include <wx/log.h>

#include "kivo/filestream/FileTimes.h"

namespace Kivo::FileStream {

// Input base

// A folder or a pipe is never opened (CFileReadStream takes regular files only): a folder
// yields no bytes and a meaningless length, and a pipe without a writer would block.
CVaskFileInputStreamBase::CVaskFileInputStreamBase(const wxString& path, CMetaData* meta)
    : CVaskFileInputStreamBase(path, meta, OpenFile(path))
{
}

CVaskFileInputStreamBase::CVaskFileInputStreamBase(const wxString& path, CMetaData* meta,
                                                   std::unique_ptr<CFileReadStream> file)
    : CVaskFileStreamBase(path), m_meta(meta), m_stream(std::move(file))
{
    // A null file becomes an unopened stream, which lets the other methods use m_stream without a
    // null check.
    if (!m_stream)
        m_stream = std::make_unique<CFileReadStream>();
    if (m_stream->IsOpened()) {
        // An earlier reader may have left its position and an end-of-file state behind.
        m_stream->Reset();
        m_stream->SeekI(0);
    }
    // Says nothing about whether the file opened; CVaskFileInputStream and DUZOFileInputStream
    // overwrite it with the outcome of their own checks.
    m_result = kResultOk;
}

CVaskFileInputStreamBase::~CVaskFileInputStreamBase() = default;

std::unique_ptr<CFileReadStream> CVaskFileInputStreamBase::OpenFile(const wxString& path)
{
    auto file = std::make_unique<CFileReadStream>();
    // A failure shows only in IsOpened of the returned stream, which is not null.
    file->Open(path);
    return file;
}

std::unique_ptr<CFileReadStream> CVaskFileInputStreamBase::ReleaseFile()
{
    std::unique_ptr<CFileReadStream> file = std::move(m_stream);
    // The closed replacement keeps m_stream valid, and a Reopen would start at 0 again.
    m_stream = std::make_unique<CFileReadStream>();
    m_rememberedPos = 0;
    return file;
}

int64_t CVaskFileInputStreamBase::GetFileTime() const
{
    // The open stream already holds the time fstat gave, which belongs to the file being read even
    // if the path now names another.
    if (m_stream->IsOpened())
        return ModificationTimeFromSeconds(m_stream->GetModificationSeconds());
    return GetFileModificationTime(m_fileName);
}

bool CVaskFileInputStreamBase::IsOk() const
{
    return StreamUsable() && m_result == kResultOk;
}

Stream::IInput& CVaskFileInputStreamBase::Read(void* buffer, uint64_t count)
{
    // Cleared first, so a read of 0 bytes or on a closed stream does not report the previous
    // count.
    m_lastRead = 0;
    if (m_stream->IsOpened() && count > 0) {
        m_stream->Read(buffer, static_cast<size_t>(count));
        m_lastRead = m_stream->LastRead();
    }
    return *this;
}

int64_t CVaskFileInputStreamBase::Seek(int64_t position)
{
    if (!m_stream->IsOpened() || position < 0)
        return -1;
    const wxFileOffset r = m_stream->SeekI(position, wxFromStart);
    return r == wxInvalidOffset ? -1 : r;
}

int64_t CVaskFileInputStreamBase::Tell() const
{
    if (!m_stream->IsOpened())
        return m_rememberedPos;
    const wxFileOffset r = m_stream->TellI();
    return r == wxInvalidOffset ? -1 : r;
}

int64_t CVaskFileInputStreamBase::GetLength() const
{
    if (!m_stream->IsOpened())
        return -1;
    const wxFileOffset r = m_stream->GetLength();
    return r == wxInvalidOffset ? -1 : r;
}

int32_t CVaskFileInputStreamBase::Close()
{
    if (!m_stream->IsOpened())
        return kResultOk;
    // Taken before closing, since a closed stream has no position to give. After a close at 4096,
    // Tell still answers 4096 and Reopen seeks back there.
    m_rememberedPos = m_stream->TellI();
    if (m_rememberedPos < 0)
        m_rememberedPos = 0;
    return m_stream->Close() ? kResultOk : kResultStreamCloseError;
}

int32_t CVaskFileInputStreamBase::Reopen()
{
    if (m_stream->IsOpened())
        return kResultOk;
    if (!m_stream->Open(m_fileName))
        return kResultStreamOpenError;
    m_stream->Reset();
    if (m_stream->SeekI(m_rememberedPos, wxFromStart) == wxInvalidOffset)
        return kResultStreamSeekError;
    return kResultOk;
}

int32_t CVaskFileInputStreamBase::GetStreamError() const
{
    if (m_result != kResultOk)
        return m_result;
    if (!m_stream->IsOpened())
        return kResultError;
    // Running into the end counts as an error here: asking for 100 bytes with 40 left delivers 40
    // and leaves the end-of-file state.
    switch (m_stream->GetLastError()) {
    case wxSTREAM_NO_ERROR: return kResultOk;
    case wxSTREAM_EOF: return kResultStreamEofError;
    case wxSTREAM_READ_ERROR: return kResultStreamReadError;
    default: return kResultError;
    }
}

// Plain input stream

CVaskFileInputStream::CVaskFileInputStream(const wxString& path, CMetaData* meta)
    : CVaskFileInputStream(path, meta, OpenFile(path))
{
}

CVaskFileInputStream::CVaskFileInputStream(const wxString& path, CMetaData* meta,
                                           std::unique_ptr<CFileReadStream> file)
    : CVaskFileInputStreamBase(path, meta, std::move(file))
{
    if (m_meta) {
        wxString name, ext;
        SplitFileName(path, &name, &ext);
        m_meta->SetName(name);
        // -1 when the file cannot be opened or its size does not fit (it is refused below).
        m_meta->SetSize(FitsMetaSize(GetLength()) ? static_cast<int32_t>(GetLength()) : -1);
        m_meta->SetTime(GetFileTime());
        // A plain file stores no bank, location or category, so they get -1; name and type come
        // from the file name.
        m_meta->SetBank(-1);
        m_meta->SetLocation(-1);
        m_meta->SetCategory(-1);
        m_meta->SetVersion(0);
        m_meta->SetType(CTag(ext));
    }
    if (!StreamUsable())
        m_result = kResultStreamError;
    else
        m_result = FitsMetaSize(GetLength()) ? kResultOk : kResultFileTooLarge;
}

// Output base

CVaskFileOutputStreamBase::CVaskFileOutputStreamBase(const wxString& path, CMetaData* meta)
    : CVaskFileStreamBase(path), m_meta(meta)
{
    m_file.Open(path);
}

Stream::IOutput& CVaskFileOutputStreamBase::Write(const void* buffer, uint64_t count)
{
    m_lastWrite = 0;
    // All or nothing: a failed write counts as 0 bytes, not as a partial count.
    if (m_file.IsOpen() && count > 0 && m_file.Write(buffer, static_cast<size_t>(count)))
        m_lastWrite = count;
    return *this;
}

int64_t CVaskFileOutputStreamBase::Seek(int64_t position)
{
    return m_file.IsOpen() ? m_file.Seek(position) : -1;
}

int64_t CVaskFileOutputStreamBase::Tell() const
{
    return m_file.Tell();
}

int64_t CVaskFileOutputStreamBase::GetLength() const
{
    return m_file.IsOpen() ? m_file.Length() : -1;
}

bool CVaskFileOutputStreamBase::Close()
{
    // With no open file, the result rests on the failure flag that m_file keeps.
    if (!m_file.IsOpen())
        return !m_file.HasFailed();
    return m_file.Close();
}

}  // namespace Kivo::FileStream
