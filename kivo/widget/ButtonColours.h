#pragma once
// The colour sets of the owner-drawn buttons, as plain values: one set per visual state
// (normal, hover, pressed, disabled), four colours per set.
#include <array>
#include <cstdint>
#include <wx/string.h>

namespace Kivo::Widget {

struct SRgba {
    uint8_t m_r = 0;
    uint8_t m_g = 0;
    uint8_t m_b = 0;
    uint8_t m_a = 255;
    bool operator==(const SRgba&) const = default;
};

// Colour index within a set.
enum EButtonColour {
    kColourFrame = 0,      // frame of the labelled button
    kColourFill = 1,
    kColourBaseFrame = 2,  // frame of the base drawing
    kColourText = 3,
};

using TColourSet = std::array<SRgba, 4>;
using TColourSets = std::array<TColourSet, 4>;

// The sets every button starts with: black frames and text; fill grey 140, light grey 200
// on hover and when disabled.
TColourSets DefaultButtonColours();

// The tab-bar button's look. Only the normal, hover and pressed sets change; the disabled
// set of current is kept. Active: dark red frame and fill, white text. Inactive: a
// transparent fill, hover and pressed tinted at alpha 16 and 56, black or (dark
// appearance) white.
TColourSets TabBarColours(const TColourSets& current, bool active, bool dark);

// The tab-bar button's accessible text: "<label> <description> button", and " (active)".
wxString TabBarAccessibleText(const wxString& label, const wxString& description, bool active);

}  // namespace Kivo::Widget
