/*
 * Checks resampling in stages, from the filter's prototype curve through the coefficient rows cut
 * from it to whole signals. The prototype is tested against fixed values, then each bank's rows
 * against the prototype. A sine sent through ResampleFrames is judged by a least-squares fit,
 * which yields its frequency and the noise left over. ResampleNearest, which uses no bank, is
 * compared with source frames directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/ResampleBank.h"
#include "audio/Resampler.h"

using namespace NAudio;

TEST(ResampleBank, PrototypeValuesOfTheThreeBanks)
{
    // The prototype has 512 entries per source frame, so these are its values at the centre and
    // one and two frames away. They are given to six decimals, hence the tolerance of 1e-6.
    struct SCase {
        int bank;
        double h0, h512, h1024;
    } cases[] = {
        {0, 0.827746, 0.161263, -0.131461},
        {1, 0.760491, 0.213949, -0.148550},
        {2, 0.380246, 0.291161, 0.101743},
    };
    for (const auto& c : cases) {
        const auto h = BuildResamplePrototype(ResamplePrototypeCutoff(c.bank));
        SCOPED_TRACE(c.bank);
        EXPECT_NEAR(h[0], c.h0, 1e-6);
        EXPECT_NEAR(h[512], c.h512, 1e-6);
        EXPECT_NEAR(h[1024], c.h1024, 1e-6);
        // 7680 is 15 * 512, the far end of one half of a 30-tap filter, where the curve must have
        // died away.
        EXPECT_NEAR(h[7680], 0.0, 1e-3);
    }
}

TEST(ResampleBank, RowsFollowThePrototypeAndSumToOne)
{
    for (int b = 0; b < 3; ++b) {
        const auto& bank = GetResampleBank(b);
        const auto h = BuildResamplePrototype(ResamplePrototypeCutoff(b));
        ASSERT_EQ(bank.phases, 512u);
        ASSERT_EQ(bank.taps, 30u);
        // Phase 0: tap 14 is the centre, tap 15 one frame after it.
        EXPECT_EQ(bank.Row(0)[14], h[0]);
        EXPECT_EQ(bank.Row(0)[15], h[512]);
        // Phase p lies p/512 of a frame past tap 14, so tap 14 takes h[p] and tap 15 takes h[512 -
        // p]: for phase 100, h[100] and h[412].
        EXPECT_EQ(bank.Row(100)[15], h[412]);
        EXPECT_EQ(bank.Row(100)[14], h[100]);
        for (uint32_t p = 0; p < bank.phases; ++p) {
            double sum = 0;
            for (int k = 0; k < 32; ++k)
                sum += bank.Row(p)[k];
            // A sum of one keeps a constant signal at its level whatever the phase. The loop also
            // adds entries 30 and 31, the padding after the 30 taps, which must be zero.
            EXPECT_NEAR(sum, 1.0, 0.00011) << "bank " << b << " phase " << p;
            EXPECT_EQ(bank.Row(p)[30], 0.0f);
            EXPECT_EQ(bank.Row(p)[31], 0.0f);
            // The stereo row holds every coefficient twice, once per channel, so tap 7 sits at 14
            // and 15.
            EXPECT_EQ(bank.StereoRow(p)[2 * 7 + 1], bank.Row(p)[7]);
        }
    }
    EXPECT_EQ(ResampleBankForRate(44100), 0);
    EXPECT_EQ(ResampleBankForRate(48000), 1);
    EXPECT_EQ(ResampleBankForRate(96000.5), 2);
    EXPECT_EQ(ResampleBankForRate(22050), 0);
}

namespace {

// Residual of the best four-parameter sine fit (DC, sin, cos at frequency f) over x.
double FitResidual(const std::vector<double>& x, double f, double rate, double* amplitude)
{
    // Columns 0 to 2 hold the normal equations for DC, sine and cosine, column 3 their right-hand
    // side. The frequency is the fourth parameter and is left to the caller to search.
    double m[4][5] = {};
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        const double w = 2 * M_PI * f * double(i) / rate;
        const double b[4] = {1.0, std::sin(w), std::cos(w), 0};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[r][c] += b[r] * b[c];
            m[r][3] += b[r] * x[i];
        }
    }
    // Gaussian elimination on the 3x3 normal equations.
    for (int c = 0; c < 3; ++c)
        for (int r = c + 1; r < 3; ++r) {
            // Rows are not swapped, so f must keep the three functions independent. At f = 0 the
            // sine is zero throughout and its pivot would be zero.
            const double k = m[r][c] / m[c][c];
            for (int j = c; j < 4; ++j)
                m[r][j] -= k * m[c][j];
        }
    double p[3];
    for (int r = 2; r >= 0; --r) {
        double s = m[r][3];
        for (int j = r + 1; j < 3; ++j)
            s -= m[r][j] * p[j];
        p[r] = s / m[r][r];
    }
    // Sine and cosine parts combine to an amplitude that does not depend on phase: 0.3 and 0.4
    // give 0.5.
    if (amplitude)
        *amplitude = std::hypot(p[1], p[2]);
    double res = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 2 * M_PI * f * double(i) / rate;
        const double d = x[i] - (p[0] + p[1] * std::sin(w) + p[2] * std::cos(w));
        res += d * d;
    }
    return res;
}

}  // namespace

TEST(Resampler, SineTo35002HzKeepsFrequencyAndIsClean)
{
    // ratio is source frames per output frame, here about 1.26, so output frame 100 reads near
    // source frame 126.
    const double inRate = 44100.0, outRate = 35002.0, ratio = inRate / outRate;
    const int srcFrames = 44100 * 2;
    std::vector<float> src(2 * srcFrames);
    for (int i = 0; i < srcFrames; ++i)
        src[2 * i] = src[2 * i + 1] = float(0.5 * std::sin(2 * M_PI * 1000.0 * i / inRate));
    // Skip the filter's edges: output frames whose taps all lie inside the source.
    const int first = 100, end = int((srcFrames - 100) / ratio);
    std::vector<float> out(2 * (end - first));
    ResampleFrames(GetResampleBank(0), src.data(), 0, 0.0, ratio, first, end, out.data());
    std::vector<double> left(end - first);
    for (int i = 0; i < end - first; ++i) {
        left[i] = out[2 * i];
        // Both channels carry the same input and must come out bit for bit equal, so fitting the
        // left one is enough.
        ASSERT_EQ(out[2 * i], out[2 * i + 1]);
    }
    // Golden-section search for the frequency of the best fit.
    double a = 999.9, b = 1000.1;
    // Each step keeps about 0.618 of the bracket, so 60 steps shrink 0.2 Hz to rounding level. The
    // search relies on the residual having a single minimum between a and b.
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int it = 0; it < 60; ++it) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (FitResidual(left, c, outRate, nullptr) < FitResidual(left, d, outRate, nullptr))
            b = d;
        else
            a = c;
    }
    const double f = (a + b) / 2;
    EXPECT_NEAR(f, 1000.0, 0.01);
    double amp = 0;
    const double res = FitResidual(left, f, outRate, &amp);
    // Mean squared residual over the sine's power, amp squared / 2. For an amplitude of 0.5 that
    // power is 0.125, so -80 dB allows a mean square of 1.25e-9.
    const double thdn = 10 * std::log10((res / left.size()) / (amp * amp / 2));
    // Quantising the phase to 1/512 of a source frame (no interpolation between phases)
    // puts the floor near -81 dB.
    EXPECT_LT(thdn, -80.0) << thdn;
}

TEST(Resampler, RatioOneAndNearestCopySourceFrames)
{
    std::vector<float> src(2 * 200);
    for (int i = 0; i < 400; ++i)
        src[i] = float(i);
    std::vector<float> out(2 * 10);
    // At ratio 1 the fraction stays 0.4 for every frame, so each position rounds down to 50 + i.
    ResampleNearest(src.data(), 0, 50.4, 1.0, 0, 10, out.data());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[2 * i], src[2 * (50 + i)]);
    // Output may start at a negative index: frame -5 lies at 50 - 5 * 2 = 40 and is written to the
    // front of out.
    ResampleNearest(src.data(), 0, 50.0, 2.0, -5, 5, out.data());
    EXPECT_EQ(out[0], src[2 * 40]);
}

// Against the per-frame rule (the source frame nearest each position), bit for bit: whole
// starts at ratio 1 (copied as a block) and the starts and ratios that take the rule itself.
TEST(ResampleNearest, EveryStartGivesTheNearestSourceFrames)
{
    struct SCase {
        double start, ratio;
        long srcFirst;
        int first, end;
    };
    // The starts include a tie (49.5 goes up to 50) and the value just below it (down to 49),
    // whole starts outside the range of int, and an empty range. srcFirst keeps the frames read
    // inside the 400 available.
    const SCase cases[] = {
        {0.0, 1.0, 0, 0, 64},          {7.0, 1.0, 0, 3, 40},       {-5.0, 1.0, -20, 2, 30},
        {100.0, 1.0, 90, -4, 50},      {49.5, 1.0, 0, 0, 64},      {49.499999999999993, 1.0, 0, 0, 64},
        {12.25, 1.0, 0, 0, 64},        {30.0, 0.5, 0, 0, 64},      {30.0, 1.0000001, 0, 0, 64},
        {2147483650.0, 1.0, 2147483640L, 0, 20}, {-2147483660.0, 1.0, -2147483648L, 20, 40}, {8.0, 1.0, 0, 5, 5},
    };
    std::vector<float> src(2 * 400);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = float(i) * 0.5f - 3.0f;
    for (const SCase& c : cases) {
        const int n = std::max(0, c.end - c.first);
        // One extra frame of -99 follows the output, so a write past the end makes the vectors
        // differ.
        std::vector<float> got(2 * size_t(n) + 2, -99.0f), want(2 * size_t(n) + 2, -99.0f);
        for (int i = c.first; i < c.end; ++i) {
            const long k = long(std::floor(ResamplePosition(c.start, c.ratio, i) + 0.5));
            want[2 * size_t(i - c.first)] = src[2 * size_t(k - c.srcFirst)];
            want[2 * size_t(i - c.first) + 1] = src[2 * size_t(k - c.srcFirst) + 1];
        }
        // The buffer holds source frames [srcFirst, srcFirst + 400).
        ResampleNearest(src.data(), int(c.srcFirst), c.start, c.ratio, c.first, c.end, got.data());
        EXPECT_EQ(got, want) << "start " << c.start << " ratio " << c.ratio;
    }
}
