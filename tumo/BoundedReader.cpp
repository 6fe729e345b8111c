/*
 * Reads and skips pass through Take, which only checks the bit count and moves nothing; the stream
 * then advances its own cursor. The end and the failure flag belong to the reader, but the
 * position is the stream's, so moving the stream elsewhere changes what Remaining() answers. The
 * free write functions mirror the reads without a check.
 */
#include "tumo/BoundedReader.h"

#include <algorithm>
#include <cstring>

#include "tumo/MIDIStream.h"

namespace Tumo {

CBoundedReader::CBoundedReader(CBitStreamI& stream, uint32_t endBit, bool sysEx)
    : m_stream(stream), m_end(std::min(endBit, stream.GetSize())), m_sysEx(sysEx)
{
}

uint32_t CBoundedReader::Remaining() const
{
    const uint32_t pos = m_stream.GetPosition();
    // The stream may already stand past the end, where the unsigned subtraction would wrap to a
    // huge count.
    return pos >= m_end ? 0 : m_end - pos;
}

bool CBoundedReader::Take(uint64_t bits)
{
    // Failure is sticky: after a 32-bit read is refused with 24 bits left, a ReadU8 that would fit
    // is refused too, so a caller can read several fields and test Failed() once.
    if (m_failed || bits > Remaining()) {
        m_failed = true;
        return false;
    }
    return true;
}

uint32_t CBoundedReader::ReadU8()
{
    return Take(8) ? m_stream.ReadU8() : 0;
}

uint32_t CBoundedReader::ReadU16()
{
    return Take(16) ? m_stream.ReadU16() : 0;
}

uint32_t CBoundedReader::ReadU32()
{
    return Take(32) ? m_stream.ReadU32() : 0;
}

uint32_t CBoundedReader::ReadSysEx16()
{
    return Take(24) ? Tumo::ReadSysEx16(m_stream) : 0;
}

uint32_t CBoundedReader::ReadSysEx32()
{
    return Take(40) ? Tumo::ReadSysEx32(m_stream) : 0;
}

bool CBoundedReader::ReadBytes(void* out, uint32_t n)
{
    if (!Take(8 * uint64_t(n)))
        return false;
    const uint32_t pos = m_stream.GetPosition();
    if (pos % 8 == 0) {
        if (n > 0)
            std::memcpy(out, m_stream.GetData() + pos / 8, n);
        // The copy bypasses the cursor, so it is moved here; 8 * n cannot wrap because Take has
        // bounded it by Remaining().
        m_stream.Seek(pos + 8 * n);
    } else {
        auto* bytes = static_cast<uint8_t*>(out);
        for (uint32_t i = 0; i < n; ++i)
            bytes[i] = m_stream.ReadU8();
    }
    return true;
}

bool CBoundedReader::SkipBytes(uint32_t n)
{
    if (!Take(8 * uint64_t(n)))
        return false;
    m_stream.Seek(m_stream.GetPosition() + 8 * n);
    return true;
}

void WriteBytes(CBitStreamO& stream, const void* data, uint32_t n)
{
    const uint32_t pos = stream.GetPosition();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (pos % 8 == 0) {
        if (n > 0)
            std::memcpy(stream.GetData() + pos / 8, bytes, n);
        stream.Seek(pos + 8 * n);
    } else {
        for (uint32_t i = 0; i < n; ++i)
            stream.WriteU8(bytes[i]);
    }
}

void WriteField16(CBitStreamO& stream, bool sysEx, uint16_t value)
{
    if (sysEx)
        WriteSysEx16(stream, value);
    else
        stream.WriteU16(value);
}

void WriteField32(CBitStreamO& stream, bool sysEx, uint32_t value)
{
    if (sysEx)
        WriteSysEx32(stream, value);
    else
        stream.WriteU32(value);
}

}  // namespace Tumo
