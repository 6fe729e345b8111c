#pragma once
// Version numbers kept as binary-coded decimals.

#include <cstdint>

namespace Tumo {

// The low 12 bits as three BCD digits: 0x0440 gives 440.
int BcdToDecimal(uint32_t value);

// 440 -> 4, 450 -> 5, 464 -> 6 (true); any other code stores 0xFFFF (false).
bool VersionCodeToIndex(int code, uint32_t* value);

}  // namespace Tumo
