/*
 * Builds the colour table afresh on each call, ignoring the palette flag. Indices not assigned
 * here hold no value, so callers must test an entry before reading it.
 */
#include "kivo/filemanager/view/logic/ListColourValues.h"

namespace Kivo::FileManager::View {

std::array<std::optional<SRgb>, kListColourCount> GetListColourValues(bool)
{
    std::array<std::optional<SRgb>, kListColourCount> c;
    c[0] = SRgb{0, 0, 0};
    c[3] = SRgb{255, 255, 255};
    c[4] = SRgb{200, 200, 200};
    c[5] = SRgb{0, 0, 0};
    c[6] = SRgb{255, 255, 255};
    c[7] = SRgb{245, 245, 245};
    c[8] = SRgb{220, 220, 220};
    c[9] = SRgb{255, 118, 118};
    c[10] = SRgb{255, 224, 139};
    return c;
}

}  // namespace Kivo::FileManager::View
