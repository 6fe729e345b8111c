// Marker edits on real projects over sox-made WAV files, and the commit arithmetic alone.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "SimpleProject.h"
#include "src/tab/simple/logic/MarkerCommit.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "tests/support/FakeGuiHost.h"

using namespace Project;
using TabSimple::CMarkerEdit;
using TabSimple::SMarkers;

namespace {

// NaN marks a marker the row leaves alone. It equals nothing, not even itself, so the loops below
// must test it with std::isnan rather than with ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr int kNoLoopSet = -1;
// Zero would be a real cross-fade, so "not set" has to be a negative number.
constexpr int kNoPercent = -1;

// Final stroke values in this order.
const int kParams[] = {kStrokeBegin,     kStrokeEnd,           kStrokeStart,           kStrokeStartSecondary,
                       kStrokeLoopEnabled, kStrokeLoopStart,   kStrokeShortLoopEnabled, kStrokeLoopLengthShort,
                       kStrokeLoopLengthLong, kStrokeLoopXFadeShort, kStrokeStop,        kStrokeLoopXFadeLengthLong};

// One row of edits on the stroke that TenSeconds() prepares. Fields holding kNone, kNoLoopSet or
// kNoPercent cause no setter call, so that part of the stroke goes into the commit as it was.
struct SEditCase {
    const char* name;
    int mode;
    double start, loopStart, end;
    int loopOn, percent;
    bool written;
    // Same order as kParams, matched by index, so the two must change together. For "stop later",
    // a stop of 400000 gives an end of 441000 (one second more is 444100, past the file), a long
    // loop of 400000 - 220500 = 179500 and a cross-fade of 10 percent of that, 17950. The
    // secondary start is the midpoint of start and loop start, (44100 + 220500) / 2 = 132300.
    double expected[12];
};

// Made by data/marker_cases.py from the commit's rules and the stroke's marker ordering.
const SEditCase kCases[] = {
    {"start earlier", 0, 22050.0, kNone, kNone, kNoLoopSet, kNoPercent, true, {0.0, 352800.0, 22050.0, 121275.0, 1.0, 220500.0, 0.0, 0.0, 88200.0, 10.0, 308700.0, 8820.0}},
    {"stop later", 0, kNone, kNone, 400000.0, kNoLoopSet, kNoPercent, true, {0.0, 441000.0, 44100.0, 132300.0, 1.0, 220500.0, 0.0, 0.0, 179500.0, 10.0, 400000.0, 17950.0}},
    {"loop region moved", 0, kNone, 200000.0, 300000.0, kNoLoopSet, kNoPercent, true, {0.0, 344100.0, 44100.0, 122050.0, 1.0, 200000.0, 0.0, 0.0, 100000.0, 10.0, 300000.0, 10000.0}},
    {"stop past the file", 0, kNone, kNone, 500000.0, kNoLoopSet, kNoPercent, true, {0.0, 441000.0, 44100.0, 132300.0, 1.0, 220500.0, 0.0, 0.0, 220500.0, 10.0, 441000.0, 22050.0}},
    {"start before the file", 0, -1000.0, kNone, kNone, kNoLoopSet, kNoPercent, true, {0.0, 352800.0, 0.0, 110250.0, 1.0, 220500.0, 0.0, 0.0, 88200.0, 10.0, 308700.0, 8820.0}},
    {"loop start before the start", 0, kNone, 10000.0, kNone, kNoLoopSet, kNoPercent, true, {0.0, 352800.0, 44100.0, 44192.0, 1.0, 44192.0, 0.0, 0.0, 264600.0, 10.0, 308700.0, 0.0}},
    {"short loop", 0, kNone, 300000.0, 302000.0, kNoLoopSet, 25, true, {0.0, 346100.0, 44100.0, 172050.0, 1.0, 300000.0, 1.0, 2000.0, 46100.0, 25.0, 302000.0, 500.0}},
    {"loop off, stop moved", 0, kNone, kNone, 350000.0, 0, kNoPercent, true, {0.0, 394100.0, 44100.0, 132300.0, 0.0, 220500.0, 0.0, 0.0, 129500.0, 10.0, 350000.0, 12950.0}},
    {"under a frame in mode 0", 0, 44100.4, kNone, kNone, kNoLoopSet, kNoPercent, true, {0.0, 352800.0, 44100.0, 132300.0, 1.0, 220500.0, 0.0, 0.0, 88200.0, 10.0, 308700.0, 8820.0}},
    {"under a frame in mode 1", 1, 44100.4, kNone, kNone, kNoLoopSet, kNoPercent, true, {0.4000000000014552, 352800.0, 44100.4, 132300.2, 1.0, 220500.0, 0.0, 0.0, 88200.0, 10.0, 308700.0, 8820.0}},
    {"start after the loop start", 0, 250000.0, kNone, kNone, kNoLoopSet, kNoPercent, true, {205900.0, 352800.0, 250000.0, 250092.0, 1.0, 250092.0, 0.0, 0.0, 58700.0, 10.0, 308700.0, 0.0}},
    {"loop of one frame", 0, kNone, 300000.0, 300001.0, kNoLoopSet, kNoPercent, true, {0.0, 344101.0, 44100.0, 172050.0, 1.0, 300000.0, 1.0, 2.519856008228101, 44101.0, 10.0, 300001.0, 0.25198560082281013}},
    {"half cross-fade", 0, kNone, kNone, kNone, kNoLoopSet, 50, true, {0.0, 352800.0, 44100.0, 132300.0, 1.0, 220500.0, 0.0, 0.0, 88200.0, 10.0, 308700.0, 44100.0}},
    {"start past the stop", 0, 320000.0, kNone, kNone, kNoLoopSet, kNoPercent, true, {264600.0, 352800.0, 308700.0, 308792.0, 1.0, 308792.0, 1.0, 2.519856008228101, 44008.0, 0.0, 308792.0, 0.0}},
};

// GoogleTest builds a new fixture for each test, so the project and the cached media and stroke
// ids last for one test only.
class MarkerEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so no test gets as far as
        // making a WAV file without sox.
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
    }
    // A 10 s stroke at 44.1 kHz, started at 1 s, looped from 5 s for 2 s, stopped at 7 s.
    int TenSeconds()
    {
        // The sine file and the stroke are made once per test. Later calls only put the values
        // back, which lets the table run every row on the same stroke without one row's result
        // leaking into the next.
        if (m_media < 0) {
            m_media = p.AddSine("ten", 10.0, 44100, 441.0);
            // ASSERT_GE can't be used here, because it returns without a value and this method
            // returns an int. A failure is recorded and the method carries on.
            EXPECT_GE(m_media, 0);
            m_stroke = p.AddStroke(m_media, 60, 441000.0);
        }
        const int id = m_stroke;
        p.Get().FocusStroke(id, true);
        // The end and the secondary start differ on purpose-free grounds from what a commit
        // computes: 441000 against 308700 + 44100 = 352800, and 66150 against 132300. A row
        // expecting the computed values therefore fails if nothing was written.
        const std::pair<int, double> base[] = {
            {kStrokeBegin, 0.0},           {kStrokeEnd, 441000.0},       {kStrokeStart, 44100.0},
            {kStrokeStartSecondary, 66150.0}, {kStrokeLoopEnabled, 1.0},   {kStrokeLoopStart, 220500.0},
            {kStrokeShortLoopEnabled, 0.0}, {kStrokeLoopLengthShort, 0.0}, {kStrokeLoopLengthLong, 88200.0},
            {kStrokeLoopXFadeShort, 10.0}, {kStrokeStop, 308700.0},      {kStrokeLoopXFadeLengthLong, 8820.0}};
        for (const auto& [param, value] : base)
            p.Put(id, param, value);
        // Reset on every call, so a test that wants another percentage must set it after
        // TenSeconds().
        m_xfade = 10;  // the page's current cross-fade
        return id;
    }

    SimpleTest::SSimpleProject p;
    // Stays 0 in a test that never calls TenSeconds().
    int m_xfade = 0;
    int m_media = -1;
    int m_stroke = -1;
};

