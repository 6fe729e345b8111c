#include "tumo/CRC.h"

#include <atomic>

#include <zlib.h>

#include "tumo/CRCFold.h"

namespace Tumo::CRC {

namespace {

// Slice k holds the CRC-16 of byte i followed by k zero bytes, so eight input
// bytes fold into the register with eight lookups.
using TCrc16Slices = std::array<std::array<uint16_t, 256>, 8>;

constexpr TCrc16Slices MakeCrc16Slices()
{
    TCrc16Slices t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 8;
        for (int b = 0; b < 8; ++b)
            c = (c & 0x8000) ? (c << 1) ^ 0x1021 : (c << 1);
        t[0][i] = static_cast<uint16_t>(c);
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i) {
            const uint16_t prev = t[k - 1][i];
            t[k][i] = static_cast<uint16_t>((prev << 8) ^ t[0][prev >> 8]);
        }
    return t;
}

constexpr std::array<uint32_t, 256> MakeCrc32Table()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int b = 0; b < 8; ++b)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
        t[i] = c;
    }
    return t;
}

constexpr TCrc16Slices kCrc16 = MakeCrc16Slices();
constexpr std::array<uint32_t, 256> kCrc32 = MakeCrc32Table();

std::atomic<bool> g_tablesReady{false};

// Fills the tables' flag at program start, before any checksum is asked for.
const int g_init = InitTables(0);

}  // namespace

int InitTables(int arg)
{
    g_tablesReady.store(true);
    return arg;
}

bool TablesReady()
{
    return g_tablesReady.load();
}

const std::array<uint16_t, 256>& CRC16Table()
{
    return kCrc16[0];
}

const std::array<uint32_t, 256>& CRC32Table()
{
    return kCrc32;
}

uint16_t* CRC16Compute(uint16_t* reg, const void* data, size_t length)
{
    CRC16Init(reg);
    CRC16Update(reg, data, length);
    return reg;
}

uint16_t* CRC16Init(uint16_t* reg)
{
    *reg = 0xFFFF;
    return reg;
}

uint16_t CRC16Reset(uint16_t* reg)
{
    *reg = 0xFFFF;
    return 0xFFFF;
}

namespace {

// The table-driven CRC-16 over bytes that are not folded.
uint32_t Crc16Bytes(uint32_t crc, const uint8_t* p, size_t length)
{
    while (length >= 8) {
        crc = kCrc16[7][p[0] ^ (crc >> 8)] ^ kCrc16[6][p[1] ^ (crc & 0xFF)] ^ kCrc16[5][p[2]] ^
              kCrc16[4][p[3]] ^ kCrc16[3][p[4]] ^ kCrc16[2][p[5]] ^ kCrc16[1][p[6]] ^
              kCrc16[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length--)
        crc = ((crc << 8) ^ kCrc16[0][((crc >> 8) ^ *p++) & 0xFF]) & 0xFFFF;
    return crc;
}

// The folded 16 bytes fed from register 0 give the register after the folded blocks.
uint32_t Crc16FromFolded(const uint8_t folded[16])
{
    uint32_t crc = 0;
    for (int i = 0; i < 16; ++i)
        crc = ((crc << 8) ^ kCrc16[0][((crc >> 8) ^ folded[i]) & 0xFF]) & 0xFFFF;
    return crc;
}

// The same for the (uncomplemented) CRC-32 register; zlib takes and gives the complement.
uint32_t Crc32FromFolded(const uint8_t folded[16])
{
    return ~static_cast<uint32_t>(crc32_z(0xFFFFFFFFu, folded, 16));
}

uint32_t Crc32Bytes(uint32_t reg, const uint8_t* p, size_t length)
{
    return ~static_cast<uint32_t>(crc32_z(~reg & 0xFFFFFFFFu, p, length));
}

// Folding pays from this length on.
constexpr size_t kFoldFrom = 256;

}  // namespace

void CRC16Update(uint16_t* reg, const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t crc = *reg;
    if (length >= kFoldFrom && Detail::CanFold()) {
        // Fold whole 16-byte blocks to 16 bytes, then finish from register 0.
        uint8_t folded[16];
        Detail::FoldCRC16(static_cast<uint16_t>(crc), p, length, folded);
        const size_t consumed = length & ~size_t(15);
        p += consumed;
        length -= consumed;
        crc = Crc16FromFolded(folded);
    }
    *reg = static_cast<uint16_t>(Crc16Bytes(crc, p, length));
}

uint16_t CRC16Get(const uint16_t* reg)
{
    return *reg;
}

void CCRC32::Update(const void* data, size_t length)
{
    if (length == 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t reg = m_crc;
    if (length >= kFoldFrom && Detail::CanFold()) {
        // Fold whole 16-byte blocks to 16 bytes, then finish from register 0.
        uint8_t folded[16];
        Detail::FoldCRC32(reg, p, length, folded);
        const size_t consumed = length & ~size_t(15);
        p += consumed;
        length -= consumed;
        reg = Crc32FromFolded(folded);
    }
    m_crc = Crc32Bytes(reg, p, length);
}

void CRC16And32Update(uint16_t* reg16, CCRC32& crc32, const void* data, size_t length)
{
    if (length < kFoldFrom || !Detail::CanFold()) {
        CRC16Update(reg16, data, length);
        crc32.Update(data, length);
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint8_t folded16[16];
    uint8_t folded32[16];
    Detail::FoldCRC16And32(*reg16, crc32.m_crc, p, length, folded16, folded32);
    const size_t consumed = length & ~size_t(15);
    p += consumed;
    length -= consumed;
    *reg16 = static_cast<uint16_t>(Crc16Bytes(Crc16FromFolded(folded16), p, length));
    crc32.m_crc = Crc32Bytes(Crc32FromFolded(folded32), p, length);
}

uint8_t Sum8(const void* data, size_t length, uint8_t start)
{
    return static_cast<uint8_t>(Sum32(data, length, start));
}

uint16_t Sum16(const void* data, size_t length, uint16_t start)
{
    return static_cast<uint16_t>(Sum32(data, length, start));
}

uint32_t Sum32(const void* data, size_t length, uint32_t start)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t sum = start;
    for (size_t i = 0; i < length; ++i)
        sum += p[i];
    return sum;
}

}  // namespace Tumo::CRC
