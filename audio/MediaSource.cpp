/*
 * Provides sample readers over media: from a shared or private buffer, straight from the file in
 * pieces, or from samples in memory. Each delivers stereo frames, with mono in the left channel
 * and zeros in the right and outside the frames it holds, so callers need not know which source
 * they have. The free Open functions differ in what they try: an installed opener, a cached
 * buffer, a private buffer or a file stream. They return a reader even for an unusable file, and
 * its status tells why. Peak ranges are counted in interleaved samples, not frames.
 */
#include "audio/MediaSource.h"

#include <algorithm>
#include <cmath>

#include "audio/MediaBuffer.h"
#include "audio/MediaBufferCache.h"
#include "audio/SampleMinMax.h"
#include "import/AudioFile.h"

namespace NAudio {

namespace {

// The loaded frames of a media buffer read straight from its file, a piece at a time, as
// the buffer would give them: the same conversion, zeros outside the loaded frames and
// past the file's end.
class CStreamMediaSamples : public IMediaSamples {
public:
    // Copies the range as it is now, with the path and format, and keeps no reference to the
    // buffer: the stream can outlive it and does not see later loads.
    CStreamMediaSamples(const CMediaBuffer& buffer) : CStreamMediaSamples(buffer, buffer.GetLoadedRange()) {}
    // The frames a buffer of the same file would hold once loaded over `loaded`.
    CStreamMediaSamples(const CMediaBuffer& buffer, SFrameRange loaded)
        : m_file(buffer.GetFullPath()), m_loaded(loaded), m_channels(buffer.GetChannels()),
          m_rate(buffer.GetSampleRate()), m_bits(buffer.GetBitsPerSample())
    {
        // The buffer's channel count must still fit the file, which may have changed since;
        // otherwise the stream is not ok and Read gives no frames.
        m_ok = m_file.IsOk() && std::min(m_file.GetChannels(), CMediaBuffer::kMaxChannels) == m_channels;
        if (m_ok && m_file.GetChannels() > CMediaBuffer::kMaxChannels) {
            m_mask.assign(size_t(m_file.GetChannels()), 0);
            m_mask[0] = m_mask[1] = 1;
        }
    }
    bool IsOk() const { return m_ok; }
    int GetStatus() const override { return m_ok ? 0 : kMediaUnreadable; }
    int GetChannelCount() const override { return m_channels; }
    double GetSampleRate() const override { return m_rate; }
    int GetBitsPerSample() const override { return m_bits; }
    bool IsStreamed() const override { return true; }

    // Splits the request into zeros, loaded frames [a, b) and zeros. With [100, 200) loaded, 100
    // frames from 50 give a = 100 and b = 150: 50 zero frames, then 50 read. Clamping b from a
    // keeps the middle empty when the request misses the loaded frames, and the 64-bit sum keeps
    // first + count from overflowing.
    void ReadStereo(int32_t first, int32_t count, float* out) const override
    {
        if (count <= 0)
            return;
        const int64_t end = int64_t(first) + count;
        const int64_t a = std::clamp<int64_t>(m_loaded.first, first, end);
        const int64_t b = std::clamp<int64_t>(m_loaded.end, a, end);
        std::fill(out, out + 2 * size_t(a - first), 0.0f);
        out += 2 * size_t(a - first);
        if (m_channels == 2 && m_mask.empty() && b > a) {
            // The file's own frames are the stereo pairs: straight into the output.
            const int32_t n = int32_t(b - a);
            const int32_t got = Read(int32_t(a), n, out);
            std::fill(out + 2 * size_t(got), out + 2 * size_t(n), 0.0f);
            out += 2 * size_t(n);
            std::fill(out, out + 2 * size_t(end - b), 0.0f);
            return;
        }
        for (int64_t f = a; f < b;) {
            const int32_t n = int32_t(std::min<int64_t>(b - f, kPiece));
            const float* in = Fetch(int32_t(f), n);
            if (m_channels > 1) {
                std::copy(in, in + 2 * size_t(n), out);
            } else {
                for (int32_t k = 0; k < n; ++k) {
                    out[2 * k] = in[k];
                    out[2 * k + 1] = 0.0f;
                }
            }
            out += 2 * size_t(n);
            f += n;
        }
        std::fill(out, out + 2 * size_t(end - b), 0.0f);
    }

