/*
 * Writes an OBIN container with the header last: the payload goes in behind a gap of 24 or 44
 * bytes, and Close fills the gap from the metadata and the payload CRC. Version 0 then needs the
 * file opened a second time, because its trailer sums every byte, the finished header included.
 * The outcome of these steps lands in m_result, while a failed early flush is kept aside until
 * Close.
 */
#include "kivo/filestream/DUZOFileOutputStream.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>

#include <wx/filename.h>

#include "kivo/filestream/FileTimes.h"
#include "tumo/ByteOrder.h"

namespace Kivo::FileStream {

DUZOFileOutputStream::DUZOFileOutputStream(const wxString& path, CMetaData* meta, int headerVersion)
    : CVaskFileStreamBase(path),
      m_io(std::make_unique<CIOFileStream>(path, wxS("w+b"))),
      m_headerSize(headerVersion == 1 ? kBinHeaderSizeV1 : kBinHeaderSizeV0),
      m_meta(meta)
{
    m_header.m_formatVersion = headerVersion == 1 ? 1 : 0;
    if (m_io->IsOk() && m_io->SeekO(m_headerSize) != wxInvalidOffset)
        m_result = kResultOk;
    else
        m_result = kResultFileError;
}

DUZOFileOutputStream::~DUZOFileOutputStream() = default;

bool DUZOFileOutputStream::IsOk() const
{
    return m_io->IsOk();
}

Stream::IOutput& DUZOFileOutputStream::Write(const void* buffer, uint64_t count)
{
    m_lastWrite = 0;
    if (m_io->IsOk() && count > 0) {
        m_io->Write(buffer, static_cast<size_t>(count));
        m_lastWrite = m_io->LastWrite();
    }
    return *this;
}

int64_t DUZOFileOutputStream::Seek(int64_t position)
{
    if (!m_io->IsOk() || position < 0)
        return -1;
    return m_io->SeekO(position + m_headerSize) == wxInvalidOffset ? -1 : position;
}

int64_t DUZOFileOutputStream::Tell() const
{
    if (!m_io->IsOk())
        return -1;
    const wxFileOffset pos = m_io->TellO();
    return pos == wxInvalidOffset ? -1 : pos - m_headerSize;
}

int64_t DUZOFileOutputStream::GetLength() const
{
    const wxFileOffset len = m_io->GetLength();
    return len == wxInvalidOffset ? -1 : len;
}

int32_t DUZOFileOutputStream::WriteHeader()
{
    CMetaData empty;
    const CMetaData& meta = m_meta ? *m_meta : empty;
    std::memcpy(m_header.m_binTag, meta.GetType().Bytes(), 4);
    m_header.m_binVersion = meta.GetVersion();
    bool crcFailed = false;
    if (m_header.m_formatVersion == 1) {
        // Always the CRC of the payload actually written (folded by the writer or read
        // back): a CRC taken from the metadata could describe other bytes and make the
        // file fail its own check.
        uint32_t crc32 = 0;
        m_header.m_binCRC = 0;
        // The read-back starts at 44 to keep the header gap out of the sum, and it relies on the
        // file having been opened for reading too (w+b).
        if (m_payloadCRCKnown && m_io->IsOk())
            m_header.m_binCRC = m_payloadCRC;
        else if (!m_io->IsOk() || ComputeStreamChecksums(*m_io, kBinHeaderSizeV1, 0, nullptr, &crc32) != kResultOk)
            crcFailed = true;
        else
            m_header.m_binCRC = crc32;
    }
    // A bank of -1 is stored as 0xFFFF and reads back as 65535, while a location of -1 survives
    // because the entry field is signed.
    m_header.m_bank = static_cast<uint16_t>(meta.GetBank());
    m_header.m_entry = static_cast<int16_t>(meta.GetLocation());
    m_header.m_category = meta.GetCategory();
    m_header.m_status = kResultOk;
    std::memcpy(m_header.m_formatTag, kBinMagic, 4);
    std::memset(m_header.m_reserved, 0, sizeof m_header.m_reserved);

    uint8_t bytes[kBinHeaderSizeV1];
    m_header.Serialize(bytes);
    // Leaves the file position just behind the header, so payload written after a direct call
    // needs a Seek first.
    if (!m_io->IsOk() || m_io->SeekO(0) == wxInvalidOffset) {
        m_header.m_status = kResultStreamSeekError;
    } else {
        m_io->Write(bytes, static_cast<size_t>(m_headerSize));
        if (m_io->LastWrite() != size_t(m_headerSize))
            m_header.m_status = kResultStreamWriteError;
    }
    m_result = crcFailed ? kResultStreamError : m_header.m_status;
    return m_result;
}

int32_t DUZOFileOutputStream::AppendCRC16()
{
    // Needs m_io closed first: bytes still in its buffer would be missing from the sum.
    CIOFileStream io(m_fileName, wxS("a+b"));
    int32_t result = kResultOk;
    if (!io.IsOk()) {
        result = kResultStreamError;
    } else {
        uint16_t crc16 = 0;
        // Nothing is left out, as the trailer does not exist yet; a second call would sum the
        // first trailer as well.
        result = ComputeStreamChecksums(io, 0, 0, &crc16, nullptr);
        if (result == kResultOk) {
            uint8_t trailer[2];
            Tumo::WriteLE16(trailer, crc16);
            // A stdio stream needs a positioning call between reading and writing.
            io.SeekO(0, wxFromEnd);
            io.Write(trailer, 2);
            if (io.LastWrite() != 2)
                result = kResultStreamWriteError;
        }
        if (!io.Close() && result == kResultOk)
            result = kResultStreamCloseError;
    }
    m_result = result;
    return result;
}

// A zero length in sync_file_range means up to the end of the file, and the write flag starts the
// transfer without waiting for it to finish.
void DUZOFileOutputStream::StartWriteBack()
{
    if (!m_io->IsOk())
        return;
    if (!m_io->FlushBuffered()) {
        // The bytes in the buffer are lost: the file must not pass for complete.
        m_writeBackFailed = true;
        return;
    }
#ifdef __linux__
    ::sync_file_range(::fileno(m_io->File().fp()), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool DUZOFileOutputStream::Close()
{
    if (WriteHeader() != kResultOk)
        return false;
    if (!m_io->Close())
        m_result = kResultStreamCloseError;
    // A close error keeps precedence; a failed flush only turns success into failure, which also
    // keeps the trailer from being added.
    if (m_writeBackFailed && m_result == kResultOk)
        m_result = kResultStreamWriteError;
    if (m_result == kResultOk && m_header.m_formatVersion == 0)
        AppendCRC16();
    // Comes after the trailer, whose write would change the modification time again.
    if (m_meta && m_meta->GetTime() != kTimeUnset && wxFileName(m_fileName).IsOk())
        SetFileTimesTo(m_fileName, m_meta->GetTime());
    return m_result == kResultOk;
}

}  // namespace Kivo::FileStream
