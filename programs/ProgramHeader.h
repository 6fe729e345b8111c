#pragma once
// The program-file container header and its plain-byte reading and writing.
//
// On disk (little-endian, field after field): 0 "OBIN", 4 container version,
// 8 file-type code, 12 bank (u16), 14 entry (s16), 16 category, 20 program
// version as major * 100 + minor; version 1 only: 24 CRC-32 of the payload,
// 28 sixteen reserved bytes. A version-0 file ends with the CRC-16 of every
// byte before it.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Programs {

inline constexpr int kHeaderSizeV0 = 24;
inline constexpr int kHeaderSizeV1 = 44;

struct SArchiveHeader {
    char m_formatTag[4] = {'O', 'B', 'I', 'N'};
    int32_t m_formatVersion = 0;
    char m_binTag[4] = {0, 0, 0, 0};
    uint16_t m_bank = 0;
    int16_t m_entry = 0;
    uint32_t m_category = 0;
    uint32_t m_binVersion = 0;
    uint32_t m_binCRC = 0;
    uint8_t m_reserved[16] = {};

    bool operator==(const SArchiveHeader&) const = default;
};

// Reads the header fields in order; a field that does not arrive whole keeps
// its value and leaves the stream failed. Version 1 also reads the CRC and the
// reserved bytes; version 0 takes m_binCRC from the file's last two bytes and
// returns to the payload.
void ReadProgramHeader(std::istream& in, SArchiveHeader& header);
// Writes 24 bytes, or 44 when m_formatVersion is above 0; never a trailer.
void WriteProgramHeader(std::ostream& out, const SArchiveHeader& header);

// "{m_formatTag: OBIN, m_formatVersion: 1, ...}" on one line.
std::string DescribeProgramHeader(const SArchiveHeader& header);

}  // namespace Programs
