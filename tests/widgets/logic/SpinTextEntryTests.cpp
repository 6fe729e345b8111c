/*
 * Tests typing a number into a spin field. Begin takes a value and shows its number selected, key
 * presses then edit the text or return an action for the caller, and Parse turns the text into a
 * number or into nothing. Parse doesn't apply the range; that happens when the caller hands the
 * result to SetValue. The tables of cases therefore check the text, the requested action and the
 * parsed number separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/defs.h>

#include "widgets/logic/SpinTextEntry.h"

using Widgets::CSpinCustomValue;
using Widgets::CSpinTextEntry;
using Widgets::SKeyPress;

namespace {

// The step is 1, so the parsed numbers in these tests come out as whole steps of the field's unit,
// or of milliseconds where the field shows seconds.
CSpinCustomValue Value(int kind, double min, double max, double value)
{
    CSpinCustomValue v;
    v.Setup(kind, min, max, 1.0, false, 0);
    v.SetValue(value);
    return v;
}

// One key: a character when printable, else a key code with modifiers.
struct SKey {
    // The cases fill these fields by position: {WXK_END, true} is Shift+End and {'A', false, true}
    // is Ctrl+A.
    int code;
    bool shift = false;
    bool ctrl = false;
};

CSpinTextEntry::SResult Press(CSpinTextEntry& entry, const SKey& k)
{
    // Delete has the code 127 and the arrow keys lie above it, while Backspace, Tab, Return and
    // Escape lie below the blank, so these go to HandleKey. Ctrl+A has a printable code and is
    // kept out of the text by the test for Ctrl.
    if (k.code >= ' ' && k.code < 127 && !k.ctrl)
        return entry.HandleChar(k.code);
    SKeyPress key;
    key.m_keyCode = k.code;
    key.m_shift = k.shift;
    key.m_ctrl = k.ctrl;
    return entry.HandleKey(key);
}

std::vector<SKey> Typed(const std::string& text)
{
    std::vector<SKey> keys;
    for (char c : text)
        keys.push_back({c});
    return keys;
}

}  // namespace

TEST(SpinTextEntry, StartsWithTheShownNumberSelected)
{
    struct SCase {
        int kind;
        double value;
        const char* text;
    };
    // The text is the formatted value without its unit: 1500 ms is shown in seconds as "1.5", but
    // 1000 ms still as "1000". The range used below is wide enough to leave these values
    // unchanged.
    const SCase cases[] = {
        {CSpinCustomValue::kCents, -12.0, "-12"},  {CSpinCustomValue::kDecibels, -3.5, "-3.5"},
        {CSpinCustomValue::kMilliseconds, 1500.0, "1.5"}, {CSpinCustomValue::kMilliseconds, 1000.0, "1000"},
        {CSpinCustomValue::kNote, 61.0, "C#4"},
        {CSpinCustomValue::kPercent, 25.0, "25"},  {CSpinCustomValue::kSemitones, -7.0, "-6"},
    };
    for (const SCase& c : cases) {
        CSpinTextEntry entry;
        entry.Begin(Value(c.kind, -100000, 100000, c.value));
        EXPECT_EQ(entry.GetModel().GetValue(), c.text) << c.kind;
        EXPECT_EQ(entry.GetModel().GetSelectedText(), c.text) << "typing replaces the whole number";
        EXPECT_FALSE(entry.IsDirty());
    }
    // A value marked as absent starts with an empty text, which parses to nothing and not to 0.
    CSpinCustomValue none = Value(CSpinCustomValue::kCents, -100, 100, 0);
    none.SetNoValue();
    CSpinTextEntry entry;
    entry.Begin(none);
    EXPECT_EQ(entry.GetModel().GetValue(), "");
    EXPECT_EQ(entry.Parse(), std::nullopt);
}

TEST(SpinTextEntry, EditingKeys)
{
    using E = CSpinTextEntry;
    struct SCase {
        const char* name;
        int kind;
        double min;
        std::vector<SKey> keys;
        const char* text;      // after the keys
        const char* selected;  // the selected part
        E::EAction last;       // what the last key asked for
        std::optional<double> parsed;
    };
    // Each case starts with -12 selected, or with C#4 for a note. A typed comma becomes a point,
    // and parsing rounds to the step with halves away from zero, so "-1,5" gives -2. Right drops
    // the selection with the caret at the end and Left goes back before the 2, so a 5 makes
    // "-152", which Parse returns although the minimum is -100. F#3 is (3 + 1) * 12 + 6 = 54. Up,
    // Return and Escape leave the text alone and only report what is wanted.
    const SCase cases[] = {
        {"digits replace the selection", CSpinCustomValue::kCents, -100, Typed("25"), "25", "", E::kEdited, 25.0},
        {"minus", CSpinCustomValue::kCents, -100, Typed("-6"), "-6", "", E::kEdited, -6.0},
        {"minus also where the range has none", CSpinCustomValue::kPercent, 0, Typed("-6"), "-6", "", E::kEdited,
         -6.0},
        {"decimal point and comma, onto the step of 1", CSpinCustomValue::kDecibels, -60, Typed("-1,5"), "-1.5", "",
         E::kEdited, -2.0},
        {"a point also for whole cents, rounded to the step", CSpinCustomValue::kCents, -100, Typed("0.5"), "0.5", "",
         E::kEdited, 1.0},
        {"a comma for whole percent", CSpinCustomValue::kPercent, 0, Typed("0,4"), "0.4", "", E::kEdited, 0.0},
        {"letters are kept in the text, which then reads as no value", CSpinCustomValue::kCents, -100, Typed("4x"),
         "4x", "", E::kEdited, std::nullopt},
        {"a unit after a blank", CSpinCustomValue::kCents, -100, Typed("7 cent"), "7 cent", "", E::kEdited, 7.0},
        {"another quantity's unit", CSpinCustomValue::kCents, -100, Typed("12 s"), "12 s", "", E::kEdited,
         std::nullopt},
        {"an unknown note name", CSpinCustomValue::kNote, 0, Typed("H2"), "H2", "", E::kEdited, std::nullopt},
        {"Backspace deletes the selection", CSpinCustomValue::kCents, -100, {{WXK_BACK}}, "", "", E::kEdited,
         std::nullopt},
        {"End, Backspace", CSpinCustomValue::kCents, -100, {{WXK_END}, {WXK_BACK}}, "-1", "", E::kEdited, -1.0},
        {"Home, Delete", CSpinCustomValue::kCents, -100, {{WXK_HOME}, {WXK_DELETE}}, "12", "", E::kEdited, 12.0},
        {"Home, Shift+End selects", CSpinCustomValue::kCents, -100, {{WXK_HOME}, {WXK_END, true}}, "-12", "-12",
         E::kHandled, -12.0},
        {"End, Shift+Home, digit", CSpinCustomValue::kCents, -100, {{WXK_END}, {WXK_HOME, true}, {'7'}}, "7", "",
         E::kEdited, 7.0},
        {"Ctrl+A selects the field's text", CSpinCustomValue::kCents, -100, {{WXK_END}, {'A', false, true}}, "-12",
         "-12", E::kHandled, -12.0},
        {"Right, Left move the caret", CSpinCustomValue::kCents, -100, {{WXK_RIGHT}, {WXK_LEFT}, {'5'}}, "-152", "",
         E::kEdited, -152.0},
        {"note names", CSpinCustomValue::kNote, 0, Typed("F#3"), "F#3", "", E::kEdited, 54.0},
        {"note numbers", CSpinCustomValue::kNote, 0, Typed("60"), "60", "", E::kEdited, 60.0},
        {"Up", CSpinCustomValue::kCents, -100, {{WXK_UP}}, "-12", "-12", E::kStep, -12.0},
        {"Return", CSpinCustomValue::kCents, -100, {{'3'}, {WXK_RETURN}}, "3", "", E::kApply, 3.0},
        {"Escape", CSpinCustomValue::kCents, -100, {{'3'}, {WXK_ESCAPE}}, "3", "", E::kRevert, 3.0},
        {"Tab passes on", CSpinCustomValue::kCents, -100, {{WXK_TAB}}, "-12", "-12", E::kPass, -12.0},
        {"Space replaces the selection like any character", CSpinCustomValue::kCents, -100, {{' '}}, " ", "",
         E::kEdited, std::nullopt},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSpinTextEntry entry;
        entry.Begin(Value(c.kind, c.min, 100, c.kind == CSpinCustomValue::kNote ? 61.0 : -12.0));
        CSpinTextEntry::SResult result;
        for (const SKey& key : c.keys)
            result = Press(entry, key);
        // The loop above keeps the result of the last key only, while text and selection are the
        // outcome of all keys in the case.
        EXPECT_EQ(entry.GetModel().GetValue(), c.text);
        EXPECT_EQ(entry.GetModel().GetSelectedText(), c.selected);
        EXPECT_EQ(result.m_action, c.last);
        EXPECT_EQ(entry.Parse(), c.parsed);
    }
}

TEST(SpinTextEntry, ValueKeysStep)
{
    struct SCase {
        int code;
        int steps;
    };
    // The page keys count ten steps, downward ones are negative, and the number pad's keys act
    // like their counterparts. The entry only reports the count; changing the value is left to the
    // caller.
    const SCase cases[] = {{WXK_UP, 1}, {WXK_DOWN, -1}, {WXK_PAGEUP, 10}, {WXK_PAGEDOWN, -10},
                           {WXK_NUMPAD_UP, 1}, {WXK_NUMPAD_PAGEDOWN, -10}};
    for (const SCase& c : cases) {
        CSpinTextEntry entry;
        entry.Begin(Value(CSpinCustomValue::kCents, -100, 100, 0));
        const CSpinTextEntry::SResult result = Press(entry, {c.code});
        EXPECT_EQ(result.m_action, CSpinTextEntry::kStep) << c.code;
        EXPECT_EQ(result.m_steps, c.steps) << c.code;
    }
    // An entry that was never begun or has ended takes no key.
    CSpinTextEntry idle;
    // Without Begin, both ways into the entry, keys and characters, have to pass the input on.
    EXPECT_EQ(Press(idle, {WXK_BACK}).m_action, CSpinTextEntry::kPass);
    EXPECT_EQ(Press(idle, {'5'}).m_action, CSpinTextEntry::kPass);
}

// A typed value out of range lands on the nearer limit, and is read in the unit the field
// shows: a millisecond value shown in seconds takes seconds.
TEST(SpinTextEntry, TypedValuesAreReadInTheShownUnitAndClampToTheNearerLimit)
{
    struct SCase {
        const char* name;
        int kind;
        double min, max, value;
        const char* typed;
        double result;
    };
    // The unit is settled by the value shown at the start. 20000 ms appears in seconds, so "12"
    // means 12000 ms, while 500 ms appears in milliseconds, so "2000" stays 2000 even though that
    // value would itself be shown in seconds.
    const SCase cases[] = {
        {"percent, far below", CSpinCustomValue::kPercent, 0, 100, 15, "-99999", 0},
        {"percent, far above", CSpinCustomValue::kPercent, 0, 100, 15, "99999", 100},
        {"percent, just below", CSpinCustomValue::kPercent, 0, 100, 15, "-1", 0},
        {"fade shown in seconds, far below", CSpinCustomValue::kMilliseconds, 0, 40000, 20000, "-99999", 0},
        {"fade shown in seconds, far above", CSpinCustomValue::kMilliseconds, 0, 40000, 20000, "99999", 40000},
        {"fade shown in seconds takes seconds", CSpinCustomValue::kMilliseconds, 0, 40000, 20000, "12", 12000},
        {"fade shown in seconds, a tenth", CSpinCustomValue::kMilliseconds, 0, 40000, 20000, "1.5", 1500},
        {"fade shown in milliseconds takes milliseconds", CSpinCustomValue::kMilliseconds, 0, 40000, 500, "12", 12},
        {"fade shown in milliseconds, past a second", CSpinCustomValue::kMilliseconds, 0, 40000, 500, "2000", 2000},
        {"cents, far below", CSpinCustomValue::kCents, -50, 50, 0, "-99999", -50},
        {"cents, far above", CSpinCustomValue::kCents, -50, 50, 0, "99999", 50},
        {"decibels, far below", CSpinCustomValue::kDecibels, -9, 9, 0, "-99999", -9},
        {"note, far below", CSpinCustomValue::kNote, 21, 108, 60, "-99999", 21},
        {"note, far above", CSpinCustomValue::kNote, 21, 108, 60, "99999", 108},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSpinCustomValue value = Value(c.kind, c.min, c.max, c.value);
        CSpinTextEntry entry;
        entry.Begin(value);
        for (const SKey& key : Typed(c.typed))
            Press(entry, key);
        // The typed text stays as it is while editing, even when it lies far outside the range.
        EXPECT_EQ(entry.GetModel().GetValue(), c.typed);
        const std::optional<double> parsed = entry.Parse();
        // Not fatal, so the remaining cases still run after a failure. The test below is needed
        // because reading an empty optional is undefined.
        EXPECT_TRUE(parsed.has_value());
        if (parsed)
            value.SetValue(*parsed);
        // SetValue has limited the number by now: "-99999" for a note ends at 21, the lowest one
        // allowed.
        EXPECT_EQ(value.m_value, c.result);
    }
}
