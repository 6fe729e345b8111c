#pragma once
// The "OBIN" container header and the checksum pass over a container file.
//
// Layout (little-endian): 0 "OBIN", 4 format version (0 or 1), 8 payload type
// tag, 12 bank (u16), 14 entry (s16), 16 category, 20 payload version; version 1
// only: 24 CRC-32 of the payload, 28 sixteen reserved zero bytes. The payload
// follows at 24 (version 0) or 44 (version 1); a version-0 file ends with the
// CRC-16/CCITT-FALSE of every byte before it, little-endian.

#include <cstdint>

#include <wx/stream.h>

namespace Kivo::FileStream {

class CVaskFileInputStreamBase;

inline constexpr int32_t kBinHeaderSizeV0 = 24;
inline constexpr int32_t kBinHeaderSizeV1 = 44;
inline constexpr int32_t kBinTrailerSizeV0 = 2;
// The smallest container: a version-0 header and its trailer.
inline constexpr int64_t kBinMinFileSize = 26;
inline constexpr char kBinMagic[4] = {'O', 'B', 'I', 'N'};

struct SBinHeader {
    char m_formatTag[4] = {0, 0, 0, 0};
    uint32_t m_formatVersion = 0;
    char m_binTag[4] = {0, 0, 0, 0};
    uint16_t m_bank = 0;
    int16_t m_entry = 0;
    int32_t m_category = 0;
    int32_t m_binVersion = 0;
    uint32_t m_binCRC = 0;
    uint8_t m_reserved[16] = {};
    int32_t m_status = 0;  // result code of the last header operation

    int32_t HeaderSize() const { return m_formatVersion == 1 ? kBinHeaderSizeV1 : kBinHeaderSizeV0; }
    int32_t TrailerSize() const { return m_formatVersion == 0 ? kBinTrailerSizeV0 : 0; }

    // The 44 header bytes as stored in a file.
    void Serialize(uint8_t out[kBinHeaderSizeV1]) const;
    // Fills the fields from the first `size` stored bytes (24 or 44).
    void Parse(const uint8_t* bytes, int32_t size);
};

// Reads and checks a container header: 0, 17 (too short), 7 (no magic) or
// 8 (format version above 1). A version-1 file under 44 bytes gives 17.
int32_t ReadBinHeader(SBinHeader& header, wxInputStream& stream);

// True when the file's header reads with 0 or 8, or when a file that starts
// with the magic is too short to hold its header (the container stream then
// reports 17 rather than the file passing for a plain one).
bool IsBinFile(CVaskFileInputStreamBase& stream);

// One pass over the stream: CRC-16 of [0, L - trailer) and CRC-32 of
// [skip, L - trailer); either output may be null. The position is restored.
// 0, or 11 when a read comes up short (outputs then cover what was read).
int32_t ComputeStreamChecksums(wxInputStream& stream, int64_t skip, int64_t trailer, uint16_t* crc16,
                               uint32_t* crc32);

}  // namespace Kivo::FileStream
