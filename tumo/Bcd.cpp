/*
 * Turns packed version digits into a plain number and known version codes into small indexes, by
 * shifts and a fixed table.
 */
#include "tumo/Bcd.h"

namespace Tumo {

int BcdToDecimal(uint32_t value)
{
    // Nibbles are not checked: 0x01A counts as 10 + 10 = 20.
    return static_cast<int>(((value >> 8) & 0xF) * 100 + ((value >> 4) & 0xF) * 10 + (value & 0xF));
}

bool VersionCodeToIndex(int code, uint32_t* value)
{
    switch (code) {
    case 440: *value = 4; return true;
    case 450: *value = 5; return true;
    case 464: *value = 6; return true;
    default: *value = 0xFFFF; return false;
    }
}

}  // namespace Tumo
