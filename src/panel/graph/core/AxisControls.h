#pragma once
// Which of the graph's axis controls are shown and enabled, from the view state's flags,
// the pages' show requests and the zoom mode. The panel applies the answer to its windows.

#include <cstdint>

namespace Plot {

struct SAxisFlags {
    int32_t zoomMode = 0;
    // From the view state.
    bool xControlsEnabled = true;
    bool scrollBarEnabled = true;
    bool allButtonEnabled = true;
    bool zoomButtonsShown = true;
    bool yControlsEnabled = true;
    // The pages' requests: the time scroll bar with its zoom buttons, and the amplitude slider.
    bool scrollBarShown = true;
    bool ySliderShown = true;
};

struct SAxisLook {
    bool scrollBarShown = true;
    bool scrollBarEnabled = true;
    // The zoom buttons and the unit text beside them.
    bool zoomButtonsShown = true;
    bool ySliderShown = true;
    bool ySliderEnabled = true;
    bool yButtonsEnabled = true;
};

SAxisLook MakeAxisLook(const SAxisFlags& flags);
// Zoom button of a mode 1..14: enabled, and pressed.
bool IsZoomButtonEnabled(const SAxisFlags& flags, int mode);
bool IsZoomButtonPressed(const SAxisFlags& flags, int mode);

}  // namespace Plot
