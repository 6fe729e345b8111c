/*
 * Checks resampling at two levels. The StrokeInterpolator tests read a synthetic source whose
 * sample values reveal the frame number, so window weights, frame order and read counts can be
 * verified exactly. The AudioElement tests build sine strokes through the fixture and examine the
 * interleaved stereo output for pitch, level, channel equality and independence from the read
 * size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ElementFixture.h"
#include "audio/StrokeInterpolator.h"

using namespace NAudio;
using VaskTest::MakeSine;
using VaskTest::MeasureFrequency;
using VaskTest::SElementFixture;

namespace {

// Delivers frame k as the value k + 1 on both channels and counts every frame it hands out.
class CCountingSource : public CAData {
public:
    explicit CCountingSource(int channels = 2) : m_channels(channels) {}
    uint32_t Seek(int, int32_t frame) override { return uint32_t(next = frame); }
    void EndRead() override {}
    int ReadAt(int, int32_t, float*) override { return 0; }
    int Read(int32_t frames, float* out) override
    {
        for (int32_t i = 0; i < frames; ++i, ++next) {
            // The table has one counter for each frame below GetEndFrame, and there is no bounds
            // check, so a test must stay under 1 << 20 source frames.
            ++reads[size_t(next)];
            for (int c = 0; c < m_channels; ++c)
                *out++ = float(next + 1);
        }
        return 0;
    }
    int ReadBlock(double, float*, float*) override { return 0; }
    int32_t GetBeginFrame() const override { return 0; }
    int32_t GetEndFrame() const override { return 1 << 20; }
    double GetSampleRate() const override { return 35002.0; }
    int GetChannelCount() const override { return m_channels; }
    int32_t GetCycleLength() const override { return -1; }
    float GetPeak() override { return 0.0f; }
    float GetPeakInRange(SFrameRange) override { return 0.0f; }
    int32_t ToFrame(double p) const override { return int32_t(p); }
    double ToSourcePos(int32_t f) const override { return f; }

    int32_t next = 0;
    std::vector<int> reads = std::vector<int>(1 << 20);

private:
    int m_channels;
};

}  // namespace

TEST(StrokeInterpolator, KernelRows)
{
    const auto& h = CStrokeInterpolator::Kernel();
    // 7681 is 15 * 512 + 1: the tests below step 512 entries per source frame, out to a distance
    // of 15 frames, with both ends included.
    ASSERT_EQ(h.size(), 7681u);
    const struct {
        int i;
        double value;
    } rows[] = {{0, 0.827748}, {256, 0.610952}, {512, 0.161347}, {1024, -0.131508}, {7679, 0.0000478150}};
    for (const auto& r : rows)
        EXPECT_NEAR(h[size_t(r.i)], r.value, 1e-4) << "h(" << r.i << ")";
    EXPECT_EQ(h[7680], 0.0f);
}

// Reads of every size, including ones whose window would not fit at once, take every
// source frame exactly once and in order.
TEST(StrokeInterpolator, EverySourceFrameIsReadOnce)
{
    // Covers steps below, at and above one source frame per output frame; 0.73 and 1.46 are close
    // to 35002 / 48000 and 35002 / 24000, the ratios of the element tests.
    for (double step : {0.73, 1.0, 1.46, 2.0, 3.7}) {
        SCOPED_TRACE(step);
        CCountingSource src;
        CStrokeInterpolator reader(src);
        std::vector<float> out(2 * 8192);
        int64_t total = 0;
        // The reads add up to 21310 output frames. At step 3.7 that is about 78847 source frames,
        // well inside the counter table.
        for (int n : {1, 17, 512, 8192, 4096, 300, 8192}) {
            ASSERT_EQ(reader.Read(out.data(), n, step), 0);
            total += n;
        }
        const double position = double(total) * step;
        EXPECT_NEAR(double(reader.GetPosition()), position, 1.0);
        // Frames up to the last window's end were read once; none twice, none skipped.
        const int32_t last = src.next;
        // next is one past the last frame read, and the window reaches about 15 frames beyond the
        // position, so the source must have been read at least that far.
        EXPECT_GE(last, int32_t(position) + 15);
        EXPECT_TRUE(std::all_of(src.reads.begin(), src.reads.begin() + last, [](int r) { return r == 1; }));
        EXPECT_TRUE(std::all_of(src.reads.begin() + last, src.reads.end(), [](int r) { return r == 0; }));
    }
}

TEST(StrokeInterpolator, FirstFramesSeeZerosBeforeTheSource)
{
    CCountingSource src;
    CStrokeInterpolator reader(src);
    float out[4];
    // Step 0.5 puts the two output frames at source positions 0 and 0.5, one on a frame and one
    // halfway between two.
    reader.Read(out, 2, 0.5);
    const auto& h = CStrokeInterpolator::Kernel();
    // Position 0: frames -14 ... -1 are zeros, frame k (k = 0 ... 15) holds k + 1.
    double expect0 = 0.0, expect1 = 0.0;
    // At k = 15 the index is 7680, where the kernel is zero, so the outermost frame adds nothing
    // at a whole position.
    for (int k = 0; k <= 15; ++k)
        expect0 += h[size_t(512 * k)] * (k + 1);
    // Position 0.5 (phase 256): frame 0 weighs h(256), frame k > 0 weighs h(256 + 512 (k - 1)).
    expect1 = h[256] * 1.0;
    for (int k = 1; k <= 15; ++k)
        expect1 += h[size_t(256 + 512 * (k - 1))] * (k + 1);
    // Output is interleaved stereo, so out[0] and out[2] are the left samples of the two frames.
    EXPECT_NEAR(out[0], expect0, 1e-4);
    EXPECT_NEAR(out[2], expect1, 1e-4);
    EXPECT_EQ(out[0], out[1]);
}

TEST(StrokeInterpolator, MonoSourceFillsBothHalves)
{
    CCountingSource src(1);
    CStrokeInterpolator reader(src);
    std::vector<float> out(2 * 600);
    reader.Read(out.data(), 600, 1.3);
    for (size_t i = 0; i < 600; ++i)
        ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
    // The source is a rising ramp, so later output must be larger. This rules out silence, which
    // would pass the equality check above.
    EXPECT_GT(out[2 * 400], out[2 * 399]);
}

TEST(AudioElement, MonoStrokePlaysOnBothChannels)
{
    SElementFixture f;
    f.Add(1, MakeSine(40000, 1, 440.0, 35002.0), 1);
    auto e = f.Element(0, 48000.0);
    EXPECT_EQ(e->GetChannels(), 1);
    e->SetTranspose(0);
    std::vector<float> out(2 * 4800);
    // 4800 frames at 48000 Hz use about 3500 source frames, so the 40000-frame stroke does not run
    // out.
    EXPECT_EQ(e->Read(out.data(), 4800), 0);
    float peak = 0.0f;
    for (size_t i = 0; i < 4800; ++i) {
        ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
        peak = std::max(peak, std::fabs(out[2 * i]));
    }
    // Two silent channels would also be equal, so a minimum level is required too.
    EXPECT_GT(peak, 0.4f);
}

// A 1 kHz stroke at 35002 Hz read for a 48 kHz device, with transpositions.
TEST(AudioElement, PitchAtTheDeviceRate)
{
    const struct {
        int cents, semitones;
        // Expected pitch is 1000 * 2^(cents / 1200 + semitones / 12): 100 cents give 1059.4631 Hz
        // and 12 semitones give 2000 Hz. The tolerance doubles with the octave, staying the same
        // relative to the pitch.
        double hz, tolerance;
    } cases[] = {{0, 0, 1000.0, 0.05}, {100, 0, 1059.4631, 0.05}, {0, 12, 2000.0, 0.1}};
    SElementFixture f;
    // Long enough for the octave case: 48000 output frames at twice the pitch consume about 70004
    // source frames.
    f.Add(1, MakeSine(120000, 2, 1000.0, 35002.0), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        auto e = f.Element(0, 48000.0);
        e->SetTranspose(c.cents);
        e->SetPlayRange(false, 0, -1, c.semitones);
        std::vector<float> out(2 * 48000);
        ASSERT_EQ(e->Read(out.data(), 48000), 0);
        EXPECT_NEAR(MeasureFrequency(out, 2, 48000.0), c.hz, c.tolerance);
        // Dropping the first sample shifts the interleaving by one, so the same measurement now
        // sees the right channel.
        EXPECT_NEAR(MeasureFrequency(std::vector<float>(out.begin() + 1, out.end()), 2, 48000.0), c.hz,
                    c.tolerance);
    }
}

TEST(AudioElement, GainAndLongReadsComeOutWhole)
{
    SElementFixture f;
    f.Add(1, MakeSine(60000, 2, 300.0, 35002.0), 2);
    // Both elements play the same stroke with equal settings, each from its own start, so only the
    // size of the reads differs.
    auto whole = f.Element(0, 24000.0), pieces = f.Element(0, 24000.0);
    for (auto* e : {whole.get(), pieces.get()}) {
        e->SetTranspose(0);
        e->SetGain(0.5);
    }
    EXPECT_NEAR(whole->GetRateStep(), 35002.0 / 24000.0, 1e-12);
    std::vector<float> a(2 * 8192), b(2 * 8192);
    ASSERT_EQ(whole->Read(a.data(), 8192), 0);
    // Eight reads of 1024 frames fill the same length; the offset is 2 * i because each frame
    // holds two samples.
    for (int i = 0; i < 8192; i += 1024)
        ASSERT_EQ(pieces->Read(b.data() + 2 * i, 1024), 0);
    // Equality is exact, without tolerance: a position or window disturbed at a read boundary
    // would show up as a differing sample.
    EXPECT_EQ(a, b);
    // Compares by magnitude so that a negative extreme counts as the peak as well.
    const float peak = std::fabs(*std::max_element(a.begin(), a.end(), [](float x, float y) {
        return std::fabs(x) < std::fabs(y);
    }));
    EXPECT_NEAR(peak, 0.25f, 0.01f);
}
