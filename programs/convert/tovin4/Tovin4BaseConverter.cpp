/*
 * Translates Tovin 3 keyboard zones for the layer converters, consulting the source's split
 * switches where one zone has two possible answers.
 */
#include "programs/convert/tovin4/Tovin4BaseConverter.h"

namespace Programs::tovin4 {

int CTovin4BaseConverter::MapKbZone(int zone)
{
    const bool low = GetParam(tovin3::MultiCommon, tovin3::Param_Spl_kLowEnable) == 1;
    const bool mid = GetParam(tovin3::MultiCommon, tovin3::Param_Spl_kMidEnable) == 1;
    const bool high = GetParam(tovin3::MultiCommon, tovin3::Param_Spl_kHighEnable) == 1;
    switch (zone) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 9;
    case 3:
        return 10;
    case 4:
        // With low off and mid and high on, zones 4, 5 and 6 give 0, 3 and 8; with all three on
        // they give 2, 3 and 8.
        return mid && high && !low ? 0 : 2;
    case 5:
        return low && high && !mid ? 9 : 3;
    case 6:
        return low && mid && !high ? 10 : 8;
    case 7:
        return 4;
    case 8:
        return 6;
    case 9:
    case 10:
        return 5;
    default:
        FailQuietly();
    }
}

}  // namespace Programs::tovin4