    float GetSamplePeak(int64_t first, int64_t end) const override
    {
        // An empty range answers 2.0, as the other sources here do; a range with samples but none
        // loaded answers 0.
        if (end <= first)
            return 2.0f;
        const int c = std::max(1, m_channels);
        first = std::max<int64_t>(first, int64_t(m_loaded.first) * c);
        end = std::min<int64_t>(end, int64_t(m_loaded.end) * c);
        float peak = 0.0f;
        // The range may start inside a frame. Stereo samples [5, 12) start at frame 2 and need n =
        // 11 / 2 - 2 + 1 = 4 frames; the fold then skips sample 4 and covers 7 samples. Later
        // pieces start on a frame boundary.
        for (int64_t s = first; s < end;) {
            const int32_t f = int32_t(s / c);
            const int32_t n = int32_t(std::min<int64_t>((end - 1) / c - f + 1, kPiece));
            const float* in = Fetch(f, n);
            const int64_t stop = std::min<int64_t>(end, (int64_t(f) + n) * c);
            peak = FoldPeak(in + (s - int64_t(f) * c), size_t(stop - s), peak);
            s = stop;
        }
        return peak;
    }

private:
    static constexpr int32_t kPiece = 8192;

    // Frames [first, first + n) (n at most kPiece) interleaved in the piece buffer.
    const float* Fetch(int32_t first, int32_t n) const
    {
        // The size does not change after the first call, so later reads allocate nothing here. The
        // returned pointer holds one piece at a time: the next call overwrites it.
        m_piece.resize(size_t(kPiece) * size_t(std::max(1, m_channels)));
        const int32_t got = Read(first, n, m_piece.data());
        std::fill(m_piece.begin() + got * m_channels, m_piece.begin() + size_t(n) * size_t(m_channels),
                  0.0f);
        return m_piece.data();
    }

    // Frames [first, first + n) into out; answers the frames the file gave.
    int32_t Read(int32_t first, int32_t n, float* out) const
    {
        // Seeks only when the file stands elsewhere, so reads that follow one another go on
        // without a seek. A failed seek gives 0 frames, which the callers turn into zeros.
        if (!m_ok || (m_file.TellFrame() != first && !m_file.SeekFrame(first)))
            return 0;
        const int32_t got = m_mask.empty() ? m_file.ReadFloat(out, n) : m_file.ReadFloatChannels(out, n, m_mask.data());
        CountStreamedMediaFrames(got);
        return std::clamp(got, 0, n);
    }

    // Reading moves the file position and fills the piece buffer even through const methods, so
    // two threads must not read one stream at the same time.
    mutable CAudioFile m_file;
    SFrameRange m_loaded;
    int m_channels;
    double m_rate;
    int m_bits;
    bool m_ok = false;
    std::vector<uint8_t> m_mask;
    mutable std::vector<float> m_piece;
};

// A media buffer of the process's cache, released when the last chain copy lets go
// (on the GUI thread: copies are dropped there), or a private buffer nobody else lists.
class CBufferMediaSamples : public IMediaSamples {
public:
    // Takes over one reference: with `own` false the one GetMediaBuffer gave, with `own` true the
    // one CreateMediaBuffer made, which is dropped without going through the cache.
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
        // With an error status or no channels both stay at the start, so the last fill writes
        // zeros over the whole request.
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
        float peak = 0.0f;
        uint64_t generation = 0;
        // On a miss the generation is taken before measuring, so KeepPeak can tell whether the
        // contents changed meanwhile.
        if (m_buffer->FindKnownPeak(first, end, peak, generation))
            return peak;
        peak = MeasurePeak(first, end);
        m_buffer->KeepPeak(first, end, peak, generation);
        return peak;
    }

