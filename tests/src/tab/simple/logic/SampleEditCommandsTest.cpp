// The sample editing commands' decisions: loop tuning, the loop copy, the graph selection and
// its menu, the split at the cursor, sample-list clicks and the zone select button.

#include <cmath>

#include <gtest/gtest.h>

#include "src/tab/simple/logic/SampleEditCommands.h"

namespace {

using namespace TabSimple;

TEST(LoopTuning, StepIsAHundredthOfAPeriodOfTheConfidentPitch)
{
    // Equal temperament counted from key 69 at 440 Hz: key 48 lies 21 semitones lower, about
    // 130.81 Hz. The 12.0 matters, since an integer division of -21 by 12 would give a whole
    // octave.
    const double root = 440.0 * std::pow(2.0, (48 - 69) / 12.0);
    struct Case {
        double estimate, confidence;
        int direction;
        double rate, expectStep;
    };
    // At 44100 frames per second a pitch of 100 Hz has a period of 441 frames, so a step is 4.41,
    // signed by the direction. A confidence of 0.85 is accepted and 0.8 is not; the root then
    // gives about 3.37 frames. In the last row a confident estimate of 0 is not replaced by the
    // root and yields a step of 0.
    const Case cases[] = {
        {100.0, 0.9, +1, 44100.0, 4.41},
        {100.0, 0.85, -1, 44100.0, -4.41},
        // Not confident: the root key's frequency.
        {100.0, 0.8, +1, 44100.0, 44100.0 / root / 100.0},
        {100.0, 0.0, -1, 48000.0, -48000.0 / root / 100.0},
        // No usable pitch: no step.
        {0.0, 0.9, +1, 44100.0, 0.0},
    };
    for (const Case& c : cases) {
        const double pitch = LoopTunePitch(c.estimate, c.confidence, root);
        EXPECT_NEAR(LoopTuneStep(c.direction, c.rate, pitch), c.expectStep, 1e-9)
            << c.estimate << " @ " << c.confidence << " dir " << c.direction;
    }
    EXPECT_DOUBLE_EQ(TunedLoopLength(1000.0, 4.41), 1004.41);
    EXPECT_DOUBLE_EQ(TunedLoopLength(3.0, -4.41), 1.0);
    EXPECT_DOUBLE_EQ(TunedLoopLength(4.41, -4.41), 0.0);
}

TEST(LoopCopy, KeepsTheSourcesOffsetFromStartAndItsLength)
{
    SLoopCopySource source;
    source.start = 100.0;
    source.loopStart = 600.0;
    source.loopLength = 250.0;
    const struct {
        double targetStart, loopStart, loopEnd;
    } cases[] = {{0.0, 500.0, 750.0}, {100.0, 600.0, 850.0}, {2000.5, 2500.5, 2750.5}};
    // The source loop begins 500 frames after its start and runs for 250. A target starting at
    // 2000.5 thus gets 2500.5 to 2750.5, with the fraction kept.
    for (const auto& c : cases) {
        const SLoopCopyTarget t = LoopCopyFor(source, c.targetStart);
        EXPECT_DOUBLE_EQ(t.loopStart, c.loopStart) << c.targetStart;
        EXPECT_DOUBLE_EQ(t.loopEnd, c.loopEnd) << c.targetStart;
    }
}

TEST(GraphSelection, MenuOnlyAtTheEndOfAWideDrag)
{
    const struct {
        int phase;
        double first, last;
        std::pair<int, int> selection;
        bool menu;
    } cases[] = {
        {0, 10.0, 20.0, {0, 0}, false},  {1, 10.0, 20.0, {10, 20}, false}, {2, 10.0, 20.0, {10, 20}, true},
        {2, 15.0, 15.0, {15, 15}, false}, {2, 20.0, 10.0, {20, 10}, false}, {2, 10.9, 11.2, {10, 11}, true},
    };
    // Phase 0 clears the selection to {0, 0}, while phases 1 and 2 store both positions without
    // their fractions, 10.9 and 11.2 becoming 10 and 11. The menu needs phase 2 and a last
    // position above the first; a backward drag keeps its reversed pair but gets no menu.
    for (const auto& c : cases) {
        EXPECT_EQ(SelectionAfterMarker(c.phase, c.first, c.last), c.selection) << c.phase << " " << c.first;
        EXPECT_EQ(ShowsSelectionMenu(c.phase, c.first, c.last), c.menu) << c.phase << " " << c.first;
    }
}

TEST(SplitAtCursor, CutsOnlyBeforeTheStop)
{
    EXPECT_FALSE(SplitAt(4410.0, 4410.0));
    EXPECT_FALSE(SplitAt(5000.0, 4410.0));
    // The cut keeps its fraction, while the frame numbers are whole: 1000.7 gives 1001 as first
    // and the stop of 4410.9 gives 4410 as last.
    const auto split = SplitAt(1000.7, 4410.9);
    // An assertion that ends the test is needed here, because the lines below dereference the
    // optional.
    ASSERT_TRUE(split);
    EXPECT_DOUBLE_EQ(split->cut, 1000.7);
    EXPECT_EQ(split->first, 1001);
    EXPECT_EQ(split->last, 4410);
}

TEST(SampleList, ClicksTogglesAndZoneSelect)
{
    EXPECT_EQ(SampleClickAction(true, false), ESampleClick::kToggle);
    EXPECT_EQ(SampleClickAction(false, true), ESampleClick::kRange);
    EXPECT_EQ(SampleClickAction(false, false), ESampleClick::kFocus);

    // The second argument matters once the stroke is already selected: with 2 selected it can be
    // removed, with 1 it is kept, so a toggle does not empty the selection.
    EXPECT_EQ(StrokeToggleFor(false, 0), EStrokeToggle::kAdd);
    EXPECT_EQ(StrokeToggleFor(false, 3), EStrokeToggle::kAdd);
    EXPECT_EQ(StrokeToggleFor(true, 2), EStrokeToggle::kRemove);
    EXPECT_EQ(StrokeToggleFor(true, 1), EStrokeToggle::kKeep);

    const struct {
        bool unselected;
        int zones;
        bool selects;
    } cases[] = {{true, 1, true}, {false, 1, false}, {false, 2, true}, {false, 0, true}};
    // The zone is not selected in one case, when unselected is false and the count is exactly 1. A
    // count of 0 selects it just as 2 does.
    for (const auto& c : cases)
        EXPECT_EQ(ZoneSelectSelectsZone(c.unselected, c.zones), c.selects) << c.unselected << " " << c.zones;
}

}  // namespace
