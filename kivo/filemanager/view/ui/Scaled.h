#pragma once
// Value-returning forms of the display-scale helpers.

#include "kivo/filemanager/view/DisplayScale.h"

namespace Kivo::FileManager::View {

inline int ScaledValue(int value)
{
    int out = 0;
    return ScaleByDPI(out, value);
}

inline wxSize ScaledSize(int width, int height)
{
    wxSize out;
    return ScaleSizeByDPI(out, width, height);
}

}  // namespace Kivo::FileManager::View
