#include "audio/MediaSource.h"

#include <algorithm>
#include <cmath>

#include "audio/MediaBufferCache.h"

namespace NAudio {

namespace {

// A media buffer of the process's cache, released when the last chain copy lets go
// (on the GUI thread: copies are dropped there), or a private buffer nobody else lists.
class CBufferMediaSamples : public IMediaSamples {
public:
    explicit CBufferMediaSamples(CMediaBuffer* buffer, bool own = false) : m_buffer(buffer), m_own(own) {}
    ~CBufferMediaSamples() override
    {
        if (!m_own)
            ReleaseMediaBuffer(m_buffer);
        else if (m_buffer->DropRef() == 0)
            delete m_buffer;
    }
    int GetStatus() const override { return m_buffer->GetStatus(); }
    int GetChannelCount() const override { return m_buffer->GetChannels(); }
    double GetSampleRate() const override { return m_buffer->GetSampleRate(); }
    int GetBitsPerSample() const override { return m_buffer->GetBitsPerSample(); }

    void ReadStereo(int32_t first, int32_t count, float* out) const override
    {
        if (count <= 0)
            return;
        const SFrameRange loaded = m_buffer->GetLoadedRange();
        const int channels = m_buffer->GetChannels();
        // Frames [a, b) of the request are loaded; the rest read as zeros.
        const int64_t end = int64_t(first) + count;
        int64_t a = first, b = first;
        if (GetStatus() == 0 && channels >= 1) {
            a = std::clamp<int64_t>(loaded.first, first, end);
            b = std::clamp<int64_t>(loaded.end, a, end);
        }
        std::fill(out, out + 2 * size_t(a - first), 0.0f);
        out += 2 * size_t(a - first);
        if (channels > 1) {
            for (int32_t f = int32_t(a); f < int32_t(b); ++f, out += 2) {
                out[0] = m_buffer->GetSample(f, 0);
                out[1] = m_buffer->GetSample(f, 1);
            }
        } else {
            for (int32_t f = int32_t(a); f < int32_t(b); ++f, out += 2) {
                out[0] = m_buffer->GetSample(f, 0);
                out[1] = 0.0f;
            }
        }
        std::fill(out, out + 2 * size_t(end - b), 0.0f);
    }

    float GetSamplePeak(int64_t first, int64_t end) const override
    {
        if (end <= first)
            return 2.0f;
        const int c = std::max(1, m_buffer->GetChannels());
        const SFrameRange loaded = m_buffer->GetLoadedRange();
        first = std::max<int64_t>(first, int64_t(loaded.first) * c);
        end = std::min<int64_t>(end, int64_t(loaded.end) * c);
        float peak = 0.0f;
        if (first < 0) {
            for (int64_t s = first; s < end; ++s)
                peak = std::max(peak, std::fabs(m_buffer->GetSample(int32_t(s / c), int(s % c))));
            return peak;
        }
        if (c == 2 && first % 2 == 0 && end % 2 == 0) {
            // Whole frames: a maximum per channel, so the two chains of comparisons overlap
            // (the largest of the same samples whatever the order; NaN samples never win).
            float left = 0.0f, right = 0.0f;
            for (int32_t f = int32_t(first / 2); f < int32_t(end / 2); ++f) {
                left = std::max(left, std::fabs(m_buffer->GetSample(f, 0)));
                right = std::max(right, std::fabs(m_buffer->GetSample(f, 1)));
            }
            return std::max(left, right);
        }
        // Sample s is channel s % c of frame s / c.
        int32_t f = int32_t(first / c);
        int ch = int(first % c);
        for (int64_t s = first; s < end; ++s) {
            peak = std::max(peak, std::fabs(m_buffer->GetSample(f, ch)));
            if (++ch == c) {
                ch = 0;
                ++f;
            }
        }
        return peak;
    }

private:
    CMediaBuffer* m_buffer;
    bool m_own;
};

std::shared_ptr<IMediaSamples> DefaultOpener(const wxString& path, SFrameRange range)
{
    return std::make_shared<CBufferMediaSamples>(GetMediaBuffer(path, range));
}

TMediaOpener& Opener()
{
    static TMediaOpener opener;
    return opener;
}

}  // namespace

TMediaOpener SetMediaOpener(TMediaOpener opener)
{
    TMediaOpener old = std::move(Opener());
    Opener() = std::move(opener);
    return old;
}

std::shared_ptr<IMediaSamples> OpenMediaSamples(const wxString& path, SFrameRange range)
{
    if (Opener())
        if (auto m = Opener()(path, range))
            return m;
    return DefaultOpener(path, range);
}

std::shared_ptr<IMediaSamples> OpenPrivateMediaSamples(const wxString& path, SFrameRange range)
{
    if (Opener())
        if (auto m = Opener()(path, range))
            return m;
    return std::make_shared<CBufferMediaSamples>(CreateMediaBuffer(path, range), true);
}

CMemoryMediaSamples::CMemoryMediaSamples(std::vector<float> samples, int channels, double rate,
                                         int bits, int status)
    : m_samples(std::move(samples)), m_channels(channels), m_rate(rate), m_bits(bits),
      m_status(status)
{
}

void CMemoryMediaSamples::ReadStereo(int32_t first, int32_t count, float* out) const
{
    const int64_t frames = m_channels > 0 ? int64_t(m_samples.size()) / m_channels : 0;
    for (int32_t k = 0; k < count; ++k, out += 2) {
        const int64_t f = int64_t(first) + k;
        if (m_status != 0 || f < 0 || f >= frames) {
            out[0] = out[1] = 0.0f;
        } else if (m_channels == 1) {
            out[0] = m_samples[f];
            out[1] = 0.0f;
        } else {
            out[0] = m_samples[f * m_channels];
            out[1] = m_samples[f * m_channels + 1];
        }
    }
}

float CMemoryMediaSamples::GetSamplePeak(int64_t first, int64_t end) const
{
    if (end <= first)
        return 2.0f;
    // Samples outside the file read as zeros.
    first = std::max<int64_t>(first, 0);
    end = std::min<int64_t>(end, int64_t(m_samples.size()));
    float peak = 0.0f;
    for (int64_t i = first; i < end; ++i)
        peak = std::max(peak, std::fabs(m_samples[i]));
    return peak;
}

}  // namespace NAudio
