#pragma once
// Bit streams that pack 7 bits into each byte, for MIDI data bytes: packed bit k
// lives in byte k / 7 at weight 0x40 >> (k % 7); the top bit of a byte carries
// nothing. Like CBitStreamI/O they do not own the bytes and check no ranges.

#include <cstdint>

#include "tumo/BitStream.h"

namespace Tumo {

class CMIDIStreamI {
public:
    explicit CMIDIStreamI(const SByteBuffer& buffer);
    CMIDIStreamI(const uint8_t* data, int32_t sizeInBytes);
    // At the bit stream's current byte, with the bytes from there to its end.
    explicit CMIDIStreamI(const CBitStreamI& stream);
    explicit CMIDIStreamI(const CBitStreamO& stream);
    virtual ~CMIDIStreamI() = default;

    bool ReadBit();
    uint32_t ReadBits(uint32_t n);  // 0..32, most significant first
    int32_t ReadSignedBits(uint32_t n);
    uint8_t ReadU7() { return static_cast<uint8_t>(ReadBits(7)); }
    // Seven bits whose first is a sign: bit 7 of the result repeats bit 6.
    uint8_t ReadS7();
    uint8_t ReadU8() { return static_cast<uint8_t>(ReadBits(8)); }
    uint16_t ReadU16();
    uint32_t ReadU32();

    uint32_t GetCount() const { return m_count; }
    int32_t GetSize() const { return m_size; }
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetBytePosition() const { return m_count / 7; }
    // Moves to byte b; answers the previous byte position.
    uint32_t Seek(uint32_t byte);

private:
    uint32_t m_count = 0;
    int32_t m_size;
    const uint8_t* m_data;
};

class CMIDIStreamO {
public:
    explicit CMIDIStreamO(const SByteBuffer& buffer);
    CMIDIStreamO(uint8_t* data, int32_t sizeInBytes);
    explicit CMIDIStreamO(const CBitStreamO& stream);
    virtual ~CMIDIStreamO() = default;

    // Sets or clears the bit's weight and clears its byte's top bit.
    void WriteBit(uint32_t value);
    void WriteBits(uint32_t value, uint32_t n);  // low n bits, 0..32
    void WriteU7(uint8_t value) { WriteBits(value, 7); }
    void WriteU8(uint8_t value) { WriteBits(value, 8); }
    void WriteU16(uint16_t value) { WriteBits(value, 16); }
    void WriteU32(uint32_t value) { WriteBits(value, 32); }

    uint32_t GetCount() const { return m_count; }
    int32_t GetSize() const { return m_size; }
    uint8_t* GetData() const { return m_data; }
    uint32_t GetBytePosition() const { return m_count / 7; }
    uint32_t Seek(uint32_t byte);

private:
    uint32_t m_count = 0;
    int32_t m_size;
    uint8_t* m_data;
};

// Independent read and write counts over one buffer.
class CMIDIStreamIO : public CMIDIStreamI, public CMIDIStreamO {
public:
    CMIDIStreamIO(uint8_t* data, int32_t sizeInBytes)
        : CMIDIStreamI(data, sizeInBytes), CMIDIStreamO(data, sizeInBytes)
    {
    }
};

// 16- and 32-bit fields of a system-exclusive message, packed at the bit stream's
// current byte (which must be whole): 3 and 5 bytes. The bit stream moves past them.
void WriteSysEx16(CBitStreamO& stream, uint16_t value);
void WriteSysEx32(CBitStreamO& stream, uint32_t value);
uint16_t ReadSysEx16(CBitStreamI& stream);
uint32_t ReadSysEx32(CBitStreamI& stream);

}  // namespace Tumo
