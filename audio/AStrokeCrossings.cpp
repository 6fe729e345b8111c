// Zero-crossing searches and the cycle measurement of an audio stroke.
#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/AStroke.h"
#include "audio/BlockBuffer.h"
#include "audio/SearchBuffers.h"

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

// Offset of the first crossing in buf[0 .. n-1], scanning up, and the frame index j it was
// found at (between j and j + 1, or an exact zero at j); false when there is none.
bool ScanForward(const float* buf, int32_t n, double& offset, int32_t& at)
{
    for (int32_t j = 0; j + 1 < n; ++j) {
        const float x0 = buf[j], x1 = buf[j + 1];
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
    return false;
}

// The window's last sample buf[n-1] is the frame the search starts from (offset 0);
// offsets and j are negative.
bool ScanBackward(const float* buf, int32_t n, double& offset, int32_t& at)
{
    for (int32_t j = -1; j >= -(n - 1); --j) {
        const float f = buf[n - 1 + j], e = buf[n + j];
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
    return false;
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

// A count above 1 resumes one frame past the crossing just found: at the right sample of
// its sign change, or after its exact zero. The frame index is used, not the interpolated
// position, which can round onto that sample; so no crossing is counted twice.
double CAStroke::FindZeroCrossingForward(int32_t frame, unsigned count)
{
    double result = frame;
    const int32_t n = SearchWindowFrames(GetSampleRate());
    if (count == 0 || n < 2)
        return result;
    float* buf = ForwardSearchBuffer(n);
    int32_t from = frame;
    for (unsigned c = 0; c < count; ++c) {
        Seek(0, from);
        Read(n, buf);
        EndRead();
        double offset = 0.0;
        int32_t at = 0;
        if (!ScanForward(buf, n, offset, at))
            break;
        result = from + offset;
        from = FrameNumber(double(from) + at + 1);
    }
    return result;
}

// A count above 1 resumes from the left sample of the sign change just found, or from its
// exact zero: the next search reports only crossings before that frame.
double CAStroke::FindZeroCrossingBackward(int32_t frame, unsigned count)
{
    double result = frame;
    const int32_t n = SearchWindowFrames(GetSampleRate());
    if (count == 0 || n < 2)
        return result;
    float* buf = BackwardSearchBuffer(n);
    int32_t from = frame;
    for (unsigned c = 0; c < count; ++c) {
        Seek(0, FrameNumber(double(from) - n + 1));
        Read(n, buf);
        EndRead();
        double offset = 0.0;
        int32_t at = 0;
        if (!ScanBackward(buf, n, offset, at))
            break;
        result = from + offset;
        from = FrameNumber(double(from) + at);
    }
    return result;
}

double CAStroke::FindNearestZeroCrossing(int32_t frame)
{
    if (frame > GetEndFrame())
        return -1.0;
    const double back = FindZeroCrossingBackward(FrameNumber(double(frame) + 3), 1);
    const double fwd = FindZeroCrossingForward(FrameNumber(double(frame) - 3), 1);
    return std::abs(fwd - frame) > std::abs(back - frame) ? back : fwd;
}

bool CAStroke::MeasureCycleLength(double period, double start, double& average)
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
        if (d > GetEndFrame())
            break;
        const double x = FindNearestZeroCrossing(d);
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

}  // namespace NAudio
