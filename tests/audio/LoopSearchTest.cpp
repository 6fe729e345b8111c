// The short-loop searches on a project stroke over a 441 Hz sine at 44.1 kHz (a period of
// exactly 100 source frames, zero crossings at every multiple of 50).

#include <gtest/gtest.h>

#include "SineProject.h"
#include "audio/LoopSearch.h"
#include "audio/StrokeCache.h"

using namespace NAudio;
using VaskTest::SSineProject;

TEST(ShortLoopBegin, KindsSnapToTheCrossingsAroundTheLoopStart)
{
    SSineProject p;
    p.Set(Project::kStrokeShortLoopEnabled, 1.0);
    p.Set(Project::kStrokeLoopLengthShort, 100.0);
    struct SCase {
        int kind;
        unsigned count;
        double source;  // expected loop start
    };
    // The loop start 10020 lies 20 after the crossing at 10000 and 30 before 10050. A 35002 Hz
    // frame is 1.26 source frames: a snapped start lies within half of one of its crossing.
    const SCase cases[] = {
        {0, 1, 10000.0}, {1, 1, 10000.0}, {1, 2, 9950.0}, {1, 25, 8800.0},
        {2, 1, 10050.0}, {2, 2, 10100.0}, {2, 25, 11250.0},
    };
    for (const SCase& c : cases) {
        const ShortLoopBeginResult r = FindShortLoopBegin(p.project, p.Stroke(), c.kind, c.count);
        EXPECT_NEAR(r.GetLoopStart(), c.source, 0.64) << "kind " << c.kind << " count " << c.count;
        EXPECT_FALSE(r.IsPastEnd());
    }
    // Any other kind keeps the loop start, converted through a frame of the rendering.
    for (int kind : {3, -1}) {
        const double start = FindShortLoopBegin(p.project, p.Stroke(), kind, 1).GetLoopStart();
        EXPECT_NEAR(start, 10020.0, 0.64);
        EXPECT_NE(start, 10020.0);  // a whole 35002 Hz frame, not the source position
    }
    EXPECT_EQ(p.views.Take(), 0u);  // nothing written
}

TEST(ShortLoopBegin, PastEndExactlyWhenTheShortLoopEndsAfterTheEnd)
{
    SSineProject p;  // short loop off: no rate tuning, so the result does not follow the length
    const double start = FindShortLoopBegin(p.project, p.Stroke(), 3, 1).GetLoopStart();
    const double end = p.Get(Project::kStrokeEnd);
    p.Set(Project::kStrokeLoopLengthShort, end - start);
    EXPECT_FALSE(FindShortLoopBegin(p.project, p.Stroke(), 3, 1).IsPastEnd());
    p.Set(Project::kStrokeLoopLengthShort, end - start + 0.001);
    const ShortLoopBeginResult r = FindShortLoopBegin(p.project, p.Stroke(), 3, 1);
    EXPECT_TRUE(r.IsPastEnd());
    EXPECT_DOUBLE_EQ(r.GetLoopStart(), start);
}

TEST(ShortLoopLength, TenCyclesOfTheSineAreAThousandFrames)
{
    SSineProject p;
    ShortLoopLengthResult r = FindShortLoopLength(p.project, p.Stroke(), 10, 441.0);
    EXPECT_NEAR(r.GetLength(), 1000.0, 0.1);
    EXPECT_FALSE(r.IsPastEnd());

    // Ending after the end: flagged, the length still measured.
    p.Set(Project::kStrokeEnd, 10900.0);
    r = FindShortLoopLength(p.project, p.Stroke(), 10, 441.0);
    EXPECT_TRUE(r.IsPastEnd());
    EXPECT_NEAR(r.GetLength(), 1000.0, 0.1);

    // No usable frequency: nothing measured, and nothing a caller would store.
    for (double f : {0.0, -441.0, std::nan("")}) {
        r = FindShortLoopLength(p.project, p.Stroke(), 10, f);
        EXPECT_TRUE(r.IsPastEnd());
        EXPECT_EQ(r.GetLength(), 0.0);
    }
}

// The searches read private streaming copies: the cached stroke keeps its settings, its read
// position and its rendered frames.
TEST(ShortLoopSearch, TheCachedStrokeIsLeftAlone)
{
    SSineProject p;
    p.Set(Project::kStrokeShortLoopEnabled, 1.0);
    p.Set(Project::kStrokeLoopLengthShort, 100.3);
    CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    const std::shared_ptr<CAStroke> held = LookupStroke(cache, p.project, p.Stroke());
    std::vector<float> before(400), after(400);
    held->Seek(-1, 5000);
    ASSERT_EQ(held->Read(200, before.data()), 0);
    const SRenderSettings settings = held->GetRenderSettings();
    const int32_t position = held->GetReadPosition();
    const double rate = held->GetSampleRate();

    FindShortLoopBegin(p.project, p.Stroke(), 0, 1);
    FindShortLoopLength(p.project, p.Stroke(), 10, 441.0);

    ASSERT_EQ(cache.GetEntries().size(), 1u);
    EXPECT_EQ(cache.GetEntries().front(), held);
    EXPECT_EQ(held->GetRenderSettings(), settings);
    EXPECT_EQ(held->GetReadPosition(), position);
    EXPECT_EQ(held->GetSampleRate(), rate);
    held->Seek(-1, 5000);
    ASSERT_EQ(held->Read(200, after.data()), 0);
    EXPECT_EQ(before, after);
}
