// The folded peak against the plain running maximum it replaces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "audio/SampleMinMax.h"

namespace NAudio {
namespace {

float PlainPeak(const std::vector<float>& v, float peak)
{
    for (float x : v)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

// Lengths around the lanes' width, NaN and infinite samples at the start, in the lanes and in
// the tail, negative zeros, and a starting peak that is or is not beaten.
TEST(SamplePeak, FoldEqualsThePlainRunningMaximum)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    struct SCase {
        size_t count;
        float start;
        std::vector<std::pair<size_t, float>> set;  // index, value
        bool zeros = false;                          // -0 elsewhere instead of noise
    } cases[] = {
        {0, 0.0f, {}},
        {0, 0.7f, {}},
        {1, 0.0f, {{0, -0.25f}}},
        {7, 0.0f, {{6, -0.9f}}},
        {8, 0.0f, {{0, nan}, {3, -0.0f}}},
        {9, 0.2f, {{8, nan}}},
        {17, 5.0f, {}},
        {1000, 0.0f, {{0, nan}, {500, -3.5f}, {999, nan}}},
        {1003, 0.0f, {{1001, -inf}}},
        {64, 0.0f, {{6, 0.0f}}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " samples from " << c.start);
        std::vector<float> v(c.count);
        for (float& x : v)
            x = c.zeros ? -0.0f : value(random);
        for (auto [i, x] : c.set)
            v[i] = x;
        const float got = FoldPeak(v.data(), v.size(), c.start);
        const float want = PlainPeak(v, c.start);
        EXPECT_EQ(std::signbit(got), std::signbit(want));
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace NAudio
