/*
 * Holds a fixed colour table and computes text colours that stay readable on a given ground.
 * Contrast rests on Luminance, and NearestLegible, Dim and Lift all test candidates with Contrast:
 * the first searches the table, the other two search along a Mix by halving an interval. Alpha
 * plays no part in the comparisons, and computed colours come back opaque.
 */
#include "widgets/logic/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace Widgets {

namespace {

constexpr SRgba Rgb(int r, int g, int b)
{
    return SRgba{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
}

// An entry's place is its index, so inserting or removing one in the middle shifts the meaning of
// all later indices. Too few entries would still compile, leaving the last ones zero. Derived
// entries are truncated: steel (94, 102, 107) darkened by 0.9 becomes (84, 91, 96).
std::array<SRgba, CThemeColours::kCount> BuildTable()
{
    const SRgba white = Rgb(255, 255, 255);
    const SRgba slate = Rgb(42, 49, 54);
    const SRgba ink = Rgb(31, 36, 39);
    const SRgba steel = Rgb(94, 102, 107);
    const SRgba mist = Rgb(164, 175, 183);
    const SRgba pale = Rgb(213, 225, 233);
    const SRgba darkRed = Rgb(153, 0, 0);
    const SRgba grey120 = Rgb(120, 120, 120);
    return {
        white, white, Rgb(241, 241, 241), darkRed, slate,                                   // 0-4
        ink, slate, Rgb(33, 38, 43), slate, Rgb(104, 44, 46),                               // 5-9
        Rgb(224, 136, 54), Rgb(165, 94, 29), Rgb(235, 240, 245),
        CThemeColours::Darken(steel, 0.9), Rgb(0, 0, 0),                                    // 10-14
        Rgb(124, 153, 170), Rgb(168, 189, 201), CThemeColours::Lighten(Rgb(93, 110, 121), 1.2),
        Rgb(80, 97, 107), Rgb(145, 136, 130),                                               // 15-19
        Rgb(189, 180, 170), CThemeColours::Lighten(Rgb(114, 102, 90), 1.2), Rgb(101, 88, 76),
        ink, steel,                                                                         // 20-24
        ink, Rgb(0, 0, 0), ink, pale, Rgb(61, 67, 71),                                      // 25-29
        Rgb(99, 104, 109), white, Rgb(153, 0, 0), slate, Rgb(0, 0, 0),                      // 30-34
        steel, grey120, grey120, Rgb(140, 140, 140), Rgb(239, 220, 128),                    // 35-39
        grey120, white, Rgb(236, 224, 199), Rgb(217, 226, 254), grey120,                    // 40-44
        Rgb(170, 170, 170), Rgb(100, 100, 100), Rgb(150, 0, 0), white, Rgb(16, 147, 16),    // 45-49
        steel, steel, mist, pale,                                                           // 50-53 normal
        mist, mist, steel, steel,                                                           // 54-57 hover
        CThemeColours::Darken(mist, 0.7), CThemeColours::Darken(mist, 0.7), steel, steel,   // 58-61 pressed
        steel, steel, slate, slate,                                                         // 62-65 disabled
        Rgb(255, 66, 78), Rgb(168, 178, 183),                                               // 66-67
        CThemeColours::Darken(Rgb(0, 255, 0), 0.8), Rgb(234, 136, 54),
        CThemeColours::Darken(Rgb(255, 0, 0), 0.6),                                         // 68-70 meter
    };
}

// Both directions clamp to 0..255 before truncating: the upper clamp is what Lighten
// needs, the lower one what Darken needs, and the other keeps the conversion defined.
uint8_t Scale(uint8_t channel, double factor) { return static_cast<uint8_t>(std::clamp(channel * factor, 0.0, 255.0)); }

SRgba ScaleAll(const SRgba& c, double factor)
{
    return {Scale(c.m_r, factor), Scale(c.m_g, factor), Scale(c.m_b, factor), 255};
}

}  // namespace

const std::array<SRgba, CThemeColours::kCount>& CThemeColours::Table()
{
    // Built on the first call; the language makes that safe between threads. References handed out
    // by Get stay valid until the program ends.
    static const std::array<SRgba, kCount> table = BuildTable();
    return table;
}

const SRgba& CThemeColours::Get(int index)
{
    return Table()[index >= 0 && index < kCount ? index : 0];
}

// Same arithmetic as Darken: the factor alone sets the direction, above 1 brighter and below 1
// darker.
SRgba CThemeColours::Lighten(const SRgba& colour, double factor) { return ScaleAll(colour, factor); }

SRgba CThemeColours::Darken(const SRgba& colour, double factor) { return ScaleAll(colour, factor); }

double CThemeColours::Luminance(const SRgba& colour)
{
    auto linear = [](uint8_t channel) {
        const double c = channel / 255.0;
        // Undoes the sRGB curve, which is a straight line near black and a power above it. Channel
        // 128 is about 0.50 of full scale but only about 0.22 in linear light.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.m_r) + 0.7152 * linear(colour.m_g) + 0.0722 * linear(colour.m_b);
}

double CThemeColours::Contrast(const SRgba& a, const SRgba& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Sorting the two makes the argument order irrelevant, and 0.05 keeps the divisor above zero
    // for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int CThemeColours::NearestLegible(const SRgba& text, const SRgba& ground, double minimum)
{
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < kCount; ++i) {
        const SRgba& c = Get(i);
        if (Contrast(c, ground) < minimum)
            continue;
        const int dr = c.m_r - text.m_r;
        const int dg = c.m_g - text.m_g;
        const int db = c.m_b - text.m_b;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier entry on a tie. The largest distance, 3 × 255 ×
        // 255 = 195075, fits easily in an int.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

SRgba CThemeColours::Mix(const SRgba& a, const SRgba& b, double t)
{
    const auto channel = [t](uint8_t x, uint8_t y) {
        // The difference is taken as int, so it may be negative: from 200 to 100 with t = 0.25
        // gives 175.
        return static_cast<uint8_t>(std::clamp(std::lround(x + (y - x) * t), 0L, 255L));
    };
    return {channel(a.m_r, b.m_r), channel(a.m_g, b.m_g), channel(a.m_b, b.m_b), 255};
}

SRgba CThemeColours::Dim(const SRgba& text, const SRgba& ground, double minimum)
{
    if (Contrast(text, ground) < minimum)
        return {text.m_r, text.m_g, text.m_b, 255};
    // Along the mix toward the ground the contrast falls steadily: halving the interval finds
    // the last mix that still reaches minimum.
    double good = 0.0;
    double bad = 1.0;
    // good always holds a mix that passed, starting with the text itself. Halving 24 times narrows
    // the interval to about 1/16,000,000, far finer than one channel step, and returning good
    // rather than the midpoint keeps the result at or above minimum.
    for (int i = 0; i < 24; ++i) {
        const double t = (good + bad) / 2.0;
        (Contrast(Mix(text, ground, t), ground) >= minimum ? good : bad) = t;
    }
    return Mix(text, ground, good);
}

SRgba CThemeColours::Lift(const SRgba& text, const SRgba& ground, double minimum)
{
    if (Contrast(text, ground) >= minimum)
        return {text.m_r, text.m_g, text.m_b, 255};
    const SRgba black{0, 0, 0, 255};
    const SRgba white{255, 255, 255, 255};
    const double groundLuminance = Luminance(ground);
    // Away from the ground on the text's own side first; else across the ground's luminance
    // to the other side.
    const bool darker = Luminance(text) < groundLuminance;
    // Darker text tries black first, then white; otherwise white comes first, also when both
    // luminances are equal.
    for (const bool towardWhite : {!darker, darker}) {
        const SRgba extreme = towardWhite ? white : black;
        if (Contrast(extreme, ground) < minimum)
            continue;
        // Along the mix the luminance moves steadily toward the extreme's: past the point
        // where it crosses the ground's, the contrast only grows.
        double from = 0.0;
        // True when the mix has to pass the ground's luminance. On that path the contrast first
        // falls and then rises, so halving over all of it could go astray; this search finds the
        // crossing, and the next one starts behind it.
        if (towardWhite == darker) {
            double below = 0.0;
            double above = 1.0;
            for (int i = 0; i < 24; ++i) {
                const double t = (below + above) / 2.0;
                const bool crossed = (Luminance(Mix(text, extreme, t)) > groundLuminance) == towardWhite;
                (crossed ? above : below) = t;
            }
            from = above;
        }
        // The upper end is the pure extreme, which has just passed the contrast test. The lower
        // end is the text itself, already known to fall short, or the crossing point, where
        // contrast is close to 1.
        double bad = from;
        double good = 1.0;
        for (int i = 0; i < 24; ++i) {
            const double t = (bad + good) / 2.0;
            (Contrast(Mix(text, extreme, t), ground) >= minimum ? good : bad) = t;
        }
        return Mix(text, extreme, good);
    }
    // One of the two extremes reaches about 4.58 (the square root of 21) on any ground, so this is
    // met only with higher minimums. For 7 on grey 128, white gives about 3.9 and black about 5.3,
    // so black is returned.
    return Contrast(white, ground) >= Contrast(black, ground) ? white : black;
}

}  // namespace Widgets
