// The start pages' slider arithmetic and the preset page's release scale, and their edits:
// the fade-in copied to the other playable samples, the preset's choices and release.
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>

#include "project/EmbeddedPreset.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/tab/logic/StartPages.h"
#include "tests/src/tab/logic/EngineProject.h"

using namespace TabLogic;

// The delta is the frame under the slider minus the current start. Position 500 of 0..1000 lies at
// 1000 + 48000 / 2 = 25000, which is 20000 above 5000; position 1 lies at 1048, so the delta is
// -3952.
TEST(StartSlider, MapsTheSliderOverBeginToEndAndBack)
{
    // begin 1000, end 49000, current start 5000, slider 0..1000.
    const struct {
        int position;
        int delta;
    } cases[] = {{0, -4000}, {1000, 44000}, {500, 20000}, {1, -3952}};
    for (const auto& c : cases) {
        const auto delta = StartSliderDelta(c.position, 0, 1000, 1000.0, 49000.0, 5000.0);
        // The result is an optional, so this check has to come before the dereference on the next
        // line.
        ASSERT_TRUE(delta.has_value()) << c.position;
        EXPECT_EQ(*delta, c.delta) << c.position;
    }
    // Fractions are cut toward zero, on both sides.
    EXPECT_EQ(StartSliderDelta(1, 0, 3, 0.0, 10.0, 0.0), 3);
    // The cut applies to the difference, not to the mapped frame. One third of 10 is 3.33, and
    // 3.33 - 6 = -2.67 becomes -2, whereas cutting the frame to 3 first would give -3.
    EXPECT_EQ(StartSliderDelta(1, 0, 3, 0.0, 10.0, 6.0), -2);

    // The way back takes the slider's range first, then begin, end and the current start. 25000
    // lies 24000 of 48000 frames in, hence 500.
    EXPECT_EQ(StartSliderPosition(0, 1000, 1000.0, 49000.0, 1000.0), 0);
    EXPECT_EQ(StartSliderPosition(0, 1000, 1000.0, 49000.0, 49000.0), 1000);
    EXPECT_EQ(StartSliderPosition(0, 1000, 1000.0, 49000.0, 25000.0), 500);
    // Unlike the delta, the position is rounded to the nearest step: with one frame a step, 0.4
    // shows 0 and 0.5 already shows 1.
    EXPECT_EQ(StartSliderPosition(0, 1000, 0.0, 1000.0, 0.4), 0);
    EXPECT_EQ(StartSliderPosition(0, 1000, 0.0, 1000.0, 0.5), 1);
}

// Each of these inputs would leave a zero or negative divisor. The functions that feed an edit
// answer with no value or a zero length, and those that place a slider answer 0.
TEST(StartSlider, DegenerateRangesWriteNothingAndShowZero)
{
    // A zero-length sample, a reversed one, an empty slider.
    EXPECT_EQ(StartSliderPosition(0, 1000, 500.0, 500.0, 500.0), 0);
    // The start 450 does lie between the two ends, but an end before the begin still counts as no
    // range.
    EXPECT_EQ(StartSliderPosition(0, 1000, 500.0, 400.0, 450.0), 0);
    EXPECT_FALSE(StartSliderDelta(3, 5, 5, 0.0, 100.0, 0.0).has_value());
    // A length has no empty result, so an empty slider gives 0.0 here instead of an unset
    // optional.
    EXPECT_EQ(FadeInSliderLength(3, 5, 5, 48000.0), 0.0);
    // A sample rate of 0 makes the one-second range empty, whatever the stored length is.
    EXPECT_EQ(FadeInSliderPosition(0, 1000, 100.0, 0.0), 0);
    // The last argument is the limit, the second the slider's maximum. A zero or negative limit
    // and a zero maximum are all refused, so a caller must test the optional before writing.
    EXPECT_FALSE(SecondStartSliderFrame(500, 1000, 0).has_value());
    EXPECT_FALSE(SecondStartSliderFrame(500, 1000, -1).has_value());
    EXPECT_FALSE(SecondStartSliderFrame(500, 0, 1000).has_value());
    EXPECT_EQ(SecondStartSliderPosition(1000, 10, 0), 0);
    EXPECT_EQ(SecondStartSliderPosition(1000, 10, -5), 0);
}