TEST_F(MarkerEdit, TableOfEditsOnATenSecondStroke)
{
    for (const SEditCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const int id = TenSeconds();
        {
            // Commit() is not called here. The edit finishes when the block closes, and the stroke
            // must not be read before that, so the checks stand outside the braces.
            CMarkerEdit edit(p.Get(), p.Stroke(id), p.Rendering(m_media), true, false, c.mode, m_xfade);
            if (!std::isnan(c.start))
                edit.SetStart(c.start);
            if (!std::isnan(c.loopStart))
                edit.SetLoopStart(c.loopStart);
            if (!std::isnan(c.end))
                edit.SetEnd(c.end);
            if (c.loopOn != kNoLoopSet)
                edit.SetLoopOn(c.loopOn != 0);
            if (c.percent != kNoPercent)
                edit.SetXFadePercent(c.percent);
        }
        for (size_t i = 0; i < std::size(kParams); ++i)
            EXPECT_NEAR(p.Stroke(id).GetNumber(kParams[i]), c.expected[i], 1e-6)
                << Project::CStroke::GetParamName(kParams[i]);
    }
}

// Works on SMarkers alone, which leaves the stroke untouched, so one TenSeconds() call serves both
// modes. The three offsets are 0.5, 0.8 and 0.9 frames, all below the one-frame threshold that
// mode 0 applies.
TEST_F(MarkerEdit, SetsUnderOneFrameAreIgnoredOnlyInMode0)
{
    const int id = TenSeconds();
    for (int mode : {0, 1}) {
        SMarkers m(p.Stroke(id), mode, m_xfade);
        m.SetStart(44100.5);
        m.SetLoopStart(220499.2);
        m.SetEnd(308700.9);
        // Setting the switch to the value it already has must not raise an edited flag, so neither
        // expected mask contains one for the loop.
        m.SetLoopOn(true);  // unchanged switch
        EXPECT_EQ(m.GetEdited(), mode == 0 ? 0u : uint32_t(TabSimple::kMarkerStartSet | TabSimple::kMarkerLoopSet |
                                                            TabSimple::kMarkerEndSet));
        EXPECT_DOUBLE_EQ(m.GetStart(), mode == 0 ? 44100.0 : 44100.5);
        // Infinity and NaN differ from any marker by no usable amount, so they are refused in both
        // modes and the earlier finite values stay.
        m.SetStart(std::numeric_limits<double>::infinity());
        m.SetEnd(std::nan(""));
        EXPECT_TRUE(std::isfinite(m.GetStart()) && std::isfinite(m.GetEnd()));
    }
}

