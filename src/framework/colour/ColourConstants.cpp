/*
 * Builds the fixed colours and pens in one object on first use and hands out references into it.
 * The lookups share that object, and an index out of range falls back to a fixed entry. Theme
 * colours come from the theme's own table, which the same constructor fills.
 */
#include "src/framework/colour/ColourConstants.h"

#include <array>

#include "widgets/logic/ThemeColours.h"

namespace GuiColours {

namespace {

constexpr SRgba Rgb(int r, int g, int b) { return SRgba{uint8_t(r), uint8_t(g), uint8_t(b), 255}; }

struct SConstants {
    std::array<SRgba, kCurveColourCount> m_curves;
    std::array<SRgba, kNamedColourCount> m_named;
    std::array<SPenSpec, kTransparentPenCount> m_transparent;

    SConstants()
    {
        using Widgets::CThemeColours;
        // Base colours first; each derived one after the colour it is made from.
        const SRgba orange = Rgb(234, 136, 54);
        const SRgba mist = Rgb(164, 175, 183);
        // The fourth entry, the dark grey, is also the answer for an invalid curve index.
        m_curves = {orange, CThemeColours::Darken(orange, 0.6), Rgb(153, 0, 0), Rgb(65, 65, 65), Rgb(3, 213, 3),
                    CThemeColours::Lighten(mist, 1.05)};
        const SRgba ink = Rgb(31, 36, 39);
        const SRgba pale = Rgb(213, 225, 233);
        const SRgba steel = Rgb(94, 102, 107);
        // Reference n sits at position n - 1, so the order of this list matters.
        m_named = {ink,   pale,  Rgb(0, 140, 0), pale,  pale,  steel, steel, Rgb(0, 240, 0), steel,
                   mist,  steel, steel,          ink,   steel, steel, steel, pale};
        m_transparent.fill({Rgb(0, 0, 0), 1, EPenStyle::kTransparent});
        // The theme's table comes last: it copies base values.
        CThemeColours::Table();
    }
};

const SConstants& Constants()
{
    // The language runs this initialisation once, even when several threads arrive together.
    static const SConstants constants;
    return constants;
}

}  // namespace

const SRgba& CurveColour(int index)
{
    return Constants().m_curves[size_t(index >= 0 && index < kCurveColourCount ? index : 3)];
}

const SRgba& NamedColour(int reference)
{
    // References count from 1: 3 reads position 2, while 0 and 18 both read position 0.
    return Constants().m_named[size_t(reference >= 1 && reference <= kNamedColourCount ? reference - 1 : 0)];
}

const SRgba& ThemeColour(int index) { return Widgets::CThemeColours::Get(index); }

void InitColourConstants() { Constants(); }

const SPenSpec& TransparentPen(int index)
{
    return Constants().m_transparent[size_t(index >= 0 && index < kTransparentPenCount ? index : 0)];
}

}  // namespace GuiColours