TEST(FadeInSlider, CoversZeroToOneSecond)
{
    // The slider's far end stands for as many frames as the sample rate has in a second, so half
    // way at 44100 is 22050 frames.
    EXPECT_DOUBLE_EQ(FadeInSliderLength(500, 0, 1000, 44100.0), 22050.0);
    EXPECT_DOUBLE_EQ(FadeInSliderLength(1000, 0, 1000, 44100.0), 44100.0);
    EXPECT_DOUBLE_EQ(FadeInSliderLength(0, 0, 1000, 44100.0), 0.0);
    EXPECT_EQ(FadeInSliderPosition(0, 1000, 22050.0, 44100.0), 500);
    // A stored fade of two seconds is longer than the slider can show, so the position stops at
    // the maximum instead of reaching 2000.
    EXPECT_EQ(FadeInSliderPosition(0, 1000, 88200.0, 44100.0), 1000);
}

TEST(SecondStartSlider, LimitIsTheLoopStartOrTheFrameBeforeTheStop)
{
    EXPECT_EQ(SecondStartLimit(true, 30000, 48000), 30000);
    // Without a loop the loop start of 30000 is ignored and the last frame before the stop counts:
    // 48000 - 1 = 47999.
    EXPECT_EQ(SecondStartLimit(false, 30000, 48000), 47999);
    // A stop of 1 leaves a limit of 0, for which SecondStartSliderFrame gives no value, so nothing
    // can be set on such a sample.
    EXPECT_EQ(SecondStartLimit(false, 30000, 1), 0);
    EXPECT_EQ(SecondStartSliderFrame(250, 1000, 30000), 7500);
    // Frames are cut, not rounded: 1 * 999 / 1000 is 0.999 and gives frame 0.
    EXPECT_EQ(SecondStartSliderFrame(1, 1000, 999), 0);
    EXPECT_EQ(SecondStartSliderPosition(1000, 7500, 30000), 250);
    // The position is cut as well: 29999 * 1000 / 30000 is 999.97 and shows 999, so the slider
    // reaches its end only at the limit itself.
    EXPECT_EQ(SecondStartSliderPosition(1000, 29999, 30000), 999);
}

