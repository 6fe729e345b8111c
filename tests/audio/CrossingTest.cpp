// Zero-crossing searches, the cycle measurement and the quiet frame on strokes made from
// generated signals. At a 35002 Hz source the chain's ratio is 1, so stroke frame f is
// source frame f. Backward cases sit more than one 0.2 s window (7000 frames) past the
// start, whose 1 ms ramp begins with an exact zero at frame 0.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "FakeProject.h"
#include "audio/AStroke.h"
#include "audio/LoopSearch.h"

using namespace NAudio;
using VaskTest::CFakeProject;
using VaskTest::CMemoryMedia;

namespace {

constexpr int kFrames = 100000;

struct SStrokeOf {
    CMemoryMedia media;
    CFakeProject project;
    std::unique_ptr<CAStroke> stroke;

    // A mono or stereo stroke of kFrames frames whose sample at frame i is f(i).
    SStrokeOf(const std::function<float(int)>& f, double rate = 35002.0, int channels = 1,
              const std::function<void(CFakeProject::SStroke&)>& edit = nullptr)
    {
        std::vector<float> samples(size_t(kFrames) * channels);
        for (int i = 0; i < kFrames; ++i)
            for (int ch = 0; ch < channels; ++ch)
                samples[size_t(i) * channels + ch] = f(i);
        media.Add("/media/test.wav", samples, channels, rate);
        CFakeProject::SStroke& s = project.AddStroke(1, kFrames);
        project.zones[1][kZoneRootKey] = 69;
        if (edit)
            edit(s);
        stroke = std::make_unique<CAStroke>(project, 1);
    }
    CAStroke& operator*() { return *stroke; }
    CAStroke* operator->() { return stroke.get(); }
};

float Sine(int i, double period)
{
    return float(0.5 * std::sin(2.0 * M_PI * i / period));
}

// 0.5 everywhere except exact zeros at the given frames.
std::function<float(int)> ZerosAt(std::vector<int> zeros)
{
    return [zeros](int i) { return std::find(zeros.begin(), zeros.end(), i) != zeros.end() ? 0.0f : 0.5f; };
}

}  // namespace

TEST(Crossings, SignChangeIsInterpolatedTheSameInBothDirections)
{
    // -0.5 and 0.5 at frames 10 and 11 of a window starting at 10000.
    SStrokeOf s([](int i) { return i <= 10010 ? -0.5f : 0.5f; });
    EXPECT_DOUBLE_EQ(s->FindZeroCrossingForward(10000, 1), 10010.5);
    EXPECT_DOUBLE_EQ(s->FindZeroCrossingBackward(10020, 1), 10010.5);
    EXPECT_DOUBLE_EQ(s->FindZeroCrossingBackward(10011, 1), 10010.5);
    EXPECT_DOUBLE_EQ(s->FindZeroCrossingForward(10000, 0), 10000.0);
    EXPECT_DOUBLE_EQ(s->FindZeroCrossingBackward(10020, 0), 10020.0);
}

TEST(Crossings, ExactZeroAtTheStartIsFoundForwardOnly)
{
    SStrokeOf s(ZerosAt({9950, 10000}));
    EXPECT_DOUBLE_EQ(s->FindZeroCrossingForward(10000, 1), 10000.0);
    EXPECT_DOUBLE_EQ(s->FindZeroCrossingBackward(10000, 1), 9950.0);
    EXPECT_DOUBLE_EQ(s->FindZeroCrossingBackward(10001, 1), 10000.0);
}

TEST(Crossings, NearestPrefersTheEarlierOfTwoEqualDistances)
{
    SStrokeOf s(ZerosAt({9998, 10002}));
    EXPECT_DOUBLE_EQ(s->FindNearestZeroCrossing(10000), 9998.0);
    EXPECT_DOUBLE_EQ(s->FindNearestZeroCrossing(10001), 10002.0);
    EXPECT_DOUBLE_EQ(s->FindNearestZeroCrossing(9999), 9998.0);
    EXPECT_DOUBLE_EQ(s->FindNearestZeroCrossing(s->GetEndFrame()), s->GetEndFrame());  // zeros past the data
    EXPECT_DOUBLE_EQ(s->FindNearestZeroCrossing(s->GetEndFrame() + 1), -1.0);
}

