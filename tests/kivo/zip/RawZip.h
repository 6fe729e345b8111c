#pragma once
// Writes zip archives byte by byte, entries stored, with any name, extra field and
// attributes: the archives a careless or hostile tool could produce.

#include <cstdint>
#include <string>
#include <vector>

namespace ZipTest {

struct SRawEntry {
    std::string name;
    std::string data;
    std::string extra;               // both local and central
    uint16_t flags = 0;
    uint16_t madeBy = 3 << 8;        // Unix
    uint32_t attributes = 0100644u << 16;
    uint16_t dosTime = (10 << 11) | (20 << 5) | (30 / 2);
    uint16_t dosDate = ((2020 - 1980) << 9) | (6 << 5) | 15;
    // For data already compressed: the method (8 deflate), and the uncompressed size and
    // CRC to declare; -1 takes them from data.
    uint16_t method = 0;
    int64_t size = -1;
    int64_t crc = -1;
    // Index of an earlier entry whose local header and data this one points at instead of
    // its own (nothing of this entry's is written before the central directory).
    int sameDataAs = -1;
};

inline uint32_t Crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put16(std::string& out, uint32_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::string BuildZip(const std::vector<SRawEntry>& entries)
{
    std::string out, central;
    std::vector<uint32_t> offsets;
    for (const SRawEntry& e : entries) {
        const uint32_t offset = e.sameDataAs >= 0 ? offsets.at(size_t(e.sameDataAs)) : uint32_t(out.size());
        offsets.push_back(offset);
        const uint32_t crc = e.crc >= 0 ? uint32_t(e.crc) : Crc32(e.data);
        const uint32_t size = e.size >= 0 ? uint32_t(e.size) : uint32_t(e.data.size());
        if (e.sameDataAs < 0) {
            Put32(out, 0x04034b50);
            Put16(out, e.method ? 20 : 10);
            Put16(out, e.flags);
            Put16(out, e.method);
            Put16(out, e.dosTime);
            Put16(out, e.dosDate);
            Put32(out, crc);
            Put32(out, uint32_t(e.data.size()));
            Put32(out, size);
            Put16(out, uint32_t(e.name.size()));
            Put16(out, uint32_t(e.extra.size()));
            out += e.name + e.extra + e.data;
        }
        Put32(central, 0x02014b50);
        Put16(central, e.madeBy | 20);
        Put16(central, e.method ? 20 : 10);
        Put16(central, e.flags);
        Put16(central, e.method);
        Put16(central, e.dosTime);
        Put16(central, e.dosDate);
        Put32(central, crc);
        Put32(central, uint32_t(e.data.size()));
        Put32(central, size);
        Put16(central, uint32_t(e.name.size()));
        Put16(central, uint32_t(e.extra.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, e.attributes);
        Put32(central, offset);
        central += e.name + e.extra;
    }
    const uint32_t cdOffset = uint32_t(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(entries.size()));
    Put16(out, uint32_t(entries.size()));
    Put32(out, uint32_t(central.size()));
    Put32(out, cdOffset);
    Put16(out, 0);
    return out;
}

}  // namespace ZipTest
