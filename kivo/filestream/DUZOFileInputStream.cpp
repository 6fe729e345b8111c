/*
 * Presents the payload of an OBIN container as a stream of its own, with positions counted from
 * the end of the header. Opening measures the file, parses the header, gives the metadata a CRC or
 * a way to compute one, verifies the checksum if asked and then fills in the other metadata. Later
 * reads and seeks add the header size and stay short of the trailer, using the length and header
 * captured at open.
 */
#include "kivo/filestream/DUZOFileInputStream.h"

#include <algorithm>

#include "kivo/filestream/FileTimes.h"
#include "tumo/ByteOrder.h"

namespace Kivo::FileStream {

DUZOFileInputStream::DUZOFileInputStream(const wxString& path, CMetaData* meta, bool skipChecksum)
    : DUZOFileInputStream(path, meta, skipChecksum, OpenFile(path))
{
}

DUZOFileInputStream::DUZOFileInputStream(const wxString& path, CMetaData* meta, bool skipChecksum,
                                         std::unique_ptr<CFileReadStream> file)
    : CVaskFileInputStreamBase(path, meta, std::move(file))
{
    m_result = Open(skipChecksum);
}

DUZOFileInputStream::~DUZOFileInputStream()
{
    // The metadata can outlive this stream, so its pointer back must go, but only if no other
    // source has replaced it.
    if (m_meta && m_meta->GetStoredLazyCRC() == this)
        m_meta->SetLazyCRC(nullptr);
}

int32_t DUZOFileInputStream::Open(bool skipChecksum)
{
    // The base length is the raw file size. This class's own GetLength subtracts header and
    // trailer and needs m_fileLength to be set already.
    m_fileLength = CVaskFileInputStreamBase::GetLength();
    if (!StreamUsable())
        return kResultFileError;
    if (!FitsMetaSize(m_fileLength))
        return kResultFileTooLarge;
    if (const int32_t r = ReadBinHeader(m_header, *GetWxStream()); r != kResultOk)
        return r;
    if (m_meta) {
        // Version 1 stores the payload's CRC-32. Version 0 holds only a CRC-16, so the CRC-32 has
        // to be computed when asked for.
        if (m_header.m_formatVersion == 1)
            m_meta->SetCRC(static_cast<int32_t>(m_header.m_binCRC));
        else
            m_meta->SetLazyCRC(this);
    }
    if (!skipChecksum && !VerifyChecksum())
        return kResultChecksumError;
    if (!StreamUsable())
        return GetStreamError();
    FillMetaData();
    m_readPos = m_header.HeaderSize();
    if (CVaskFileInputStreamBase::Seek(m_readPos) < 0 || !StreamUsable())
        return kResultStreamError;
    return kResultOk;
}

void DUZOFileInputStream::FillMetaData()
{
    if (!m_meta)
        return;
    m_meta->SetName(GetBareName(m_fileName));
    // A version-0 file of 126 bytes gives 126 - 2 - 24 = 100 payload bytes; a version-1 file of
    // 144 bytes gives 144 - 0 - 44 = 100.
    m_meta->SetSize(static_cast<int32_t>(PayloadEnd() - m_header.HeaderSize()));
    m_meta->SetTime(GetFileTime());
    m_meta->SetBank(m_header.m_bank);  // unsigned: 0xFFFF stays 65535
    m_meta->SetLocation(m_header.m_entry);
    m_meta->SetCategory(m_header.m_category);
    m_meta->SetVersion(m_header.m_binVersion);
    m_meta->SetType(CTag::FromBytes(m_header.m_binTag));
}

Stream::IInput& DUZOFileInputStream::Read(void* buffer, uint64_t count)
{
    // Never deliver trailer bytes; advance by what actually arrived.
    const int64_t left = std::max<int64_t>(0, PayloadEnd() - m_readPos);
    const uint64_t n = std::min<uint64_t>(count, static_cast<uint64_t>(left));
    if (n == 0) {
        m_lastRead = 0;
        return *this;
    }
    CVaskFileInputStreamBase::Read(buffer, n);
    m_readPos += static_cast<int64_t>(m_lastRead);
    return *this;
}

int64_t DUZOFileInputStream::Seek(int64_t position)
{
    // The end position itself is refused, so an empty payload rejects even a seek to 0.
    if (position < 0 || position >= GetLength())
        return -1;
    if (CVaskFileInputStreamBase::Seek(position + m_header.HeaderSize()) < 0)
        return -1;
    m_readPos = position + m_header.HeaderSize();
    return position;
}

int64_t DUZOFileInputStream::ReadPayloadAt(void* buffer, uint64_t count, int64_t position) const
{
    const CFileReadStream* file = GetWxStream();
    if (!file || !file->IsOpened() || position < 0)
        return -1;
    const int64_t at = position + m_header.HeaderSize();
    const int64_t left = std::max<int64_t>(0, PayloadEnd() - at);
    const uint64_t n = std::min<uint64_t>(count, static_cast<uint64_t>(left));
    if (n == 0)
        return 0;
    return file->ReadAt(static_cast<uint8_t*>(buffer), static_cast<size_t>(n), at);
}

int64_t DUZOFileInputStream::Tell() const
{
    return m_readPos - m_header.HeaderSize();
}

int64_t DUZOFileInputStream::GetLength() const
{
    // The clamp gives 0 for a file that never opened, where the sum is -1 - 2 - 24 = -27.
    return std::max<int64_t>(0, PayloadEnd() - m_header.HeaderSize());
}

bool DUZOFileInputStream::VerifyCRC16(uint32_t* crc32)
{
    wxInputStream& s = *GetWxStream();
    uint16_t crc16 = 0;
    // One pass yields both sums: the CRC-16 covers header and payload, the CRC-32 the payload
    // alone.
    if (ComputeStreamChecksums(s, kBinHeaderSizeV0, kBinTrailerSizeV0, &crc16, crc32) != kResultOk)
        return false;
    const wxFileOffset pos = s.TellI();
    if (s.SeekI(m_fileLength - kBinTrailerSizeV0) == wxInvalidOffset)
        return false;
    uint8_t trailer[2] = {};
    const size_t got = s.Read(trailer, 2).LastRead();
    s.Reset();
    s.SeekI(pos);
    if (got != 2 || Tumo::ReadLE16(trailer) != crc16)
        return false;
    // Only a checked CRC becomes the file's.
    if (m_meta)
        m_meta->SetCRC(static_cast<int32_t>(*crc32));
    return true;
}

bool DUZOFileInputStream::VerifyChecksum()
{
    // Only a good state ends the check early; after a bad one the next call reads the file again.
    if (m_checksumState == kGood)
        return true;
    if (!IsOpened())
        return false;
    bool good;
    uint32_t crc32 = 0;
    if (m_header.m_formatVersion == 1) {
        ComputeStreamChecksums(*GetWxStream(), kBinHeaderSizeV1, 0, nullptr, &crc32);
        good = crc32 == m_header.m_binCRC;
    } else {
        good = VerifyCRC16(&crc32);
    }
    m_payloadCRC = crc32;
    m_checksumState = good ? kGood : kBad;
    return good;
}

int32_t DUZOFileInputStream::ComputeCRC(int32_t* crc)
{
    *crc = -1;
    if (!IsOpened())
        return kResultStreamError;
    // A verified file is summed again from the file, not answered from m_payloadCRC, so a read
    // that fails now is reported.
    if (m_checksumState == kGood) {
        uint32_t crc32 = 0;
        if (ComputeStreamChecksums(*GetWxStream(), m_header.HeaderSize(), m_header.TrailerSize(),
                                   nullptr, &crc32) != kResultOk)
            return kResultStreamReadError;
        *crc = static_cast<int32_t>(crc32);
        return kResultOk;
    }
    // Verification computes the payload CRC-32 on its way, so an unverified file needs one pass,
    // not two.
    if (!VerifyChecksum()) {
        *crc = -1;
        return kResultChecksumError;
    }
    *crc = static_cast<int32_t>(m_payloadCRC);
    return kResultOk;
}

}  // namespace Kivo::FileStream
