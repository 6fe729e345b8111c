#pragma once
// Version numbers kept as binary-coded decimals.

#include <cstdint>

namespace Tumo {

// The low 12 bits as three BCD digits: 0x0440 gives 440.
int BcdToDecimal(uint32_t value);

// 440 -> 4, 450 -> 5, 464 -> 6 (true); any other number stores 0xFFFF (false).
bool MajorVersionOfCode(int number, uint16_t* major);

}  // namespace Tumo
