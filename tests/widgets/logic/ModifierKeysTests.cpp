/*
 * Tests how the held modifier keys are read through a replaceable key state. A scripted state is
 * installed by a scoped guard, its flags are set, and a CModifierKeys built afterwards is expected
 * to reflect them.
 */
#include <gtest/gtest.h>

#include "kivo/app/Services.h"
#include "widgets/logic/ModifierKeys.h"

using Widgets::CModifierKeys;

namespace {

class CScriptedKeys : public Widgets::IKeyState {
public:
    bool IsAltDown() const override { return m_alt; }
    bool IsControlDown() const override { return m_control; }
    bool IsShiftDown() const override { return m_shift; }
    bool m_alt = false;
    bool m_control = false;
    bool m_shift = false;
};

}  // namespace

TEST(ModifierKeys, ReadsTheHeldKeysThroughTheSeam)
{
    CScriptedKeys keys;
    Kivo::TScopedService<Widgets::IKeyState> guard(keys);
    keys.m_control = keys.m_shift = true;
    const CModifierKeys held;
    // Control and Shift together make 6, with no bit for Alt.
    EXPECT_EQ(held.GetFlags(), 6);
    EXPECT_TRUE(held.IsControl(false));
    // The argument true asks for the key alone, so Shift being held as well makes it fail.
    EXPECT_FALSE(held.IsControl(true));
    EXPECT_TRUE(held.IsShift(false));
    EXPECT_FALSE(held.IsShift(true));
    EXPECT_FALSE(held.IsNone());

    // Assigns into the object that the guard has installed, so all three keys are released without
    // installing another state.
    keys = CScriptedKeys();
    EXPECT_TRUE(CModifierKeys().IsNone());
}

TEST(ModifierKeys, AltSpoilsTheExclusiveTestsAndEquality)
{
    CScriptedKeys keys;
    Kivo::TScopedService<Widgets::IKeyState> guard(keys);
    keys.m_control = true;
    EXPECT_TRUE(CModifierKeys().IsControl(true));
    EXPECT_EQ(CModifierKeys(), CModifierKeys(CModifierKeys::kModControl));
    keys.m_alt = true;
    const CModifierKeys withAlt;
    EXPECT_EQ(withAlt.GetFlags(), CModifierKeys::kModAlt | CModifierKeys::kModControl);
    EXPECT_FALSE(withAlt.IsControl(true));
    EXPECT_TRUE(withAlt.IsControl(false));
    EXPECT_FALSE(withAlt == CModifierKeys(CModifierKeys::kModControl));
}

TEST(ModifierKeys, WithoutAnInstalledStateNoKeyIsHeld)
{
    Kivo::TScopedService<Widgets::IKeyState> none(nullptr);
    EXPECT_TRUE(CModifierKeys().IsNone());
    EXPECT_TRUE(CModifierKeys(0).IsNone());
    // Flags passed in explicitly don't depend on an installed state.
    EXPECT_TRUE(CModifierKeys(CModifierKeys::kModShift).IsShift(true));
}
