#pragma once
// The audible form of one project stroke: its media read, resampled, equalised, faded and
// looped, delivered as a sample reader. Shared between the stroke cache, graphs, encoder and
// players by std::shared_ptr (atomic count: copies may be released on other threads; the
// last release must still come from the GUI thread). Players and analysis read private
// copies (Clone), so nothing the audio thread reads is changed by the GUI thread.

#include <memory>

#include "audio/AData.h"
#include "audio/RenderSettings.h"
#include "audio/VectorFade.h"

namespace NAudio {

// Follows the play position (the graph that shows it). IsPositionShown runs on the GUI
// thread; ShowPosition on the GUI thread or, when a stroke passes its end, on the audio
// thread; OnRealTimePosition on the audio thread. Implementations of the last two store the
// value in an atomic and return: no lock, no allocation, no wx.
class IRealTimeNotify {
public:
    virtual ~IRealTimeNotify() = default;
    virtual bool IsPositionShown() const = 0;
    virtual void ShowPosition(bool show) = 0;
    virtual void OnRealTimePosition(int32_t sourcePos) = 0;
};

class CAStroke : public CAData {
public:
    CAStroke(const IProjectAccess& project, uint32_t strokeId, const wxString& name = wxString());
    // A stroke over a media buffer of its own, loaded over `media` (which should hold the
    // frames the stroke asks for; see CVectorMedia): made, read and dropped on any thread
    // when the project access may be read there. Streamed, the media is read from its file
    // as frames are asked for instead (see CVectorMedia), for one pass with UseRenderWindows.
    CAStroke(const IProjectAccess& project, uint32_t strokeId, SFrameRange media, bool streamed = false);
    CAStroke(const CAStroke& other);
    CAStroke& operator=(const CAStroke&) = delete;
    ~CAStroke() override;

    std::shared_ptr<CAStroke> Clone() const { return std::make_shared<CAStroke>(*this); }

    // Sample reader.
    uint32_t Seek(int selector, int32_t frame) override;
    void EndRead() override {}
    int ReadAt(int selector, int32_t frame, float* out) override;
    int Read(int32_t frames, float* out) override;
    int ReadBlock(double step, float* mins, float* maxs) override;
    int32_t GetBeginFrame() const override { return m_fade->Markers().begin; }
    int32_t GetEndFrame() const override { return m_fade->Markers().end; }
    double GetSampleRate() const override { return m_resample->GetSampleRate(); }
    int GetChannelCount() const override { return m_channels; }
    int32_t GetCycleLength() const override
    {
        return int32_t(GetSampleRate() / m_rootFrequency + 0.5);
    }
    float GetPeak() override;
    float GetPeakInRange(SFrameRange range) override;
    int32_t ToFrame(double sourcePos) const override { return m_resample->SourceToFrame(sourcePos); }
    double ToSourcePos(int32_t frame) const override { return m_resample->FrameToSource(frame); }
    // Minimum and maximum per channel over the range, read through the chain; moves the
    // read position to the range's end.
    virtual int ReadRange(SFrameRange range, float* mins, float* maxs);

    void SetRenderSettings(const SRenderSettings& settings);
    const SRenderSettings& GetRenderSettings() const { return m_settings; }
    void UpdateFromProject(const IProjectAccess& project, const IChangeSet& changes);
    bool Refresh(const IProjectAccess& project, const IChangeSet& changes);
    void RefreshMarkers();
    void SeekWithNotify(int selector, int32_t frame, IRealTimeNotify* notify, int32_t limit);
    void SetReadPosition(int32_t frame)
    {
        m_readPos = frame;
        m_fraction = 0.0;
    }
    int32_t GetReadPosition() const { return m_readPos; }
    void SetStreaming();
    // Makes room in every vector for the frames of the range at once (saves regrowing
    // while a whole stroke is rendered piece by piece).
    void Reserve(SFrameRange range) { m_fade->Reserve(range); }
    void ClearChain();
    // ClearChain, and the memory the chain's rendering took is given back.
    void ReleaseChainMemory();
    // Once the last stage holds the whole rendering: the stages before it give their
    // frames' memory back (their filter states stay) and the media stage its media. Frames
    // asked of them again are rendered again, the same: no stage's frames depend on the
    // order of the requests, and the media is opened again over the same frames (GUI thread).
    void ReleaseSourceMemory();
    // For reading the whole stroke once from its start (an export, an encoder's input):
    // the media and resample stages keep only the window last asked of them (each of their
    // frames depends on nothing but the media) and the equaliser its window while its
    // filter runs on from request to request, so the rendering is the same. The media is
    // read from its file piece by piece from then on.
    void UseRenderWindows();

