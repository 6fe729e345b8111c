// Zero-crossing searches and the cycle measurement of an audio stroke.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "audio/AStroke.h"
#include "audio/BlockBuffer.h"
#include "audio/SearchBuffers.h"
#include "audio/VectorEqualizer.h"

namespace NAudio {

namespace {

constexpr int32_t kInitialSearchFloats = 20480;
constexpr int kMaxCycleCrossings = 50;

float* Grown(std::vector<float>& buffer, int32_t floats)
{
    if (buffer.size() < size_t(floats))
        buffer.resize(size_t(std::max(floats, kInitialSearchFloats)));
    return buffer.data();
}

std::vector<float>& ForwardStore()
{
    static std::vector<float> buffer(kInitialSearchFloats);
    return buffer;
}

std::vector<float>& BackwardStore()
{
    static std::vector<float> buffer(kInitialSearchFloats);
    return buffer;
}

// The search windows of one call. Where the stroke renders each frame by its position alone,
// a window's frames are cut, as a scan reaches them, from one region of the first channel
// that grows to cover them: overlapping windows (those of a crossing and its neighbours a
// period apart) are rendered once, and only as far as the scans go. Otherwise each window
// is read whole and afresh, in the order of the searches.
class CSearchWindows {
public:
    explicit CSearchWindows(CAStroke& stroke) : m_stroke(stroke), m_keep(stroke.RendersFramesAlone()) {}

    // Makes frames [first, first + n) the current window; `scratch` (n floats) takes a
    // window read afresh.
    void Open(int32_t first, int32_t n, float* scratch)
    {
        m_window = first;
        m_fresh = !m_keep || int64_t(first) + n > INT32_MAX;
        m_scratch = scratch;
        if (m_fresh)
            Render(first, n, scratch);
    }

    // Frames [k0, k1) of the current window (indices from its first frame).
    const float* Frames(int32_t k0, int32_t k1)
    {
        if (m_fresh)
            return m_scratch + k0;
        const int32_t a = m_window + k0, b = m_window + k1;
        Cover(a, b);
        return m_frames.data() + (int64_t(a) - m_first);
    }

private:
    // Frames rendered beyond what a scan asks for when the region grows (the next crossing's
    // window usually lies a period further on).
    static constexpr int32_t kAhead = 2048;
    // Beyond this many frames the region starts again from the frames asked for.
    static constexpr int64_t kMostFrames = int64_t(1) << 21;

    void Render(int32_t first, int32_t n, float* out)
    {
        m_stroke.Seek(0, first);
        m_stroke.Read(n, out);
        m_stroke.EndRead();
    }

    void Cover(int32_t a, int32_t b)
    {
        if (m_first < m_end && a >= m_first && b <= m_end)
            return;
        if (m_first >= m_end || int64_t(std::max(b, m_end)) - std::min(a, m_first) > kMostFrames) {
            m_frames.clear();
            m_first = m_end = a;
        }
        if (a < m_first) {
            const int32_t first = int32_t(std::max<int64_t>(int64_t(a) - kAhead, INT32_MIN));
            std::vector<float> before(size_t(int64_t(m_first) - first));
            Render(first, int32_t(before.size()), before.data());
            m_frames.insert(m_frames.begin(), before.begin(), before.end());
            m_first = first;
        }
        if (b > m_end) {
            const int32_t end = int32_t(std::min<int64_t>(int64_t(b) + kAhead, INT32_MAX));
            m_frames.resize(size_t(int64_t(end) - m_first));
            Render(m_end, end - m_end, m_frames.data() + (int64_t(m_end) - m_first));
            m_end = end;
        }
    }

