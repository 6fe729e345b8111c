// The buttons' window-free rules: slider and volume arithmetic, the progress animation,
// the check box's click, the selector's segments, the toolbar look, the text fitting
// and the keys a focused widget takes.
#include <gtest/gtest.h>

#include <vector>
#include <wx/defs.h>

#include "widgets/logic/ButtonRules.h"
#include "widgets/logic/ProgressAnimation.h"
#include "widgets/logic/SliderScale.h"

using namespace Widgets;

TEST(SliderScale, PositionToValueAtTheEdgesAndBetween)
{
    // Margin 5, width 150, maximum 100: the track runs from 5 to 145, so 140 pixels carry 100
    // values.
    const SSliderScale scale{5, 150, 100};
    // Positions off the track are held to its ends. Between them the value is rounded: x = 6 gives
    // 1 / 140 × 100 = 0.71, so 1, and x = 144 gives 99.29, so 99.
    const std::pair<int, int> cases[] = {{-3, 0}, {0, 0}, {4, 0}, {5, 0}, {75, 50}, {6, 1},
                                         {144, 99}, {145, 100}, {300, 100}};
    for (const auto& [x, value] : cases)
        EXPECT_EQ(scale.PositionToValue(x), value) << x;
}

TEST(SliderScale, ValueToPositionRoundsAndRoundTrips)
{
    const SSliderScale scale{5, 150, 100};
    EXPECT_EQ(scale.ValueToPosition(0), 5);
    EXPECT_EQ(scale.ValueToPosition(100), 145);
    EXPECT_EQ(scale.ValueToPosition(1), 6);  // 1.4 + 0.5 truncates to 1
    // The round trip holds because a value step is 1.4 pixels wide, which gives each value a pixel
    // of its own. A maximum greater than the track length could not pass this.
    for (int v = 0; v <= 100; ++v)
        EXPECT_EQ(scale.PositionToValue(scale.ValueToPosition(v)), v) << v;
    // Thumb of 9 centred: x = m + int(v / max × t + 0.5) − 4.
    EXPECT_EQ(scale.ThumbX(50, 9), 5 + 70 - 4);
}

TEST(SliderScale, MaximumZeroKeepsValueZeroAndThumbAtTheMargin)
{
    // A maximum of zero or below leaves no range to divide by, so every position answers 0 and
    // every value, even 40, sits at the margin. The thumb then starts at 5 + 0 − 4 = 1.
    for (int maximum : {0, -5}) {
        const SSliderScale scale{5, 150, maximum};
        EXPECT_EQ(scale.PositionToValue(100), 0);
        EXPECT_EQ(scale.PositionToValue(149), 0);
        EXPECT_EQ(scale.ValueToPosition(40), 5);
        EXPECT_EQ(scale.ThumbX(40, 9), 1);
        EXPECT_EQ(scale.Clamp(40), 0);
        EXPECT_EQ(scale.Wheel(0, 120, 120), 0);
    }
}

TEST(SliderScale, WheelMovesWholeNotchesWithinRange)
{
    const SSliderScale scale{5, 150, 100};
    // The arguments are the value, the wheel rotation and the rotation that makes one notch. Here
    // 120 / 120 is one step up, and −240 / 120 is two steps down.
    EXPECT_EQ(scale.Wheel(50, 120, 120), 51);
    EXPECT_EQ(scale.Wheel(50, -240, 120), 48);
    EXPECT_EQ(scale.Wheel(50, 60, 120), 50);  // half a notch moves nothing
    // Three notches up from 100 and three down from 1 stop at the ends of the range.
    EXPECT_EQ(scale.Wheel(100, 360, 120), 100);
    EXPECT_EQ(scale.Wheel(1, -360, 120), 0);
    // A notch size of zero or below gives no answer at all, which callers must tell apart from an
    // unchanged value.
    EXPECT_EQ(scale.Wheel(50, 120, 0), std::nullopt);
    EXPECT_EQ(scale.Wheel(50, 120, -120), std::nullopt);
}

TEST(VolumeSteps, ClickAnswerAndWheel)
{
    // A click on a silent volume answers a fixed 80, and on any other tested value 0. The earlier
    // volume is not remembered.
    EXPECT_EQ(SVolumeSteps::ClickAnswer(0), 80);
    EXPECT_EQ(SVolumeSteps::ClickAnswer(1), 0);
    EXPECT_EQ(SVolumeSteps::ClickAnswer(80), 0);
    // One notch is worth 5: 80 becomes 85, and two notches down make it 70. 98 + 5 stops at 100
    // and 3 − 5 at 0.
    EXPECT_EQ(SVolumeSteps::Wheel(80, 120, 120), 85);
    EXPECT_EQ(SVolumeSteps::Wheel(80, -240, 120), 70);
    EXPECT_EQ(SVolumeSteps::Wheel(98, 120, 120), 100);
    EXPECT_EQ(SVolumeSteps::Wheel(3, -120, 120), 0);
    EXPECT_EQ(SVolumeSteps::Wheel(50, 120, 0), std::nullopt);
}

