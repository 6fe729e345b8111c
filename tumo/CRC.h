#pragma once
// CRC-16/CCITT-FALSE, CRC-32 (IEEE 802.3) and additive checksums.

#include <array>
#include <cstddef>
#include <cstdint>

namespace Tumo::CRC {

// Marks the lookup tables ready and returns its argument. The tables are
// built at compile time, so every routine works before and after this call.
int InitTables(int arg);
bool TablesReady();

// 256-entry tables: CRC-16 with polynomial 0x1021 (MSB first, register 0) and
// the reflected CRC-32 table of polynomial 0xEDB88320.
const std::array<uint16_t, 256>& CRC16Table();
const std::array<uint32_t, 256>& CRC32Table();

// CRC-16/CCITT-FALSE over a register the caller holds: start 0xFFFF, no final XOR.
uint16_t* CRC16Compute(uint16_t* reg, const void* data, size_t length);
uint16_t* CRC16Init(uint16_t* reg);
uint16_t CRC16Reset(uint16_t* reg);
void CRC16Update(uint16_t* reg, const void* data, size_t length);
uint16_t CRC16Get(const uint16_t* reg);

class CCRC32;

// A CRC-16 register and a CRC-32 accumulator over the same bytes in one pass (the data is
// read once); the results equal CRC16Update and CCRC32::Update one after the other.
void CRC16And32Update(uint16_t* reg16, CCRC32& crc32, const void* data, size_t length);

// CRC-32 accumulator: register 0xFFFFFFFF, GetValue the complement.
class CCRC32 {
public:
    CCRC32() = default;
    CCRC32(const void* data, size_t length) { Update(data, length); }
    virtual ~CCRC32() = default;

    void Update(const void* data, size_t length);
    void Reset() { m_crc = 0xFFFFFFFFu; }
    uint32_t GetValue() const { return ~m_crc; }

protected:
    friend void CRC16And32Update(uint16_t* reg16, CCRC32& crc32, const void* data, size_t length);

    uint32_t m_crc = 0xFFFFFFFFu;
};

// As CCRC32, but a result of 0xFFFFFFFF is reported as 0, so a computed file
// CRC never equals -1 (the "not computed" mark of file metadata).
class CCRC32X : public CCRC32 {
public:
    using CCRC32::CCRC32;
    uint32_t GetValue() const { return m_crc == 0 ? 0 : ~m_crc; }
};

uint8_t Sum8(const void* data, size_t length, uint8_t start);
uint16_t Sum16(const void* data, size_t length, uint16_t start);
uint32_t Sum32(const void* data, size_t length, uint32_t start);

}  // namespace Tumo::CRC