    std::shared_ptr<IMediaSamples> OpenStream() const override
    {
        if (m_buffer->GetStatus() != 0 || m_buffer->GetChannels() < 1)
            return nullptr;
        // The stream opens the file afresh; if it can no longer be read or its channels no longer
        // fit, the caller gets null.
        auto stream = std::make_shared<CStreamMediaSamples>(*m_buffer);
        return stream->IsOk() ? stream : nullptr;
    }

private:
    float MeasurePeak(int64_t first, int64_t end) const
    {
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
        // Samples lie side by side only within a page, so each fold stops at the page's end. A
        // range that starts or ends inside a frame takes the sample loop below, as does a buffer
        // without channels, where c is 1 but the count is 0.
        if (m_buffer->GetChannels() == c && first % c == 0 && end % c == 0) {
            // Whole frames: page by page, through independent lanes (the largest of the
            // same samples whatever the order; NaN samples never win).
            const int32_t stop = int32_t(end / c);
            for (int32_t f = int32_t(first / c); f < stop;) {
                int32_t inPage = 0;
                const float* span = m_buffer->GetPageSpan(f, inPage);
                const int32_t n = std::min(inPage, stop - f);
                peak = FoldPeak(span, size_t(n) * size_t(c), peak);
                f += n;
            }
            return peak;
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
    // The old opener is returned so a caller can put it back; an empty one restores the default
    // sources.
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

int ProbeMediaStatus(const wxString& path)
{
    if (Opener())
        if (auto m = Opener()(path, SFrameRange{0, 0}))
            return m->GetStatus();
    // A buffer of nothing: the file's format and status, no samples.
    CMediaBuffer* buffer = CreateMediaBuffer(path, {0, 0});
    // Read before the drop, which deletes the buffer: it was created with one reference.
    const int status = buffer->GetStatus();
    if (buffer->DropRef() == 0)
        delete buffer;
    return status;
}

std::shared_ptr<IMediaSamples> OpenMediaStream(const wxString& path, SFrameRange range)
{
    // A buffer of nothing: the file's format and status, no samples.
    CMediaBuffer* format = CreateMediaBuffer(path, {0, 0});
    // Wrapped at once, so that every return below frees the format buffer or hands it on.
    auto buffer = std::make_shared<CBufferMediaSamples>(format, true);
    // The caller gets the buffer itself here, as its status tells why the file cannot be read.
    if (format->GetStatus() != 0 || format->GetChannels() < 1)
        return buffer;
    // The frames the buffer would load for the range (as CMediaBuffer::Extend takes it).
    const int32_t first = std::max(range.first, 0);
    auto stream = std::make_shared<CStreamMediaSamples>(*format, SFrameRange{first, std::max(range.end, first)});
    if (stream->IsOk())
        return stream;
    return OpenPrivateMediaSamples(path, range);
}

std::shared_ptr<IMediaSamples> OpenPrivateMediaStream(const wxString& path, SFrameRange range)
{
    if (Opener())
        if (auto m = Opener()(path, range))
            return m;
    return OpenMediaStream(path, range);
}

CMemoryMediaSamples::CMemoryMediaSamples(std::vector<float> samples, int channels, double rate,
                                         int bits, int status)
    : m_samples(std::move(samples)), m_channels(channels), m_rate(rate), m_bits(bits),
      m_status(status)
{
}

void CMemoryMediaSamples::ReadStereo(int32_t first, int32_t count, float* out) const
{
    // Whole frames only: 7 stereo samples make 3 frames. Without channels there are 0, so
    // everything reads as zeros.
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
    // A range wholly outside the samples leaves end at or below first, so the loop does not run
    // and the peak is 0.
    end = std::min<int64_t>(end, int64_t(m_samples.size()));
    float peak = 0.0f;
    for (int64_t i = first; i < end; ++i)
        peak = std::max(peak, std::fabs(m_samples[i]));
    return peak;
}

}  // namespace NAudio