// At 8000 frames a second the limit is 480000 frames. With the start at 0, an end dragged to 70 s
// comes back to 60 s. With the stop at 70 s, a start dragged to 5 s would leave 65 s, so it moves
// on to 10 s. Begin and end then lie one second outside the markers, held within the file: 9 s for
// the begin, but 70 s rather than 71 s for the end.
TEST_F(MarkerEdit, SeventySecondSampleIsCutToSixtySeconds)
{
    const int media = p.AddSine("seventy", 70.0, 8000, 200.0);
    ASSERT_GE(media, 0);
    const double R = 8000.0;
    // Dragging the end keeps the start and takes the excess off the end; dragging the start
    // takes it off the start.
    struct {
        const char* name;
        double start, stop, dragTo;
        bool dragStart;
        double expStart, expStop, expBegin, expEnd;
    } drags[] = {{"end dragged", 0.0, 50.0 * R, 70.0 * R, false, 0.0, 60.0 * R, 0.0, 61.0 * R},
                 {"start dragged", 20.0 * R, 70.0 * R, 5.0 * R, true, 10.0 * R, 70.0 * R, 9.0 * R, 70.0 * R}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        // Each row gets its own stroke on the shared media, so the first drag can't affect the
        // second.
        const int id = p.AddStroke(media, d.dragStart ? 62 : 61, 70.0 * R);
        p.Put(id, kStrokeLoopEnabled, 0.0);
        p.Put(id, kStrokeStart, d.start);
        p.Put(id, kStrokeStop, d.stop);
        p.Put(id, kStrokeLoopStart, 30.0 * R);
        p.Put(id, kStrokeLoopLengthLong, 40.0 * R);
        {
            CMarkerEdit edit(p.Get(), p.Stroke(id), p.Rendering(media), true, false, 0, m_xfade);
            if (d.dragStart)
                edit.SetStart(d.dragTo);
            else
                edit.SetEnd(d.dragTo);
        }
        EXPECT_DOUBLE_EQ(p.Stroke(id).GetNumber(kStrokeStart), d.expStart);
        EXPECT_DOUBLE_EQ(p.Stroke(id).GetNumber(kStrokeStop), d.expStop);
        EXPECT_DOUBLE_EQ(p.Stroke(id).GetNumber(kStrokeBegin), d.expBegin);
        EXPECT_DOUBLE_EQ(p.Stroke(id).GetNumber(kStrokeEnd), d.expEnd);
    }
}

