#pragma once
// One sounding rendering of a stroke: a private copy of its audio stroke, rendered at
// 35002 Hz, read through a band-limited interpolator at the device's rate with a
// transposition and a gain. Built and primed on the GUI thread, read on the audio thread,
// deleted on the GUI thread (so the last release of its stroke copy, and of the media
// buffers that copy holds, happens there).

#include <cstdint>
#include <memory>

#include "audio/AStroke.h"
#include "audio/StrokeInterpolator.h"

namespace Project {
class CProject;
class CSyncInfo;
}  // namespace Project

namespace NAudio {

class CAudioElement {
public:
    // `stroke` must be a private copy (see FromCached); `target` may be none.
    CAudioElement(std::shared_ptr<CAStroke> stroke, IRealTimeNotify* target, double outputRate);
    virtual ~CAudioElement();
    CAudioElement(const CAudioElement&) = delete;
    CAudioElement& operator=(const CAudioElement&) = delete;

    // A streaming private copy of a cached stroke, primed (GUI thread).
    static std::unique_ptr<CAudioElement> FromCached(const CAStroke& cached, IRealTimeNotify* target,
                                                     double outputRate);

    // GUI thread, before the element is handed to a fader.
    void SetTranspose(int cents);
    void SetGain(double gain) { m_gain = gain; }
    // Plays from `begin` (stroke frames), at most `length` frames (-1 no limit), transposed
    // by `semitones` on top of SetTranspose.
    void SetPlayRange(bool noLoop, int32_t begin, int32_t length, int semitones);
    // Continues another element's play: its begin, limit, loop switch and key factor, at
    // `frame` frames after its begin.
    void TakePlayFrom(const CAudioElement& other, int32_t frame);
    // Reader restarts at `frame` frames after the play's begin (GUI thread).
    void SetPosition(int32_t frame);
    // Follows a project change (GUI thread); true when the rendering changed.
    bool Refresh(const Project::CProject& project, const Project::CSyncInfo& changes);
    bool Refresh(const IProjectAccess& project, const IChangeSet& changes);
    // Renders the first frames and reserves the chain's buffers, so that the audio thread
    // only renders into buffers the element already owns; the position is kept.
    void Prime();

    // Audio thread: n stereo frames; answers the stroke's play state (0, or -7 past its end).
    int Read(float* buffer, int32_t n);
    // Any thread: frames of the stroke consumed since the play's begin.
    int32_t GetPosition() const { return int32_t(m_reader->GetPosition()); }

    int GetChannels() const { return m_channels; }
    double GetRateStep() const { return m_rateStep; }
    double GetKeyFactor() const { return m_keyFactor; }
    const std::shared_ptr<CAStroke>& GetStroke() const { return m_stroke; }

private:
    int Selector() const { return m_channels == 1 ? 0 : -1; }
    void Seek(int32_t readerFrame);

    std::shared_ptr<CAStroke> m_stroke;
    std::unique_ptr<CStrokeInterpolator> m_reader;
    IRealTimeNotify* m_target;
    int m_channels;
    double m_outputRate;
    double m_gain = 1.0;
    double m_rateStep = 1.0;
    double m_keyFactor = 1.0;
    int32_t m_begin = 0;
    int32_t m_length = -1;
    bool m_noLoop = false;
};

}  // namespace NAudio