// Each further crossing is a new one: exact zeros and interpolated sign changes alike.
TEST(Crossings, CountsAboveOneNeverCountACrossingTwice)
{
    SStrokeOf zeros(ZerosAt({10050, 10100, 10150, 10200}));
    EXPECT_DOUBLE_EQ(zeros->FindZeroCrossingForward(10001, 3), 10150.0);
    EXPECT_DOUBLE_EQ(zeros->FindZeroCrossingForward(10050, 2), 10100.0);
    EXPECT_DOUBLE_EQ(zeros->FindZeroCrossingBackward(10199, 3), 10050.0);
    EXPECT_DOUBLE_EQ(zeros->FindZeroCrossingBackward(10200, 2), 10100.0);

    // Sign changes every 50 frames; some interpolate to within rounding of a sample.
    SStrokeOf sine([](int i) { return Sine(i, 100.0); });
    EXPECT_NEAR(sine->FindZeroCrossingForward(10001, 3), 10150.0, 1e-3);
    EXPECT_NEAR(sine->FindZeroCrossingBackward(10199, 3), 10050.0, 1e-3);
    EXPECT_NEAR(sine->FindZeroCrossingForward(10001, 25), 11250.0, 1e-3);
    EXPECT_NEAR(sine->FindZeroCrossingBackward(10199, 25), 8950.0, 1e-3);
}

TEST(Crossings, AWindowWithoutACrossingKeepsTheLastOneFound)
{
    SStrokeOf flat([](int) { return 0.5f; });
    EXPECT_DOUBLE_EQ(flat->FindZeroCrossingForward(10000, 1), 10000.0);
    EXPECT_DOUBLE_EQ(flat->FindZeroCrossingBackward(10000, 3), 10000.0);

    SStrokeOf one(ZerosAt({10010}));
    EXPECT_DOUBLE_EQ(one->FindZeroCrossingForward(10000, 3), 10010.0);
    EXPECT_DOUBLE_EQ(one->FindZeroCrossingBackward(10100, 3), 10010.0);
}

// A tiny tuned short loop lifts a 96 kHz stroke's output rate to 160 kHz: the 0.2 s window
// is 32000 frames, more than the buffers' first 20480 floats, and is read whole.
TEST(Crossings, WindowsAboveTheBuffersFirstSizeAreReadWhole)
{
    SStrokeOf s([](int i) { return i < 18750 ? 0.5f : -0.5f; }, 96000.0, 1, [](CFakeProject::SStroke& st) {
        st.params[kStrokeLoopEnabled] = 1.0;
        st.params[kStrokeShortLoopEnabled] = 1.0;
        st.params[kStrokeLoopLengthShort] = 0.6;
    });
    SRenderSettings settings;
    settings.rateMode = 1;
    settings.noLoop = 1;
    s->SetRenderSettings(settings);
    ASSERT_NEAR(s->GetSampleRate(), 160000.0, 1e-6);
    // Source frame 18749.5 is output frame 31249.17 at a ratio of 0.6.
    EXPECT_NEAR(s->FindZeroCrossingForward(100, 1), 18749.5 / 0.6, 0.5);
    EXPECT_NEAR(s->FindZeroCrossingBackward(31999, 1), 18749.5 / 0.6, 0.5);
}

