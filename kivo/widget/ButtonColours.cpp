/*
 * Builds the button colour tables and the accessible text as plain values, keeping no state;
 * TabBarColours changes a copy of the table it gets.
 */
#include "kivo/widget/ButtonColours.h"

namespace Kivo::Widget {

TColourSets DefaultButtonColours()
{
    const SRgba black{0, 0, 0, 255};
    const SRgba grey{140, 140, 140, 255};
    const SRgba light{200, 200, 200, 255};
    return {{
        {black, grey, black, black},
        {black, light, black, black},
        {black, grey, black, black},
        {black, light, black, black},
    }};
}

TColourSets TabBarColours(const TColourSets& current, bool active, bool dark)
{
    TColourSets sets = current;
    if (active) {
        const SRgba red{140, 26, 17, 255};
        const SRgba white{255, 255, 255, 255};
        // The sets are indexed in EButtonState order, so stopping at 2 leaves out kStateDisabled.
        for (int s = 0; s <= 2; ++s)
            sets[s] = {red, red, white, white};
        return sets;
    }
    // One value serves all three channels, 255 for white or 0 for black, so the inactive states
    // differ only in the alpha of the fill.
    const uint8_t c = dark ? 255 : 0;
    const SRgba frame{c, c, c, 56};
    const SRgba opaque{c, c, c, 255};
    sets[0] = {frame, SRgba{c, c, c, 0}, opaque, opaque};
    sets[1] = {frame, SRgba{c, c, c, 16}, opaque, opaque};
    sets[2] = {frame, SRgba{c, c, c, 56}, opaque, opaque};
    return sets;
}

wxString TabBarAccessibleText(const wxString& label, const wxString& description, bool active)
{
    wxString text = label + wxS(' ') + description + wxS(" button");
    if (active)
        text += wxS(" (active)");
    return text;
}

}  // namespace Kivo::Widget
