// The one-page editor's command decisions: record steps, gain steps, fade lengths, the audio-file
// choice, the name rule and the split position.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "src/tab/simple/logic/SampleEditRules.h"

namespace {

using namespace TabSimple;

TEST(SampleEditRules, RecordClickStepsThroughTheStates)
{
    struct Case {
        int state;
        bool trigger;
        std::vector<int> requests;
    };
    const Case cases[] = {
        {0, true, {1}},      // arms and waits for the level
        {0, false, {1, 2}},  // arms and records at once
        {1, true, {2}},      {1, false, {2}}, {2, true, {0}}, {2, false, {0}}, {3, false, {}}, {-1, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordRequests(c.state, c.trigger), c.requests) << c.state << " " << c.trigger;
}

// The gains of several selected strokes after one spin event, the first one focused; stored:
// the gains as a saved project keeps them (six decimals).
std::vector<double> StepGains(const std::vector<double>& db, double spinDb, bool stored)
{
    std::vector<double> gains;
    for (double d : db) {
        double g = std::pow(10.0, d / 20.0);
        if (stored)
            g = std::round(g * 1e6) / 1e6;
        gains.push_back(g);
    }
    const double delta = GainDeltaDb(spinDb, 20.0 * std::log10(gains.front()), 0.5);
    std::vector<double> out;
    for (double g : gains)
        out.push_back(SteppedGainDb(20.0 * std::log10(g), delta, -9.0, 9.0));
    return out;
}

TEST(SampleEditRules, GainStepsOfSeveralStrokesMoveFromALimitAlsoAfterAReopen)
{
    struct Case {
        std::vector<double> db;
        double spin;  // where the spin stays: at the focused stroke's limit
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{9.0, 0.0, -3.0}, 9.0, {9.0, 0.5, -2.5}},
        {{-9.0, 0.0, 3.0}, -9.0, {-9.0, -0.5, 2.5}},
        // A real move is applied as the difference and clamped at both limits.
        {{0.0, 8.0, -8.5}, 2.0, {2.0, 9.0, -6.5}},
        {{0.0, 8.0, -8.5}, -1.0, {-1.0, 7.0, -9.0}},
    };
    for (bool stored : {false, true}) {
        for (const Case& c : cases) {
            const std::vector<double> out = StepGains(c.db, c.spin, stored);
            ASSERT_EQ(out.size(), c.expected.size());
            for (size_t i = 0; i < out.size(); ++i)
                EXPECT_NEAR(out[i], c.expected[i], 1e-4) << "stored " << stored << " spin " << c.spin << " #" << i;
        }
    }
}

TEST(SampleEditRules, FadeLengthsFollowTheFileRateAndTheLoop)
{
    EXPECT_DOUBLE_EQ(FadeInFrames(44100.0), 441.0);
    const SFadeOutWrite loop = FadeOutWriteFor(true, 250.0, 48000.0);
    EXPECT_TRUE(loop.loopDecay);
    EXPECT_DOUBLE_EQ(loop.value, 0.25);
    const SFadeOutWrite plain = FadeOutWriteFor(false, 250.0, 48000.0);
    EXPECT_FALSE(plain.loopDecay);
    EXPECT_DOUBLE_EQ(plain.value, 12000.0);
}

TEST(SampleEditRules, AudioFileChoicePrefersTheEarliestStartInAnEnabledZone)
{
    // Walk order: zone 1 strokes last to first, then zone 2.
    const std::vector<SFileStroke> strokes = {
        {11, 5, 300.0, false}, {10, 5, 100.0, false},  // disabled zone: earlier starts
        {21, 5, 400.0, true},  {20, 6, 0.0, true},     // another file starts at 0
        {31, 5, 200.0, true},  {30, 5, 200.0, true},   // equal starts: the first walked wins
        {40, 7, 50.0, false},
    };
    EXPECT_EQ(StrokeForFile(strokes, 5), 31);
    EXPECT_EQ(StrokeForFile(strokes, 6), 20);
    EXPECT_EQ(StrokeForFile(strokes, 7), 40);  // only in a disabled zone
    EXPECT_EQ(StrokeForFile(strokes, 8), std::nullopt);
}

TEST(SampleEditRules, NameAndSplitRules)
{
    EXPECT_TRUE(StoresFittedName(0));
    EXPECT_TRUE(StoresFittedName(1));
    EXPECT_FALSE(StoresFittedName(2));
    EXPECT_FALSE(StoresFittedName(3));
    struct Case {
        double position;
        bool cuts;
    };
    for (const Case c : {Case{500.0, true}, Case{999.0, true}, Case{1000.0, false}, Case{1200.0, false}})
        EXPECT_EQ(SplitCuts(c.position, 1000.0), c.cuts) << c.position;
}

}  // namespace

