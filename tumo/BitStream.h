#pragma once
// MSB-first bit streams over a byte buffer owned by somebody else. Bit p is
// bit 7 - p % 8 of byte p / 8, so multi-byte fields are big-endian and may
// start anywhere inside a byte. No range checks: the caller keeps every
// access inside the first GetSize() bits.

#include <cstdint>

namespace Tumo {

// A byte buffer record: data and its length in bytes.
struct SByteBuffer {
    uint8_t* data = nullptr;
    uint32_t length = 0;
};

class CBitStreamI {
public:
    explicit CBitStreamI(const SByteBuffer& buffer);
    CBitStreamI(const uint8_t* data, uint32_t sizeInBits);
    virtual ~CBitStreamI() = default;

    const uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetPosition() const { return m_pos; }
    uint32_t GetMaxPosition() const { return m_maxPos; }
    // Returns the previous position; the maximum position is never lowered.
    uint32_t Seek(uint32_t bitPos);

    bool ReadBit() { return ReadSmall(1) != 0; }
    uint8_t ReadU8() { return static_cast<uint8_t>(ReadSmall(8)); }
    int8_t ReadS8() { return static_cast<int8_t>(ReadU8()); }
    uint16_t ReadU16();
    int16_t ReadS16() { return static_cast<int16_t>(ReadU16()); }
    uint32_t ReadU32();
    int32_t ReadS32() { return static_cast<int32_t>(ReadU32()); }
    uint32_t ReadSmall(uint32_t n);              // 0..8 bits
    uint32_t ReadBits(uint32_t n);               // 0..32 bits; wider: the low 32
    int32_t ReadSignedBits(uint32_t n);          // 1..31 bits, sign-extended
    uint32_t ReadBitsAt(uint32_t pos, uint32_t n) const;
    int32_t ReadSignedBitsAt(uint32_t pos, uint32_t n) const;
    uint32_t ReadSmallAt(uint32_t pos, uint32_t n) const;

    // Peeks restore the position; the maximum position stays raised.
    bool PeekBit();
    uint8_t PeekU8();
    int8_t PeekS8() { return static_cast<int8_t>(PeekU8()); }
    uint16_t PeekU16();
    int16_t PeekS16() { return static_cast<int16_t>(PeekU16()); }
    uint32_t PeekU32();
    int32_t PeekS32() { return static_cast<int32_t>(PeekU32()); }

private:
    template <class TRead>
    auto Peek(TRead read);
    void Advance(uint32_t n);

    uint32_t m_size;
    uint32_t m_pos = 0;
    uint32_t m_maxPos = 0;
    const uint8_t* m_data;
};

class CBitStreamO {
public:
    explicit CBitStreamO(const SByteBuffer& buffer);
    CBitStreamO(uint8_t* data, uint32_t sizeInBits);
    virtual ~CBitStreamO() = default;

    uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetPosition() const { return m_pos; }
    uint32_t GetMaxPosition() const { return m_maxPos; }
    uint32_t Seek(uint32_t bitPos);

    void WriteBit(uint32_t value) { WriteSmall(value & 1, 1); }
    void WriteU8(uint8_t value) { WriteSmall(value, 8); }
    void WriteS8(int8_t value) { WriteU8(static_cast<uint8_t>(value)); }
    void WriteU16(uint16_t value);
    void WriteS16(int16_t value) { WriteU16(static_cast<uint16_t>(value)); }
    void WriteU32(uint32_t value);
    void WriteS32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    // The value must already fit in n bits (0..8).
    void WriteSmall(uint32_t value, uint32_t n);
    // Low n bits; above 32 the value is zero-extended (0 clears the field).
    void WriteBits(uint32_t value, uint32_t n);
    // Write at a position without moving, with the widths of WriteBits.
    void WriteAt(uint32_t pos, uint32_t value, uint32_t n) const;
    void WriteSmallAt(uint32_t pos, uint32_t value, uint32_t n) const;

private:
    void Advance(uint32_t n);

    uint32_t m_size;
    uint32_t m_pos = 0;
    uint32_t m_maxPos = 0;
    uint8_t* m_data;
};

// Independent read and write cursors over one buffer.
class CBitStreamIO : public CBitStreamI, public CBitStreamO {
public:
    explicit CBitStreamIO(const SByteBuffer& buffer) : CBitStreamI(buffer), CBitStreamO(buffer) {}
    CBitStreamIO(uint8_t* data, uint32_t sizeInBits)
        : CBitStreamI(data, sizeInBits), CBitStreamO(data, sizeInBits)
    {
    }
    ~CBitStreamIO() override = default;
};

// Sets the three 32-bit fields of a header record to 0, 0 and -1 before a
// section header is read into it.
template <class T>
T& InitBitCursor(T& record)
{
    auto& [first, second, third] = record;
    first = 0;
    second = 0;
    third = -1;
    return record;
}

}  // namespace Tumo
