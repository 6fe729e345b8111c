/*
 * Checks the shared spin value for int and double: storing, formatting, stepping and parsing. A
 * step takes two calls, StepTarget to propose a value and Store to accept or refuse it, so the
 * limits are tested in Store alone. Integers step along multiples of the step, doubles simply add
 * it. A refused Store leaves the old value in place, which many checks here depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "widgets/logic/SpinValue.h"

using Widgets::TSpinValue;

namespace {

// The defaults of a subclass's Create: step, limits, unit, blank.
template <class T>
TSpinValue<T> SpinValue(T step, T min, T max, const char* unit, bool space)
{
    // T is deduced from step, min and max together, so a caller passes three ints or three
    // doubles; a mixture does not compile.
    TSpinValue<T> v;
    v.m_step = step;
    v.m_min = min;
    v.m_max = max;
    v.m_unit = wxString::FromAscii(unit);
    v.m_unitSpace = space;
    return v;
}

}  // namespace

TEST(SpinValue, StoreTestsTheRangeAndZeroesBelowTheStep)
{
    TSpinValue<int> ms = SpinValue(5, 0, 1000, "ms", true);
    // 3 is inside 0 to 1000 but smaller than the step of 5, so it is accepted and stored as 0.
    EXPECT_TRUE(ms.Store(3));
    EXPECT_EQ(ms.m_value, 0);
    EXPECT_TRUE(ms.Store(1000));
    EXPECT_EQ(ms.m_value, 1000);
    // Out of range means refused, not clamped: the 1000 stored before is still there after both
    // attempts.
    EXPECT_FALSE(ms.Store(1005));
    EXPECT_FALSE(ms.Store(-1));
    EXPECT_EQ(ms.m_value, 1000);

    TSpinValue<double> db = SpinValue(0.5, -9.0, 9.0, "dB", true);
    EXPECT_TRUE(db.Store(0.3));
    EXPECT_EQ(db.m_value, 0.0);
    // A magnitude equal to the step is kept; zeroing needs one strictly below it, such as 0.3
    // above.
    EXPECT_TRUE(db.Store(-0.5));
    EXPECT_EQ(db.m_value, -0.5);
    EXPECT_FALSE(db.Store(9.01));
    EXPECT_EQ(db.m_value, -0.5);
}

TEST(SpinValue, NaNIsRefusedAndChangesNothing)
{
    TSpinValue<double> db = SpinValue(0.5, -9.0, 9.0, "dB", true);
    ASSERT_TRUE(db.Store(3.0));
    // Comparisons with NaN are false, so a test for below min or above max alone would let it
    // through.
    EXPECT_FALSE(db.Store(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(db.m_value, 3.0);
    // What a negative or NaN factor becomes; a factor of 0 gives -inf, out of range.
    EXPECT_TRUE(std::isnan(Widgets::DbFromLinear(-1.0)));
    EXPECT_FALSE(db.Store(Widgets::DbFromLinear(-1.0)));
    EXPECT_FALSE(db.Store(Widgets::DbFromLinear(std::nan(""))));
    EXPECT_FALSE(db.Store(Widgets::DbFromLinear(0.0)));
    EXPECT_EQ(db.m_value, 3.0);
    EXPECT_DOUBLE_EQ(Widgets::DbFromLinear(1.0), 0.0);
    EXPECT_DOUBLE_EQ(Widgets::DbFromLinear(10.0), 20.0);
    // The factor is 10 to the power of dB / 20, here 10^-0.3 or about 0.501187.
    EXPECT_NEAR(Widgets::LinearFromDb(-6.0), 0.501187, 1e-6);
}

TEST(SpinValue, FormatWritesTheUnitWithOrWithoutABlank)
{
    EXPECT_EQ(SpinValue(1, -50, 50, "cent", true).Format(-12), wxS("-12 cent"));
    EXPECT_EQ(SpinValue(1, 0, 48, "semi", false).Format(7), wxS("7semi"));
    EXPECT_EQ(SpinValue(1, -100, 100, "", false).Format(1), wxS("1"));
    // An empty unit with the blank keeps the blank.
    EXPECT_EQ(SpinValue(1, -100, 100, "", true).Format(1), wxS("1 "));
    EXPECT_EQ(SpinValue(0.5, -9.0, 9.0, "dB", true).Format(-3.0), wxS("-3.0 dB"));
    EXPECT_EQ(SpinValue(1.0, -100.0, 100.0, "", false).Format(1.0), wxS("1.0"));
    // 2.25 is an exact tie at one decimal and goes to the even digit, giving 2.2.
    EXPECT_EQ(SpinValue(1.0, -100.0, 100.0, "x", false).Format(2.25), wxS("2.2x"));
}

TEST(SpinValue, IntegerStepsSnapToTheGridByTruncation)
{
    struct SCase {
        int value;
        int step;
        bool up;
        int target;
    };
    // The value is divided by the step, truncated toward zero, and then moved one step. 7 / 5 is
    // 1, so up gives 10 and down gives 0; -7 / 5 is -1, so up gives 0 and down gives -10. 100 with
    // step 3 snaps to 99 and targets 102, past the maximum, because the limits play no part here.
    const SCase cases[] = {
        {7, 5, true, 10}, {7, 5, false, 0}, {-7, 5, true, 0}, {-7, 5, false, -10},
        {10, 5, true, 15}, {0, 1, false, -1}, {100, 3, true, 102}, {99, 3, true, 102},
    };
    for (const SCase& c : cases) {
        TSpinValue<int> v = SpinValue(c.step, -100, 100, "", false);
        // Set directly, so the row's value reaches StepTarget without passing through Store.
        v.m_value = c.value;
        int target = 0;
        ASSERT_TRUE(v.StepTarget(c.up, target));
        EXPECT_EQ(target, c.target) << c.value << (c.up ? " up by " : " down by ") << c.step;
    }
}

TEST(SpinValue, ARefusedStepAtALimitKeepsTheValue)
{
    // Step 3 from 100 targets 102: refused, and 100 (not the snapped 99) stays.
    TSpinValue<int> v = SpinValue(3, -100, 100, "", false);
    ASSERT_TRUE(v.Store(100));
    int target = 0;
    // Answers true even though the target is out of range; the refusal comes from Store on the
    // next line.
    ASSERT_TRUE(v.StepTarget(true, target));
    EXPECT_FALSE(v.Store(target));
    EXPECT_EQ(v.m_value, 100);
}

TEST(SpinValue, AStepOfZeroOrLessGivesNoTarget)
{
    for (int step : {0, -5}) {
        TSpinValue<int> v = SpinValue(step, -100, 100, "", false);
        v.m_value = 7;
        int target = 0;
        // Snapping divides by the step, so zero has to be caught before the integer division.
        EXPECT_FALSE(v.StepTarget(true, target)) << step;
        EXPECT_FALSE(v.StepTarget(false, target)) << step;
    }
    TSpinValue<double> d = SpinValue(0.0, -9.0, 9.0, "dB", true);
    double target = 0.0;
    EXPECT_FALSE(d.StepTarget(true, target));
    // A step past the 32-bit range is no step either.
    TSpinValue<int> wide = SpinValue(std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max(), "", false);
    // The snapped value plus the step would be 2147483647 + 2147483647 = 4294967294, which no int
    // can hold.
    wide.m_value = std::numeric_limits<int>::max();
    int next = 0;
    EXPECT_FALSE(wide.StepTarget(true, next));
}

TEST(SpinValue, DoubleStepsAddTheStep)
{
    TSpinValue<double> v = SpinValue(0.5, -9.0, 9.0, "dB", true);
    v.m_value = 0.7;
    double target = 0.0;
    ASSERT_TRUE(v.StepTarget(true, target));
    // No snapping for doubles: 0.7 goes to 1.2, where a 0.5 grid would give 1.0.
    EXPECT_DOUBLE_EQ(target, 1.2);
    // The first call left m_value at 0.7, so this one starts there again and not from 1.2.
    ASSERT_TRUE(v.StepTarget(false, target));
    EXPECT_DOUBLE_EQ(target, 0.2);
}

TEST(SpinValue, EntryIsAWholeBase10IntegerWithoutBlanksAndUnit)
{
    struct SCase {
        const char* text;
        const char* unit;
        bool ok;
        int value;
    };
    // Blanks and each occurrence of the unit are removed before the number is read, so "1 2" is 12
    // and "ms5ms" is 5, while "5cents" leaves "5s" and fails. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int literal.
    const SCase cases[] = {
        {" 25 %", "%", true, 25},      {"25x", "%", false, 0},      {"-3 dB", "dB", true, -3},
        {"0.5", "dB", false, 0},       {"", "", false, 0},          {" ", "", false, 0},
        {"-", "", false, 0},           {"+12", "", true, 12},       {"1 2", "", true, 12},
        {"2147483647", "", true, 2147483647}, {"2147483648", "", false, 0},
        {"-2147483648", "", true, -2147483647 - 1}, {"-2147483649", "", false, 0},
        {"99999999999999999999", "", false, 0}, {"0x10", "", false, 0}, {"1e3", "", false, 0},
        {"5 cent", "cent", true, 5},   {"5cents", "cent", false, 0}, {"ms5ms", "ms", true, 5},
    };
    for (const SCase& c : cases) {
        int value = 0;
        EXPECT_EQ(Widgets::ParseSpinEntry(wxString::FromAscii(c.text), wxString::FromAscii(c.unit), value), c.ok)
            << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
    // The double instance reads whole numbers the same way.
    TSpinValue<double> d = SpinValue(0.5, -9.0, 9.0, "dB", true);
    double value = 0.0;
    EXPECT_TRUE(d.Parse(wxS("-3 dB"), value));
    EXPECT_EQ(value, -3.0);
    EXPECT_FALSE(d.Parse(wxS("0.5"), value));
}
