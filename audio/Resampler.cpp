#include "audio/Resampler.h"

#include <cmath>

namespace NAudio {

namespace {

// Dot products of 32 interleaved stereo frames with two doubled coefficient rows, in eight
// partial sums each so that the loop vectorises; left is the even lanes, right the odd.
inline void DotRows(const float* s, const float* r0, const float* r1, float out0[2], float out1[2])
{
    float a0[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float a1[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int j = 0; j < 64; j += 8)
        for (int m = 0; m < 8; ++m) {
            a0[m] += s[j + m] * r0[j + m];
            a1[m] += s[j + m] * r1[j + m];
        }
    out0[0] = (a0[0] + a0[2]) + (a0[4] + a0[6]);
    out0[1] = (a0[1] + a0[3]) + (a0[5] + a0[7]);
    out1[0] = (a1[0] + a1[2]) + (a1[4] + a1[6]);
    out1[1] = (a1[1] + a1[3]) + (a1[5] + a1[7]);
}

}  // namespace

void ResampleFrames(const SResampleBank& bank, const float* src, int srcFirst, double start,
                    double ratio, int first, int end, float* out)
{
    const int half = int(bank.taps / 2);
    const double phases = bank.phases;
    for (int i = first; i < end; ++i, out += 2) {
        const double e = ResamplePosition(start, ratio, i);
        const double fl = std::floor(e);
        const double pos = (e - fl) * phases;
        uint32_t p = uint32_t(pos);
        if (p >= bank.phases)
            p = bank.phases - 1;
        const float t = float(pos - p);
        const long g = long(fl) - (half - 1);
        const float* s = src + 2 * (g - srcFirst);
        float y0[2], y1[2];
        DotRows(s, bank.StereoRow(p), bank.StereoRow(p + 1), y0, y1);
        out[0] = y0[0] + t * (y1[0] - y0[0]);
        out[1] = y0[1] + t * (y1[1] - y0[1]);
    }
}

void ResampleNearest(const float* src, int srcFirst, double start, double ratio, int first,
                     int end, float* out)
{
    for (int i = first; i < end; ++i, out += 2) {
        const long k = long(std::floor(ResamplePosition(start, ratio, i) + 0.5));
        const float* s = src + 2 * (k - srcFirst);
        out[0] = s[0];
        out[1] = s[1];
    }
}

}  // namespace NAudio
