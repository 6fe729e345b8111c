/*
 * Reads frames from the sample chunk as stored bytes, as int32 or float samples, or as peaks per
 * channel. The chunk's own position is the read cursor, so all of these continue from where the
 * last one stopped, and GetPeaks moves it too. FramesLeft trims each request before a buffer is
 * sized or a byte is read. The derived form supplies the chunk and the frame count and must have
 * filled m_format first.
 */
#include "kivo/riff/SampleForm.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace Kivo::RIFF {

namespace {
// Bounds the memory of a peak scan whatever the length asked for: a stereo block of 4-byte values
// takes 256 KiB.
constexpr int32_t kPeakBlockFrames = 32768;
}

bool CSampleForm::SeekFrame(int32_t frame)
{
    CChunk* chunk = GetSampleChunk();
    if (!chunk || m_format.bytesPerFrame <= 0)
        return false;
    frame = std::clamp(frame, 0, GetFrameCount());
    return chunk->Seek(int64_t(frame) * m_format.bytesPerFrame);
}

int32_t CSampleForm::TellFrame() const
{
    CChunk* chunk = GetSampleChunk();
    if (!chunk || m_format.bytesPerFrame <= 0)
        return 0;
    // The division rounds down to the frame holding the position: at 4 bytes per frame, byte 10
    // lies in frame 2.
    return static_cast<int32_t>(chunk->Tell() / m_format.bytesPerFrame);
}

// Trims a request to what remains. With 100 frames of 4 bytes and the position at byte 392, two
// frames are left, so a request for 10 gives 2. IsReadable also guarantees a frame size above
// zero, which the division below relies on.
int32_t CSampleForm::FramesLeft(int32_t frames) const
{
    CChunk* chunk = GetSampleChunk();
    if (!chunk || frames <= 0 || !m_format.IsReadable())
        return 0;
    // A negative position lies in the chunk header, before the first sample, so nothing is read
    // from there.
    int64_t tell = chunk->Tell();
    if (tell < 0)
        return 0;
    int64_t left = int64_t(GetFrameCount()) - tell / m_format.bytesPerFrame;
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, frames));
}

template <class T>
int32_t CSampleForm::ReadConverted(T* out, int32_t frames)
{
    frames = FramesLeft(frames);
    if (frames == 0)
        return 0;
    // The raw bytes pass through one staging block that stays in the cache, then
    // widen into the caller's buffer.
    const int bpf = m_format.bytesPerFrame;
    // A 6-byte frame gives 10922 frames per block. The lower bound of 1 keeps the loop moving when
    // a single frame is larger than the staging block.
    const int32_t blockFrames = std::max(1, kStagingBytes / bpf);
    m_staging.resize(size_t(std::min(frames, blockFrames)) * size_t(bpf));
    CChunk* chunk = GetSampleChunk();
    int32_t total = 0;
    while (total < frames) {
        const int32_t want = std::min(blockFrames, frames - total);
        // Dividing by the frame size drops a partial frame at the end, so only whole frames are
        // decoded and counted.
        const int32_t got = static_cast<int32_t>(chunk->ReadPadded(m_staging.data(), int64_t(want) * bpf, 0) / bpf);
        T* dst = out + size_t(total) * size_t(m_format.channels);
        if constexpr (std::is_same_v<T, float>)
            DecodeFloat(m_format, m_staging.data(), dst, size_t(got) * size_t(m_format.channels));
        else
            DecodeInt32(m_format, m_staging.data(), dst, size_t(got) * size_t(m_format.channels));
        total += got;
        if (got < want)
            break;
    }
    return total;
}

int32_t CSampleForm::ReadInt32(int32_t* out, int32_t frames)
{
    return ReadConverted(out, frames);
}

int32_t CSampleForm::ReadFloat(float* out, int32_t frames)
{
    return ReadConverted(out, frames);
}

int32_t CSampleForm::ReadFloatChannels(float* out, int32_t frames, const uint8_t* mask)
{
    // Trimmed before the allocation below, so an oversized request costs no more memory than the
    // frames that remain.
    frames = FramesLeft(frames);
    if (frames == 0)
        return 0;
    const int channels = m_format.channels;
    // Every frame read is written before it is picked from: not cleared first.
    const auto all = std::make_unique_for_overwrite<float[]>(size_t(frames) * size_t(channels));
    int32_t got = ReadFloat(all.get(), frames);
    const float* src = all.get();
    // Kept channels are packed without gaps: with mask 1, 0, 1 a frame a, b, c is stored as a, c.
    // The result still counts frames, not values.
    for (int32_t f = 0; f < got; ++f, src += channels) {
        for (int c = 0; c < channels; ++c) {
            if (mask[c])
                *out++ = src[c];
        }
    }
    return got;
}