namespace {

// Runs the timer answers until none is left or limit ticks passed; answers each shown value.
std::vector<int> RunTicks(CProgressAnimation& bar, int timer, int limit = 20)
{
    std::vector<int> shown;
    // SetValue and OnTimer answer the time until the next call, so the loop goes on while that is
    // a tick and ends on the hold time or on 0. The limit keeps a bar that never settles from
    // hanging the test.
    while (timer == CProgressAnimation::kTickMs && limit-- > 0) {
        timer = bar.OnTimer();
        shown.push_back(bar.GetShown());
    }
    return shown;
}

}  // namespace

TEST(ProgressAnimation, ClimbsInFiveTicks)
{
    CProgressAnimation bar;
    EXPECT_TRUE(bar.IsFinished());
    // The step is a fifth of the way, 50 / 5 = 10, and the first one is taken inside SetValue.
    // That leaves four ticks for the timer.
    const int timer = bar.SetValue(50);
    EXPECT_EQ(timer, 100);
    EXPECT_EQ(bar.GetShown(), 10);
    EXPECT_EQ(RunTicks(bar, timer), (std::vector<int>{20, 30, 40, 50}));
    // Reaching the value is not being finished: the bar stands at 50 and still answers false,
    // while a fresh bar and one at 100 answer true.
    EXPECT_FALSE(bar.IsFinished());
}

TEST(ProgressAnimation, LowerValueRestartsFromZero)
{
    CProgressAnimation bar;
    RunTicks(bar, bar.SetValue(50));
    // A lower value does not run backwards from 50. The bar starts again at 0 with step 30 / 5 =
    // 6, the first of them taken at once.
    const int timer = bar.SetValue(30);
    EXPECT_EQ(bar.GetShown(), 6);
    EXPECT_EQ(RunTicks(bar, timer), (std::vector<int>{12, 18, 24, 30}));
}

TEST(ProgressAnimation, SmallStepsAndTheSameValue)
{
    CProgressAnimation bar;
    RunTicks(bar, bar.SetValue(50));
    // The answer 0 means that no timer is to be started.
    EXPECT_EQ(bar.SetValue(50), 0);
    // Less than 5 to go: one point per tick, and the first tick waits for the timer.
    const int timer = bar.SetValue(53);
    EXPECT_EQ(bar.GetStep(), 1);
    EXPECT_EQ(bar.GetShown(), 50);
    EXPECT_EQ(RunTicks(bar, timer), (std::vector<int>{51, 52, 53}));
}

