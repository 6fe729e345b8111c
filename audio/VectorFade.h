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

class CVectorFade : public TVectorAfter<CVectorEqualizer> {
public:
    explicit CVectorFade(CVectorEqualizer* previous);
    CVectorFade(const CVectorFade& other, CVectorEqualizer* previous);

    int SetRenderSettings(const SRenderSettings& settings) override;
    int UpdateFromProject(const SUpdate& update) override;
    bool Reserve(SFrameRange range) override;
    void Render(SFrameRange range) override;
    void Truncate(SFrameRange range) override;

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

    bool m_loopEnabled = false;
    bool m_shortLoop = false;
    double m_begin = 0, m_start2 = 0, m_end = 0, m_stop = 0, m_loopStart = 0, m_loopLength = 0;
    int m_crossFadeMode = 0;
    double m_crossFadeLength = 0, m_fadeInLength = 0, m_fadeOutLength = 0, m_rampLength = 0;
    SFadeMarkers m_m;
    SRenderSettings m_settings;
};

}  // namespace NAudio