    CAStroke& m_stroke;
    const bool m_keep;
    int32_t m_window = 0;
    bool m_fresh = true;
    float* m_scratch = nullptr;
    int32_t m_first = 0, m_end = 0;
    std::vector<float> m_frames;
};

// Frames a scan takes from its window at a time.
constexpr int32_t kScanChunk = 512;

// Offset of the first crossing in the current window's n frames, scanning up, and the
// frame index j it was found at (between j and j + 1, or an exact zero at j); false when
// there is none.
bool ScanForward(CSearchWindows& windows, int32_t n, double& offset, int32_t& at)
{
    for (int32_t j0 = 0; j0 + 1 < n; j0 += kScanChunk) {
        const int32_t j1 = int32_t(std::min<int64_t>(n, int64_t(j0) + kScanChunk + 1));
        const float* buf = windows.Frames(j0, j1);  // buf[j - j0] is frame j
        for (int32_t j = j0; j + 1 < j1; ++j) {
            const float x0 = buf[j - j0], x1 = buf[j + 1 - j0];
            if (x0 * x1 < 0.0f) {
                offset = j - double(x0) / (double(x1) - double(x0));
                at = j;
                return true;
            }
            if (x0 == 0.0f) {
                offset = j;
                at = j;
                return true;
            }
        }
    }
    return false;
}

// The window's last frame n-1 is the frame the search starts from (offset 0); offsets and
// j are negative, frame j lying at window index n - 1 + j.
bool ScanBackward(CSearchWindows& windows, int32_t n, double& offset, int32_t& at)
{
    for (int32_t top = -1; top >= -(n - 1); top -= kScanChunk) {
        const int32_t bottom = std::max(-(n - 1), top - kScanChunk + 1);
        const int32_t k0 = n - 1 + bottom;
        const float* buf = windows.Frames(k0, n + top + 1);  // buf[k - k0] is index k
        for (int32_t j = top; j >= bottom; --j) {
            const float f = buf[n - 1 + j - k0], e = buf[n + j - k0];
            if (e * f < 0.0f) {
                offset = j - double(f) / (double(e) - double(f));
                at = j;
                return true;
            }
            if (f == 0.0f) {
                offset = j;
                at = j;
                return true;
            }
        }
    }
    return false;
}

// A count above 1 resumes one frame past the crossing just found: at the right sample of
// its sign change, or after its exact zero. The frame index is used, not the interpolated
// position, which can round onto that sample; so no crossing is counted twice.
double ForwardCrossing(CAStroke& stroke, CSearchWindows& windows, int32_t frame, unsigned count)
{
    double result = frame;
    const int32_t n = SearchWindowFrames(stroke.GetSampleRate());
    if (count == 0 || n < 2)
        return result;
    float* scratch = ForwardSearchBuffer(n);
    int32_t from = frame;
    for (unsigned c = 0; c < count; ++c) {
        windows.Open(from, n, scratch);
        double offset = 0.0;
        int32_t at = 0;
        if (!ScanForward(windows, n, offset, at))
            break;
        result = from + offset;
        from = FrameNumber(double(from) + at + 1);
    }
    return result;
}

// A count above 1 resumes from the left sample of the sign change just found, or from its
// exact zero: the next search reports only crossings before that frame.
double BackwardCrossing(CAStroke& stroke, CSearchWindows& windows, int32_t frame, unsigned count)
{
    double result = frame;
    const int32_t n = SearchWindowFrames(stroke.GetSampleRate());
    if (count == 0 || n < 2)
        return result;
    float* scratch = BackwardSearchBuffer(n);
    int32_t from = frame;
    for (unsigned c = 0; c < count; ++c) {
        windows.Open(FrameNumber(double(from) - n + 1), n, scratch);
        double offset = 0.0;
        int32_t at = 0;
        if (!ScanBackward(windows, n, offset, at))
            break;
        result = from + offset;
        from = FrameNumber(double(from) + at);
    }
    return result;
}

double NearestCrossing(CAStroke& stroke, CSearchWindows& windows, int32_t frame)
{
    if (frame > stroke.GetEndFrame())
        return -1.0;
    const double back = BackwardCrossing(stroke, windows, FrameNumber(double(frame) + 3), 1);
    const double fwd = ForwardCrossing(stroke, windows, FrameNumber(double(frame) - 3), 1);
    return std::abs(fwd - frame) > std::abs(back - frame) ? back : fwd;
}

// MeasureCycleLength over the windows given.
bool MeasureCycles(CAStroke& stroke, CSearchWindows& windows, double period, double start, double& average)
{
    average = period;
    if (!(period > 0.0) || !std::isfinite(period))
        return false;
    const double low = std::pow(2.0, -0.0825) * period, high = std::pow(2.0, 0.0825) * period;
    double pos[kMaxCycleCrossings];
    pos[0] = start;
    int m = 0;
    for (int i = 1; i < kMaxCycleCrossings; ++i) {
        const int32_t d = FrameNumber(period + pos[i - 1]);
        if (d > stroke.GetEndFrame())
            break;
        const double x = NearestCrossing(stroke, windows, d);
        if (x == -1.0)
            break;
        pos[i] = x;
        m = i;
    }
    if (m <= 1)
        return false;
    // The interval that ends at the last crossing found is left out.
    double sum = 0.0;
    int used = 0;
    for (int k = 1; k <= m - 1; ++k) {
        const double interval = pos[k] - pos[k - 1];
        if (interval >= low && interval <= high) {
            sum += interval;
            ++used;
        }
    }
    if (used == 0)
        return false;
    average = sum / used;
    return true;
}

}  // namespace

int32_t SearchWindowFrames(double rate)
{
    return FrameNumber(0.2 * double(float(rate)));
}

float* ForwardSearchBuffer(int32_t floats)
{
    return Grown(ForwardStore(), floats);
}

float* BackwardSearchBuffer(int32_t floats)
{
    return Grown(BackwardStore(), floats);
}

bool CAStroke::RendersFramesAlone() const
{
    return !m_equalizer->RunsFilter();
}

double CAStroke::FindZeroCrossingForward(int32_t frame, unsigned count)
{
    CSearchWindows windows(*this);
    return ForwardCrossing(*this, windows, frame, count);
}

double CAStroke::FindZeroCrossingBackward(int32_t frame, unsigned count)
{
    CSearchWindows windows(*this);
    return BackwardCrossing(*this, windows, frame, count);
}

double CAStroke::FindNearestZeroCrossing(int32_t frame)
{
    CSearchWindows windows(*this);
    return NearestCrossing(*this, windows, frame);
}

bool CAStroke::MeasureCycleLength(double period, double start, double& average)
{
    CSearchWindows windows(*this);
    return MeasureCycles(*this, windows, period, start, average);
}

double CAStroke::MeasureCycleLengthNear(int32_t frame, double period, double& average)
{
    CSearchWindows windows(*this);
    const double start = NearestCrossing(*this, windows, frame);
    MeasureCycles(*this, windows, period, start, average);
    return start;
}

}  // namespace NAudio
