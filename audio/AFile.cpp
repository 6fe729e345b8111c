/*
 * Serves a stored audio file's samples straight from a media buffer obtained by path at
 * construction and handed back at destruction. Seek stores the channel mask and position; Read
 * then copies interleaved frames page by page, with silence outside the file. ReadBlock and the
 * peak methods share ReadRange, which folds minima and maxima without touching the position.
 * Source positions and frames are the same scale here, as nothing is resampled.
 */
#include "audio/AFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <climits>

#include "audio/MediaBufferCache.h"
#include "audio/SampleMinMax.h"
#include "import/AudioFile.h"
#include "project/MediaFile.h"

namespace NAudio {

// Bit 0 stands for the first channel and bit 1 for the second, so the number of set bits is the
// number of floats asked for per frame.
uint32_t ChannelMaskFromSelector(int selector)
{
    switch (selector) {
    case -1: return 3;
    case 0: return 1;
    case 1: return 2;
    default: return 0;
    }
}

// The file is opened briefly just to learn its length, which becomes the range asked of the
// buffer; if it cannot be opened the range is {0, 0}. Unless the buffer reports itself loaded, the
// channel and frame counts stay 0 and m_valid stays false.
CAFile::CAFile(uint32_t mediaId, const wxString& fullPath) : m_mediaId(mediaId)
{
    int32_t frames = 0;
    {
        CAudioFile file(fullPath);
        if (file.IsOk())
            frames = file.GetFrameCount();
    }
    m_buffer = GetMediaBuffer(fullPath, {0, frames});
    if (m_buffer->GetStatus() == kMediaLoaded) {
        m_valid = true;
        m_channels = m_buffer->GetChannels();
        // Taken from what was really loaded, not from the probed length, so Read never indexes
        // past the buffer.
        m_frameCount = m_buffer->GetLoadedRange().end;
    }
}

CAFile::CAFile(const Project::CMediaFile& media)
    : CAFile(static_cast<uint32_t>(media.GetId()), media.GetFullName())
{
}

CAFile::~CAFile()
{
    ReleaseMediaBuffer(m_buffer);
}

uint32_t CAFile::Seek(int selector, int32_t frame)
{
    m_state.mask = ChannelMaskFromSelector(selector);
    m_state.position = frame;
    m_fraction = 0.0;
    return m_state.mask;
}

int CAFile::ReadAt(int selector, int32_t frame, float* out)
{
    Seek(selector, frame);
    int result = Read(1, out);
    EndRead();
    return result;
}

int CAFile::Read(int32_t frames, float* out)
{
    if (frames <= 0)
        return kReadOk;
    int32_t& pos = m_state.position;
    // The sum is formed in 64 bits and saturates, so the position cannot wrap round. It moves by
    // the requested count even where only zeros are written.
    auto advance = [&pos](int32_t n) { pos = int32_t(std::clamp<int64_t>(int64_t(pos) + n, INT32_MIN, INT32_MAX)); };
    const uint32_t mask = m_state.mask;
    if (mask == 2 && m_channels < 2) {
        std::fill(out, out + frames, 0.0f);
        advance(frames);
        return kReadNoData;
    }
    // With no channel count to go by, the width comes from the mask: mask 3 writes two zeros per
    // frame.
    if (!m_valid) {
        std::fill(out, out + size_t(frames) * size_t(std::popcount(mask)), 0.0f);
        advance(frames);
        return kReadNoData;
    }
    // Only channels the data has are delivered, so a buffer sized by the channel
    // count is never overrun.
    const uint32_t used = mask & ((1u << m_channels) - 1u);
    // Mask 3 over a mono file leaves used = 1 and per = 1, so one float per frame is written, not
    // two.
    const int per = std::popcount(used);
    const int32_t n = m_frameCount;
    // Entirely outside the file is silence, not an error. This test also guarantees that the lead
    // below is shorter than the request and that -pos cannot overflow.
    if (int64_t(pos) + frames <= 0 || pos >= n) {
        std::fill(out, out + size_t(frames) * size_t(per), 0.0f);
        advance(frames);
        return kReadOk;
    }
    // From position -10, a read of 64 writes 10 silent frames, then goes on with 54 from frame 0,
    // ending at position 54.
    if (pos < 0) {
        int32_t lead = -pos;
        std::fill(out, out + size_t(lead) * size_t(per), 0.0f);
        out += size_t(lead) * size_t(per);
        frames -= lead;
        pos = 0;
    }
    const int32_t copy = per > 0 ? std::min(frames, n - pos) : 0;
    const CMediaBuffer& b = *m_buffer;
    const int channel = used & 1u ? 0 : 1;
    for (int32_t f = 0; f < copy;) {
        int32_t inPage = 0;
        const float* p = b.GetPageSpan(pos + f, inPage);
        const int32_t count = std::min(inPage, copy - f);
        // When every stored channel is wanted the layouts match and the run is copied whole;
        // otherwise one channel is picked out of each frame.
        if (per == m_channels) {
            out = std::copy(p, p + size_t(count) * size_t(per), out);
        } else {
            for (int32_t i = 0; i < count; ++i)
                *out++ = p[size_t(i) * size_t(m_channels) + size_t(channel)];
        }
        f += count;
    }
    std::fill(out, out + size_t(frames - copy) * size_t(per), 0.0f);
    advance(frames);
    return kReadOk;
}

int CAFile::ReadBlock(double step, float* mins, float* maxs)
{
    // A step of 2.5 passes 2 frames and keeps 0.5, so the next call passes 3.
    m_fraction += step;
    double whole = std::trunc(m_fraction);
    int32_t n = int32_t(std::clamp(whole, -1e9, 1e9));
    m_fraction -= double(n);
    SFrameRange range{m_state.position, int32_t(std::clamp<int64_t>(int64_t(m_state.position) + n, INT32_MIN, INT32_MAX))};
    m_state.position = range.end;
    SFrameRange loaded = m_buffer->GetLoadedRange();
    // Stricter than ReadRange: a block even partly outside the loaded frames gives zeros and
    // kReadNoData. The position has already moved on by then.
    if (range.first < loaded.first || range.end > loaded.end) {
        for (int c = 0; c < m_channels; ++c)
            mins[c] = maxs[c] = 0.0f;
        return kReadNoData;
    }
    ReadRange(range, mins, maxs);
    return kReadOk;
}

int CAFile::ReadRange(SFrameRange range, float* mins, float* maxs)
{
    // An empty range leaves these presets in place, so a minimum above its maximum means nothing
    // was read.
    for (int c = 0; c < m_channels; ++c) {
        mins[c] = 2.0f;
        maxs[c] = -2.0f;
    }
    if (range.IsEmpty() || m_channels == 0)
        return kReadOk;
    SFrameRange loaded = m_buffer->GetLoadedRange();
    int32_t first = std::max(range.first, loaded.first);
    int32_t end = std::min(range.end, loaded.end);
    // Page by page: each page holds its frames' samples side by side.
    const CMediaBuffer& b = *m_buffer;
    for (int32_t f = first; f < end;) {
        int32_t inPage = 0;
        const float* p = b.GetPageSpan(f, inPage);
        const int32_t count = std::min(inPage, end - f);
        FoldMinMax(p, count, m_channels, mins, maxs);
        f += count;
    }
    if (first >= end || range.first < first || range.end > end) {
        // Frames outside the samples are silence.
        for (int c = 0; c < m_channels; ++c) {
            mins[c] = std::min(mins[c], 0.0f);
            maxs[c] = std::max(maxs[c], 0.0f);
        }
    }
    return kReadOk;
}

int32_t CAFile::GetEndFrame() const
{
    return m_buffer->GetLoadedRange().end;
}

double CAFile::GetSampleRate() const
{
    return m_buffer->GetSampleRate();
}

int CAFile::GetChannelCount() const
{
    return m_buffer->GetChannels();
}

float CAFile::GetPeak()
{
    if (!m_peakCached) {
        m_peak = GetPeakInRange({0, m_frameCount});
        m_peakCached = true;
    }
    return m_peak;
}

float CAFile::GetPeakInRange(SFrameRange range)
{
    // A peak over no samples is 0, not the 2.0 / -2.0 presets.
    if (!m_valid || m_channels == 0 || range.IsEmpty())
        return 0.0f;
    float mins[2];
    float maxs[2];
    ReadRange(range, mins, maxs);
    float peak = 0.0f;
    for (int c = 0; c < m_channels; ++c)
        peak = std::max({peak, std::fabs(mins[c]), std::fabs(maxs[c])});
    return peak;
}

int32_t CAFile::ToFrame(double sourcePos) const
{
    // NaN and out-of-range values are handled before the cast, which would otherwise be undefined.
    // Fractions are cut towards zero: 7.9 gives 7 and -0.5 gives 0.
    if (std::isnan(sourcePos))
        return 0;
    return int32_t(std::clamp(std::trunc(sourcePos), double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace NAudio
