/*
 * Reads and writes bit fields, most significant bit first, at arbitrary bit positions. The free
 * functions work on raw bytes and cut wide fields into pieces of at most 8 bits; the reader and
 * writer build on them and add a current position and the furthest position reached. The "At"
 * methods take their own position and leave the stream's alone. Callers must keep each field
 * inside the buffer, since the functions here do not compare positions with m_size.
 */
#include "tumo/BitStream.h"

namespace Tumo {

namespace {

// Masks for the n lowest and n highest bits of a byte, indexed by n from 0 to 8.
constexpr uint8_t kLowMask[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};
constexpr uint8_t kHighMask[9] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

// n <= 8 bits at bit position p; the next byte is touched only when the field
// continues into it.
uint32_t GetSmall(const uint8_t* data, uint32_t p, uint32_t n)
{
    // A zero-width field may sit at the very end of the buffer, where even reading its byte would
    // be out of range.
    if (n == 0)
        return 0;
    const uint32_t b0 = data[p / 8];
    // r is the number of bits that spill into the next byte. For p = 6 and n = 5 it is 3: the last
    // two bits of b0 move up by 3 and the top three of the next byte fill in below. If r is 0 or
    // less, the field ends in b0 and is shifted down by -r.
    const int r = static_cast<int>(p % 8 + n) - 8;
    uint32_t v;
    if (r <= 0)
        v = b0 >> -r;
    else
        v = ((b0 << r) | (data[p / 8 + 1] >> (8 - r))) & 0xFF;
    return v & kLowMask[n];
}

// n <= 8 bits at bit position p; bits outside the field keep their values.
void PutSmall(uint8_t* data, uint32_t p, uint32_t value, uint32_t n)
{
    if (n == 0)
        return;
    const uint32_t off = p % 8;
    uint8_t& b0 = data[p / 8];
    if (off + n <= 8) {
        // The mask keeps the bits on both sides: off = 2 and n = 3 keep 0xC7. The value is not
        // masked here, so it must fit in n bits or it would spill into the bits before the field.
        b0 = static_cast<uint8_t>((b0 & (kHighMask[off] | (0xFF >> (off + n)))) |
                                  (value << (8 - off - n)));
    } else {
        // A split field puts its high bits at the end of b0 and the rest at the top of b1: with
        // off = 6 and n = 5, value >> 3 goes first, then value << 5, and b1 keeps its low 5 bits.
        b0 = static_cast<uint8_t>((b0 & kHighMask[off]) | (value >> (off + n - 8)));
        uint8_t& b1 = data[p / 8 + 1];
        b1 = static_cast<uint8_t>((b1 & kLowMask[16 - off - n]) | (value << (16 - off - n)));
    }
}

// Fields wider than 32 bits read as their low 32 bits.
uint32_t GetBits(const uint8_t* data, uint32_t p, uint32_t n)
{
    if (n > 32) {
        p += n - 32;
        n = 32;
    }
    uint32_t acc = 0;
    uint32_t r = n;
    if (n >= 9) {
        // Whole bytes are taken while at least one bit stays for the last read, so r ends between
        // 1 and 8. For n = 20, k is 2 and r is 4: acc holds two bytes moved up by 8, and shifting
        // down by 4 leaves just the room for the last 4 bits.
        const uint32_t k = (n - 9) / 8 + 1;
        for (uint32_t i = 0; i < k; ++i, p += 8)
            acc = (acc | GetSmall(data, p, 8)) << 8;
        r = n - 8 * k;
    }
    return (acc >> (8 - r)) | GetSmall(data, p, r);
}

int32_t SignExtend(uint32_t v, uint32_t n)
{
    // With n = 4, 0xE has bit 3 set and becomes -2. Widths of 0 and of 32 or more are left as they
    // are, which also avoids a shift by the full word width.
    if (n > 0 && n < 32 && (v >> (n - 1)) & 1)
        v |= ~0u << n;
    return static_cast<int32_t>(v);
}

// Fields wider than 32 bits take the value zero-extended: the bits above the
// low 32 are cleared without shifting the value by 32 or more.
void PutBits(uint8_t* data, uint32_t p, uint32_t value, uint32_t n)
{
    while (n > 32) {
        const uint32_t lead = n - 32 < 8 ? n - 32 : 8;
        PutSmall(data, p, 0, lead);
        p += lead;
        n -= lead;
    }
    while (n > 8) {
        PutSmall(data, p, (value >> (n - 8)) & 0xFF, 8);
        p += 8;
        n -= 8;
    }
    // Masked, so excess high bits of the value are dropped instead of reaching the neighbouring
    // bits.
    PutSmall(data, p, value & kLowMask[n], n);
}

}  // namespace

// Reader

CBitStreamI::CBitStreamI(const SByteBuffer& buffer) : m_size(buffer.length * 8), m_data(buffer.data) {}

CBitStreamI::CBitStreamI(const uint8_t* data, uint32_t sizeInBits) : m_size(sizeInBits), m_data(data) {}

// m_maxPos only grows here: going back does not lower it.
void CBitStreamI::Advance(uint32_t n)
{
    m_pos += n;
    if (m_pos > m_maxPos)
        m_maxPos = m_pos;
}

// Restarts from 0 through Advance, so a seek forward also raises the furthest position. The old
// position is returned for a later seek back.
uint32_t CBitStreamI::Seek(uint32_t bitPos)
{
    const uint32_t old = m_pos;
    m_pos = 0;
    Advance(bitPos);
    return old;
}

uint32_t CBitStreamI::ReadSmall(uint32_t n)
{
    const uint32_t v = GetSmall(m_data, m_pos, n);
    Advance(n);
    return v;
}

uint16_t CBitStreamI::ReadU16()
{
    // Read in its own statement because the operands of | have no fixed order of evaluation, and
    // both reads move the position.
    const uint32_t hi = ReadSmall(8);
    return static_cast<uint16_t>((hi << 8) | ReadSmall(8));
}

uint32_t CBitStreamI::ReadU32()
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | ReadSmall(8);
    return v;
}

