/*
 * Checks the filter elements and the list that runs them over interleaved stereo frames.
 * Coefficients and gains are compared with fixed numbers, while the other tests mostly process the
 * same noise in two ways and demand identical samples. That works because filter state is carried
 * from range to range, so ranges must be processed in ascending order, with the reset called
 * before the first. Frames before 0 pass through unchanged, which several tests use by starting at
 * negative frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/ElementList.h"

using namespace NAudio;

namespace {

constexpr double kRate = 35002.0;

// Steady-state gain in dB of a list at frequency f, measured on a sine.
double MeasureGainDb(CElementList& list, double f)
{
    const int n = 70004;
    std::vector<float> buf(2 * n);
    for (int i = 0; i < n; ++i)
        buf[2 * i] = buf[2 * i + 1] = float(0.25 * std::sin(2 * M_PI * f * i / kRate));
    // The last argument of ProcessRange is the frame number of the buffer's first frame, not an
    // offset into the buffer.
    list.ResetAtStart(0, n);
    list.ProcessRange(0, n, buf.data(), 0);
    double peak = 0;
    // The signal lasts two seconds, and the peak is taken from the second one, after the filter's
    // start-up transient has died away.
    for (int i = n / 2; i < n; ++i)
        peak = std::max(peak, double(std::fabs(buf[2 * i])));
    return 20 * std::log10(peak / 0.25);
}

// The order is the denominator, normalised to a leading 1, then the numerator: expected holds a1,
// a2, b0, b1, b2.
void ExpectCoefficients(const CBiquadBase& e, const double expected[5])
{
    const float* c = e.GetCoefficients();
    EXPECT_EQ(c[0], 1.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(c[i + 1], expected[i], 1e-6) << "coefficient " << i + 1;
}

// Both channels are drawn from one sequence, so left and right differ. Values lie within ±0.5, and
// a seed gives the same noise each time.
std::vector<float> Noise(int n, unsigned seed)
{
    std::vector<float> v(2 * n);
    for (auto& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = float(int(seed >> 8) - (1 << 23)) / float(1 << 24);
    }
    return v;
}

}  // namespace

// Values from an independent single-precision evaluation of the cookbook formulas.
TEST(FilterElements, CoefficientsAt35002Hz)
{
    CLowCut lc(kRate);
    lc.SetCutoff(50);
    const double lcExpected[] = {-1.9821291, 0.982208967, 0.991084516, -1.98216903, 0.991084516};
    ExpectCoefficients(lc, lcExpected);

    CLowpass lp(kRate);
    lp.SetCutoff(5000);
    // Unity gain at 0 Hz can be read off the numbers: the last three sum to 0.422573, and so does
    // 1 - 0.699888 + 0.122461.
    const double lpExpected[] = {-0.699887812, 0.122460745, 0.10564322, 0.21128644, 0.10564322};
    ExpectCoefficients(lp, lpExpected);

    CBand band(kRate);
    band.SetParams(1000, 6, 2);
    const double bandExpected[] = {-1.90758252, 0.938735247, 1.03048718, -1.90758252, 0.908248067};
    ExpectCoefficients(band, bandExpected);
}

TEST(FilterElements, ResponsesAtTheCorner)
{
    // A single section halves the amplitude at its corner, 20 log10(0.5) = -6.02 dB; two in series
    // leave a quarter, -12.04 dB.
    struct SCase {
        const char* name;
        void (CElementList::*add)(double);
        double corner, expectedDb;
    } cases[] = {
        {"low cut", &CElementList::AddLowCut, 200, -6.02},
        {"low cut x2", &CElementList::AddLowCut4, 200, -12.04},
        {"low pass", &CElementList::AddLowpass, 3000, -6.02},
        {"low pass x2", &CElementList::AddLowpass4, 3000, -12.04},
    };
    for (const auto& c : cases) {
        CElementList list(kRate);
        (list.*c.add)(c.corner);
        EXPECT_NEAR(MeasureGainDb(list, c.corner), c.expectedDb, 0.05) << c.name;
    }
    CElementList band(kRate);
    band.AddBand(1000, 6, 2);
    EXPECT_NEAR(MeasureGainDb(band, 1000), 6.0, 0.05);
    EXPECT_NEAR(MeasureGainDb(band, 12000), 0.0, 0.1);
}

TEST(FilterElements, NeutralElementsLeaveFramesUnchanged)
{
    const auto in = Noise(4000, 7);
    CElementList list(kRate);
    list.AddBand(1000, 0, 0.7);
    list.AddStereoImaging(1, 0, 0, 1);
    list.AddBandTimeVaryingGain(500, 12, 1, 0.01, 0.02);  // ends at frame 1050
    auto buf = in;
    list.ProcessRange(-2000, 2000, buf.data(), -2000);
    // Index i / 2 is the frame's place in the buffer, which starts at frame -2000. Frames 0 to
    // 1049 are left out of the comparison because the time-varying band is still active there.
    for (size_t i = 0; i < buf.size(); ++i) {
        const int frame = int(i / 2) - 2000;
        if (frame < 0 || frame >= 1050) {
            ASSERT_NEAR(buf[i], in[i], 1e-6) << "frame " << frame;
        }
    }
    // The 0 dB band and the identity image alone change nothing anywhere.
    CElementList neutral(kRate);
    neutral.AddBand(1000, 0, 0.7);
    neutral.AddStereoImaging(1, 0, 0, 1);
    buf = in;
    neutral.ProcessRange(0, 4000, buf.data(), 0);
    for (size_t i = 0; i < buf.size(); ++i)
        ASSERT_NEAR(buf[i], in[i], 1e-6);
}

TEST(FilterElements, ImageSwapAndStartDcRemover)
{
    CElementList swap(kRate);
    swap.AddStereoImaging(0, 1, 1, 0);
    float f[2] = {0.25f, -0.5f};
    swap.ProcessRange(0, 1, f, 0);
    EXPECT_EQ(f[0], -0.5f);
    EXPECT_EQ(f[1], 0.25f);

    CElementList dc(kRate);
    dc.AddStartDCRemover();
    std::vector<float> buf(2 * 12000, 0.3f);
    dc.ProcessRange(0, 12000, buf.data(), 0);
    EXPECT_EQ(buf[0], 0.0f);
    EXPECT_EQ(buf[1], 0.0f);
    // On a constant 0.3 the removal fades out: the offset is gone at frame 0, half of it is back
    // at 5500, and from 11000 on the samples are untouched.
    EXPECT_NEAR(buf[2 * 5500], 0.15f, 1e-4);
    EXPECT_EQ(buf[2 * 11000], 0.3f);
    EXPECT_EQ(buf[2 * 11999 + 1], 0.3f);
}

TEST(FilterElements, TimeVaryingBandFrames)
{
    CElementList list(kRate);
    list.AddBandTimeVaryingGain(1000, 6, 1, 0.1, 0.5);
    auto* e = dynamic_cast<CBandTimeVaryingGain*>(list.GetElement(0));
    ASSERT_NE(e, nullptr);
    // Times become whole frames by dropping the fraction: 0.1 s is 3500.2 frames, and attack plus
    // decay, 0.6 s, is 21001.2.
    EXPECT_EQ(e->GetAttackEnd(), 3500);
    EXPECT_EQ(e->GetDecayEnd(), 21001);
}

TEST(FilterElements, ChunkedRangesEqualTheUnionAndClonesContinue)
{
    const auto in = Noise(5000, 3);
    auto build = [] {
        CElementList l(kRate);
        l.AddStereoImaging(0.9, 0.1, 0.2, 0.8);
        l.AddLowCut4(80);
        l.AddBandTimeVaryingGain(700, -9, 1.4, 0.02, 0.05);
        l.AddBand(2500, 4, 0.8);
        l.AddLowpass4(9000);
        l.AddStartDCRemover();
        return l;
    };
    auto whole = in;
    auto l1 = build();
    l1.ResetAtStart(-100, 4900);
    l1.ProcessRange(-100, 4900, whole.data(), -100);

    auto chunked = in;
    auto l2 = build();
    // The splits are uneven on purpose of coverage: the chunk from -7 to 1 contains frame 0, where
    // the filters begin, and 333 falls inside the time-varying band's attack, which lasts 700
    // frames.
    int splits[] = {-100, -7, 1, 333, 2048, 4000, 4900};
    std::unique_ptr<CElementList> clone;
    for (int k = 0; k + 1 < 7; ++k) {
        l2.ResetAtStart(splits[k], splits[k + 1]);
        l2.ProcessRange(splits[k], splits[k + 1], chunked.data(), -100);
        // The copy is taken between two chunks and includes the filter state reached at frame
        // 2048. The original then runs on without affecting it.
        if (splits[k + 1] == 2048)
            clone = std::make_unique<CElementList>(l2);
    }
    EXPECT_EQ(whole, chunked);

    auto viaClone = in;
    // No reset comes first: the clone must continue from its copied state. Its buffer still holds
    // the raw input before frame 2048, so the comparison starts there.
    clone->ProcessRange(2048, 4900, viaClone.data(), -100);
    for (int i = 2048; i < 4900; ++i)
        ASSERT_EQ(viaClone[2 * (i + 100)], whole[2 * (i + 100)]);
}

// A corner above what the rate can carry must not make the output explode.
TEST(FilterElements, UnstableCornersAreLimited)
{
    CElementList list(kRate);
    // The limit is 0.49 * 35002 = 17151 Hz, so 20000 adds nothing, while 17000 below adds its two
    // sections.
    list.AddLowpass4(20000);  // at or above 0.49 fs: skipped
    EXPECT_EQ(list.GetCount(), 0u);
    list.AddLowpass4(17000);
    EXPECT_EQ(list.GetCount(), 2u);
    list.AddLowCut(30000);    // clamped below the limit
    list.AddBand(25000, 6, 0);  // corner clamped, Q given a minimum
    list.AddBand(1000, 3, -1);
    list.AddLowCut(-5);
    auto buf = Noise(35002, 11);
    list.ResetAtStart(0, 35002);
    list.ProcessRange(0, 35002, buf.data(), 0);
    for (float v : buf)
        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 100.0f);
}

TEST(FilterElements, NegativeFramesAndResetRules)
{
    CElementList list(kRate);
    list.AddLowCut(100);
    list.AddStartDCRemover();
    std::vector<float> buf = {0.5f, 0.5f, 0.5f, 0.5f};
    list.ProcessRange(-2, 0, buf.data(), -2);
    EXPECT_EQ(buf, std::vector<float>(4, 0.5f));
    // A range starting after frame 0 does not reset the state.
    auto in = Noise(100, 5);
    auto a = in, b = in;
    CElementList l1(kRate), l2(kRate);
    l1.AddLowCut(100);
    l2.AddLowCut(100);
    l1.ProcessRange(0, 100, a.data(), 0);
    l2.ProcessRange(0, 50, b.data(), 0);
    // If this call cleared the state, b would part from a at frame 50.
    l2.ResetAtStart(50, 100);
    l2.ProcessRange(50, 100, b.data(), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(l2.GetProcessedEnd(), 100);
}

// Sections run as one cascade give exactly the frames and states of running each section over
// the block in turn, for cascades shorter and longer than a pass and blocks shorter than the
// cascade, across 0 dB bands and from negative frames.
TEST(FilterElements, CascadeEqualsSectionBySection)
{
    for (int sections : {1, 3, 5, 11, 19}) {
        for (int block : {1, 4, 300, 4096}) {
            SCOPED_TRACE(testing::Message() << sections << " sections, blocks of " << block);
            CElementList list(kRate);
            for (int k = 0; k < sections; ++k) {
                // The kinds alternate so that neighbouring sections differ. The low-pass corners
                // fall from 14400 to 9900 Hz, under the limit at which a section is skipped, so
                // the list holds as many sections as asked for.
                if (k % 3 == 0)
                    list.AddLowCut(30.0 + 10 * k);
                else if (k % 3 == 1)
                    list.AddBand(500.0 * k, k == 4 ? 0.0 : 3.0 - k, 0.8);
                else
                    list.AddLowpass(15000.0 - 300 * k);
            }
            // Copied before anything is processed, so both lists start from the same state.
            CElementList separate(list);
            const int n = 9000;
            auto a = Noise(n, 5), b = a;
            for (int first = -block / 2; first < n - 50; first += block) {
                const int end = std::min(first + block, n - 50);
                list.ResetAtStart(first, end);
                list.ProcessRange(first, end, a.data(), -50);
                separate.ResetAtStart(first, end);
                for (size_t e = 0; e < separate.GetCount(); ++e)
                    separate.GetElement(e)->ProcessBlock(first, end, b.data() + 2 * (first + 50));
            }
            ASSERT_EQ(a, b);
        }
    }
}

// The image matrix over blocks of every parity, from negative and positive frames, gives
// exactly what it gives frame by frame (frames before 0 pass unchanged).
TEST(FilterElements, ImageBlocksEqualFrameByFrame)
{
    for (int first : {-3, -1, 0, 5}) {
        for (int length : {1, 2, 3, 4, 17, 1000}) {
            SCOPED_TRACE(testing::Message() << length << " frames from " << first);
            CElementList block(kRate), single(kRate);
            block.AddStereoImaging(0.9, 0.1, 0.13, 0.77);
            single.AddStereoImaging(0.9, 0.1, 0.13, 0.77);
            auto a = Noise(length, 11), b = a;
            // ProcessBlock takes a pointer to the frame first itself, unlike ProcessRange, which
            // is told where the buffer begins. With first = -3 and length 4, three frames stay as
            // they are and frame 0 goes through the matrix.
            block.GetElement(0)->ProcessBlock(first, first + length, a.data());
            for (int i = 0; i < length; ++i)
                single.GetElement(0)->Process(first + i, b.data() + 2 * i);
            ASSERT_EQ(a, b);
        }
    }
}
