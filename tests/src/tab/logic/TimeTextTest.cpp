// The wave pages' time texts: formatting at the unit boundary and reading them back,
// whatever the process locale says the decimal mark is.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "src/tab/logic/TimeText.h"

using TabLogic::FormatTime;
using TabLogic::ParseTime;

TEST(TimeText, FormatsMillisecondsBelowOneSecondAndSecondsFromOneUp)
{
    // The unit is chosen on the signed value, not its size, so -2.0 counts as below one second and
    // reads "-2000.00ms". Milliseconds get two decimals and seconds five, rounded: 123.456789
    // becomes 123.45679.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.25, "250.00ms"}, {0.999, "999.00ms"}, {1.0, "1.00000s"},   {1.5, "1.50000s"},
        {0.0, "0.00ms"},    {-0.5, "-500.00ms"}, {-2.0, "-2000.00ms"}, {123.456789, "123.45679s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTime(c.seconds), c.text) << c.seconds;
}

TEST(TimeText, ReadsMillisecondsSecondsAndRefusesEverythingElse)
{
    // A number without a unit is taken as seconds, and spaces around number and unit are allowed.
    // Words such as "nan" and "inf" are refused, as is 1e999, which is too large for a double.
    const struct {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"250 ms", true, 0.25},  {"250.00ms", true, 0.25}, {"1.5s", true, 1.5},   {"1.5", true, 1.5},
        {" 2 s ", true, 2.0},    {"-500ms", true, -0.5},   {"1.50000s", true, 1.5}, {"1.5 sec", false, 0},
        {"", false, 0},          {"ms", false, 0},         {"s", false, 0},       {"nan", false, 0},
        {"inf", false, 0},       {"-inf ms", false, 0},    {"1,5", false, 0},     {"1.5x", false, 0},
        {"1e999", false, 0},
    };
    for (const auto& c : cases) {
        // A value no row expects, so a write to the result on refusal would show.
        double seconds = -42.0;
        EXPECT_EQ(ParseTime(c.text, seconds), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
        else
            EXPECT_EQ(seconds, -42.0) << c.text << ": a refused text leaves the result";
    }
}

TEST(TimeText, RoundTripsAndIgnoresTheProcessLocale)
{
    // A locale with a comma as decimal mark, when the system has one.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // The second name is tried only if the first is not installed. A failed setlocale leaves the
    // locale as it was, so the checks below still run then.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    for (double value : {0.0125, 0.5, 1.0, 3.25, 42.5}) {
        double back = 0.0;
        ASSERT_TRUE(ParseTime(FormatTime(value), back)) << value;
        // These values survive the rounded text: 0.0125 is written as "12.50ms" and read back as
        // 0.0125.
        EXPECT_NEAR(back, value, 1e-9);
    }
    EXPECT_EQ(FormatTime(0.25), "250.00ms");
    double seconds = 0.0;
    EXPECT_TRUE(ParseTime("1.5", seconds));
    EXPECT_DOUBLE_EQ(seconds, 1.5);
    // The locale belongs to the whole process, so later tests would inherit the comma without
    // this.
    std::setlocale(LC_NUMERIC, old.c_str());
    if (!comma)
        GTEST_LOG_(INFO) << "no comma locale installed; checked in the C locale only";
}
