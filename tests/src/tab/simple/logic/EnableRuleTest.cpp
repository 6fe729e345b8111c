// The one-page editor's enabling rule over every combination of its inputs.
#include <gtest/gtest.h>

#include "src/tab/simple/logic/EnableRule.h"

using TabSimple::EnableRule;
using TabSimple::SEnableInputs;

TEST(EnableRule, AlwaysDecidedControlsFollowRecorderAndInstrument)
{
    for (int bits = 0; bits < 32; ++bits) {
        SEnableInputs in{bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8), bool(bits & 16)};
        const auto out = EnableRule(in);
        SCOPED_TRACE(bits);
        EXPECT_EQ(out.nameEditor, !in.recorderActive);
        EXPECT_EQ(out.play, in.enable || in.recorderActive);
        EXPECT_EQ(out.manager, in.instrumentReady && !in.recorderActive);
        EXPECT_EQ(out.applyEditing, in.enable != in.lastEnable);
    }
}

TEST(EnableRule, EditingControlsChangeOnlyWithTheFlag)
{
    const struct {
        SEnableInputs in;
        bool apply, editing, transfer, togglesOff;
        int colour;
    } cases[] = {
        // Disabling after enabled: everything off, labels greyed, toggles switched off.
        {{false, true, false, false, true}, true, false, false, true, 51},
        // Enabling with a valid focus: the transfer button too.
        {{true, false, false, false, true}, true, true, true, false, 52},
        // Enabling without a valid focus leaves the transfer button disabled.
        {{true, false, false, true, false}, true, true, false, false, 52},
        // The same flag again: nothing of the editing group is touched.
        {{false, false, true, true, true}, false, false, false, false, 0},
        {{true, true, false, false, true}, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        const auto out = EnableRule(c.in);
        EXPECT_EQ(out.applyEditing, c.apply);
        EXPECT_EQ(out.editing, c.editing);
        EXPECT_EQ(out.transfer, c.transfer);
        EXPECT_EQ(out.togglesOff, c.togglesOff);
        EXPECT_EQ(out.labelColour, c.colour);
    }
}
