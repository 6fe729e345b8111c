/*
 * Converts a stroke's loop markers to rendered frames, answers pitch questions and writes loop
 * edits back to the project. Construction resolves the project, the audio stroke and the project
 * stroke, then ReadMarkers fills the snapshot. Frame setters turn their values back into source
 * units through the audio stroke and end in SetParam. The short-loop functions bypass the snapshot
 * and read the stroke's present length in source frames on each call.
 */
#include "audio/LoopCycleHelper.h"

#include <cmath>

#include <wx/defs.h>

#include "audio/AStroke.h"
#include "audio/LoopSearch.h"
#include "audio/ProjectAudio.h"
#include "kivo/app/UserPrompt.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"

namespace NAudio {

namespace {

bool UsableFrequency(double f)
{
    return f > 0.0 && std::isfinite(f);
}

}  // namespace

LoopCycleHelper::LoopCycleHelper(std::shared_ptr<CAStroke> audioStroke)
    : LoopCycleHelper(Project::GetCurrentProject(), std::move(audioStroke))
{
}

LoopCycleHelper::LoopCycleHelper(Project::CStroke& stroke) : LoopCycleHelper(Project::GetCurrentProject(), stroke) {}

LoopCycleHelper::LoopCycleHelper(Project::CProject& project, std::shared_ptr<CAStroke> audioStroke)
    : LoopCycleHelper(&project, std::move(audioStroke))
{
}

LoopCycleHelper::LoopCycleHelper(Project::CProject& project, Project::CStroke& stroke)
    : LoopCycleHelper(&project, stroke)
{
}

// Members are initialised in declaration order, so m_stroke can use m_audio after the parameter
// has been moved from. A non-null m_stroke implies that m_project and m_audio are set as well, and
// the setters rely on that.
LoopCycleHelper::LoopCycleHelper(Project::CProject* project, std::shared_ptr<CAStroke> audioStroke)
    : m_project(project), m_audio(std::move(audioStroke)),
      m_stroke(m_project && m_audio ? m_project->GetStroke(int32_t(m_audio->GetStrokeId())) : nullptr)
{
    if (m_stroke)
        ReadMarkers(*m_stroke);
}

// Here the stroke is given and its audio looked up; without audio m_stroke stays null, which keeps
// the same rule.
LoopCycleHelper::LoopCycleHelper(Project::CProject* project, Project::CStroke& stroke)
    : m_project(project), m_audio(project ? GetAudioStroke(*project, stroke) : nullptr),
      m_stroke(m_audio ? &stroke : nullptr)
{
    if (m_stroke)
        ReadMarkers(*m_stroke);
}

void LoopCycleHelper::ReadMarkers(const Project::CStroke& stroke)
{
    // Positions are counted from the start marker and lengths have no origin, so the two need
    // different conversions.
    const auto frame = [&](int param) { return m_audio->ToFrame(stroke.GetNumber(param)); };
    const auto length = [&](int param) { return m_audio->LengthToFrames(stroke.GetNumber(param)); };
    m_begin = frame(Project::kStrokeBegin);
    m_start2 = frame(Project::kStrokeStartSecondary);
    m_loopStart = frame(Project::kStrokeLoopStart);
    m_stop = frame(Project::kStrokeStop);
    m_end = frame(Project::kStrokeEnd);
    m_loopLengthShort = length(Project::kStrokeLoopLengthShort);
    m_loopLengthLong = length(Project::kStrokeLoopLengthLong);
    // The short cross-fade is a whole percentage of the short loop.
    const int percent = int(stroke.GetNumber(Project::kStrokeLoopXFadeShort));
    // Needs m_loopLengthShort from above. 25 percent of 1001 frames is 250.25, stored as 250; 50
    // percent is 500.5, stored as 501.
    m_loopXFadeShort = int32_t(percent * double(m_loopLengthShort) / 100.0 + 0.5);
    m_loopXFadeLong = length(Project::kStrokeLoopXFadeLengthLong);
    m_fadeOutLength = length(Project::kStrokeFadeOutLength);
    m_fadeInLength = length(Project::kStrokeFadeInLength);
    m_loopEnabled = stroke.GetNumber(Project::kStrokeLoopEnabled) != 0.0;
    m_shortLoopEnabled = stroke.GetNumber(Project::kStrokeShortLoopEnabled) != 0.0;
}

double LoopCycleHelper::GetEstimatedPitch() const
{
    return m_audio ? m_audio->GetEstimatedPitch() : 0.0;
}

float LoopCycleHelper::GetPitchConfidence() const
{
    return m_audio ? m_audio->GetPitchConfidence() : 0.0f;
}

double LoopCycleHelper::GetRootFrequency() const
{
    return m_audio ? m_audio->GetRootFrequency() : 0.0;
}

// The marker rules of mode 1 can move other markers too: one scope keeps it one change.
void LoopCycleHelper::SetParam(int param, double value, Project::EStrokeSet mode)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(*m_project, 0);
    m_project->SetStrokeParam(*m_stroke, param, Project::CParamValue::Real(value), mode);
}

void LoopCycleHelper::SetPosition(int param, int32_t frame, Project::EStrokeSet mode)
{
    // SetParam tests this too, but its argument is worked out first and needs m_audio.
    if (!m_stroke)
        return;
    SetParam(param, m_audio->ToSourcePos(frame), mode);
}

void LoopCycleHelper::SetLength(int param, int32_t frames, Project::EStrokeSet mode)
{
    if (!m_stroke)
        return;
    SetParam(param, m_audio->FramesToLength(frames), mode);
}