// Same split as GetBits, but at the moving position; the leading bits of a field wider than 32 are
// skipped by Advance.
uint32_t CBitStreamI::ReadBits(uint32_t n)
{
    if (n > 32) {
        Advance(n - 32);
        n = 32;
    }
    uint32_t acc = 0;
    uint32_t r = n;
    if (n >= 9) {
        const uint32_t k = (n - 9) / 8 + 1;
        for (uint32_t i = 0; i < k; ++i)
            acc = (acc | ReadSmall(8)) << 8;
        r = n - 8 * k;
    }
    return (acc >> (8 - r)) | ReadSmall(r);
}

int32_t CBitStreamI::ReadSignedBits(uint32_t n)
{
    return SignExtend(ReadBits(n), n);
}

uint32_t CBitStreamI::ReadBitsAt(uint32_t pos, uint32_t n) const
{
    return GetBits(m_data, pos, n);
}

int32_t CBitStreamI::ReadSignedBitsAt(uint32_t pos, uint32_t n) const
{
    return SignExtend(GetBits(m_data, pos, n), n);
}

uint32_t CBitStreamI::ReadSmallAt(uint32_t pos, uint32_t n) const
{
    return GetSmall(m_data, pos, n);
}

// Reads one value with `read` and puts the position back.
template <class TRead>
auto CBitStreamI::Peek(TRead read)
{
    const uint32_t pos = m_pos;
    const auto v = (this->*read)();
    // Only the position is put back; m_maxPos keeps what the peek reached.
    m_pos = pos;
    return v;
}

bool CBitStreamI::PeekBit() { return Peek(&CBitStreamI::ReadBit); }
uint8_t CBitStreamI::PeekU8() { return Peek(&CBitStreamI::ReadU8); }
uint16_t CBitStreamI::PeekU16() { return Peek(&CBitStreamI::ReadU16); }
uint32_t CBitStreamI::PeekU32() { return Peek(&CBitStreamI::ReadU32); }

// Writer

CBitStreamO::CBitStreamO(const SByteBuffer& buffer) : m_size(buffer.length * 8), m_data(buffer.data) {}

CBitStreamO::CBitStreamO(uint8_t* data, uint32_t sizeInBits) : m_size(sizeInBits), m_data(data) {}

void CBitStreamO::Advance(uint32_t n)
{
    m_pos += n;
    if (m_pos > m_maxPos)
        m_maxPos = m_pos;
}

uint32_t CBitStreamO::Seek(uint32_t bitPos)
{
    const uint32_t old = m_pos;
    m_pos = 0;
    Advance(bitPos);
    return old;
}

// Takes n up to 8 and a value that fits in n bits, as PutSmall does.
void CBitStreamO::WriteSmall(uint32_t value, uint32_t n)
{
    PutSmall(m_data, m_pos, value, n);
    Advance(n);
}

void CBitStreamO::WriteU16(uint16_t value)
{
    WriteSmall((value >> 8) & 0xFF, 8);
    WriteSmall(value & 0xFF, 8);
}

void CBitStreamO::WriteU32(uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        WriteSmall((value >> shift) & 0xFF, 8);
}

// Cuts the field as PutBits does: a width of 45 writes 8 and 5 zero bits, then the value's 32 bits
// from the top.
void CBitStreamO::WriteBits(uint32_t value, uint32_t n)
{
    while (n > 32) {
        const uint32_t lead = n - 32 < 8 ? n - 32 : 8;
        WriteSmall(0, lead);
        n -= lead;
    }
    while (n > 8) {
        WriteSmall((value >> (n - 8)) & 0xFF, 8);
        n -= 8;
    }
    WriteSmall(value & kLowMask[n], n);
}

// Can overwrite an earlier field while writing goes on elsewhere. It is const because the bytes
// change, not the stream's own members.
void CBitStreamO::WriteAt(uint32_t pos, uint32_t value, uint32_t n) const
{
    PutBits(m_data, pos, value, n);
}

void CBitStreamO::WriteSmallAt(uint32_t pos, uint32_t value, uint32_t n) const
{
    PutSmall(m_data, pos, value, n);
}

}  // namespace Tumo