// A 441 Hz sine at 44.1 kHz rendered at the source rate has a period of exactly 100 frames.
TEST(Crossings, CycleMeasurementOfASine)
{
    struct SCase {
        double period;   // of the signal
        double nominal;  // given to the measurement
        bool ok;
        double average;
    };
    const SCase cases[] = {
        {100.0, 100.0, true, 100.0},  {100.0, 98.0, true, 100.0},
        {105.0, 100.0, true, 105.0},   // inside 2^0.0825 (105.88)
        {106.5, 100.0, false, 100.0},  // outside: every interval ignored
        {94.0, 100.0, false, 100.0},   // below 2^-0.0825 (94.44)
    };
    for (const SCase& c : cases) {
        SStrokeOf s([&c](int i) { return Sine(i, c.period); }, 44100.0);
        SRenderSettings settings;
        settings.rateMode = 1;
        s->SetRenderSettings(settings);
        const double start = s->FindNearestZeroCrossing(1000);
        double average = 0.0;
        EXPECT_EQ(s->MeasureCycleLength(c.nominal, start, average), c.ok) << c.period << " " << c.nominal;
        EXPECT_NEAR(average, c.average, 0.01) << c.period << " " << c.nominal;
    }
}

TEST(Crossings, CycleMeasurementNeedsTwoCrossingsAfterTheStart)
{
    SStrokeOf s([](int i) { return Sine(i, 100.0); }, 44100.0, 1, [](CFakeProject::SStroke& st) {
        st.params[kStrokeEnd] = 1150.0;
        st.params[kStrokeStop] = 1150.0;
    });
    SRenderSettings settings;
    settings.rateMode = 1;
    s->SetRenderSettings(settings);
    ASSERT_EQ(s->GetEndFrame(), 1150);
    double average = 0.0;
    // From 1000 only the crossing near 1100 lies before the end: one position, no interval.
    EXPECT_FALSE(s->MeasureCycleLength(100.0, 1000.0, average));
    EXPECT_DOUBLE_EQ(average, 100.0);
    EXPECT_FALSE(s->MeasureCycleLength(0.0, 1000.0, average));
    EXPECT_DOUBLE_EQ(average, 0.0);
}

TEST(QuietFrame, MonoSnapsToACrossingAtOrAfterFrame72)
{
    SStrokeOf s(ZerosAt({70, 80, 500, 503}));
    // The nearest crossing of 72 is 70, before frame 72: the forward search from 72 decides.
    EXPECT_EQ(FindNearestQuietFrame(*s, 10).GetFrame(), 80);
    EXPECT_EQ(FindNearestQuietFrame(*s, 72).GetFrame(), 80);
    EXPECT_EQ(FindNearestQuietFrame(*s, 501).GetFrame(), 500);
    EXPECT_EQ(FindNearestQuietFrame(*s, 502).GetFrame(), 503);
}

TEST(QuietFrame, MonoTargetStaysBeforeTheLoopStart)
{
    SStrokeOf s(ZerosAt({590, 700}), 35002.0, 1, [](CFakeProject::SStroke& st) {
        st.params[kStrokeLoopEnabled] = 1.0;
        st.params[kStrokeLoopStart] = 600.0;
        st.params[kStrokeLoopLengthLong] = 1000.0;
    });
    ASSERT_TRUE(s->IsLoopActive());
    EXPECT_EQ(FindNearestQuietFrame(*s, 5000).GetFrame(), 590);  // target 599
    EXPECT_EQ(FindNearestQuietFrame(*s, 598).GetFrame(), 590);
}

TEST(QuietFrame, StereoFindsTheFirstFrameOfTheLowestLevel)
{
    // Root key 69: 80 frames per cycle, so the range is target +- 400 frames.
    SStrokeOf s([](int i) { return i >= 400 && i < 420 ? 0.0f : (i % 2 ? 0.5f : -0.4f); }, 35002.0, 2);
    EXPECT_EQ(FindNearestQuietFrame(*s, 410).GetFrame(), 400);
    EXPECT_EQ(FindNearestQuietFrame(*s, 790).GetFrame(), 400);
    EXPECT_EQ(FindNearestQuietFrame(*s, 900).GetFrame(), 500);  // level 0.4 on even frames, from 500 on
}

TEST(QuietFrame, StereoRangeEmptyBeforeFrame72GivesZero)
{
    SStrokeOf s([](int) { return 0.5f; }, 35002.0, 2, [](CFakeProject::SStroke& st) { st.params[kStrokeStop] = 50.0; });
    EXPECT_EQ(FindNearestQuietFrame(*s, 30).GetFrame(), 0);
}
