#pragma once
// A short-lived helper the loop, second-start and simple pages create around one stroke:
// a snapshot of the stroke's markers as frames of its rendering (frame 0 is the start
// marker), pitch questions, setters that write positions back as stroke parameters in
// source frames, and the short-loop arithmetic (the loop at the 35002 Hz playback rate,
// whole cycles, the fit to measured cycles).
//
// The snapshot is taken at construction; the setters do not update it (create a new helper
// to see their result). GUI thread only.

#include <cstdint>
#include <memory>

#include "project/EditModes.h"

namespace Project {
class CProject;
class CStroke;
}  // namespace Project

namespace NAudio {

class CAStroke;

class LoopCycleHelper {
public:
    // On the current document (project/CurrentProject.h). Without a project, an audio stroke
    // or a stroke of that project the helper holds no stroke: a zero snapshot, setters that
    // do nothing, pitch questions that answer 0.
    explicit LoopCycleHelper(std::shared_ptr<CAStroke> audioStroke);
    explicit LoopCycleHelper(Project::CStroke& stroke);
    // On a given project.
    LoopCycleHelper(Project::CProject& project, std::shared_ptr<CAStroke> audioStroke);
    LoopCycleHelper(Project::CProject& project, Project::CStroke& stroke);
    LoopCycleHelper(const LoopCycleHelper&) = delete;
    LoopCycleHelper& operator=(const LoopCycleHelper&) = delete;

    void ReadMarkers(const Project::CStroke& stroke);

    int32_t GetEnd() const { return m_end; }
    int32_t GetStop() const { return m_stop; }
    int32_t GetStart2() const { return m_start2; }
    int32_t GetLoopLength() const { return m_loopLengthLong; }
    int32_t GetLoopXFade() const { return m_loopXFadeLong; }
    int32_t GetFadeOutLength() const { return m_fadeOutLength; }
    bool IsLoopEnabled() const { return m_loopEnabled; }
    int32_t GetLoopOrStop() const { return m_loopEnabled ? m_loopStart : m_stop; }

    double GetEstimatedPitch() const;
    float GetPitchConfidence() const;
    double GetRootFrequency() const;

    // Each writes one stroke parameter in source frames.
    void SetLoopStart(int32_t frame);
    void SetLoopLength(int32_t frames);
    void SetStop(int32_t frame);
    void SetLoopXFade(int32_t frames);
    void SetFadeOutLength(int32_t frames);

    // The short loop at 35002 Hz: the returned ratio is exact / whole frames, by which the
    // resampler tunes the rate; 1.0 when the loop rounds to no frame at all.
    double ShortLoopFramesAtPlaybackRate(int32_t* frames = nullptr) const;
    double ShortLoopFramesAtRate(double rate) const;
    // length / (source rate / frequency): the cycles of that frequency in a length of source
    // frames (or, with a rate, the length at that rate).
    double ConvertToRate(double frequency, double length) const;
    // The pitch the short loop follows, by the stroke's pitch mode.
    double GetLoopPitch() const;
    void ScaleShortLoop(double cents);
    void AdjustShortLoopCycles(double frequency, int delta);
    void ResetShortLoopToCycle();
    void FitLoopToCycles(bool showMessage);

    // Snapshot, frames of the rendered stroke; read directly by the pages.
    int32_t m_begin = 0, m_start2 = 0, m_loopStart = 0, m_stop = 0, m_end = 0;
    bool m_loopEnabled = false, m_shortLoopEnabled = false;
    int32_t m_loopLengthShort = 0, m_loopLengthLong = 0;
    int32_t m_loopXFadeShort = 0, m_loopXFadeLong = 0, m_fadeOutLength = 0, m_fadeInLength = 0;

private:
    LoopCycleHelper(Project::CProject* project, std::shared_ptr<CAStroke> audioStroke);
    LoopCycleHelper(Project::CProject* project, Project::CStroke& stroke);
    double ShortLoop() const;
    double SourceRate() const;
    void SetShortLoop(double length);
    void SetParam(int param, double value, Project::EStrokeSet mode);
    void SetPosition(int param, int32_t frame, Project::EStrokeSet mode);
    void SetLength(int param, int32_t frames, Project::EStrokeSet mode);

    Project::CProject* m_project;
    std::shared_ptr<CAStroke> m_audio;
    Project::CStroke* m_stroke;
};

}  // namespace NAudio
