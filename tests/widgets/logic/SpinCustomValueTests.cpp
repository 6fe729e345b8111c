/*
 * Tests the value behind a spin control: how it is formatted for each kind of unit, how steps,
 * wheel turns and drags change it, and how it behaves at its limits. Most tests build a value with
 * CustomValue, act on it and compare m_value or the formatted text. A drag holds its own start
 * point and start value and writes its result into the value passed to Move.
 */
#include <gtest/gtest.h>

#include <climits>

#include "widgets/logic/SpinCustomValue.h"

using Widgets::CSpinCustomValue;
using Widgets::CSpinDrag;

namespace {

// Setup comes first because SetValue limits the value to the range that Setup gives. The mark mode
// is 0, so a test that needs another one sets it afterwards.
CSpinCustomValue CustomValue(int kind, double min, double max, double step, double value)
{
    CSpinCustomValue v;
    v.Setup(kind, min, max, step, false, 0);
    v.SetValue(value);
    return v;
}

}  // namespace

TEST(SpinCustomFormat, EachUnitKind)
{
    struct SCase {
        int kind;
        double value;
        const char* text;
    };
    // Milliseconds turn into seconds only above 1000, so 1000 stays "1000 ms" while 1000.4 is "1.0
    // s". Halves round away from zero, as 2.5 to 3 and -0.5 to -1. Notes are rounded first, so
    // 60.6 is 61, a C#4. Kinds without a unit of their own, -1 and 9 included, give the bare
    // number.
    const SCase cases[] = {
        {0, 1000.0, "1000 ms"}, {0, 1500.0, "1.5 s"}, {0, 40000.0, "40.0 s"}, {0, 99.6, "100 ms"},
        {0, 1000.4, "1.0 s"},   {0, 0.0, "0 ms"},     {1, 2.5, "3 s"},        {1, -2.5, "-3 s"},
        {2, -3.5, "-3.5 dB"},   {2, 0.04, "0.0 dB"},  {3, 12.0, "12 cent"},   {3, -0.5, "-1 cent"},
        {4, 60.0, "C4"},        {4, 60.6, "C#4"},     {4, 17.0, "F0"},        {5, 7.0, "7 semi"},
        {5, -7.0, "-6 semi"},   {6, 25.0, "25 %"},    {7, 41.5, "42"},        {9, 3.0, "3"},
        {-1, 3.0, "3"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CSpinCustomValue::FormatValue(c.kind, c.value, false, 0), wxString::FromAscii(c.text))
            << "kind " << c.kind << " value " << c.value;
    // Numbers past the int range saturate instead of overflowing.
    EXPECT_EQ(CSpinCustomValue::FormatValue(7, 1e12, false, 0), wxString::Format("%d", INT_MAX));
}

TEST(SpinCustomFormat, NoValueMarks)
{
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(CSpinCustomValue::FormatValue(kind, 12.0, true, 0), wxS("-----")) << kind;
    // The other mark modes keep the number and append a star, but a note name stays without one.
    EXPECT_EQ(CSpinCustomValue::FormatValue(3, 12.0, true, 1), wxS("12 cent *"));
    EXPECT_EQ(CSpinCustomValue::FormatValue(4, 60.0, true, 1), wxS("C4"));
    EXPECT_EQ(CSpinCustomValue::FormatValue(0, 1500.0, true, 2), wxS("1.5 s *"));
    EXPECT_EQ(CSpinCustomValue::FormatValue(6, 25.0, true, 1), wxS("25 % *"));

    CSpinCustomValue v = CustomValue(3, -50.0, 50.0, 1.0, 12.0);
    v.m_markMode = 1;
    v.SetNoValue();
    EXPECT_EQ(v.FormatValue(), wxS("12 cent *"));
    v.SetValue(12.0);
    EXPECT_EQ(v.FormatValue(), wxS("12 cent"));
}

TEST(SpinCustomStep, MillisecondsLadder)
{
    // The pairs stand on both sides of each threshold, and the threshold itself already has the
    // larger step: 499 steps by 25, 500 by 50. The step of 7 passed to Setup has no effect for
    // milliseconds, but the last line shows that cents use it.
    const std::pair<double, double> ladder[] = {{0, 5},      {99.9, 5},     {100, 25},     {499, 25},
                                                {500, 50},   {999, 50},     {1000, 100},   {9999, 100},
                                                {10000, 500}, {19999, 500}, {20000, 1000}, {40000, 1000}};
    for (const auto& [value, step] : ladder) {
        CSpinCustomValue v = CustomValue(0, 0.0, 40000.0, 7.0, value);
        EXPECT_EQ(v.GetStep(), step) << value;
    }
    EXPECT_EQ(CustomValue(3, -50.0, 50.0, 7.0, 0.0).GetStep(), 7.0);
}

TEST(SpinCustomStep, IncrementAndDecrementSnapRoundAndClamp)
{
    CSpinCustomValue ms = CustomValue(0, 0.0, 40000.0, 1.0, 98.0);
    ms.Increment();
    // 98 + 5 is 103, which snaps to the nearest multiple of 5, 105. From there the step is 25, so
    // the next result is 130 snapped to 125.
    EXPECT_EQ(ms.m_value, 105.0);
    ms.Increment();
    EXPECT_EQ(ms.m_value, 125.0);
    ms.SetValue(100.0);
    ms.Decrement();
    EXPECT_EQ(ms.m_value, 75.0);

    CSpinCustomValue five = CustomValue(7, -100.0, 100.0, 5.0, 7.0);
    five.Increment();
    // 7 + 5 = 12 snaps to 10, and below 7 - 5 = 2 snaps to 0.
    EXPECT_EQ(five.m_value, 10.0);
    five.SetValue(7.0);
    five.Decrement();
    EXPECT_EQ(five.m_value, 0.0);
    // Half away from zero: -7.5 / 5 = -1.5 rounds to -2.
    five.SetValue(-2.5);
    five.Decrement();
    EXPECT_EQ(five.m_value, -10.0);

    CSpinCustomValue top = CustomValue(6, 0.0, 100.0, 5.0, 100.0);
    top.Increment();
    EXPECT_EQ(top.m_value, 100.0);
    top.SetValue(0.0);
    top.Decrement();
    EXPECT_EQ(top.m_value, 0.0);

    CSpinCustomValue marked = CustomValue(3, -50.0, 50.0, 1.0, 12.0);
    marked.SetNoValue();
    marked.Increment();
    // Stepping counts on from the stored 12 and removes the no-value mark.
    EXPECT_FALSE(marked.m_noValue);
    EXPECT_EQ(marked.m_value, 13.0);
}

TEST(SpinCustomStep, AStepOfZeroLeavesEverythingAsItIs)
{
    for (double step : {0.0, -1.0}) {
        CSpinCustomValue v = CustomValue(3, -50.0, 50.0, step, 12.0);
        v.SetNoValue();
        EXPECT_FALSE(v.Increment());
        EXPECT_FALSE(v.Decrement());
        EXPECT_EQ(v.m_value, 12.0);
        EXPECT_TRUE(v.m_noValue);
        // The wheel still reports its two whole deltas, although the value can't move.
        EXPECT_EQ(v.Wheel(240, 120), 2);
        EXPECT_EQ(v.m_value, 12.0);
    }
}

TEST(SpinCustomStep, SetupDoesNotTouchTheValue)
{
    CSpinCustomValue v = CustomValue(3, -50.0, 50.0, 1.0, 12.0);
    const wxString before = v.FormatValue();
    v.Setup(0, 0.0, 40000.0, 10.0, true, 1);
    EXPECT_EQ(v.m_value, 12.0);
    EXPECT_FALSE(v.m_resetAllowed);
    EXPECT_EQ(v.m_markMode, 1);
    EXPECT_NE(v.FormatValue(), before);
}

TEST(SpinCustomWheel, WholeDeltasStepAndOthersAreIgnored)
{
    struct SCase {
        int rotation;
        int delta;
        int steps;
        double value;
    };
    // The step count has no sign: -360 at 120 per step gives 3 steps down, from 10 to 7. A delta
    // of 0 or less is ignored, which also avoids a division by zero. The magnitude of INT_MIN
    // doesn't fit an int, and the expected 17895697 is 2147483648 / 120 without the remainder.
    const SCase cases[] = {
        {120, 120, 1, 11.0}, {-360, 120, 3, 7.0}, {100, 120, 0, 10.0}, {240, 0, 0, 10.0},
        {240, -120, 0, 10.0}, {INT_MIN, 120, 17895697, 0.0}, {INT_MAX, 1, INT_MAX, 100.0},
    };
    for (const SCase& c : cases) {
        CSpinCustomValue v = CustomValue(7, 0.0, 100.0, 1.0, 10.0);
        EXPECT_EQ(v.Wheel(c.rotation, c.delta), c.steps) << c.rotation << " / " << c.delta;
        EXPECT_EQ(v.m_value, c.value) << c.rotation << " / " << c.delta;
    }
}

TEST(SpinCustomDrag, FollowsTheDistanceAlongTheLockedAxis)
{
    CSpinCustomValue v = CustomValue(7, 0.0, 100.0, 1.0, 10.0);
    CSpinDrag drag;
    drag.Start(50, 50, v.m_value);
    EXPECT_EQ(drag.GetAxis(), CSpinDrag::kUndecided);
    // One pixel across and two up count as movement, but are too little to choose an axis or
    // change the value.
    drag.Move(51, 48, 5, v);
    EXPECT_EQ(v.m_value, 10.0);
    EXPECT_EQ(drag.GetAxis(), CSpinDrag::kUndecided);
    EXPECT_TRUE(drag.HasMoved());
    // The third argument is the number of pixels per step. 12 pixels up at 5 each are 2 whole
    // steps, so 10 becomes 12.
    drag.Move(50, 38, 5, v);
    EXPECT_EQ(v.m_value, 12.0);
    EXPECT_EQ(drag.GetAxis(), CSpinDrag::kVertical);
    // The distance is taken from the start point and not from the last move. Only 3 pixels remain,
    // less than one step, so the value is back at 10.
    drag.Move(50, 47, 5, v);
    EXPECT_EQ(v.m_value, 10.0);
    // Locked: the horizontal component no longer counts.
    drag.Move(90, 47, 5, v);
    EXPECT_EQ(v.m_value, 10.0);
    // 20 pixels below the start are 4 steps down, from 10 to 6.
    drag.Move(90, 70, 5, v);
    EXPECT_EQ(v.m_value, 6.0);
}

TEST(SpinCustomDrag, HorizontalLockAndScaledSteps)
{
    CSpinCustomValue v = CustomValue(7, 0.0, 100.0, 1.0, 10.0);
    CSpinDrag drag;
    drag.Start(0, 0, v.m_value);
    // Moving left lowers the value: 20 pixels at 10 per step make 2 steps, from 10 to 8.
    drag.Move(-20, 3, 10, v);
    EXPECT_EQ(drag.GetAxis(), CSpinDrag::kHorizontal);
    EXPECT_EQ(v.m_value, 8.0);
    drag.Move(-20, -300, 10, v);
    EXPECT_EQ(v.m_value, 8.0);
    // 200 steps would lead to 210, so the upper limit holds.
    drag.Move(2000, 0, 10, v);
    EXPECT_EQ(v.m_value, 100.0);
    // A second drag starts undecided from the value it finds.
    drag.End();
    EXPECT_FALSE(drag.IsDragging());
    drag.Start(0, 0, v.m_value);
    EXPECT_FALSE(drag.HasMoved());
    drag.Move(0, 10, 5, v);
    EXPECT_EQ(v.m_value, 98.0);
}
