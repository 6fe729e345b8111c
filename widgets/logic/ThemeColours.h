#pragma once
// The theme's colour table as plain values: 71 colours, the index of each its position.
// Some entries are derived from others with Lighten or Darken when the table is first
// read. Any thread (the table is built once and never changes).
#include <array>

#include "kivo/widget/ButtonColours.h"

namespace Widgets {

using Kivo::Widget::SRgba;

class CThemeColours {
public:
    static constexpr int kCount = 71;

    // Entry index; an index outside 0..70 answers entry 0.
    static const SRgba& Get(int index);
    static const std::array<SRgba, kCount>& Table();

    // Each channel times factor, clamped at 255 and truncated; alpha 255.
    static SRgba Lighten(const SRgba& colour, double factor);
    // Each channel times factor, clamped at 0 and truncated; alpha 255.
    static SRgba Darken(const SRgba& colour, double factor);
};

}  // namespace Widgets
