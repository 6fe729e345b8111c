/*
 * Converts the header of a bin container to and from its little-endian bytes, recognises such
 * files and computes checksums over a stream. ReadBinHeader reads the short header first and the
 * longer one only when the version field asks for it, with Parse filling the fields each time.
 * IsBinFile builds on its result codes. ReadBinHeader and IsBinFile leave the stream position
 * moved, while ComputeStreamChecksums tries to put it back.
 */
#include "kivo/filestream/BinHeader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kivo/filestream/FileStreamBase.h"
#include "kivo/filestream/ResultCode.h"
#include "tumo/ByteOrder.h"
#include "tumo/CRC.h"

namespace Kivo::FileStream {

namespace {

constexpr size_t kChecksumBlock = 524288;

}  // namespace

// Writes each field at a fixed offset, so the result does not depend on struct padding: 24 bytes
// common to both versions, then the CRC and 16 reserved bytes, 44 in total.
void SBinHeader::Serialize(uint8_t out[kBinHeaderSizeV1]) const
{
    std::memcpy(out, m_formatTag, 4);
    Tumo::WriteLE32(out + 4, m_formatVersion);
    std::memcpy(out + 8, m_binTag, 4);
    Tumo::WriteLE16(out + 12, m_bank);
    Tumo::WriteLE16(out + 14, static_cast<uint16_t>(m_entry));
    Tumo::WriteLE32(out + 16, static_cast<uint32_t>(m_category));
    Tumo::WriteLE32(out + 20, static_cast<uint32_t>(m_binVersion));
    Tumo::WriteLE32(out + 24, m_binCRC);
    std::memcpy(out + 28, m_reserved, 16);
}

// Needs at least 24 readable bytes at b. With a size below the version-1 header, m_binCRC and
// m_reserved keep their previous values. Tags are copied unchecked.
void SBinHeader::Parse(const uint8_t* b, int32_t size)
{
    std::memcpy(m_formatTag, b, 4);
    m_formatVersion = Tumo::ReadLE32(b + 4);
    std::memcpy(m_binTag, b + 8, 4);
    m_bank = Tumo::ReadLE16(b + 12);
    m_entry = static_cast<int16_t>(Tumo::ReadLE16(b + 14));
    m_category = static_cast<int32_t>(Tumo::ReadLE32(b + 16));
    m_binVersion = static_cast<int32_t>(Tumo::ReadLE32(b + 20));
    if (size >= kBinHeaderSizeV1) {
        m_binCRC = Tumo::ReadLE32(b + 24);
        std::memcpy(m_reserved, b + 28, 16);
    }
}

int32_t ReadBinHeader(SBinHeader& header, wxInputStream& stream)
{
    // Also used for success, so that m_status and the returned code agree on every exit.
    auto fail = [&header](int32_t code) {
        header.m_status = code;
        return code;
    };
    const wxFileOffset length = stream.GetLength();
    if (length < kBinMinFileSize)
        return fail(kResultFileTooSmall);
    uint8_t bytes[kBinHeaderSizeV1] = {};
    if (stream.SeekI(0) == wxInvalidOffset)
        return fail(kResultStreamSeekError);
    if (stream.Read(bytes, kBinHeaderSizeV0).LastRead() != size_t(kBinHeaderSizeV0))
        return fail(kResultFileTooSmall);
    header.Parse(bytes, kBinHeaderSizeV0);
    if (header.m_formatVersion == 1) {
        // A version-1 file must hold its whole 44-byte header; 44 bytes is an
        // empty container.
        if (length < kBinHeaderSizeV1)
            return fail(kResultFileTooSmall);
        if (stream.SeekI(0) == wxInvalidOffset)
            return fail(kResultStreamSeekError);
        if (stream.Read(bytes, kBinHeaderSizeV1).LastRead() != size_t(kBinHeaderSizeV1))
            return fail(kResultFileTooSmall);
        header.Parse(bytes, kBinHeaderSizeV1);
    }
    if (std::memcmp(header.m_formatTag, kBinMagic, 4) != 0)
        return fail(kResultTagError);
    // Tested after the tag, so this code implies a matching tag; the parsed fields stay in the
    // header.
    if (header.m_formatVersion > 1)
        return fail(kResultUnsupportedVersion);
    return fail(kResultOk);
}

bool IsBinFile(CVaskFileInputStreamBase& stream)
{
    if (!stream.IsOpened())
        return false;
    wxInputStream& s = *stream.GetWxStream();
    SBinHeader header;
    const int32_t r = ReadBinHeader(header, s);
    // A newer version still counts as a bin file, because its tag has already matched.
    if (r == kResultOk || r == kResultUnsupportedVersion)
        return true;
    // The size checks come before the tag check, so a file that is too small has not had its tag
    // compared. That is done below on the first four bytes.
    if (r != kResultFileTooSmall)
        return false;
    char magic[4] = {};
    // Clears the end-of-file state a short read may have left, so that the stream can be read
    // again.
    s.Reset();
    return s.SeekI(0) != wxInvalidOffset && s.Read(magic, 4).LastRead() == 4 &&
           std::memcmp(magic, kBinMagic, 4) == 0;
}

// The CRC-16 covers everything before the trailer, the CRC-32 also leaves out the first skip
// bytes. With length 1000, skip 44 and trailer 2 they cover bytes 0 to 997 and 44 to 997. Either
// pointer may be null.
int32_t ComputeStreamChecksums(wxInputStream& stream, int64_t skip, int64_t trailer, uint16_t* crc16,
                               uint32_t* crc32)
{
    const wxFileOffset pos = stream.TellI();
    const int64_t length = stream.GetLength();
    stream.SeekI(0);
    // Sized by what is summed: a small file takes a small buffer. Filled before use, so not cleared.
    const size_t bufferSize = static_cast<size_t>(std::clamp<int64_t>(length - trailer, 0, int64_t(kChecksumBlock)));
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(bufferSize);
    uint16_t reg16 = 0;
    Tumo::CRC::CRC16Init(&reg16);
    Tumo::CRC::CCRC32X reg32;
    int32_t result = kResultOk;
    int64_t remaining = length - trailer;
    bool first = true;
    while (remaining > 0) {
        // With 1,200,000 bytes to sum, the passes take 524288, 524288 and 151424.
        const size_t n = static_cast<size_t>(std::min<int64_t>(remaining, kChecksumBlock));
        const size_t got = stream.Read(buffer.get(), n).LastRead();
        // Bytes are skipped in the first block only, so skip must not exceed kChecksumBlock. The
        // clamp to got keeps the subtraction below from wrapping after a short read.
        const size_t from = first ? static_cast<size_t>(std::clamp<int64_t>(skip, 0, got)) : 0;
        if (crc16 && crc32) {
            // The skipped header counts for the CRC-16 only; the rest takes one pass for both.
            Tumo::CRC::CRC16Update(&reg16, buffer.get(), from);
            Tumo::CRC::CRC16And32Update(&reg16, reg32, buffer.get() + from, got - from);
        } else if (crc16) {
            Tumo::CRC::CRC16Update(&reg16, buffer.get(), got);
        } else if (crc32) {
            reg32.Update(buffer.get() + from, got - from);
        }
        first = false;
        // The bytes that did arrive are already summed, so on this error the outputs hold
        // checksums of a partial range.
        if (got < n) {
            result = kResultStreamReadError;
            break;
        }
        remaining -= static_cast<int64_t>(n);
    }
    // Clears the error state first, since the seek back could otherwise fail after a short read.
    stream.Reset();
    if (pos != wxInvalidOffset)
        stream.SeekI(pos);
    if (crc16)
        *crc16 = Tumo::CRC::CRC16Get(&reg16);
    if (crc32)
        *crc32 = reg32.GetValue();
    return result;
}

}  // namespace Kivo::FileStream