// The loop starts 10 frames after the start marker. Half of its 264595 frames would be about
// 132297, but only those 10 frames lie before the loop, so the fade is cut to 10.
TEST_F(MarkerEdit, CrossFadeIsLimitedToTheStretchBeforeTheLoop)
{
    const int id = TenSeconds();
    m_xfade = 50;
    CMarkerEdit edit(p.Get(), p.Stroke(id), p.Rendering(m_media), true, false, 0, m_xfade);
    edit.SetLoopStart(44110.0);
    edit.SetEnd(308700.0 + 5.0);
    // Called explicitly to get at the computed values. The stroke is read below while the edit is
    // still alive, so Commit() itself has to do the writing.
    const auto& written = edit.Commit();
    ASSERT_TRUE(written);
    EXPECT_DOUBLE_EQ(written->loopStart, 44110.0);
    EXPECT_DOUBLE_EQ(written->xfadeFrames, 10.0);
    EXPECT_EQ(written->xfadePercent, int(10.0 / written->loopLength * 100.0));
    EXPECT_DOUBLE_EQ(p.Stroke(id).GetNumber(kStrokeLoopXFadeLengthLong), 10.0);
    // 10 / 264595 is far below one percent and is cut to 0, so the percentage read back can't
    // restore the frame count.
    EXPECT_EQ(TabSimple::LoopXFadePercentOf(p.Stroke(id)), 0);
}

TEST_F(MarkerEdit, SnappingKeepsTheLengthForTheSameCycleCount)
{
    // 441 Hz at 44.1 kHz: 100 frames a cycle; a loop of 200 cycles.
    const int id = TenSeconds();
    p.Put(id, kStrokeLoopLengthLong, 20000.0);
    p.Put(id, kStrokeStop, 240500.0);
    {
        // The first flag is false in this test's two edits and true in the other tests' edits;
        // false lets the loop length snap to whole cycles.
        CMarkerEdit edit(p.Get(), p.Stroke(id), p.Rendering(m_media), false, false, 0, m_xfade);
        edit.SetLoopStart(220500.0 + 1000.0);
        // The markers ask for 241530 - 221500 = 20030 frames, which still rounds to 200 cycles, so
        // the old length of 20000 is kept. The stop stays where it was dragged and the loop start
        // gives way, to 241530 - 20000 = 221530.
        edit.SetEnd(240500.0 + 1030.0);  // 200.3 cycles
    }
    EXPECT_DOUBLE_EQ(p.Stroke(id).GetNumber(kStrokeLoopLengthLong), 20000.0);
    EXPECT_DOUBLE_EQ(p.Stroke(id).GetNumber(kStrokeStop), 241530.0);
    EXPECT_DOUBLE_EQ(p.Stroke(id).GetNumber(kStrokeLoopStart), 221530.0);
    // A new cycle count is searched: whole periods again.
    {
        CMarkerEdit edit(p.Get(), p.Stroke(id), p.Rendering(m_media), false, false, 0, m_xfade);
        // Now 246570 - 221530 = 25040 frames are asked for, about 250 cycles, so the old length no
        // longer fits. The check allows 0.05 cycle, or 5 frames, around a whole count and doesn't
        // fix which count is found.
        edit.SetEnd(241530.0 + 5040.0);
    }
    const double length = p.Stroke(id).GetNumber(kStrokeLoopLengthLong);
    EXPECT_NEAR(length / 100.0, std::round(length / 100.0), 0.05) << length;
    EXPECT_NE(length, 20000.0);
}

