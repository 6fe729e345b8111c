#pragma once
// A reader over a cached audio stroke with a waveform overview built around a frame of
// interest (used by the waveform graph). Shares the cached stroke, not a copy. GUI thread.

#include <memory>

#include "audio/AStroke.h"
#include "audio/ThumbBase.h"

namespace NAudio {

class CAThumbStroke : public CAData, public CAThumbBase {
public:
    // Applies the settings to the shared stroke when they differ, then builds the overview
    // around source position x; range reads always use the overview afterwards.
    CAThumbStroke(std::shared_ptr<CAStroke> stroke, const SRenderSettings& settings, double x);

    uint32_t Seek(int selector, int32_t frame) override;
    void EndRead() override { m_stroke->EndRead(); }
    int ReadAt(int selector, int32_t frame, float* out) override
    {
        return m_stroke->ReadAt(selector, frame, out);
    }
    int Read(int32_t frames, float* out) override { return m_stroke->Read(frames, out); }
    int ReadBlock(double step, float* mins, float* maxs) override;
    int32_t GetBeginFrame() const override { return m_stroke->GetBeginFrame(); }
    int32_t GetEndFrame() const override { return m_stroke->GetPlayEndFrame(); }
    double GetSampleRate() const override { return m_stroke->GetSampleRate(); }
    int GetChannelCount() const override { return m_stroke->GetChannelCount(); }
    int32_t GetCycleLength() const override { return m_stroke->GetCycleLength(); }
    float GetPeak() override { return m_stroke->GetPeak(); }
    float GetPeakInRange(SFrameRange range) override { return m_stroke->GetPeakInRange(range); }
    int32_t ToFrame(double pos) const override { return m_stroke->ToFrame(pos); }
    double ToSourcePos(int32_t frame) const override { return m_stroke->ToSourcePos(frame); }

    int32_t GetFrameCount() const override { return m_stroke->GetPlayEndFrame(); }
    int ReadDirect(SFrameRange range, float* mins, float* maxs) override;
    int32_t GetFirstFrame() const override { return m_firstFrame; }

    uint32_t GetStrokeId() const { return m_stroke->GetStrokeId(); }
    int32_t GetReadPosition() const { return m_readPos; }
    const std::shared_ptr<CAStroke>& GetStroke() const { return m_stroke; }

private:
    std::shared_ptr<CAStroke> m_stroke;
    int32_t m_firstFrame = 0;
    int32_t m_readPos = 0;
    float m_fraction = 0.0f;
};

}  // namespace NAudio
