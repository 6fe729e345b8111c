// Which axis controls show and take input, from the view state's flags, the pages' show
// requests and the zoom mode.
#include <gtest/gtest.h>

#include "src/panel/graph/core/AxisControls.h"

namespace {

using Plot::SAxisFlags;
using Plot::SAxisLook;

struct SCase {
    const char* name;
    void (*change)(SAxisFlags&);
    // scroll bar shown, enabled; zoom buttons shown; y slider shown, enabled; y buttons enabled
    bool look[6];
};

TEST(AxisControls, LookOfEveryFlag)
{
    const SCase cases[] = {
        {"defaults", [](SAxisFlags&) {}, {true, true, true, true, true, true}},
        {"whole sample", [](SAxisFlags& f) { f.zoomMode = 1; }, {true, false, true, true, true, true}},
        {"x controls off", [](SAxisFlags& f) { f.xControlsEnabled = false; }, {true, false, true, true, true, true}},
        {"scroll bar off", [](SAxisFlags& f) { f.scrollBarEnabled = false; }, {true, false, true, true, true, true}},
        {"scroll bar hidden", [](SAxisFlags& f) { f.scrollBarShown = false; }, {false, true, false, true, true, true}},
        {"buttons hidden", [](SAxisFlags& f) { f.zoomButtonsShown = false; }, {true, true, false, true, true, true}},
        {"buttons hidden, bar shown again",
         [](SAxisFlags& f) {
             f.zoomButtonsShown = false;
             f.scrollBarShown = true;
         },
         {true, true, false, true, true, true}},
        {"y slider hidden", [](SAxisFlags& f) { f.ySliderShown = false; }, {true, true, true, false, true, true}},
        {"y controls off", [](SAxisFlags& f) { f.yControlsEnabled = false; }, {true, true, true, true, false, false}},
    };
    for (const SCase& c : cases) {
        SAxisFlags flags;
        flags.zoomMode = 4;
        c.change(flags);
        const SAxisLook look = Plot::MakeAxisLook(flags);
        const bool got[6] = {look.scrollBarShown, look.scrollBarEnabled, look.zoomButtonsShown,
                             look.ySliderShown,   look.ySliderEnabled,   look.yButtonsEnabled};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.look[i]) << c.name << " #" << i;
    }
}

TEST(AxisControls, ZoomButtons)
{
    SAxisFlags flags;
    flags.zoomMode = 3;
    for (int mode = 1; mode <= 14; ++mode) {
        EXPECT_TRUE(Plot::IsZoomButtonEnabled(flags, mode)) << mode;
        EXPECT_EQ(Plot::IsZoomButtonPressed(flags, mode), mode == 3) << mode;
    }
    // Only the "All" button follows its own flag.
    flags.allButtonEnabled = false;
    EXPECT_FALSE(Plot::IsZoomButtonEnabled(flags, 1));
    EXPECT_TRUE(Plot::IsZoomButtonEnabled(flags, 2));
    // Without the x controls no button takes input or shows the mode.
    flags.xControlsEnabled = false;
    for (int mode = 1; mode <= 14; ++mode) {
        EXPECT_FALSE(Plot::IsZoomButtonEnabled(flags, mode)) << mode;
        EXPECT_FALSE(Plot::IsZoomButtonPressed(flags, mode)) << mode;
    }
    // Hiding the bar does not disable the buttons.
    flags = SAxisFlags{};
    flags.scrollBarShown = false;
    EXPECT_TRUE(Plot::IsZoomButtonEnabled(flags, 1));
}

}  // namespace
