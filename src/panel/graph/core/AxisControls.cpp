/*
 * Turns the flags into shown and enabled states by plain logic, keeping no state of its own.
 */
#include "src/panel/graph/core/AxisControls.h"

namespace Plot {

SAxisLook MakeAxisLook(const SAxisFlags& flags)
{
    SAxisLook look;
    look.scrollBarShown = flags.scrollBarShown;
    // The whole sample leaves nothing to scroll.
    look.scrollBarEnabled = flags.xControlsEnabled && flags.scrollBarEnabled && flags.zoomMode != 1;
    // The zoom buttons go away with the scroll bar, even if their own flag is set.
    look.zoomButtonsShown = flags.zoomButtonsShown && flags.scrollBarShown;
    look.ySliderShown = flags.ySliderShown;
    look.ySliderEnabled = flags.yControlsEnabled;
    look.yButtonsEnabled = flags.yControlsEnabled;
    return look;
}

bool IsZoomButtonEnabled(const SAxisFlags& flags, int mode)
{
    // Only mode 1 also depends on allButtonEnabled.
    return flags.xControlsEnabled && (mode != 1 || flags.allButtonEnabled);
}

bool IsZoomButtonPressed(const SAxisFlags& flags, int mode) { return flags.xControlsEnabled && flags.zoomMode == mode; }

}  // namespace Plot