TEST_F(MarkerEdit, NothingIsWrittenWithoutFocusOrRendering)
{
    const int id = TenSeconds();
    struct {
        const char* name;
        bool focus;
        bool rendering;
    } cases[] = {{"no focus", false, true}, {"no rendering", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.focus)
            p.Get().FocusStroke(id, true);
        else
            p.Get().ClearFocus();
        // Each row lacks just one of the two conditions. The edit of the first row has ended by
        // the time the second row reads the start, so that reading also covers a late write at the
        // end of scope.
        CMarkerEdit edit(p.Get(), p.Stroke(id), c.rendering ? p.Rendering(m_media) : nullptr, true, false, 0, m_xfade);
        edit.SetStart(1000.0);
        EXPECT_FALSE(edit.Commit());
        EXPECT_DOUBLE_EQ(p.Stroke(id).GetNumber(kStrokeStart), 44100.0);
    }
}

TEST_F(MarkerEdit, UndoSkipIsAskedOnlyWhenWriting)
{
    // The counter runs on through all three edits. Only the first, with a rendering and the skip
    // flag set, may raise it, and it does so although no marker was set.
    WidgetsTest::CScopedHost host;
    const int id = TenSeconds();
    { CMarkerEdit edit(p.Get(), p.Stroke(id), p.Rendering(m_media), true, true, 0, m_xfade); }
    EXPECT_EQ(host->m_skipCalls, 1);
    { CMarkerEdit edit(p.Get(), p.Stroke(id), nullptr, true, true, 0, m_xfade); }
    EXPECT_EQ(host->m_skipCalls, 1);
    { CMarkerEdit edit(p.Get(), p.Stroke(id), p.Rendering(m_media), true, false, 0, m_xfade); }
    EXPECT_EQ(host->m_skipCalls, 1);
}

TEST_F(MarkerEdit, LoopXFadePercentOfShortAndLongLoops)
{
    const int id = TenSeconds();
    struct {
        double shortOn, xfShort, lenLong, xfLong;
        // A short loop reports its stored percentage directly. A long one divides fade by length
        // and cuts the fraction, so 999 of 1000 frames gives 99. A length of zero must give 0 even
        // with 500 fade frames, since there is nothing to divide by.
        int percent;
    } cases[] = {{1.0, 33.0, 88200.0, 8820.0, 33}, {0.0, 33.0, 88200.0, 8820.0, 10},
                 {0.0, 33.0, 1000.0, 999.0, 99}, {0.0, 33.0, 0.0, 500.0, 0}, {0.0, 33.0, 0.0, 0.0, 0}};
    for (const auto& c : cases) {
        p.Put(id, kStrokeShortLoopEnabled, c.shortOn);
        p.Put(id, kStrokeLoopXFadeShort, c.xfShort);
        p.Put(id, kStrokeLoopLengthLong, c.lenLong);
        p.Put(id, kStrokeLoopXFadeLengthLong, c.xfLong);
        EXPECT_EQ(TabSimple::LoopXFadePercentOf(p.Stroke(id)), c.percent) << c.lenLong << " " << c.xfLong;
    }
}

// ---- The arithmetic alone ----