    int32_t GetStart2Frame() const { return m_fade->Markers().start2; }
    int32_t GetStopFrame() const { return m_fade->Markers().stop; }
    int32_t GetLoopStart() const { return m_fade->Markers().loopStart; }
    int32_t GetLoopLength() const { return m_fade->Markers().loopLength; }
    int32_t GetLoopXFadeFrames() const { return m_fade->Markers().crossFade; }
    int32_t GetPlayEndFrame() const { return m_fade->Markers().playEnd; }
    bool IsLoopActive() const { return m_looping; }

    uint32_t GetStrokeId() const { return m_strokeId; }
    double GetRootFrequency() const { return m_rootFrequency; }
    double GetSourceSampleRate() const { return m_media->GetSampleRate(); }
    int GetSourceBitsPerSample() const { return m_media->GetBitsPerSample(); }
    float GetPeakLevel() const { return m_media->GetPeak(); }
    float GetSourcePeak(SFrameRange range) const
    {
        return m_media->GetSourcePeak(ToSourcePos(range.first), ToSourcePos(range.end));
    }
    int32_t LengthToFrames(double length) const { return m_resample->LengthToFrames(length); }
    double FramesToLength(int32_t frames) const { return m_resample->FramesToLength(frames); }
    uint64_t GetMemorySize() const;
    double GetDecayFactor() const { return m_decayFactor; }
    bool IsDecayActive() const { return m_decayActive; }
    bool HasMedia() const { return m_fade->HasMedia(); }
    // The media is open now (not given back by ReleaseSourceMemory).
    bool HoldsMedia() const { return m_media->HoldsMedia(); }
    // The pitch estimate of the stroke's markers, computed on the first call (GUI thread only).
    double GetEstimatedPitch();
    float GetPitchConfidence();

    // Zero crossings of the first channel, as fractional frames, searched in one 0.2 s
    // window per crossing (AStrokeCrossings.cpp). GUI thread only: the windows are read
    // into the process-wide search buffers, or, when RendersFramesAlone, taken from one
    // region rendered once per call. A window without a crossing gives its start.
    // The count-th crossing at or after frame (count 0: frame itself).
    double FindZeroCrossingForward(int32_t frame, unsigned count);
    // The count-th crossing before frame; a zero at frame itself is not reported.
    double FindZeroCrossingBackward(int32_t frame, unsigned count);
    // The crossing nearest to frame (ties go to the later search start, i.e. the earlier
    // crossing), or -1 when frame lies after the end frame.
    double FindNearestZeroCrossing(int32_t frame);
    // The mean interval between up to 50 crossings found one nominal period apart from
    // start, over the intervals within about 99 cents of period; false with average =
    // period when too few crossings or no usable interval were found.
    bool MeasureCycleLength(double period, double start, double& average);
    // FindNearestZeroCrossing(frame), returned, then MeasureCycleLength from it, over one
    // set of windows.
    double MeasureCycleLengthNear(int32_t frame, double period, double& average);
    // True when every rendered frame depends on its position alone, not on the reads before
    // it (no equaliser filter runs): the searches then render the region they scan once.
    bool RendersFramesAlone() const;

private:
    struct SPeakCache {
        bool valid = false;
        SFrameRange range;
        float peak = 0.0f;
    };

    // Links the chain behind the media vector and brings it up to the project.
    void Build(const IProjectAccess& project);
    void Link();
    int ReadFrames(int32_t n, float* out);
    // Copies frames [p, p + k) of the fade vector; the index of each is mapped into the loop
    // by `wrap` when set. Advances the read position.
    float* ReadLinear(int32_t k, float* out, int perFrame);
    float* ReadLoopSpan(int32_t k, float* out, int perFrame);
    float* CopyPiece(SFrameRange piece, float* out, int perFrame);
    float* Zeros(int32_t frames, float* out, int perFrame);
    void ComputePeak(SFrameRange range, SPeakCache& cache);
    int SelectedPerFrame() const;

    uint32_t m_strokeId;
    int m_channels = 0;
    std::unique_ptr<CVectorMedia> m_media;
    std::unique_ptr<CVectorResample> m_resample;
    std::unique_ptr<CVectorEqualizer> m_equalizer;
    std::unique_ptr<CVectorFade> m_fade;
    SRenderSettings m_settings;
    IRealTimeNotify* m_notify = nullptr;
    bool m_hasLimit = false;
    int32_t m_limit = 0;
    double m_notifyRate = 0.0;
    uint32_t m_mask = 3;
    int32_t m_readPos = 0;
    double m_fraction = 0.0;
    SPeakCache m_wholePeak, m_rangePeak;
    double m_rootFrequency = 440.0;
    bool m_fadeOutActive = false, m_looping = false, m_decayActive = false, m_decayEnabled = false;
    double m_decayFactor = 1.0;
    bool m_streaming = false;
    bool m_refreshed = false;
    double m_pitch = -1.0;
    float m_pitchConfidence = 0.0f;
};

double CentsToRatio(double cents);
double FrequencyRatioToCents(double ratio);

}  // namespace NAudio
