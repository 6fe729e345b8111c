/*
 * Checks how CAStroke reads audio: plain and looped reads, decay, position reports, minimum and
 * maximum reads, copies and a lost file. All tests but the last start from SFixture, which puts a
 * generated signal into memory and adds stroke 1 to a fake project. Stroke parameters are set
 * before the CAStroke is built; later edits are passed on through UpdateFromProject. Reads
 * continue from the current position, which Seek sets, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FakeProject.h"
#include "audio/AStroke.h"

using namespace NAudio;
using VaskTest::CFakeChanges;
using VaskTest::CFakeProject;
using VaskTest::CMemoryMedia;
using VaskTest::MakeSignal;

namespace {

// At a 35002 Hz source the chain's ratio is exactly 1: output frames copy source frames.
struct SFixture {
    CMemoryMedia media;
    CFakeProject project;
    std::vector<float> samples;
    SFixture(int frames = 100000, int channels = 2, double rate = 35002.0)
    {
        samples = MakeSignal(frames, channels);
        media.Add("/media/test.wav", samples, channels, rate);
        project.AddStroke(1, frames);
    }
    CFakeProject::SStroke& Stroke() { return project.strokes[1]; }
};

std::vector<float> ReadAll(CAStroke& s, int32_t first, int32_t n, int selector = -1)
{
    // Two values a frame, as selector -1 delivers both channels interleaved; tests passing 0 index
    // one value a frame.
    std::vector<float> out(size_t(n) * 2);
    s.Seek(selector, first);
    // EXPECT rather than ASSERT, since ASSERT macros need a function returning void.
    EXPECT_EQ(s.Read(n, out.data()), 0);
    return out;
}

class CNotify : public IRealTimeNotify {
public:
    bool shown = true;
    int32_t last = -1;
    bool IsPositionShown() const override { return shown; }
    void ShowPosition(bool show) override { shown = show; }
    void OnRealTimePosition(int32_t pos) override { last = pos; }
};

}  // namespace

TEST(AStroke, RootFrequencyAndCycleLength)
{
    SFixture f;
    f.project.zones[1][kZoneRootKey] = 69;
    CAStroke a(f.project, 1);
    EXPECT_DOUBLE_EQ(a.GetRootFrequency(), 440.0);
    // 35002 / 440 is 79.55, expected here as 80 whole frames.
    EXPECT_EQ(a.GetCycleLength(), 80);
    EXPECT_DOUBLE_EQ(a.GetSampleRate(), 35002.0);
    f.project.zones[1][kZoneRootKey] = 57;
    a.UpdateFromProject(f.project, CFakeChanges());
    EXPECT_NEAR(a.GetRootFrequency(), 220.0, 1e-9);
    EXPECT_NEAR(CentsToRatio(1200), 2.0, 1e-12);
    EXPECT_NEAR(FrequencyRatioToCents(1.5), 701.955, 1e-3);
}

TEST(AStroke, NonLoopingReadDeliversUpToEndThenZeros)
{
    SFixture f(1000);
    f.Stroke().params[kStrokeStop] = 2000;  // no stop cut before the end
    CAStroke a(f.project, 1);
    // Asks for 100 frames beyond the source; Read must still return 0 and fill them with zeros.
    const auto out = ReadAll(a, 0, 1100);
    EXPECT_EQ(out[2 * 500], f.samples[2 * 500]);
    EXPECT_EQ(out[2 * 999 + 1], f.samples[2 * 999 + 1]);
    for (int i = 1000; i < 1100; ++i)
        ASSERT_EQ(out[2 * i], 0.0f);
    // The 1 ms ramp: frame 0 silent, frame 35 on untouched.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2 * 35], f.samples[2 * 35]);
    // 1 ms is 35 frames here and the ramp is cubic, so frame 10 is scaled by (10/35)^3, about
    // 0.023.
    EXPECT_NEAR(out[2 * 10], float(f.samples[2 * 10] * std::pow(10.0 / 35, 3)), 1e-7);
}

TEST(AStroke, LoopWrapReadAndMonoSecondChannel)
{
    SFixture f(100000, 1);
    auto& p = f.Stroke().params;
    p[kStrokeLoopEnabled] = 1;
    p[kStrokeLoopStart] = 20000;
    p[kStrokeLoopLengthLong] = 30000;
    CAStroke a(f.project, 1);
    ASSERT_TRUE(a.IsLoopActive());
    EXPECT_EQ(a.GetPlayEndFrame(), 50000);
    const int32_t end = a.GetLoopStart() + a.GetLoopLength();
    // Ten frames from four before the loop end: four from the tail, then six from the loop start.
    const auto wrapped = ReadAll(a, end - 4, 10, 0);
    EXPECT_EQ(a.GetReadPosition(), end + 6);  // unwrapped
    const auto tail = ReadAll(a, end - 4, 4, 0);
    const auto head = ReadAll(a, a.GetLoopStart(), 6, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wrapped[i], tail[i]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(wrapped[4 + i], head[i]);

    // Filled with ones so that a zero afterwards proves Read cleared the buffer although it
    // failed: a mono source has no channel 1.
    float v[4] = {1, 1, 1, 1};
    a.Seek(1, 100);
    EXPECT_EQ(a.Read(4, v), -1);
    EXPECT_EQ(v[3], 0.0f);
}

TEST(AStroke, LoopDecayOnlyInPlayback)
{
    SFixture f(100000, 1);
    auto& p = f.Stroke().params;
    p[kStrokeLoopEnabled] = 1;
    p[kStrokeLoopStart] = 20000;
    p[kStrokeLoopLengthLong] = 30000;
    p[kStrokeLoopDecayEnabled] = 1;
    p[kStrokeLoopDecay] = 2.0;
    f.project.instrument[kInstLoopDecayEnabled] = 1;
    CAStroke a(f.project, 1);
    // 2 s at 35002 Hz is 70004 frames, over which the level falls to 0.01.
    EXPECT_DOUBLE_EQ(a.GetDecayFactor(), std::pow(0.01, 1.0 / 70004));
    EXPECT_FALSE(a.IsDecayActive());  // encoder settings: no decay
    const int32_t s = a.GetLoopStart();
    // Read before switching to the player settings, as the undecayed reference.
    const auto plain = ReadAll(a, 0, s + 70005, 0);
    a.SetRenderSettings(SRenderSettings::Player());
    ASSERT_TRUE(a.IsDecayActive());
    const auto decayed = ReadAll(a, 0, s + 70005, 0);
    for (int i = 0; i <= s; i += 97)
        ASSERT_EQ(decayed[i], plain[i]);
    int checked = 0;
    // Around a full decay time after the loop start the factor is close to 0.01. Quiet samples are
    // skipped, and the counter makes sure that some were compared.
    for (int i = s + 69990; i < s + 70005; ++i)
        if (std::fabs(plain[i]) > 0.05f) {
            const double expect = plain[i] * std::pow(0.01, double(i - s) / 70004);
            EXPECT_NEAR(decayed[i], expect, 1e-6);
            ++checked;
        }
    EXPECT_GT(checked, 0);
    EXPECT_NEAR(std::pow(a.GetDecayFactor(), 70004), 0.01, 1e-9);

    // A decay time of 0 or less is treated as no decay.
    for (double d : {0.0, -3.0}) {
        p[kStrokeLoopDecay] = d;
        CFakeChanges c;
        c.stroke = {kStrokeLoopDecay};
        a.UpdateFromProject(f.project, c);
        EXPECT_EQ(a.GetDecayFactor(), 1.0);
        EXPECT_FALSE(a.IsDecayActive());
        // The player settings are still on, so the match comes from the decay time alone.
        const auto same = ReadAll(a, 0, s + 70005, 0);
        EXPECT_EQ(same, plain);
    }
}

TEST(AStroke, NotifyReportsPositionAndPastStop)
{
    SFixture f(20000);
    f.Stroke().params[kStrokeStop] = 10000;
    CAStroke a(f.project, 1);
    CNotify n;
    std::vector<float> buf(2 * 512);
    a.SeekWithNotify(-1, 9800, &n, -1);
    // The stop at 10000 falls inside this read, which still succeeds and reports its first frame;
    // the next one starts at 10312, past the stop, and returns -7.
    EXPECT_EQ(a.Read(512, buf.data()), 0);
    EXPECT_EQ(n.last, 9800);
    EXPECT_EQ(a.Read(512, buf.data()), -7);
    EXPECT_FALSE(n.shown);
    EXPECT_EQ(buf[0], 0.0f);
}

TEST(AStroke, PeakAndRangeReads)
{
    SFixture f(5000);
    CAStroke a(f.project, 1);
    float mins[2], maxs[2];
    a.Seek(-1, 0);
    // The range excludes 200, and frame 100 is well past the opening ramp, so source samples
    // compare exactly.
    EXPECT_EQ(a.ReadRange({100, 200}, mins, maxs), 0);
    float lo = 2, hi = -2;
    for (int i = 100; i < 200; ++i) {
        lo = std::min(lo, f.samples[2 * i]);
        hi = std::max(hi, f.samples[2 * i]);
    }
    EXPECT_EQ(mins[0], lo);
    EXPECT_EQ(maxs[0], hi);
    EXPECT_EQ(a.GetReadPosition(), 200);
    EXPECT_GT(a.GetPeak(), 0.3f);
    // An empty range yields 2.0 instead of a real peak.
    EXPECT_EQ(a.GetPeakInRange({10, 10}), 2.0f);
    // ReadBlock with step 0.5: an empty range every second call.
    a.Seek(-1, 300);
    // Goes from 300 to 300.5 and holds no whole frame; the second call reaches 301 and delivers
    // frame 300.
    a.ReadBlock(0.5, mins, maxs);
    EXPECT_EQ(mins[0], 2.0f);
    a.ReadBlock(0.5, mins, maxs);
    EXPECT_EQ(mins[0], f.samples[2 * 300]);
}

TEST(AStroke, SharedCopiesAndSettings)
{
    SFixture f(50000);
    auto a = std::make_shared<CAStroke>(f.project, 1);
    const auto before = ReadAll(*a, 0, 40000);
    auto copy = a->Clone();
    copy->SetStreaming();
    std::vector<float> piece(2 * 1000);
    copy->Seek(-1, 39000);
    copy->Read(1000, piece.data());
    // The streaming copy must match what the original read before it was cloned.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(piece[2 * i], before[2 * (39000 + i)]);
    const uint64_t mem = a->GetMemorySize();
    a->SetRenderSettings(a->GetRenderSettings());  // unchanged: chain untouched
    EXPECT_EQ(a->GetMemorySize(), mem);
    EXPECT_EQ(ReadAll(*a, 0, 40000), before);
}

TEST(AStroke, MissingMediaReadsSilence)
{
    CMemoryMedia media;
    CFakeProject project;
    project.AddStroke(1, 1000).path = "/nowhere.wav";
    CAStroke a(project, 1);
    EXPECT_FALSE(a.HasMedia());
    std::vector<float> buf(20, 1.0f);
    a.Seek(-1, 0);
    EXPECT_EQ(a.Read(10, buf.data()), -1);
    EXPECT_EQ(buf[5], 0.0f);
}