TabSimple::SMarkerCommitContext Context(double rate)
{
    // The stroke's end is the base stop plus one second, 308700 + 44100. The huge upper bounds
    // keep the length limits out of play; a test that needs a lower bound or snapping sets it on
    // the returned context.
    TabSimple::SMarkerCommitContext c;
    c.rate = rate;
    c.frameCount = 441000.0;
    c.strokeEnd = 352800.0;
    c.shortUpper = c.longUpper = 1e300;
    return c;
}

SMarkers LoopedMarkers(Project::CStroke& stroke, int xfadePercent)
{
    return SMarkers(stroke, 0, xfadePercent);
}

TEST_F(MarkerEdit, UnusableRatesWriteNothing)
{
    const int id = TenSeconds();
    for (double rate : {0.0, -44100.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SMarkers m = LoopedMarkers(p.Stroke(id), m_xfade);
        // A real move of the start, so an empty result can only come from the rate.
        m.SetStart(1000.0);
        EXPECT_FALSE(TabSimple::ComputeMarkerWrite(m, Context(rate))) << rate;
    }
}

// Snapping is forced to 400000 frames, longer than start to stop can hold. In the end drag the
// stop is held at 352800, and a loop reaching back from there would begin below zero, so it begins
// at 44100 and is shortened to 308700. In the last row start to stop gives 264600, under the bound
// of 300000, so nothing is written.
TEST_F(MarkerEdit, LoopThatWouldBeginBeforeTheStartBeginsAtTheStart)
{
    const int id = TenSeconds();
    struct {
        const char* name;
        bool loopDrag;
        double end;
        double snapped;
        double lower;
        bool written;
        double loopStart, loopLength, stop;
    } cases[] = {
        // The end drag stops at the stroke's end; the loop fills start..stop.
        {"end drag", false, 300000.0, 400000.0, 0.0, true, 44100.0, 352800.0 - 44100.0, 352800.0},
        // The loop start would follow to before the start.
        {"loop drag", true, 300000.0, 400000.0, 0.0, true, 44100.0, 300000.0 - 44100.0, 300000.0},
        // Start to stop is shorter than the length's lower bound.
        {"below the bound", true, kNone, 400000.0, 300000.0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SMarkers m(p.Stroke(id), 0, m_xfade);
        if (c.loopDrag)
            m.SetLoopStart(200000.0);
        if (!std::isnan(c.end))
            m.SetEnd(c.end);
        TabSimple::SMarkerCommitContext ctx = Context(44100.0);
        ctx.longLower = c.lower;
        // Ignores the requested length, so the outcome depends on the clamping alone and not on
        // any audio. The lambda holds c by reference and is used only within this iteration.
        ctx.snap = [&](double) { return c.snapped; };
        const auto w = TabSimple::ComputeMarkerWrite(m, ctx);
        ASSERT_EQ(bool(w), c.written);
        // A refused write has no values to compare, so the zeros in that row are mere fillers.
        if (!w)
            continue;
        EXPECT_DOUBLE_EQ(w->loopStart, c.loopStart);
        EXPECT_DOUBLE_EQ(w->loopLength, c.loopLength);
        EXPECT_DOUBLE_EQ(w->stop, c.stop);
        EXPECT_GE(w->loopStart, w->start);
        EXPECT_LE(w->loopStart + w->loopLength, w->stop + 1e-9);
    }
}

TEST_F(MarkerEdit, LoopIsAtLeastTwoPlaybackPeriods)
{
    const int id = TenSeconds();
    SMarkers m(p.Stroke(id), 0, m_xfade);
    m.SetLoopStart(300000.0);
    // The sum is exactly 300001, a loop of one frame. It is raised to 88200 / 35002, about 2.52
    // frames, the same length the table expects for "loop of one frame".
    m.SetEnd(300000.5 + 0.5);
    const auto w = TabSimple::ComputeMarkerWrite(m, Context(44100.0));
    ASSERT_TRUE(w);
    EXPECT_DOUBLE_EQ(w->loopLength, 2.0 * 44100.0 / 35002.0);
    EXPECT_TRUE(w->shortLoop);
    EXPECT_DOUBLE_EQ(w->startSecondary, (w->loopStart + w->start) / 2.0);
}

}  // namespace
