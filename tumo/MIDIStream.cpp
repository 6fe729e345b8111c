/*
 * Moves bit fields of up to 32 bits in and out of byte buffers at seven bits per byte, most
 * significant bit first. Wider reads and writes loop over ReadBit and WriteBit, which advance the
 * stream's one bit count. The system-exclusive functions lay a temporary packed stream over a
 * CBitStream at its current byte, move one field through it, pad to a whole byte and then advance
 * the outer stream.
 */
#include "tumo/MIDIStream.h"

namespace Tumo {

namespace {

uint8_t Weight(uint32_t k)
{
    // Bit 0 gets 0x40, bit 6 gets 0x01, and bit 7 starts the next byte at 0x40 again.
    return static_cast<uint8_t>(0x40u >> (k % 7));
}

}  // namespace

CMIDIStreamI::CMIDIStreamI(const SByteBuffer& buffer)
    : m_size(static_cast<int32_t>(buffer.length)), m_data(buffer.data)
{
}

CMIDIStreamI::CMIDIStreamI(const uint8_t* data, int32_t sizeInBytes) : m_size(sizeInBytes), m_data(data) {}

CMIDIStreamI::CMIDIStreamI(const CBitStreamI& stream)
    : m_size(static_cast<int32_t>(stream.GetSize() / 8 - stream.GetPosition() / 8)),
      m_data(stream.GetData() + stream.GetPosition() / 8)
{
}

CMIDIStreamI::CMIDIStreamI(const CBitStreamO& stream)
    : m_size(static_cast<int32_t>(stream.GetSize() / 8 - stream.GetPosition() / 8)),
      m_data(stream.GetData() + stream.GetPosition() / 8)
{
}

bool CMIDIStreamI::ReadBit()
{
    const bool bit = (m_data[m_count / 7] & Weight(m_count)) != 0;
    ++m_count;
    return bit;
}

uint32_t CMIDIStreamI::ReadBits(uint32_t n)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < n; ++i)
        value = (value << 1) | (ReadBit() ? 1u : 0u);
    return value;
}

int32_t CMIDIStreamI::ReadSignedBits(uint32_t n)
{
    uint32_t v = ReadBits(n);
    // The guard keeps both shifts in range: n = 0 or 32 would make one undefined, and 32 bits need
    // no extension. With n = 4 and bits 1110, v is 14, gains 0xFFFFFFF0 and becomes -2.
    if (n > 0 && n < 32 && ((v >> (n - 1)) & 1))
        v |= ~0u << n;
    return static_cast<int32_t>(v);
}

uint8_t CMIDIStreamI::ReadS7()
{
    const uint32_t v = ReadBits(7);
    return static_cast<uint8_t>((v & 0x40) ? (v | 0x80) : v);
}

uint16_t CMIDIStreamI::ReadU16()
{
    // The high byte is read in its own statement because the operands of | have no fixed order, so
    // two reads in one expression could swap.
    const uint32_t hi = ReadU8();
    return static_cast<uint16_t>((hi << 8) | ReadU8());
}

uint32_t CMIDIStreamI::ReadU32()
{
    const uint32_t hi = ReadU16();
    return (hi << 16) | ReadU16();
}

uint32_t CMIDIStreamI::Seek(uint32_t byte)
{
    // The offset inside the byte is lost: at count 17 this answers 2, and seeking back there lands
    // on bit 14.
    const uint32_t previous = m_count / 7;
    m_count = 7 * byte;
    return previous;
}

CMIDIStreamO::CMIDIStreamO(const SByteBuffer& buffer) : m_size(static_cast<int32_t>(buffer.length)), m_data(buffer.data)
{
}

CMIDIStreamO::CMIDIStreamO(uint8_t* data, int32_t sizeInBytes) : m_size(sizeInBytes), m_data(data) {}

CMIDIStreamO::CMIDIStreamO(const CBitStreamO& stream)
    : m_size(static_cast<int32_t>(stream.GetSize() / 8 - stream.GetPosition() / 8)),
      m_data(stream.GetData() + stream.GetPosition() / 8)
{
}

void CMIDIStreamO::WriteBit(uint32_t value)
{
    uint8_t& byte = m_data[m_count / 7];
    const uint8_t w = Weight(m_count);
    // The other six data bits survive; the top bit must stay 0 because a set one marks a MIDI
    // status byte.
    byte = static_cast<uint8_t>(((value & 1) ? (byte | w) : (byte & ~w)) & 0x7F);
    ++m_count;
}

void CMIDIStreamO::WriteBits(uint32_t value, uint32_t n)
{
    for (uint32_t i = n; i > 0; --i)
        WriteBit((value >> (i - 1)) & 1);
}

uint32_t CMIDIStreamO::Seek(uint32_t byte)
{
    const uint32_t previous = m_count / 7;
    m_count = 7 * byte;
    return previous;
}

namespace {

void WritePacked(CBitStreamO& stream, uint32_t value, uint32_t bits)
{
    CMIDIStreamO out(stream);
    out.WriteBits(value, bits);
    // 16 bits end two bits into the third byte, so five zeros bring the count to 21.
    while (out.GetCount() % 7 != 0)
        out.WriteBit(0);
    // Writing through the temporary stream left the outer position alone, so it moves here, in
    // bits: 24 for a 16-bit field, 40 for a 32-bit one.
    stream.Seek(stream.GetPosition() + 8 * (out.GetCount() / 7));
}

uint32_t ReadPacked(CBitStreamI& stream, uint32_t bits)
{
    CMIDIStreamI in(stream);
    const uint32_t value = in.ReadBits(bits);
    // Drops the padding, so that the division below counts the last, partly used byte.
    while (in.GetCount() % 7 != 0)
        in.ReadBit();
    stream.Seek(stream.GetPosition() + 8 * (in.GetCount() / 7));
    return value;
}

}  // namespace

void WriteSysEx16(CBitStreamO& stream, uint16_t value)
{
    WritePacked(stream, value, 16);
}

void WriteSysEx32(CBitStreamO& stream, uint32_t value)
{
    WritePacked(stream, value, 32);
}

uint16_t ReadSysEx16(CBitStreamI& stream)
{
    return static_cast<uint16_t>(ReadPacked(stream, 16));
}

uint32_t ReadSysEx32(CBitStreamI& stream)
{
    return ReadPacked(stream, 32);
}

}  // namespace Tumo