void LoopCycleHelper::SetLoopStart(int32_t frame)
{
    SetPosition(Project::kStrokeLoopStart, frame, Project::EStrokeSet::kWithRules);
}

void LoopCycleHelper::SetLoopLength(int32_t frames)
{
    SetLength(Project::kStrokeLoopLengthLong, frames, Project::EStrokeSet::kWithRules);
}

void LoopCycleHelper::SetStop(int32_t frame)
{
    SetPosition(Project::kStrokeStop, frame, Project::EStrokeSet::kPlain);
}

void LoopCycleHelper::SetLoopXFade(int32_t frames)
{
    SetLength(Project::kStrokeLoopXFadeLengthLong, frames, Project::EStrokeSet::kPlain);
}

void LoopCycleHelper::SetFadeOutLength(int32_t frames)
{
    SetLength(Project::kStrokeFadeOutLength, frames, Project::EStrokeSet::kPlain);
}

double LoopCycleHelper::ShortLoop() const
{
    return m_stroke ? m_stroke->GetNumber(Project::kStrokeLoopLengthShort) : 0.0;
}

double LoopCycleHelper::SourceRate() const
{
    return m_audio ? double(int64_t(m_audio->GetSourceSampleRate())) : 0.0;
}

void LoopCycleHelper::SetShortLoop(double length)
{
    SetParam(Project::kStrokeLoopLengthShort, length, Project::EStrokeSet::kPlain);
}

double LoopCycleHelper::ShortLoopFramesAtPlaybackRate(int32_t* frames) const
{
    const double rate = SourceRate();
    // The rate is 0 without audio, and the test keeps the division from running. An exact length
    // of 100.25 frames gives whole 100 and the ratio 1.0025.
    const double exact = rate > 0.0 ? ShortLoop() * kOutputRate / rate : 0.0;
    const int32_t whole = FrameNumber(exact + 0.5);
    if (frames)
        *frames = whole;
    // Less than half a frame: nothing to tune (the resampler leaves the rate alone too).
    return whole == 0 ? 1.0 : exact / whole;
}

double LoopCycleHelper::ShortLoopFramesAtRate(double rate) const
{
    return ConvertToRate(rate, ShortLoop());
}

double LoopCycleHelper::ConvertToRate(double frequency, double length) const
{
    const double rate = SourceRate();
    // With a source rate of 44100 and a frequency of 100 a cycle is 441 frames, so 882 frames hold
    // 2 cycles. Passing the rate 22050 as the frequency turns 882 frames into 441.
    return rate > 0.0 ? length / (rate / frequency) : 0.0;
}

double LoopCycleHelper::GetLoopPitch() const
{
    // Modes 0 and 2 share the root pitch here, but FitLoopToCycles acts only on non-zero modes.
    const int mode = m_stroke ? int(m_stroke->GetNumber(Project::kStrokeShortLoopUsesPitch)) : 0;
    switch (mode) {
    case 0:
    case 2: return GetRootFrequency();
    case 1: {
        // No usable estimate (silence, noise): follow the root key.
        const double f = GetEstimatedPitch();
        return UsableFrequency(f) ? f : GetRootFrequency();
    }
    default: return 440.0;
    }
}

void LoopCycleHelper::ResetShortLoopToCycle()
{
    // One root cycle in source frames: 44100 over 441 Hz is 100.
    SetShortLoop(SourceRate() / GetRootFrequency());
}

void LoopCycleHelper::ScaleShortLoop(double cents)
{
    const double s = ShortLoop();
    // A zero length cannot be scaled, so it becomes one root cycle and cents is ignored.
    if (s == 0.0)
        ResetShortLoopToCycle();
    else
        SetShortLoop(s * CentsToRatio(cents));
}

void LoopCycleHelper::AdjustShortLoopCycles(double frequency, int delta)
{
    const double s = ShortLoop();
    if (s == 0.0) {
        ResetShortLoopToCycle();
        return;
    }
    const int64_t d = FrameNumber(ConvertToRate(frequency, s) + 0.5);
    // A change that would leave no cycle is dropped and the length stays.
    if (d + delta <= 0)
        return;
    // A loop under half a cycle counts as one, so delta 1 doubles it. With a cycle of 100 frames,
    // a loop of 410 counts as 4, and delta 1 makes it 5/4 of 410, 512.5 frames; the excess grows
    // in proportion.
    const double whole = d == 0 ? 1.0 : double(d);
    SetShortLoop((whole + delta) / whole * s);
}

void LoopCycleHelper::FitLoopToCycles(bool showMessage)
{
    if (!m_stroke || int(m_stroke->GetNumber(Project::kStrokeShortLoopUsesPitch)) == 0)
        return;
    const double f = GetLoopPitch();
    int cycles = FrameNumber(ConvertToRate(f, ShortLoop()) + 0.5);
    // Less than half a cycle rounds to 0, and a search for no cycles would give an empty loop.
    if (cycles == 0)
        cycles = 1;
    const ShortLoopLengthResult r = FindShortLoopLength(*m_project, *m_stroke, cycles, f);
    // Past end covers both a loop that would run over the stroke's end marker and a frequency the
    // search cannot use.
    if (!r.IsPastEnd()) {
        SetShortLoop(r.GetLength());
        return;
    }
    // A silent call keeps the present length; the fall back to one root cycle comes only with the
    // message.
    if (!showMessage)
        return;
    Kivo::GetUserPrompt().MessageBox("Could not determine cycle time!\nReverted to nominal loop length...", "Message",
                                 wxOK | wxCENTRE);
    ResetShortLoopToCycle();
}

}  // namespace NAudio