int32_t CSampleForm::ReadFrames(void* buffer, int32_t frames)
{
    frames = FramesLeft(frames);
    if (frames == 0)
        return 0;
    int64_t bytes = int64_t(frames) * m_format.bytesPerFrame;
    return static_cast<int32_t>(GetSampleChunk()->ReadPadded(buffer, bytes, 0) / m_format.bytesPerFrame);
}

int32_t CSampleForm::GetPeaks(float* out, int32_t frames)
{
    const int channels = m_format.channels;
    // Cleared before any early return, so the caller gets zeros even when nothing can be read.
    std::fill(out, out + 2 * std::max(channels, 0), 0.0f);
    frames = FramesLeft(frames);
    if (frames == 0)
        return 0;
    return m_format.isFloat ? FloatPeaks(out, frames) : IntegerPeaks(out, frames);
}

int32_t CSampleForm::FloatPeaks(float* out, int32_t frames)
{
    const int channels = m_format.channels;
    float* mins = out;
    float* maxs = out + channels;
    std::vector<float> block(size_t(std::min(frames, kPeakBlockFrames)) * size_t(channels));
    int32_t total = 0;
    while (total < frames) {
        int32_t want = std::min(kPeakBlockFrames, frames - total);
        int32_t got = ReadFloat(block.data(), want);
        // A short last block still counts: its samples enter the peaks.
        const float* s = block.data();
        for (int32_t f = 0; f < got; ++f) {
            for (int c = 0; c < channels; ++c, ++s) {
                if (mins[c] > *s)
                    mins[c] = *s;
                else if (*s > maxs[c])
                    maxs[c] = *s;
            }
        }
        total += got;
        if (got < want)
            break;
    }
    return total;
}

namespace {

// Least and largest value of each channel of frames interleaved frames.
template <int C>
void ChannelRange(const int32_t* s, int32_t frames, int32_t* lo, int32_t* hi)
{
    for (int32_t f = 0; f < frames; ++f, s += C)
        for (int c = 0; c < C; ++c) {
            lo[c] = std::min(lo[c], s[c]);
            hi[c] = std::max(hi[c], s[c]);
        }
}

void ChannelRange(const int32_t* s, int32_t frames, int channels, int32_t* lo, int32_t* hi)
{
    // Mono and stereo use versions whose inner loop length is a compile-time constant, which the
    // compiler can unroll.
    if (channels == 1)
        return ChannelRange<1>(s, frames, lo, hi);
    if (channels == 2)
        return ChannelRange<2>(s, frames, lo, hi);
    for (int32_t f = 0; f < frames; ++f, s += channels)
        for (int c = 0; c < channels; ++c) {
            lo[c] = std::min(lo[c], s[c]);
            hi[c] = std::max(hi[c], s[c]);
        }
}

}  // namespace

// Integer samples: the range is found on the integers, then scaled as ReadFloat scales each
// sample. The conversion to float is monotonic and the scale a power of two, so the peaks
// are exactly those of the samples read as floats.
int32_t CSampleForm::IntegerPeaks(float* out, int32_t frames)
{
    const int channels = m_format.channels;
    // Starting at 0 matches FloatPeaks, so both paths report the same range for one-sided signals.
    std::vector<int32_t> lo(size_t(channels), 0), hi(size_t(channels), 0);
    std::vector<int32_t> block(size_t(std::min(frames, kPeakBlockFrames)) * size_t(channels));
    int32_t total = 0;
    while (total < frames) {
        const int32_t want = std::min(kPeakBlockFrames, frames - total);
        const int32_t got = ReadInt32(block.data(), want);
        // A short last block still counts: its samples enter the peaks.
        ChannelRange(block.data(), got, channels, lo.data(), hi.data());
        total += got;
        if (got < want)
            break;
    }
    // For 16 bits the scale is 1/32768, so a lowest value of -16384 becomes -0.5.
    const float scale = 1.0f / static_cast<float>(1u << (m_format.bits - 1));
    for (int c = 0; c < channels; ++c) {
        out[c] = static_cast<float>(lo[size_t(c)]) * scale;
        out[channels + c] = static_cast<float>(hi[size_t(c)]) * scale;
    }
    return total;
}

}  // namespace Kivo::RIFF
