#pragma once
// A checking reader over a CBitStreamI for the body of one received frame. It knows
// where the frame's payload ends; a field that would run past that end is not read,
// the reader fails, and every later read answers 0. Runs of whole bytes are copied
// in one go when the stream stands on a byte boundary.

#include <cstdint>

#include "tumo/BitStream.h"

namespace Tumo {

class CBoundedReader {
public:
    // endBit: the first bit position past the payload (clamped to the stream's size).
    CBoundedReader(CBitStreamI& stream, uint32_t endBit, bool sysEx);

    bool Failed() const { return m_failed; }
    bool IsSysEx() const { return m_sysEx; }
    // Bits left before the end of the payload.
    uint32_t Remaining() const;
    CBitStreamI& Stream() { return m_stream; }

    uint32_t ReadU8();
    uint32_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadS32() { return static_cast<int32_t>(ReadU32()); }
    // Packed 7-bit fields of a system-exclusive frame: 3 and 5 bytes.
    uint32_t ReadSysEx16();
    uint32_t ReadSysEx32();
    // A 16- or 32-bit field: packed on a system-exclusive frame, plain otherwise.
    uint32_t ReadField16() { return m_sysEx ? ReadSysEx16() : ReadU16(); }
    uint32_t ReadField32() { return m_sysEx ? ReadSysEx32() : ReadU32(); }
    // Copies n bytes; fails (copying nothing) when they do not fit.
    bool ReadBytes(void* out, uint32_t n);
    // Steps over n bytes.
    bool SkipBytes(uint32_t n);

private:
    // 64 bits wide: a byte count from the frame times 8 must not wrap.
    bool Take(uint64_t bits);

    CBitStreamI& m_stream;
    uint32_t m_end;
    bool m_sysEx;
    bool m_failed = false;
};

// Writes n bytes; one copy when the stream stands on a byte boundary. The caller
// sizes the buffer for its largest frame.
void WriteBytes(CBitStreamO& stream, const void* data, uint32_t n);
// A 16- or 32-bit field: packed when sysEx, plain otherwise.
void WriteField16(CBitStreamO& stream, bool sysEx, uint16_t value);
void WriteField32(CBitStreamO& stream, bool sysEx, uint32_t value);

}  // namespace Tumo