TEST(SecondStartStep, HeldBetweenStartAndLoopStartOnlyWhileLooping)
{
    // Start is 1500 and loop start 10000 in each row. With the loop on, 2000 - 1000 is raised to
    // 1500 and 9500 + 1000 is lowered to 10000; with it off the same steps pass through as 1000
    // and 10500.
    const struct {
        double current;
        int delta;
        bool loop;
        double result;
    } cases[] = {
        {2000.0, -1000, true, 1500.0},   {5000.0, -1000, true, 4000.0}, {9500.0, 1000, true, 10000.0},
        {2000.0, -1000, false, 1000.0},  {9500.0, 1000, false, 10500.0}, {1600.0, 1000, true, 2600.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SecondStartStep(c.current, c.delta, c.loop, 1500.0, 10000.0), c.result)
            << c.current << " " << c.delta << " " << c.loop;
}

TEST(ReleaseScale, EveryValueShowsItsText)
{
    // The index is the stored release value. Texts repeat near the top, as with "11 s" at 97 and
    // 98, so a text cannot be turned back into its value. The table must keep one entry for each
    // value up to kReleaseMax, since the loop below indexes it that far.
    static const char* const kTexts[128] = {
        "3.0 ms", "3.5 ms", "4.0 ms", "4.6 ms", "5.3 ms", "6.0 ms", "6.9 ms", "7.9 ms", "9.0 ms", "10 ms",
        "12 ms", "13 ms", "15 ms", "17 ms", "19 ms", "21 ms", "23 ms", "26 ms", "29 ms", "33 ms",
        "36 ms", "41 ms", "45 ms", "50 ms", "55 ms", "61 ms", "68 ms", "75 ms", "82 ms", "91 ms",
        "100 ms", "110 ms", "120 ms", "132 ms", "144 ms", "158 ms", "173 ms", "188 ms", "206 ms", "224 ms",
        "244 ms", "265 ms", "288 ms", "313 ms", "340 ms", "368 ms", "399 ms", "432 ms", "467 ms", "505 ms",
        "545 ms", "588 ms", "634 ms", "683 ms", "736 ms", "792 ms", "851 ms", "915 ms", "983 ms", "1.05 s",
        "1.13 s", "1.21 s", "1.30 s", "1.39 s", "1.49 s", "1.59 s", "1.70 s", "1.82 s", "1.94 s", "2.07 s",
        "2.21 s", "2.36 s", "2.51 s", "2.67 s", "2.85 s", "3.03 s", "3.22 s", "3.42 s", "3.64 s", "3.86 s",
        "4.10 s", "4.35 s", "4.61 s", "4.89 s", "5.18 s", "5.49 s", "5.81 s", "6.15 s", "6.50 s", "6.88 s",
        "7.27 s", "7.68 s", "8.11 s", "8.57 s", "9.04 s", "9.54 s", "10 s", "11 s", "11 s", "12 s",
        "12 s", "13 s", "14 s", "14 s", "15 s", "16 s", "17 s", "18 s", "19 s", "20 s",
        "20 s", "22 s", "23 s", "24 s", "25 s", "26 s", "27 s", "29 s", "30 s", "31 s",
        "33 s", "34 s", "36 s", "38 s", "39 s", "41 s", "43 s", "45 s",
    };
    for (int value = 0; value <= kReleaseMax; ++value)
        EXPECT_STREQ(ReleaseText(value), kTexts[value]) << value;
    // Values outside the scale give an empty string and not a null pointer; EXPECT_STREQ tells the
    // two apart.
    EXPECT_STREQ(ReleaseText(-1), "");
    EXPECT_STREQ(ReleaseText(128), "");
}

TEST(ReleaseScale, ButtonsSpinAndTheirValues)
{
    // The index is the button's number, the entry the release it stores. ReleaseFromButtons and
    // ReleaseButtonIndex have to agree on this order, which the loop checks in both directions.
    const std::array<int, 10> values = {17, 23, 30, 40, 49, 59, 72, 83, 96, 104};
    for (size_t i = 0; i < values.size(); ++i) {
        std::array<bool, 10> set{};
        set[i] = true;
        EXPECT_EQ(ReleaseFromButtons(set), values[i]) << i;
        EXPECT_EQ(ReleaseButtonIndex(values[i]), int(i));
    }
    // With no button set the first button's value is the fallback.
    EXPECT_EQ(ReleaseFromButtons({}), 17);
    std::array<bool, 10> two{};
    two[3] = two[7] = true;
    // When several buttons are set the lowest index wins: 3 and 7 are set, and 40 belongs to 3.
    EXPECT_EQ(ReleaseFromButtons(two), 40);
    // A value between two buttons' values, as the spin can leave it, matches no button; it is not
    // drawn to the nearest one.
    EXPECT_EQ(ReleaseButtonIndex(41), -1);
    EXPECT_STREQ(ReleaseText(40), "244 ms");

    const struct {
        int value, delta, result;
    } steps[] = {{0, -1, 0}, {127, 1, 127}, {40, 1, 41}, {41, -1, 40}, {126, 1, 127}, {1, -1, 0}};
    // Steps stop at both ends of the scale: 126 + 1 reaches 127, 127 + 1 stays there, and 0 - 1
    // stays at 0.
    for (const auto& s : steps)
        EXPECT_EQ(StepRelease(s.value, s.delta), s.result) << s.value << " " << s.delta;
}

TEST(StartPageEdits, FadeInCopiedToTheOtherPlayableSamplesInOneNotification)
{
    using namespace Project;
    TabLogicTest::SEngineProject p;
    ASSERT_TRUE(p.AddFocusedStroke("off", 48));
    // This is a stroke id, read while the new stroke has the focus; the zone itself is looked up
    // from it below.
    const int offZone = p.Get().GetFocusStrokeId();
    ASSERT_TRUE(p.AddFocusedStroke("disabled", 50));
    const int disabled = p.Get().GetFocusStrokeId();
    ASSERT_TRUE(p.AddFocusedStroke("other", 52));
    const int other = p.Get().GetFocusStrokeId();
    // Added last so that it holds the focus, because CopyFadeInToAll is told only the project and
    // copies from the focused stroke.
    ASSERT_TRUE(p.AddFocusedStroke("source", 60));
    const int source = p.Get().GetFocusStrokeId();
    CProject& project = p.Get();
    project.SetZoneEnabledRaw(*project.GetStrokeZone(offZone), false, false);
    project.SetStrokeParam(*project.GetStroke(disabled), kStrokeIsEnabled, CParamValue::Flag(false),
                           EStrokeSet::kPlain);
    project.SetStrokeParam(*project.GetStroke(source), kStrokeFadeInEnable, CParamValue::Flag(true),
                           EStrokeSet::kPlain);
    project.SetStrokeParam(*project.GetStroke(source), kStrokeFadeInLength, CParamValue::Real(300.0),
                           EStrokeSet::kPlain);
    // Deliver what the setup queued first; otherwise its notification would be counted with the
    // one under test.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    const int before = p.view.m_syncs;
    const auto fade = [&](int id) { return project.GetStroke(id)->GetNumber(kStrokeFadeInLength); };
    const double untouched = fade(offZone);
    // If the default length were 300 already, the two checks for unchanged strokes would prove
    // nothing.
    ASSERT_NE(untouched, 300.0);

    EXPECT_TRUE(TabLogic::CopyFadeInToAll(project));
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    // Both the length and the enable flag were written, yet the view hears of them in a single
    // sync.
    EXPECT_EQ(1, p.view.m_syncs - before);
    EXPECT_EQ(300.0, fade(other));
    EXPECT_EQ(1.0, project.GetStroke(other)->GetNumber(kStrokeFadeInEnable));
    EXPECT_EQ(untouched, fade(offZone)) << "a disabled zone";
    EXPECT_EQ(untouched, fade(disabled)) << "a disabled sample";
    project.ClearFocus();
    // Without a focused stroke there is no source to copy from, which the return value reports.
    EXPECT_FALSE(TabLogic::CopyFadeInToAll(project));
}

TEST(PresetEdits, ChoicesInOneNotificationAndTheReleaseWithinTheScale)
{
    using namespace Project;
    TabLogicTest::SEngineProject p;
    CProject& project = p.Get();
    const auto value = [&](int32_t param) { return project.GetPreset().GetParam(param).AsInt(); };
    // A known release is stored before the count is taken, so that the call without a spin value
    // can be seen to keep it.
    TabLogic::SetPresetRelease(project, 40);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    const int before = p.view.m_syncs;
    TabLogic::SetPresetChoices(project, 2, 5, std::nullopt, {{kPresetVelAmpl, 3}, {kPresetVoiceMode, 1}});
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(1, p.view.m_syncs - before);
    EXPECT_EQ(2, value(kPresetAtkVelocityAmount));
    EXPECT_EQ(5, value(kPresetDecay));
    EXPECT_EQ(40, value(kPresetRelease)) << "no spin: the stored release";
    EXPECT_EQ(3, value(kPresetVelAmpl));
    EXPECT_EQ(1, value(kPresetVoiceMode));
    // 500 lies above the scale and is stored as kReleaseMax; an empty list of further choices is
    // allowed.
    TabLogic::SetPresetChoices(project, 0, 0, 500, {});
    EXPECT_EQ(kReleaseMax, value(kPresetRelease)) << "held within the scale";
    TabLogic::StepPresetRelease(project, 5);
    EXPECT_EQ(kReleaseMax, value(kPresetRelease));
    // The step starts from the held value: 127 - 7 = 120. Had 500 been stored, the step would have
    // ended at the top again.
    TabLogic::StepPresetRelease(project, -7);
    EXPECT_EQ(kReleaseMax - 7, value(kPresetRelease));
}
