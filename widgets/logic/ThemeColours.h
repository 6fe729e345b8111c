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

    // Relative luminance as the accessibility guidelines define it (sRGB channels made
    // linear, weighted 0.2126, 0.7152, 0.0722): 0 for black, 1 for white.
    static double Luminance(const SRgba& colour);
    // (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
    static double Contrast(const SRgba& a, const SRgba& b);
    // The entry nearest to text (by the channels' squared distance) whose contrast on ground
    // reaches minimum; the lowest index among equals; -1 when none does.
    static int NearestLegible(const SRgba& text, const SRgba& ground, double minimum);
    // a and b mixed channel by channel, rounded: t = 0 gives a, t = 1 gives b; alpha 255.
    static SRgba Mix(const SRgba& a, const SRgba& b, double t);
    // A dimmed text that stays legible: text mixed toward ground as far as it still reaches
    // minimum on ground. Text below minimum comes back as it is.
    static SRgba Dim(const SRgba& text, const SRgba& ground, double minimum);
    // text mixed toward white or black only as far as it takes to reach minimum on ground, so
    // that it keeps something of its hue: away from the ground on its own side, or across the
    // ground to the other side when its own side cannot reach minimum. Text that reaches it
    // comes back as it is; when no mix can, the extreme with the stronger contrast.
    static SRgba Lift(const SRgba& text, const SRgba& ground, double minimum);
};

}  // namespace Widgets
