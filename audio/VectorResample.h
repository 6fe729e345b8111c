/*
 * Ties two numbers, the start and the ratio, to all conversions between output frames and source
 * positions, so later vectors can place markers without knowing the file's rate. Questions about
 * the media are passed on to the previous vector; only the sample rate is changed on the way,
 * divided by the ratio. The conversions hold only until the next update or settings change, which
 * may move either number.
 */
#pragma once
// Second vector of the chain: the media frames resampled to the output rate. It defines the
// chain's time axis: output frame 0 is the stroke's start marker.

#include "audio/ResampleBank.h"
#include "audio/VectorMedia.h"

namespace NAudio {

class CVectorResample : public CVectorBase {
public:
    explicit CVectorResample(CVectorMedia* previous);
    CVectorResample(const CVectorResample& other, CVectorMedia* previous);

    bool HasMedia() const override { return m_prev->HasMedia(); }
    double GetSampleRate() const override { return m_prev->GetSampleRate() / m_ratio; }
    int GetChannelCount() const override { return m_prev->GetChannelCount(); }
    int SetRenderSettings(const SRenderSettings& settings) override;
    int UpdateFromProject(const SUpdate& update) override;
    bool Reserve(SFrameRange range) override;
    void Render(SFrameRange range) override;
    void EndRead() override { m_prev->EndRead(); }
    Tumo::SourcePos FrameToSource(Tumo::OutputFrame frame) const override;
    Tumo::OutputFrame SourceToFrame(Tumo::SourcePos pos) const override;
    Tumo::SourcePos FramesToLength(int32_t frames) const override;
    int32_t LengthToFrames(Tumo::SourcePos length) const override;

    double GetRatio() const { return m_ratio; }
    double GetStart() const { return m_start; }
    int GetBankIndex() const { return m_bankIndex; }

private:
    void UpdateRatio();
    SFrameRange SourceRangeFor(SFrameRange r) const;

    // Not owned and used without a null test, so it must outlive this vector.
    CVectorMedia* m_prev;
    double m_start = -1.0;
    double m_shortLoopLength = 0.0;
    bool m_shortLoopEnabled = false;
    bool m_loopEnabled = false;
    // Source frames per output frame: at 2.0 a 48000 Hz source reports 24000. It stays 1.0 without
    // media, so the divisions by it hold.
    double m_ratio = 1.0;
    SRenderSettings m_settings;
    int m_bankIndex = 0;
    const SResampleBank* m_bank;
};

}  // namespace NAudio
