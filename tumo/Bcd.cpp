#include "tumo/Bcd.h"

namespace Tumo {

int BcdToDecimal(uint32_t value)
{
    return static_cast<int>(((value >> 8) & 0xF) * 100 + ((value >> 4) & 0xF) * 10 + (value & 0xF));
}

bool MajorVersionOfCode(int number, uint16_t* major)
{
    switch (number) {
    case 440: *major = 4; return true;
    case 450: *major = 5; return true;
    case 464: *major = 6; return true;
    default: *major = 0xFFFF; return false;
    }
}

}  // namespace Tumo
