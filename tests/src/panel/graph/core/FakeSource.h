/*
 * Serves samples from an interleaved array, so tests can compare computed points with values they
 * read back through At. A reader first calls Seek, which sets the channel selector and position,
 * and then Read or ReadBlock, which both advance that shared position; EndRead only counts. The
 * two differ at the edges: Read fills in zeros and succeeds, while ReadBlock reports no data.
 */
#pragma once
// A synthetic sample source over frames held in memory, read as the audio file reader
// reads: blocks outside the frames fail, single frames outside them read as silence.
#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/AData.h"

namespace VaskTest {

class CFakeSource : public NAudio::CAData {
public:
    CFakeSource(int channels, std::vector<float> interleaved)
        : m_channels(channels), m_samples(std::move(interleaved))
    {
    }
    static CFakeSource Constant(int channels, int frames, float value)
    {
        return CFakeSource(channels, std::vector<float>(size_t(channels * frames), value));
    }
    // Channel c of frame f is fn(c, f).
    template <class F>
    static CFakeSource Make(int channels, int frames, F fn)
    {
        std::vector<float> s(size_t(channels * frames));
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                s[size_t(f * channels + c)] = fn(c, f);
        return CFakeSource(channels, std::move(s));
    }

    void SetCycleLength(int32_t cycle) { m_cycle = cycle; }
    int32_t Frames() const { return int32_t(m_samples.size()) / m_channels; }
    float At(int channel, int32_t frame) const
    {
        // Only the frame is checked, so the caller must pass a channel that exists; Read tests its
        // selector before coming here.
        return frame >= 0 && frame < Frames() ? m_samples[size_t(frame * m_channels + channel)] : 0.0f;
    }

    uint32_t Seek(int selector, int32_t frame) override
    {
        m_selector = selector;
        m_pos = frame;
        // Dropping the carried fraction makes block lengths after a Seek repeatable.
        m_fraction = 0.0;
        ++m_seeks;
        return NAudio::ChannelMaskFromSelector(selector);
    }
    void EndRead() override { ++m_endReads; }
    int ReadAt(int selector, int32_t frame, float* out) override
    {
        // This moves the shared position and selector, so a block walk must Seek again afterwards.
        // It also adds one to both counters.
        Seek(selector, frame);
        int r = Read(1, out);
        EndRead();
        return r;
    }
    int Read(int32_t frames, float* out) override
    {
        for (int32_t i = 0; i < frames; ++i, ++m_pos) {
            // A negative selector writes all channels interleaved, so out needs frames x channels
            // values; otherwise it needs one per frame.
            if (m_selector < 0) {
                for (int c = 0; c < m_channels; ++c)
                    *out++ = At(c, m_pos);
            } else {
                *out++ = m_selector < m_channels ? At(m_selector, m_pos) : 0.0f;
            }
        }
        return NAudio::kReadOk;
    }
    int ReadBlock(double step, float* mins, float* maxs) override
    {
        // The fraction carries over between calls so that blocks do not drift: a step of 2.5 gives
        // lengths 2, 3, 2, 3.
        m_fraction += step;
        const int32_t n = int32_t(std::trunc(m_fraction));
        m_fraction -= n;
        const int32_t first = m_pos;
        m_pos += n;
        // A block only partly inside fails as a whole. The position has already advanced, so a
        // walk that starts before frame 0 still reaches the data.
        if (first < 0 || m_pos > Frames()) {
            for (int c = 0; c < m_channels; ++c)
                mins[c] = maxs[c] = 0.0f;
            return NAudio::kReadNoData;
        }
        for (int c = 0; c < m_channels; ++c) {
            // A step below 1 can give an empty block, which reports 0 and not the starting values
            // 2 and -2.
            mins[c] = first < m_pos ? 2.0f : 0.0f;
            maxs[c] = first < m_pos ? -2.0f : 0.0f;
            for (int32_t f = first; f < m_pos; ++f) {
                mins[c] = std::min(mins[c], At(c, f));
                maxs[c] = std::max(maxs[c], At(c, f));
            }
        }
        return NAudio::kReadOk;
    }
    int32_t GetBeginFrame() const override { return 0; }
    int32_t GetEndFrame() const override { return Frames(); }
    double GetSampleRate() const override { return 44100.0; }
    int GetChannelCount() const override { return m_channels; }
    int32_t GetCycleLength() const override { return m_cycle; }
    float GetPeak() override { return GetPeakInRange({0, Frames()}); }
    float GetPeakInRange(SFrameRange range) override
    {
        float peak = 0.0f;
        for (int32_t f = std::max(range.first, 0); f < std::min(range.end, Frames()); ++f)
            for (int c = 0; c < m_channels; ++c)
                peak = std::max(peak, std::fabs(At(c, f)));
        return peak;
    }
    int32_t ToFrame(double sourcePos) const override { return int32_t(sourcePos); }
    double ToSourcePos(int32_t frame) const override { return frame; }

    int m_seeks = 0;
    int m_endReads = 0;

private:
    int m_channels;
    std::vector<float> m_samples;
    int32_t m_cycle = -1;
    int m_selector = -1;
    int32_t m_pos = 0;
    double m_fraction = 0.0;
};

}  // namespace VaskTest
