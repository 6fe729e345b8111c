#pragma once
// Last vector of the chain: the stroke's markers as output frames, the start ramp, fade-in,
// fade-out and the loop cross-fade. The looping itself is done by the audio stroke's reader.

#include "audio/VectorEqualizer.h"

namespace NAudio {

struct SFadeMarkers {
    int32_t begin = 0, start2 = 0, end = 0, stop = 0, loopStart = 0, loopEnd = 0, fullLoopEnd = 0,
            fadeOutStart = 0, loopLength = 0, fullLoopLength = 0, crossFade = 0, fadeIn = 0,
            playEnd = 0, ramp = 0;
    bool looping = false, fadeInOn = false, fadeOutOn = false, crossFadeOn = false,
         silenceBefore = false, silenceAfter = false, rampOn = false;
};

class CVectorFade : public CVectorBase {
public:
    explicit CVectorFade(CVectorEqualizer* previous);
    CVectorFade(const CVectorFade& other, CVectorEqualizer* previous);

    bool HasMedia() const override { return m_prev->HasMedia(); }
    double GetSampleRate() const override { return m_prev->GetSampleRate(); }
    int GetChannelCount() const override { return m_prev->GetChannelCount(); }
    int SetRenderSettings(const SRenderSettings& settings) override;
    int UpdateFromProject(const SUpdate& update) override;
    bool Reserve(SFrameRange range) override;
    void Render(SFrameRange range) override;
    void EndRead() override { m_prev->EndRead(); }
    void Truncate(SFrameRange range) override;
    double FrameToSource(int32_t f) const override { return m_prev->FrameToSource(f); }
    int32_t SourceToFrame(double x) const override { return m_prev->SourceToFrame(x); }
    double FramesToLength(int32_t n) const override { return m_prev->FramesToLength(n); }
    int32_t LengthToFrames(double x) const override { return m_prev->LengthToFrames(x); }

    const SFadeMarkers& Markers() const { return m_m; }
    bool IsLoopEnabled() const { return m_loopEnabled; }

private:
    void ReadParams(const SUpdate& u);
    void ComputeMarkers();
    // First frame a marker change affects, or INT32_MIN when every frame is.
    int32_t FirstAffectedFrame(const SFadeMarkers& old) const;
    void FadeFrame(int32_t i, float* out) const;
    // Frames that FadeFrame leaves as they are.
    SFrameRange PlainFrames() const;

    CVectorEqualizer* m_prev;
    bool m_loopEnabled = false;
    bool m_shortLoop = false;
    double m_begin = 0, m_start2 = 0, m_end = 0, m_stop = 0, m_loopStart = 0, m_loopLength = 0;
    int m_crossFadeMode = 0;
    double m_crossFadeLength = 0, m_fadeInLength = 0, m_fadeOutLength = 0, m_rampLength = 0;
    SFadeMarkers m_m;
    SRenderSettings m_settings;
};

}  // namespace NAudio