TEST(ProgressAnimation, HoldsAtHundredThenFadesInTenSteps)
{
    CProgressAnimation bar;
    int timer = bar.SetValue(100);
    EXPECT_EQ(bar.GetShown(), 0);  // 100 is not shown at once
    std::vector<int> shown;
    // The step is 20, and all five are left to the timer. The fifth tick reaches 100 and answers
    // the hold time instead of another tick, which ends the loop.
    while (timer == CProgressAnimation::kTickMs) {
        timer = bar.OnTimer();
        shown.push_back(bar.GetShown());
    }
    EXPECT_EQ(shown, (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(timer, CProgressAnimation::kHoldMs);
    EXPECT_TRUE(bar.IsFinished());
    // Setting 100 again changes nothing.
    EXPECT_EQ(bar.SetValue(100), 0);
    // PaintFade answers the share of the background in the colour, from 0 for full colour to 1 for
    // invisible, and sets start to the time of the timer to begin, or to 0 for none.
    int start = 0;
    EXPECT_EQ(bar.PaintFade(true, start), 0.0);  // the hold timer runs: full colour
    EXPECT_EQ(start, 0);
    EXPECT_EQ(bar.OnTimer(), 0);  // the hold ends
    std::vector<double> shares;
    // The fade moves on by a tenth with each paint, not with elapsed time. Paints 0 to 9 ask for a
    // further timer; paint 10 reaches 1.0 and asks for none, and later paints stay there.
    for (int i = 0; i < 12; ++i) {
        shares.push_back(bar.PaintFade(false, start));
        EXPECT_EQ(start, i < 10 ? 100 : 0) << i;
    }
    EXPECT_DOUBLE_EQ(shares[0], 0.0);
    EXPECT_DOUBLE_EQ(shares[3], 0.3);
    EXPECT_DOUBLE_EQ(shares[10], 1.0);
    EXPECT_DOUBLE_EQ(shares[11], 1.0);
}

TEST(ProgressAnimation, IdleBarIsInvisibleAndNewValueShowsAgain)
{
    CProgressAnimation bar;
    int start = 0;
    // A bar that was never given a value paints at share 1, wholly in the background colour, and
    // starts no timer.
    EXPECT_DOUBLE_EQ(bar.PaintFade(false, start), 1.0);
    EXPECT_EQ(start, 0);
    bar.SetValue(40);
    // A new value must bring the share back to 0, or the climbing bar would stay invisible.
    EXPECT_DOUBLE_EQ(bar.PaintFade(false, start), 0.0);
}

TEST(ProgressAnimation, FadedColoursRoundPerChannel)
{
    // Red and green fall towards the background while blue rises, so the mix is tested in both
    // directions. Both alphas are 255 and stay so.
    const SRgba colour{200, 100, 0, 255};
    const SRgba background{0, 50, 255, 255};
    EXPECT_EQ(CProgressAnimation::Faded(colour, background, 0.0), colour);
    EXPECT_EQ(CProgressAnimation::Faded(colour, background, 1.0), background);
    // 0.3: 0×.3+200×.7 = 140; 50×.3+100×.7 = 85; 255×.3 = 76.5 → 77.
    EXPECT_EQ(CProgressAnimation::Faded(colour, background, 0.3), (SRgba{140, 85, 77, 255}));
}

TEST(ButtonRules, CheckBoxClickAndSegments)
{
    // With the second argument false a click flips the box; with it true the box ends up checked
    // whatever it was before.
    EXPECT_TRUE(CheckBoxAfterClick(false, false));
    EXPECT_FALSE(CheckBoxAfterClick(true, false));
    EXPECT_TRUE(CheckBoxAfterClick(true, true));
    EXPECT_TRUE(CheckBoxAfterClick(false, true));
    EXPECT_EQ(SegmentForId(30510), 0);
    EXPECT_EQ(SegmentForId(30511), 1);
    EXPECT_EQ(SegmentForId(30512), 2);
    // Ids on either side of the three known ones answer 3, one past the last segment, so callers
    // must not use the answer as an index unchecked.
    EXPECT_EQ(SegmentForId(30509), 3);
    EXPECT_EQ(SegmentForId(30513), 3);
}

TEST(ButtonRules, ToolbarLook)
{
    struct SCase {
        SToolbarFlags flags;
        EToolbarLook look;
    };
    // Fixes the first flag to true. With that flag false, as in the first row below, the look is
    // left unchanged whatever the others say.
    const auto flags = [](bool tracking, bool highlighted, bool pressed, bool panel, bool label, bool icon) {
        return SToolbarFlags{true, tracking, highlighted, pressed, panel, label, icon};
    };
    // While tracking, any one of highlighted, panel, label or icon is enough for the highlight,
    // and pressed takes it away. Without tracking, panel, label and icon count for nothing, and a
    // highlighted button keeps its look even when pressed, as the last row shows.
    const SCase cases[] = {
        {SToolbarFlags{false, true, true, false, true, true, true}, EToolbarLook::kUnchanged},
        {flags(true, false, false, false, false, false), EToolbarLook::kNormal},
        {flags(true, false, false, true, false, false), EToolbarLook::kHighlight},
        {flags(true, false, false, false, true, false), EToolbarLook::kHighlight},
        {flags(true, false, false, false, false, true), EToolbarLook::kHighlight},
        {flags(true, true, false, false, false, false), EToolbarLook::kHighlight},
        {flags(true, true, true, true, false, false), EToolbarLook::kNormal},  // pressed
        {flags(false, false, false, true, true, true), EToolbarLook::kNormal},
        {flags(false, true, true, false, false, false), EToolbarLook::kHighlight},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ToolbarLook(cases[i].flags), cases[i].look) << i;
}

TEST(ButtonRules, ComboTextIsCutFromTheEnd)
{
    const auto width = [](const wxString& text) { return static_cast<int>(text.length()) * 7; };
    // limit 51: 7n + 10 ≤ 51 → n ≤ 5.
    EXPECT_EQ(FitComboText(wxS("abcdefghij"), 51, width), "abcde");
    EXPECT_EQ(FitComboText(wxS("abc"), 51, width), "abc");
    // Even one character needs 7 + 10 = 17, so everything is cut. The empty text in the next case
    // does not fit either, but has nothing left to lose.
    EXPECT_EQ(FitComboText(wxS("abc"), 5, width), "");
    EXPECT_EQ(FitComboText(wxString(), 5, width), "");
    // At most 1000 characters go.
    EXPECT_EQ(FitComboText(wxString(1500, 'x'), 5, width).length(), 500u);
}

TEST(ButtonRules, PrefixFittingCutsLikeTheLoop)
{
    // Characters of different widths.
    const auto charWidth = [](wxUniChar c) { return static_cast<int>(c.GetValue() % 5) + 3; };
    // Sums the same per-character widths that the prefixes are built from; with two different
    // measures the two functions could not be compared.
    const auto width = [&](const wxString& text) {
        int sum = 0;
        for (wxUniChar c : text)
            sum += charWidth(c);
        return sum;
    };
    // The text of 1500 characters brings in the cap on cuts. Each 'q' is 6 wide, so at limit 100
    // only 15 would fit but 500 remain, while at 10000 its 9010 fits uncut.
    const wxString texts[] = {wxS("Default VSMP Format"), wxS("a"), wxString(), wxString(1500, 'q'),
                              wxS("iiiiWWWWiiii")};
    for (const wxString& text : texts) {
        // Entry i holds the width of the first i + 1 characters, so the list is as long as the
        // text and empty for an empty one.
        std::vector<int> prefixes;
        int sum = 0;
        for (wxUniChar c : text)
            prefixes.push_back(sum += charWidth(c));
        // The limits below 10 are smaller than the padding alone, and at 10 only an empty text
        // fits. At 14 the "a", 5 wide, is still cut, as it needs 15.
        for (int limit : {-5, 0, 10, 11, 14, 30, 61, 100, 10000}) {
            // The loop that measures again after each cut is the reference: the prefix version
            // must give the same text, cap included.
            const wxString byLoop = FitComboText(text, limit, width);
            EXPECT_EQ(FitComboTextByPrefixes(text, limit, prefixes), byLoop) << text.length() << " " << limit;
        }
    }
}

// The keys a focused widget takes, by its role: GTK's own controls take Space on a button, a
// toggle and a combo box, Return on a button only and Alt+Down on a combo box only; a key held
// with another modifier goes on to the page and the frame.
TEST(KeyClicks, EachRoleTakesItsOwnKeys)
{
    using R = EKeyRole;
    // The four flags are the expected answers for the roles in the order of the checks below:
    // none, button, toggle and list.
    struct SCase {
        int key;
        int modifiers;
        bool none, button, toggle, list;
    };
    // Modifiers must match exactly: Alt+Down opens a list, but Alt+Shift+Down does not, and Shift
    // or Ctrl spoils Space. The keypad keys have codes of their own and need their own rows.
    const SCase cases[] = {
        {WXK_SPACE, wxMOD_NONE, false, true, true, true},
        {WXK_NUMPAD_SPACE, wxMOD_NONE, false, true, true, true},
        {WXK_RETURN, wxMOD_NONE, false, true, false, false},
        {WXK_NUMPAD_ENTER, wxMOD_NONE, false, true, false, false},
        {WXK_DOWN, wxMOD_ALT, false, false, false, true},
        {WXK_NUMPAD_DOWN, wxMOD_ALT, false, false, false, true},
        {WXK_DOWN, wxMOD_NONE, false, false, false, false},
        {WXK_UP, wxMOD_ALT, false, false, false, false},
        {WXK_SPACE, wxMOD_CONTROL, false, false, false, false},
        {WXK_SPACE, wxMOD_SHIFT, false, false, false, false},
        {WXK_RETURN, wxMOD_SHIFT, false, false, false, false},
        {WXK_DOWN, wxMOD_ALT | wxMOD_SHIFT, false, false, false, false},
        {WXK_ESCAPE, wxMOD_NONE, false, false, false, false},
        {WXK_TAB, wxMOD_NONE, false, false, false, false},
        {'A', wxMOD_NONE, false, false, false, false},
    };
    for (const SCase& c : cases) {
        // The rows carry no names, so the trace gives the key and the modifiers of a failing one.
        SCOPED_TRACE(testing::Message() << "key " << c.key << " modifiers " << c.modifiers);
        EXPECT_EQ(KeyClicks(R::kNone, c.key, c.modifiers), c.none);
        EXPECT_EQ(KeyClicks(R::kButton, c.key, c.modifiers), c.button);
        EXPECT_EQ(KeyClicks(R::kToggle, c.key, c.modifiers), c.toggle);
        EXPECT_EQ(KeyClicks(R::kList, c.key, c.modifiers), c.list);
    }
}
