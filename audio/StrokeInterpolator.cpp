/*
 * Resamples a sequentially read source into stereo frames at a variable step. Read splits a
 * request into pieces; for each one ReadPiece lays out a window of source frames, has Fill load it
 * from the history and then the source, and sums the weighted frames around each output position.
 * Position and history carry over between pieces, so a jump has to go through Restart.
 */
#include "audio/StrokeInterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/AData.h"
#include "audio/Bessel.h"

namespace NAudio {

namespace {

constexpr double kCutoff = 0.827748;  // of the source's Nyquist frequency
constexpr double kKaiserBeta = 8.0;
// Point i lies i / 512 frames from the centre, so h[512] weighs a frame one whole frame away. At i
// = 0 sin(t) / t would be 0 / 0, hence the fixed 1.
std::array<float, CStrokeInterpolator::kKernelSize> MakeKernel()
{
    std::array<float, CStrokeInterpolator::kKernelSize> h{};
    const double pi = std::acos(-1.0);
    const double norm = BesselI0(kKaiserBeta);
    for (int i = 0; i < CStrokeInterpolator::kKernelSize; ++i) {
        const double x = double(i) / CStrokeInterpolator::kPhases;  // frames from the centre
        const double t = pi * kCutoff * x;
        const double sinc = i == 0 ? 1.0 : std::sin(t) / t;
        const double r = x / CStrokeInterpolator::kHalfWidth;
        const double w = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
        h[size_t(i)] = float(kCutoff * sinc * w);
    }
    h.back() = 0.0f;  // the kernel ends at the half-width
    return h;
}

}  // namespace

const std::array<float, CStrokeInterpolator::kKernelSize>& CStrokeInterpolator::Kernel()
{
    static const auto kernel = MakeKernel();
    return kernel;
}

void CStrokeInterpolator::Restart(double frame)
{
    m_position = frame;
    m_consumed.store(int64_t(frame), std::memory_order_release);
    m_historyValid = false;
}

int CStrokeInterpolator::Read(float* out, int32_t n, double step)
{
    step = std::clamp(step, 0.0, kMaxStep);
    // A piece of k frames needs at most k * step + 33 window frames.
    const int32_t most = std::max<int32_t>(1, int32_t((kWindowFrames - 34) / std::max(step, 1e-9)));
    int state = kReadOk;
    while (n > 0) {
        const int32_t k = std::min(n, most);
        const int r = ReadPiece(out, k, step);
        if (r != kReadOk && state != kReadPastStop)
            state = r;
        out += size_t(k) * 2;
        n -= k;
    }
    return state;
}

// Frames still in the history are copied and only the rest is asked of the source, which cannot
// deliver a frame twice.
int CStrokeInterpolator::Fill(int64_t a, int64_t from, int64_t b)
{
    if (m_historyValid && from >= m_historyFirst && from <= m_historyLast) {
        const int64_t last = std::min(m_historyLast, b);
        std::memcpy(Slot(from, a), &m_history[size_t(from - m_historyFirst) * 2],
                    size_t(last - from + 1) * 2 * sizeof(float));
        from = last + 1;
    }
    if (from > b)
        return kReadOk;
    const int32_t count = int32_t(b - from + 1);
    float* p = Slot(from, a);
    const int state = m_source->Read(count, p);
    if (m_source->GetChannelCount() == 1) {  // one value per frame: spread to both halves
        // Runs backwards because the values sit packed at the front: frame 2 moves from p[2] to
        // p[4] and p[5] before frame 1 overwrites p[2].
        for (int32_t i = count - 1; i >= 0; --i)
            p[2 * i] = p[2 * i + 1] = p[i];
    }
    return state;
}

int CStrokeInterpolator::ReadPiece(float* out, int32_t n, double step)
{
    const int64_t a = int64_t(std::floor(m_position)) - kHalfWidth;
    const int64_t b = int64_t(std::ceil(m_position + n * step)) + kHalfWidth;
    int64_t from = a;
    // Position 0 gives a = -15: the 15 slots before frame 0 become silence.
    if (a < 0) {
        const int64_t zeros = std::min<int64_t>(-a, b - a + 1);
        std::memset(Slot(a, a), 0, size_t(zeros) * 2 * sizeof(float));
        from = 0;
    }
    const int state = Fill(a, from, b);
    const float* h = Kernel().data();
    for (int32_t i = 0; i < n; ++i) {
        const int64_t ip = int64_t(m_position);
        // Position 10.75 gives ip = 10 and g = 384: frame 10 is 0.75 frames away and takes h[384],
        // frame 11 is 0.25 away and takes h[128].
        const int g = int((m_position - double(ip)) * kPhases);
        float left = 0.0f, right = 0.0f;
        const float* f = Slot(ip - (kHalfWidth - 1), a);
        for (int j = kHalfWidth - 1; j >= 0; --j, f += 2) {  // frames ip - 14 ... ip
            const float w = h[g + kPhases * j];
            left += w * f[0];
            right += w * f[1];
        }
        for (int j = 0; j < kHalfWidth; ++j, f += 2) {  // frames ip + 1 ... ip + 15
            const float w = h[kPhases - g + kPhases * j];
            left += w * f[0];
            right += w * f[1];
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
        m_position += step;
    }
    // Ten frames at step 1 from position 100 keep frames 94 to 125; the next window starts at 95,
    // so the history covers its overlap.
    m_historyFirst = b - (kHistoryFrames - 1);
    m_historyLast = b;
    std::memcpy(m_history.data(), Slot(m_historyFirst, a), sizeof(float) * 2 * kHistoryFrames);
    m_historyValid = true;
    m_consumed.store(int64_t(m_position), std::memory_order_release);
    return state;
}

}  // namespace NAudio
