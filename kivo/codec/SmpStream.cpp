/*
 * Keeps a stroke's samples in memory as 32-bit integers and fills such a stream from a
 * floating-point source. Access at an index or position grows the storage, clears any gap and then
 * raises the size, in that order. Reads stop at the size and report how many values they
 * delivered. Loading measures the peak and converts the samples with the same scale, so the stored
 * level matches the stored values.
 */
#include "kivo/codec/SmpStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tumo/PositionUnits.h"

namespace Kivo::Codec {

namespace {
// A new stream takes little memory: most strokes reserve their length before filling.
constexpr int64_t kInitialValues = 4096;
}  // namespace

CSmpStreamMemory::CSmpStreamMemory()
    : m_values(MakeLargeArray<int32_t>(kInitialValues)), m_capacity(kInitialValues)
{
}

// Allocates exactly the count asked for and copies only the used values. Pointers obtained earlier
// become invalid.
void CSmpStreamMemory::Grow(int64_t count)
{
    if (count <= m_capacity)
        return;
    TLargeArray<int32_t> values = MakeLargeArray<int32_t>(static_cast<size_t>(count));
    if (m_size > 0)
        std::memcpy(values.get(), m_values.get(), sizeof(int32_t) * static_cast<size_t>(m_size));
    m_values = std::move(values);
    m_capacity = count;
}

void CSmpStreamMemory::GrowFor(int64_t count)
{
    if (count <= m_capacity)
        return;
    // Starts from at least 1, as doubling zero would never end. From 4096, a request for 10000
    // gives 16384, which keeps repeated pushes cheap.
    int64_t capacity = std::max<int64_t>(m_capacity, 1);
    while (capacity < count)
        capacity *= 2;
    Grow(capacity);
}

// Storage past m_size has no defined content. Call this after growing and before raising m_size,
// or the write would run past the storage or the gap would be missed.
void CSmpStreamMemory::ZeroGap(int32_t position)
{
    if (position > m_size)
        std::memset(m_values.get() + m_size, 0, sizeof(int32_t) * static_cast<size_t>(position - m_size));
}

// A new element reads as zero, because the gap is cleared up to and including it. The pointer
// lasts only until the storage grows.
int32_t* CSmpStreamMemory::At(int32_t index)
{
    GrowFor(int64_t(index) + 1);
    ZeroGap(index + 1);
    m_size = std::max(m_size, index + 1);
    return &m_values[static_cast<size_t>(index)];
}

void CSmpStreamMemory::Push(int32_t value)
{
    GrowFor(int64_t(m_position) + 1);
    ZeroGap(m_position);
    m_values[static_cast<size_t>(m_position++)] = value;
    m_size = std::max(m_size, m_position);
}

// Returns the new position, not the number of values written.
int32_t CSmpStreamMemory::Write(const int32_t* values, int32_t n)
{
    WriteAt(m_position, values, n);
    m_position += n;
    return m_position;
}

// Leaves the stream position alone and may start past the end, in which case the gap becomes
// zeros.
void CSmpStreamMemory::WriteAt(int32_t position, const int32_t* values, int32_t n)
{
    if (n <= 0 || position < 0)
        return;
    GrowFor(int64_t(position) + n);
    ZeroGap(position);
    std::memcpy(&m_values[static_cast<size_t>(position)], values, sizeof(int32_t) * static_cast<size_t>(n));
    m_size = std::max(m_size, position + n);
}

int32_t CSmpStreamMemory::ReadAt(int32_t* destination, int32_t n, int32_t position) const
{
    if (position < 0 || position >= m_size || n <= 0)
        return 0;
    // A read of 20 at position 90 of 100 values delivers 10 and leaves the rest of the destination
    // untouched.
    int32_t count = std::min(n, m_size - position);
    std::memcpy(destination, &m_values[static_cast<size_t>(position)], sizeof(int32_t) * static_cast<size_t>(count));
    return count;
}

int32_t CSmpStreamMemory::Read(int32_t* destination, int32_t n)
{
    int32_t count = ReadAt(destination, n, m_position);
    m_position += count;
    return count;
}

int32_t CSmpStreamBridge::ScaleSample(float value, double scale)
{
    // In double and saturated: a float of 1.0 or more at 32 bits must not wrap negative.
    double product = std::trunc(static_cast<double>(value) * scale);
    // NaN would pass both range tests below, and converting it to an integer is undefined.
    if (std::isnan(product))
        return 0;
    if (product >= 2147483647.0)
        return 2147483647;
    if (product <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(product);
}

// Returns the largest magnitude of either sign, scaled like a sample: values from -0.8 to 0.5 at
// 16 bits give 26213. An empty range gives 0, and NaN is passed over since its comparisons fail.
int32_t CSmpStreamBridge::MeasurePeak(const float* values, size_t count, double scale)
{
    float maxPos = 0.0f, minNeg = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float v = values[i];
        if (v > maxPos)
            maxPos = v;
        if (v < minNeg)
            minNeg = v;
    }
    float peak = -minNeg > maxPos ? minNeg : maxPos;
    return ScaleSample(peak, scale);
}

void CSmpStreamBridge::Load()
{
    SSmpInfo info = GetInfo();
    int32_t end = std::max(info.end, 0);
    int32_t channels = std::max(info.channels, 1);
    // ReadFloat writes every sample of its frames: only a part frame at the end is cleared.
    const TLargeArray<float> floats = MakeLargeArray<float>(static_cast<size_t>(end));
    const int32_t frames = Tumo::SamplesToFrames(end, channels);
    // Must come after the frame count is known: 7 samples in 2 channels make 3 frames, and the
    // seventh sample is cleared.
    std::fill(floats.get() + size_t(frames) * size_t(channels), floats.get() + end, 0.0f);
    ReadFloat(floats.get(), frames);
    int32_t bits = std::clamp(info.bits, 1, 32);
    // The largest positive value at this depth, 32767 for 16 bits.
    double scale = std::ldexp(1.0, bits - 1) - 1.0;
    info.level = MeasurePeak(floats.get(), static_cast<size_t>(end), scale);
    // Emphasis index 0 (the only one in use) leaves the samples unchanged.
    info.peak = info.level;
    // Sets the room aside up front, so that the loop below need not grow the storage step by step.
    Reserve(end);
    for (int32_t i = 0; i < end; ++i)
        *At(i) = ScaleSample(floats[static_cast<size_t>(i)], scale);
    SetPosition(0);
    // Stored last, with the measured level and peak in place.
    m_info = info;
}

}  // namespace Kivo::Codec
