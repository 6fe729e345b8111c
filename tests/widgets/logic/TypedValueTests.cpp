#include <gtest/gtest.h>

#include <optional>

#include "widgets/logic/TypedValue.h"

using Widgets::CSpinCustomValue;

namespace {

constexpr double kKept = -1.0e9;

struct STypedCase {
    const char* field;
    int kind;
    double min, max, step;
    double shown;  // the value when typing began
    const char* typed;
    double value;  // after the typed text is taken; kKept: the field keeps `shown`
};

// The fields of the one-page editor with their limits and steps (FADE OUT, X-FADE, TUNE,
// LEVEL, ROOT KEY F0 to C8) and a seconds, a semitone and a plain field.
const STypedCase kTypedCases[] = {
    // A decimal number, rounded to the field's step (halves away from zero).
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 0, "0.5", 1},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 0, "-0.5", -1},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 0, "0.4", 0},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 0, ".5", 1},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 0, "+3", 3},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 0, " 7 ", 7},
    {"X-FADE", CSpinCustomValue::kPercent, 0, 100, 5, 25, "0.5", 0},
    {"X-FADE", CSpinCustomValue::kPercent, 0, 100, 5, 25, "12", 10},
    {"X-FADE", CSpinCustomValue::kPercent, 0, 100, 5, 25, "12.5", 15},
    {"LEVEL", CSpinCustomValue::kDecibels, -9, 9, 0.5, 0, "1.3", 1.5},
    {"LEVEL", CSpinCustomValue::kDecibels, -9, 9, 0.5, 0, "-2.2", -2},
    // The field's own units, in any case and with or without a blank.
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 0, "12 cent", 12},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 0, "-12cents", -12},
    {"X-FADE", CSpinCustomValue::kPercent, 0, 100, 5, 25, "40%", 40},
    {"X-FADE", CSpinCustomValue::kPercent, 0, 100, 5, 25, "40 %", 40},
    {"LEVEL", CSpinCustomValue::kDecibels, -9, 9, 0.5, 0, "-3.5 dB", -3.5},
    {"LEVEL", CSpinCustomValue::kDecibels, -9, 9, 0.5, 0, "2db", 2},
    {"FADE OUT in seconds", CSpinCustomValue::kMilliseconds, 0, 40000, 5, 20000, "12", 12000},
    {"FADE OUT in seconds", CSpinCustomValue::kMilliseconds, 0, 40000, 5, 20000, "12ms", 10},
    {"FADE OUT in seconds", CSpinCustomValue::kMilliseconds, 0, 40000, 5, 20000, "15 ms", 15},
    {"FADE OUT in seconds", CSpinCustomValue::kMilliseconds, 0, 40000, 5, 20000, "2.25 S", 2250},
    {"FADE OUT in ms", CSpinCustomValue::kMilliseconds, 0, 40000, 5, 500, "12", 10},
    {"FADE OUT in ms", CSpinCustomValue::kMilliseconds, 0, 40000, 5, 500, "1.5 s", 1500},
    {"FADE OUT in ms", CSpinCustomValue::kMilliseconds, 0, 40000, 5, 500, "0.0123s", 10},
    {"seconds", CSpinCustomValue::kSeconds, 0, 60, 1, 10, "2500 ms", 3},
    {"semitones", CSpinCustomValue::kSemitones, -24, 24, 1, 0, "-7 semi", -7},
    // Out of range: the nearer limit.
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 0, "-99999", -50},
    {"X-FADE", CSpinCustomValue::kPercent, 0, 100, 5, 25, "-1", 0},
    // Note names and note numbers.
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "C4", 60},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "c#4", 61},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "Eb2", 39},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "b3", 59},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "Bb3", 58},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "F0", 17},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "C8", 108},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "C-1", 17},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "G9", 108},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "64", 64},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "2", 17},
    // Not a value of the field: it keeps its value.
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "12 s", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "12 %", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "abc", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "4x", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "1e3", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "1.2.3", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "-", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, ".", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "  ", kKept},
    {"TUNE", CSpinCustomValue::kCents, -50, 50, 1, 3, "inf", kKept},
    {"X-FADE", CSpinCustomValue::kPercent, 0, 100, 5, 25, "5 dB", kKept},
    {"LEVEL", CSpinCustomValue::kDecibels, -9, 9, 0.5, 0, "3 cent", kKept},
    {"FADE OUT in seconds", CSpinCustomValue::kMilliseconds, 0, 40000, 5, 20000, "12 min", kKept},
    {"FADE OUT in seconds", CSpinCustomValue::kMilliseconds, 0, 40000, 5, 20000, "12 %", kKept},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "H2", kKept},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "abc", kKept},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "Hb2", kKept},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "C#b4", kKept},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "C", kKept},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "4C", kKept},
    {"ROOT KEY", CSpinCustomValue::kNote, 17, 108, 1, 60, "60 cent", kKept},
    {"plain", CSpinCustomValue::kPlain, 0, 127, 1, 5, "5 %", kKept},
};

}  // namespace

// Every typed text against every kind of field, through the reader and the field's clamp, as
// the control takes it on Return.
TEST(TypedValue, ReadsANumberInTheFieldsOwnQuantityOrKeepsTheValue)
{
    for (const STypedCase& c : kTypedCases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
        CSpinCustomValue field;
        field.Setup(c.kind, c.min, c.max, c.step, false, 0);
        field.SetValue(c.shown);
        const std::optional<double> read = Widgets::ReadTypedValue(field, wxString::FromUTF8(c.typed));
        if (c.value == kKept) {
            EXPECT_EQ(read, std::nullopt);
            continue;
        }
        ASSERT_TRUE(read.has_value());
        field.SetValue(*read);
        EXPECT_DOUBLE_EQ(field.m_value, c.value);
    }
}

// A field showing no value shows no unit: a bare number is in the value's own unit.
TEST(TypedValue, ABareNumberInAFieldWithoutValueIsInTheValuesUnit)
{
    CSpinCustomValue field;
    field.Setup(CSpinCustomValue::kMilliseconds, 0, 40000, 5, false, 0);
    field.SetValue(20000);
    field.SetNoValue();
    EXPECT_EQ(Widgets::ReadTypedValue(field, wxS("1500")), 1500.0);
    EXPECT_EQ(Widgets::ReadTypedValue(field, wxS("1.5 s")), 1500.0);
}
