// The one-page editor's value rules over several selected strokes and its change texts.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "src/tab/simple/logic/ChangeRules.h"

namespace {

using namespace TabSimple;

// The switches are held as doubles, 1.0 for on and 0.0 for off. The default fade-out of 4410
// frames is 100 ms at the 44100 Hz the tests pass in.
SStrokeValues Looping(bool loop, bool fadeOut, double fadeOutLength = 4410.0)
{
    SStrokeValues s;
    s.loopEnabled = loop ? 1.0 : 0.0;
    s.fadeOutEnable = fadeOut ? 1.0 : 0.0;
    s.fadeOutLength = fadeOutLength;
    s.loopLengthLong = 1000.0;
    return s;
}

// With the default loop length of 100 the cross-fade length and its share of the loop in percent
// are the same number, so 24.0 is expected to show as 24.
SStrokeValues XFade(double xfadeLong, double loopLong = 100.0)
{
    SStrokeValues s;
    s.loopXFadeLengthLong = xfadeLong;
    s.loopLengthLong = loopLong;
    return s;
}

TEST(ChangeRules, OneLoopingOfTwoMixesTheLoopAndLocksItsControls)
{
    const SSampleSection out = SampleSectionFor({Looping(true, true), Looping(false, true)}, 44100.0);
    // The strokes disagree, so the loop has no shared value. Both controls that depend on it go
    // off too, although one of the strokes does loop.
    EXPECT_FALSE(out.loop.has_value());
    EXPECT_FALSE(out.loopControlsOn);
    EXPECT_FALSE(out.loopTuneOn);
    // The fade-out toggle shows on but is disabled, and so is its spin, which shows the shared length.
    ASSERT_TRUE(out.fadeOut.has_value());
    EXPECT_TRUE(*out.fadeOut);
    EXPECT_FALSE(out.fadeOutMixed);
    EXPECT_FALSE(out.fadeOutToggleOn);
    EXPECT_FALSE(out.fadeOutSpinOn);
    ASSERT_TRUE(out.fadeOutMs.has_value());
    // 4410 frames / 44100 Hz = 0.1 s. The looping stroke does not turn the spin into a decay here,
    // because the selection as a whole is not looping.
    EXPECT_DOUBLE_EQ(*out.fadeOutMs, 100.0);
    // Different lengths: no value.
    EXPECT_FALSE(SampleSectionFor({Looping(true, true), Looping(false, true, 8820.0)}, 44100.0).fadeOutMs);
}

TEST(ChangeRules, LoopAndFadeOutStatesOfTheSelection)
{
    // The tune control needs exactly one looping stroke, while the other loop controls need only
    // agreement on looping. The fade-out toggle needs the loop switches to agree, and the spin
    // also needs the fade-out to be on for the whole selection. In the last row the fade-outs
    // differ, yet mixed is false: that state is reported only while the toggle is enabled.
    const struct {
        const char* what;
        std::vector<SStrokeValues> strokes;
        std::optional<bool> loop;
        bool controls, tune, toggleOn, mixed, spinOn;
    } cases[] = {
        {"one looping", {Looping(true, true)}, true, true, true, true, false, true},
        {"two looping", {Looping(true, true), Looping(true, true)}, true, true, false, true, false, true},
        {"one plain, fade-out off", {Looping(false, false)}, false, false, false, true, false, false},
        {"fade-out disagrees", {Looping(true, true), Looping(true, false)}, true, true, false, true, true, false},
        {"both disagree", {Looping(true, true), Looping(false, false)}, std::nullopt, false, false, false, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SSampleSection out = SampleSectionFor(c.strokes, 44100.0);
        EXPECT_EQ(out.loop, c.loop);
        EXPECT_EQ(out.loopControlsOn, c.controls);
        EXPECT_EQ(out.loopTuneOn, c.tune);
        EXPECT_EQ(out.fadeOutToggleOn, c.toggleOn);
        EXPECT_EQ(out.fadeOutMixed, c.mixed);
        EXPECT_EQ(out.fadeOutSpinOn, c.spinOn);
    }
}

// One spin serves two fields. Without a loop it shows the fade-out length, converted from frames
// to milliseconds; with a loop it shows loopDecay, converted from seconds.
TEST(ChangeRules, FadeOutSpinMeansDecayWhileLooping)
{
    SStrokeValues plain = Looping(false, true, 4410.0);
    EXPECT_DOUBLE_EQ(*SampleSectionFor({plain}, 44100.0).fadeOutMs, 100.0);
    SStrokeValues looping = Looping(true, true, 4410.0);
    looping.loopDecay = 2.5;
    // 2.5 s gives 2500 ms. The fade-out length of 4410 frames is still set and would give 100, so
    // the result shows which field was read.
    EXPECT_DOUBLE_EQ(*SampleSectionFor({looping}, 44100.0).fadeOutMs, 2500.0);
    // The copy keeps the same fade-out length and differs only in its decay, so the missing value
    // below comes from comparing 2.5 with 1.0.
    SStrokeValues other = looping;
    other.loopDecay = 1.0;
    EXPECT_FALSE(SampleSectionFor({looping, other}, 44100.0).fadeOutMs);
    // Disagreeing fade-out switches: no value whatever the lengths.
    EXPECT_FALSE(SampleSectionFor({Looping(false, true), Looping(false, false)}, 44100.0).fadeOutMs);
}

TEST(ChangeRules, CrossFadeOfSeveralStrokes)
{
    SStrokeValues shortA;
    // A short loop holds its cross-fade directly as a percentage, so unlike XFade() it needs no
    // loop length here.
    shortA.shortLoopEnabled = 1.0;
    shortA.loopXFadeShort = 30.0;
    SStrokeValues shortB = shortA;
    shortB.loopXFadeShort = 31.0;
    const struct {
        const char* what;
        std::vector<SStrokeValues> strokes;
        std::optional<int> shown;
    } cases[] = {
        {"24 and 25", {XFade(24.0), XFade(25.0)}, 24},
        {"25 and 24", {XFade(25.0), XFade(24.0)}, 25},
        {"24 and 26", {XFade(24.0), XFade(26.0)}, std::nullopt},
        {"fraction truncated", {XFade(24.9), XFade(25.0)}, 24},
        {"long loop of 0", {XFade(10.0, 0.0)}, 0},
        {"short loops agree", {shortA, shortA}, 30},
        // Short loops must agree exactly.
        {"short loops 30 and 31", {shortA, shortB}, std::nullopt},
        {"short and long mixed", {shortA, XFade(30.0)}, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SampleSectionFor(c.strokes, 44100.0).loopXFade, c.shown) << c.what;

    // The kept value carries over between the calls. With 1 as the second argument the given value
    // is shown and remembered; with 2 the remembered 24 is shown in place of the 50 passed in. The
    // last call shows that 1 replaces it again.
    int kept = 0;
    EXPECT_EQ(ShownLoopXFade(24, 1, kept), 24);
    EXPECT_EQ(ShownLoopXFade(50, 2, kept), 24);
    EXPECT_EQ(ShownLoopXFade(40, 1, kept), 40);
}

// Equal values are shown and differing ones give an empty optional. The detune is shown as a whole
// number, so 12.7 becomes 12.
TEST(ChangeRules, FadeInAndDetuneShareOrShowNothing)
{
    SStrokeValues a;
    a.fadeInEnable = 1.0;
    a.detune = 12.7;
    SStrokeValues b = a;
    EXPECT_EQ(SampleSectionFor({a, b}, 44100.0).fadeIn, true);
    EXPECT_EQ(SampleSectionFor({a, b}, 44100.0).detune, 12);
    // Both fields are changed at once, since each is compared on its own and must lose its value
    // on its own.
    b.fadeInEnable = 0.0;
    b.detune = -3.0;
    EXPECT_FALSE(SampleSectionFor({a, b}, 44100.0).fadeIn);
    EXPECT_FALSE(SampleSectionFor({a, b}, 44100.0).detune);
}

TEST(ChangeRules, TextsOfTheChangeHandling)
{
    // The gain is converted as 20 * log10(gain), so halving it gives about -6.02 dB and a gain of
    // 1 gives exactly 0.
    EXPECT_NEAR(GainDb(0.5), -6.0206, 1e-4);
    EXPECT_DOUBLE_EQ(GainDb(1.0), 0.0);

    // The two flags work independently: the first adds the transfer part, the second chooses SAVE
    // over GENERATE.
    EXPECT_EQ(TransferLabel(true, true), "SAVE & TRANSFER TO VASK");
    EXPECT_EQ(TransferLabel(true, false), "GENERATE & TRANSFER TO VASK");
    EXPECT_EQ(TransferLabel(false, true), "SAVE");
    EXPECT_EQ(TransferLabel(false, false), "GENERATE");

    // A missing text is not an empty string but twenty spaces, and the comparisons below depend on
    // that exact count.
    const wxString blanks(wxS(' '), 20);
    // A nullptr stands for the blanks. The folder keeps its trailing slash. Recording blanks the
    // file name only when the path has a folder: "Samples/a.wav" loses its name, while a bare
    // "a.wav" keeps it.
    const struct {
        const char* path;
        bool blankFolder, recording;
        const char* folder;
        const char* file;
    } cases[] = {
        {"Samples/a.wav", false, false, "Samples/", "a.wav"},
        {"Media/a.wav", true, false, nullptr, "a.wav"},
        {"Samples/a.wav", false, true, "Samples/", nullptr},
        {"a.wav", false, false, nullptr, "a.wav"},
        {"a.wav", false, true, nullptr, "a.wav"},
    };
    for (const auto& c : cases) {
        const SFileTexts texts = FileTextsFor(c.path, c.blankFolder, c.recording);
        EXPECT_EQ(texts.folder, c.folder ? wxString(c.folder) : blanks) << c.path;
        EXPECT_EQ(texts.file, c.file ? wxString(c.file) : blanks) << c.path;
    }
    // Without a file the notice appears only when the flag is false; with true the file text is
    // blank as well.
    EXPECT_EQ(NoFileTexts(false).file, "No Audio File Opened");
    EXPECT_EQ(NoFileTexts(true).file, blanks);
    EXPECT_EQ(NoFileTexts(false).folder, blanks);
}

}  // namespace

#include "src/tab/simple/logic/CategoryPreset.h"

namespace {

// There are three outcomes: a row of its own, no preset at all, or the common fallback row.
// Category 9 with sub 0 or 4 gives no preset, whereas a category without a row, such as 2, gets
// the fallback.
TEST(CategoryPreset, EveryRowAndTheFallbacks)
{
    using TabSimple::CategoryPresetFor;
    using TabSimple::SCategoryPreset;
    // For category 1 the sub code makes no difference, as 0 and 7 give the same row. For 9, 12 and
    // 18 it selects among rows, so those need one case per sub code.
    const struct {
        int category, sub;
        std::optional<SCategoryPreset> row;
    } cases[] = {
        {1, 0, SCategoryPreset{{0, 1, 2, 2, 5, 23}}},  {1, 7, SCategoryPreset{{0, 1, 2, 2, 5, 23}}},
        {3, 0, SCategoryPreset{{0, 0, 0, 2, 5, 23}}},  {5, 2, SCategoryPreset{{0, 1, 2, 2, 5, 30}}},
        {6, 0, SCategoryPreset{{0, 2, 0, 1, 5, 30}}},  {7, 0, SCategoryPreset{{0, 2, 1, 3, 5, 40}}},
        {8, 0, SCategoryPreset{{0, 2, 3, 3, 5, 35}}},  {9, 1, SCategoryPreset{{0, 2, 1, 2, 5, 23}}},
        {9, 2, SCategoryPreset{{0, 2, 0, 2, 5, 35}}},  {9, 3, SCategoryPreset{{0, 0, 0, 1, 5, 30}}},
        {9, 4, std::nullopt},                          {9, 0, std::nullopt},
        {10, 0, SCategoryPreset{{1, 1, 2, 1, 5, 30}}}, {11, 0, SCategoryPreset{{0, 3, 0, 2, 5, 35}}},
        {12, 1, SCategoryPreset{{0, 2, 3, 1, 5, 23}}}, {12, 2, SCategoryPreset{{0, 2, 3, 1, 5, 30}}},
        {13, 0, SCategoryPreset{{0, 2, 1, 2, 5, 35}}}, {18, 1, SCategoryPreset{{0, 2, 0, 2, 5, 23}}},
        {18, 3, SCategoryPreset{{0, 2, 0, 2, 5, 30}}},
        // Codes without a row.
        {2, 0, SCategoryPreset{{0, 1, 1, 1, 5, 30}}},  {4, 1, SCategoryPreset{{0, 1, 1, 1, 5, 30}}},
        {0, 0, SCategoryPreset{{0, 1, 1, 1, 5, 30}}},
    };
    // The optionals are compared whole, so an empty result cannot pass for the fallback row or the
    // other way round.
    for (const auto& c : cases)
        EXPECT_EQ(CategoryPresetFor(c.category, c.sub), c.row) << c.category << "/" << c.sub;
}

}  // namespace

namespace {

TEST(ChangeRules, RootKeyOfAPitch)
{
    // The key is 69 + 12 * log2(hz / 440), rounded to the nearest whole number: 880 Hz is one
    // octave up, 69 + 12 = 81. 452 Hz comes to about 69.47 and stays at 69. Zero and negative
    // pitches have no logarithm and give key 0.
    const std::pair<double, int> cases[] = {{440.0, 69}, {261.63, 60}, {880.0, 81}, {27.5, 21},
                                            {4186.0, 108}, {0.0, 0}, {-5.0, 0},
                                            // A quarter tone above A4 rounds away from zero.
                                            {440.0 * std::pow(2.0, 0.5 / 12.0), 70}, {452.0, 69}};
    for (const auto& [hz, key] : cases)
        EXPECT_EQ(TabSimple::RootKeyOfPitch(hz), key) << hz;
}

}  // namespace

namespace {

// The images come as a pair, the off picture first. The flag chooses between the ENABLE and
// DISABLE sets.
TEST(ChangeRules, HelpImagesAndNameWarnings)
{
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(TabSimple::HelpButtonImages(true, 1.0), (P{"PNG_BTN_TOOLTIP_ENABLE_OFF", "PNG_BTN_TOOLTIP_ENABLE_ON"}));
    EXPECT_EQ(TabSimple::HelpButtonImages(false, 1.0), (P{"PNG_BTN_TOOLTIP_DISABLE_OFF", "PNG_BTN_TOOLTIP_DISABLE_ON"}));
    // The double-size images are already chosen at a scale of 1.5, not only from 2.0.
    EXPECT_EQ(TabSimple::HelpButtonImages(true, 1.5),
              (P{"PNG_BTN_TOOLTIP_ENABLE_OFF_2X", "PNG_BTN_TOOLTIP_ENABLE_ON_2X"}));
    EXPECT_EQ(TabSimple::HelpButtonImages(false, 2.0),
              (P{"PNG_BTN_TOOLTIP_DISABLE_OFF_2X", "PNG_BTN_TOOLTIP_DISABLE_ON_2X"}));
    // Status 0 and 1 give no text and 2 has its own warning. 3 and 7 share the error text, so a
    // code past the known ones is still reported.
    const std::pair<int, const char*> names[] = {
        {0, ""}, {1, ""}, {2, "Name is too long for Vask display"}, {3, "NameMonitor error"}, {7, "NameMonitor error"}};
    for (const auto& [status, text] : names)
        EXPECT_EQ(TabSimple::NameStatusText(status), text) << status;
}

}  // namespace
