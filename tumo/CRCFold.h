#pragma once
// Carry-less-multiply folding for the CRC-16 (polynomial 0x1021, MSB first)
// and the reflected CRC-32. Internal to the CRC routines.

#include <cstddef>
#include <cstdint>

namespace Tumo::CRC::Detail {

// True when the processor can fold (x86-64 with PCLMULQDQ and SSSE3).
bool CanFold();

// Reduces data (length >= 64) with register reg to 16 bytes that, run through
// the table-driven CRC from register 0, give the same CRC. Writes them to out.
// Only whole 16-byte blocks are folded; the caller feeds the rest after `out`.
void FoldCRC16(uint16_t reg, const uint8_t* data, size_t length, uint8_t out[16]);

// The same for the reflected CRC-32 register (not complemented); `out` is fed
// from register 0.
void FoldCRC32(uint32_t reg, const uint8_t* data, size_t length, uint8_t out[16]);

// The 256-bit path (AVX2 with VPCLMULQDQ) is taken where the processor has it; tests turn
// it off to check the 128-bit path on such machines too.
void AllowWideFold(bool allowed);

// Both folds over the same data in one pass: each 64-byte block is loaded once and the
// eight independent accumulators keep the multiplier busy. The results equal those of
// FoldCRC16 and FoldCRC32.
void FoldCRC16And32(uint16_t reg16, uint32_t reg32, const uint8_t* data, size_t length, uint8_t out16[16],
                    uint8_t out32[16]);

}  // namespace Tumo::CRC::Detail
