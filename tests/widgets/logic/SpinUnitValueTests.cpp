/*
 * Pins the limits, formatting and typed entry of three unit values with no window involved: a
 * decibel value, a value with coarse and fine stepping, and a note entry. Setting a decibel value
 * brings it into its limits, while parsing typed text returns the number as written, so the two
 * are checked separately. Several tests carry one object from step to step, and later checks rely
 * on the value an earlier step left in it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/framework/NoteNames.h"
#include "widgets/logic/NoteEntry.h"
#include "widgets/logic/SpinDbValue.h"
#include "widgets/logic/SpinExValue.h"

using Widgets::CNoteEntry;
using Widgets::CSpinDbValue;
using Widgets::CSpinExValue;

TEST(SpinDbValue, ClampsZeroesAndRefusesNaN)
{
    CSpinDbValue v;
    EXPECT_EQ(v.GetText(), wxS("0.0 dB"));
    // Values past a limit land on it, and -0.04 becomes zero while 0.1 stays. The 3.25 row has to
    // remain last, because the NaN checks after the loop expect it to be still stored.
    const std::pair<double, double> cases[] = {{12.0, 9.0}, {-12.0, -9.0}, {-0.04, 0.0}, {0.1, 0.1},
                                               {-HUGE_VAL, -9.0}, {HUGE_VAL, 9.0}, {3.25, 3.25}};
    for (const auto& [in, out] : cases) {
        EXPECT_TRUE(v.SetValue(in)) << in;
        EXPECT_EQ(v.m_value, out) << in;
    }
    EXPECT_FALSE(v.SetValue(std::nan("")));
    EXPECT_EQ(v.m_value, 3.25);
    // 3.25 is exact in binary, so one decimal is a tie, and it goes to the even digit: 3.2, not
    // 3.3.
    EXPECT_EQ(v.GetText(), wxS("3.2 dB"));
    v.SetValue(-0.04);
    // -0.0 compares equal to 0.0, so only the text can show that no minus sign is left over.
    EXPECT_EQ(v.GetText(), wxS("0.0 dB"));
}

TEST(SpinDbValue, EntryTakesPlainDecimalsOnly)
{
    struct SCase {
        const char* text;
        bool ok;
        double value;
    };
    // 12 and -0.04 come back untouched: neither the limit of 9 nor the zeroing applies while
    // parsing. The nan, inf, hex and exponent rows are forms that strtod would accept.
    const SCase cases[] = {
        {"12", true, 12.0},     {"-0.04", true, -0.04}, {" -3.5 dB", true, -3.5}, {"+2.", true, 2.0},
        {".5", true, 0.5},      {"nan", false, 0},      {"inf", false, 0},        {"-inf", false, 0},
        {"0x1p3", false, 0},    {"1e2", false, 0},      {"1.2.3", false, 0},      {"", false, 0},
        {"dB", false, 0},       {"-", false, 0},        {".", false, 0},          {"3dBx", false, 0},
        {"--3", false, 0},
    };
    for (const SCase& c : cases) {
        double value = 0.0;
        EXPECT_EQ(CSpinDbValue::ParseEntry(wxString::FromAscii(c.text), value), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(SpinExValue, CoarseLadderUndoesItself)
{
    double v = 20.0;
    for (double expected : {45.0, 70.0, 95.0, 120.0, 220.0}) {
        v = CSpinExValue::CoarseUp(v);
        EXPECT_EQ(v, expected);
    }
    // A step down has the size that belongs to the value it lands on: 2000 goes back by 1000 to
    // 1000, but 1999 would land on 999 and so goes back by 100.
    EXPECT_EQ(CSpinExValue::CoarseDown(1999.0), 1899.0);
    EXPECT_EQ(CSpinExValue::CoarseUp(1000.0), 2000.0);
    EXPECT_EQ(CSpinExValue::CoarseDown(2000.0), 1000.0);
    EXPECT_EQ(CSpinExValue::CoarseDown(120.0), 95.0);
    EXPECT_EQ(CSpinExValue::CoarseDown(220.0), 120.0);
}

TEST(SpinExValue, FactorsFormatAndEntry)
{
    EXPECT_DOUBLE_EQ(CSpinExValue::kSemitone, std::pow(2.0, 1.0 / 12.0));
    EXPECT_DOUBLE_EQ(CSpinExValue::kFine, 1.0 + (std::pow(2.0, 1.0 / 12.0) - 1.0) / 10.0);
    CSpinExValue v;
    v.m_min = 20.0;
    v.m_max = 20000.0;
    v.m_unit = wxS("Hz");
    v.SetValue(0.0);
    EXPECT_EQ(v.m_value, 20.0);
    // 440 times the semitone factor is about 466.16, written here without decimals.
    EXPECT_EQ(v.FormatValue(440.0 * CSpinExValue::kSemitone), wxS("466Hz"));
    v.m_unitSpace = true;
    EXPECT_EQ(v.FormatValue(1000.0), wxS("1000 Hz"));
    double typed = 0.0;
    EXPECT_TRUE(v.ParseEntry(wxS("1000 Hz"), typed));
    EXPECT_EQ(typed, 1000.0);
    EXPECT_FALSE(v.ParseEntry(wxS("1000.5"), typed));
}

TEST(NoteEntry, SelectNoteKeepsTheRangeAndTellsTheDirection)
{
    CNoteEntry entry;
    EXPECT_EQ(entry.GetNote(), 36);
    EXPECT_EQ(entry.GetLowKey(), 17);
    EXPECT_EQ(entry.GetHighKey(), 108);
    CNoteEntry::SSelect up = entry.SelectNote(37);
    EXPECT_TRUE(up.m_inRange && up.m_changed);
    EXPECT_FALSE(up.m_down);
    CNoteEntry::SSelect down = entry.SelectNote(17);
    EXPECT_TRUE(down.m_changed && down.m_down);
    CNoteEntry::SSelect same = entry.SelectNote(17);
    EXPECT_TRUE(same.m_inRange);
    EXPECT_FALSE(same.m_changed);
    // 16 and 109 lie just outside 17 to 108. A refused note is not moved to the nearer limit; the
    // 17 selected above stays.
    for (int outside : {16, 109, -1}) {
        CNoteEntry::SSelect refused = entry.SelectNote(outside);
        EXPECT_FALSE(refused.m_inRange || refused.m_changed) << outside;
        EXPECT_EQ(entry.GetNote(), 17);
    }
}

TEST(NoteEntry, TypedNamesWaitUntilCompleteAndNeedAFinalDigit)
{
    struct SCase {
        const char* text;
        CNoteEntry::EParse parse;
        int note;
    };
    using P = CNoteEntry::EParse;
    // Octave n and semitone s give 12 * (n + 1) + s, so Db3 is 12 * 4 + 1 = 49. C9 gives 120
    // although the high key is 108: parsing does not test the range. Case matters for a leading b:
    // b3 waits, B3 is 59.
    const SCase cases[] = {
        {"c4", P::kNote, 60},      {"C4", P::kNote, 60},    {"Db3", P::kNote, 49},   {"C#3", P::kNote, 49},
        {"C9", P::kNote, 120},     {"b3", P::kWaiting, 0},  {"C", P::kWaiting, 0},   {"C#", P::kWaiting, 0},
        {"C#33", P::kWaiting, 0},  {"", P::kWaiting, 0},    {"CD", P::kNotANote, 0}, {"C#x", P::kNotANote, 0},
        {"x4", P::kNotANote, 0},   {"B3", P::kNote, 59},    {"Bb3", P::kNote, 58},
        // Names the value fields do not know either.
        {"H2", P::kNotANote, 0},   {"Hb2", P::kNotANote, 0}, {"bb2", P::kNote, 46},
    };
    for (const SCase& c : cases) {
        int note = 0;
        EXPECT_EQ(CNoteEntry::ParseTyped(wxString::FromAscii(c.text), note), c.parse) << '"' << c.text << '"';
        if (c.parse == P::kNote) {
            EXPECT_EQ(note, c.note) << '"' << c.text << '"';
        }
    }
    // The canonical rewrite is the note's own name.
    EXPECT_EQ(NoteNameFromNumber(49), wxS("C#3"));
}
