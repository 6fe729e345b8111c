/*
 * Turns clicks, slider positions, button steps and typed texts into loop, crossfade, stop and
 * fade-out values of one stroke. An edit checks that there is a stroke, converts its input to
 * whole frames, brings them into range and hands them to a LoopCycleHelper built for that call,
 * whose fields also give the values a step starts from. The stroke keeps the state between calls,
 * so a short loop's start has to be written before it can be snapped. The two fade-out slider
 * functions at the end need no rendering and use the stroke's parameter directly.
 */
#include "src/tab/logic/LoopStopEdits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "audio/AStroke.h"
#include "audio/LoopCycleHelper.h"
#include "audio/LoopSearch.h"
#include "project/LoopStart.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "src/tab/logic/TimeText.h"

namespace TabLogic {

namespace {

// Frames the helper's setters take: at least 0, at most what an int32 holds.
int32_t ToFrame(int64_t frames)
{
    // Clamped while still 64 bits wide, so the narrowing cannot wrap: -6 becomes 0.
    return int32_t(std::clamp<int64_t>(frames, 0, std::numeric_limits<int32_t>::max()));
}

// A loop start in the rendering's frames; the model then holds it to the stroke's markers.
int32_t LoopStartFrame(int64_t frames)
{
    return int32_t(Project::ClampLoopStart<int64_t>(frames, 0, std::numeric_limits<int32_t>::max()));
}

// The share position/span of whole, cut to a whole frame: 1000 at position 1 of 3 gives 333. A
// position outside the span counts as its nearer end.
int64_t Fraction(int64_t whole, int position, int span)
{
    if (span <= 0)
        return 0;
    return int64_t(double(whole) * double(std::clamp(position, 0, span)) / double(span));
}

}  // namespace

// Text after the digits is ignored, so " +120 fr" reads as 120. A number too large for 64 bits
// fails like a missing one, and frames is then left untouched.
bool ParseFrameText(const std::string& text, int64_t& frames)
{
    size_t i = 0;
    // Blanks and a plus sign are skipped by hand because from_chars accepts neither. The cast
    // matters since isspace is undefined for negative char values.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + i)
        return false;
    frames = value;
    return true;
}

// The stroke is looked up through m_rendering, not the parameter, which has been moved from by
// then; this relies on m_rendering being declared before m_stroke. A stroke therefore implies a
// rendering, which is why the edits test m_stroke alone before using either.
CLoopStopEdits::CLoopStopEdits(Project::CProject& project, std::shared_ptr<NAudio::CAStroke> rendering)
    : m_project(project), m_rendering(std::move(rendering)),
      m_stroke(m_rendering ? project.GetStroke(int32_t(m_rendering->GetStrokeId())) : nullptr)
{
}

bool CLoopStopEdits::ShortLoop() const
{
    return m_stroke && m_stroke->GetNumber(Project::kStrokeShortLoopEnabled) != 0.0;
}

// Seconds become frames at the rendering's rate, truncated: 0.5 s at 44100 gives 22050.
bool CLoopStopEdits::Frames(const std::string& text, int64_t& frames) const
{
    double seconds = 0.0;
    if (!m_rendering || !ParseTime(text, seconds))
        return false;
    const double f = m_rendering->GetSampleRate() * seconds;
    // Checked as a double, because converting a NaN or an oversized value to an integer is
    // undefined.
    if (!std::isfinite(f) || f < 0.0 || f > double(std::numeric_limits<int32_t>::max()))
        return false;
    frames = int64_t(f);
    return true;
}

// When the loop would run past the end, the stroke keeps the start it had.
void CLoopStopEdits::SnapShortLoopStart(Project::CProject& project, Project::CStroke& stroke, int kind, unsigned count)
{
    if (stroke.GetNumber(Project::kStrokeShortLoopEnabled) == 0.0)
        return;
    const NAudio::ShortLoopBeginResult r = NAudio::FindShortLoopBegin(project, stroke, kind, count);
    if (r.IsPastEnd())
        return;
    project.SetStrokeParam(stroke, Project::kStrokeLoopStart, Project::CParamValue::Real(r.GetLoopStart()),
                           Project::EStrokeSet::kPlain);
}

void CLoopStopEdits::StepLoopStart(bool up, bool coarse)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(m_project);
    if (ShortLoop()) {
        SnapShortLoopStart(m_project, *m_stroke, up ? NAudio::kLoopBeginNext : NAudio::kLoopBeginPrevious,
                           coarse ? 25u : 1u);
        return;
    }
    NAudio::LoopCycleHelper helper(m_project, m_rendering);
    const int64_t step = coarse ? 1000 : 1;
    // Added in 64 bits, so a step past either end reaches the clamp without overflowing.
    helper.SetLoopStart(LoopStartFrame(int64_t(helper.m_loopStart) + (up ? step : -step)));
}

void CLoopStopEdits::SetLoopStart(int64_t frame)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper(m_project, m_rendering).SetLoopStart(LoopStartFrame(frame));
    // The search takes no frame and works from the stroke, so the new start must be stored first.
    // If no fitting crossing is found, the start set above stays. The shared scope joins both
    // writes into one change.
    SnapShortLoopStart(m_project, *m_stroke, NAudio::kLoopBeginNearest, 1);
}

void CLoopStopEdits::ClickAt(int32_t frame)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper helper(m_project, m_rendering);
    if (m_stroke->GetNumber(Project::kStrokeLoopEnabled) == 0.0) {
        helper.SetStop(std::max(0, frame));
        return;
    }
    // Stored before the fit, because FitShortLoop builds its own helper and so starts from the
    // stroke's new loop start.
    helper.SetLoopStart(std::max(0, frame));
    if (ShortLoop())
        FitShortLoop(true);
}

void CLoopStopEdits::DragLoopEnd(int32_t frame)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper helper(m_project, m_rendering);
    // The length is measured from the loop start: a start at 1000 dragged to 1500 gives 500. A
    // frame at or before the start is ignored, so a drag cannot make the length zero or negative.
    if (m_stroke->GetNumber(Project::kStrokeLoopEnabled) != 0.0 && !ShortLoop() && frame > helper.m_loopStart)
        helper.SetLoopLength(frame - helper.m_loopStart);
}

void CLoopStopEdits::TuneShortLoop(double cents)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper(m_project, m_rendering).ScaleShortLoop(cents);
}

void CLoopStopEdits::StepShortLoopCycles(double frequency, int delta)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper(m_project, m_rendering).AdjustShortLoopCycles(frequency, delta);
}

void CLoopStopEdits::ResetShortLoop()
{
    if (m_stroke)
        NAudio::LoopCycleHelper(m_project, m_rendering).ResetShortLoopToCycle();
}

// A caller that combines this with other writes opens the scope itself, as ClickAt does.
void CLoopStopEdits::FitShortLoop(bool showMessage)
{
    if (m_stroke)
        NAudio::LoopCycleHelper(m_project, m_rendering).FitLoopToCycles(showMessage);
}

// True means the text was accepted; the stored start may still differ from it, since a short loop
// is snapped afterwards.
bool CLoopStopEdits::SetLoopStartText(const std::string& text)
{
    int64_t frames = 0;
    if (!m_stroke || !Frames(text, frames))
        return false;
    SetLoopStart(frames);
    return true;
}

// A negative frame number is accepted here and ends at 0, while Frames refuses a negative time.
bool CLoopStopEdits::SetLoopStartFramesText(const std::string& text)
{
    int64_t frames = 0;
    if (!m_stroke || !ParseFrameText(text, frames))
        return false;
    SetLoopStart(frames);
    return true;
}

void CLoopStopEdits::StepLongLength(ELengthStep step)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper helper(m_project, m_rendering);
    const int64_t length = helper.m_loopLengthLong;
    switch (step) {
    case ELengthStep::kCoarseUp: helper.SetLoopLength(ToFrame(length + 1000)); break;
    case ELengthStep::kCoarseDown:
        // A coarse step that would go below 0 is dropped, so a length of 999 stays as it is. The
        // fine steps stop at 0 instead: 4 shortened by ten becomes 0.
        if (length - 1000 >= 0)
            helper.SetLoopLength(ToFrame(length - 1000));
        break;
    // The phase adjust steps run the other way: up shortens.
    case ELengthStep::kTenUp: helper.SetLoopLength(ToFrame(length - 10)); break;
    case ELengthStep::kTenDown: helper.SetLoopLength(ToFrame(length + 10)); break;
    case ELengthStep::kOneUp: helper.SetLoopLength(ToFrame(length - 1)); break;
    case ELengthStep::kOneDown: helper.SetLoopLength(ToFrame(length + 1)); break;
    }
}

bool CLoopStopEdits::SetLongLength(int64_t frames)
{
    if (!m_stroke)
        return false;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper helper(m_project, m_rendering);
    // Tested on the 64-bit value before ToFrame, which would otherwise turn a bad length into a
    // valid one. With the end at 48000, 47999 is the longest length accepted.
    if (frames < 0 || frames >= helper.m_end)
        return false;
    helper.SetLoopLength(ToFrame(frames));
    return true;
}

// Needs no stroke check of its own: Frames fails without a rendering and SetLongLength without a
// stroke.
bool CLoopStopEdits::SetLongLengthText(const std::string& text)
{
    int64_t frames = 0;
    return Frames(text, frames) && SetLongLength(frames);
}

bool CLoopStopEdits::SetLongLengthFramesText(const std::string& text)
{
    int64_t frames = 0;
    return ParseFrameText(text, frames) && SetLongLength(frames);
}

void CLoopStopEdits::SetLongLengthPosition(int position, int span)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper helper(m_project, m_rendering);
    const int64_t frames = Fraction(helper.m_end, position, span);
    // Neighbouring positions can fall on the same frame when the span is larger than the sample;
    // nothing is written then.
    if (frames != helper.m_loopLengthLong)
        helper.SetLoopLength(ToFrame(frames));
}

void CLoopStopEdits::SetLoopXFadePosition(int position, int span)
{
    if (!m_stroke)
        return;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper helper(m_project, m_rendering);
    // The slider covers the loop's current length, not the whole sample: position 30 of 100 on a
    // loop of 2000 frames gives 600.
    const int64_t frames = Fraction(helper.m_loopLengthLong, position, span);
    if (frames != helper.m_loopXFadeLong)
        helper.SetLoopXFade(ToFrame(frames));
}

bool CLoopStopEdits::SetLoopXFadeText(const std::string& text)
{
    int64_t frames = 0;
    // The stroke test comes first because it guarantees the rendering that the last test reads.
    if (!m_stroke || !Frames(text, frames) || frames >= m_rendering->GetEndFrame())
        return false;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper(m_project, m_rendering).SetLoopXFade(ToFrame(frames));
    return true;
}

// Position 50 of 200 with the end frame at 80000 puts the stop at 20000.
void CLoopStopEdits::SetStopPosition(int position, int span)
{
    if (!m_stroke)
        return;
    NAudio::LoopCycleHelper(m_project, m_rendering).SetStop(ToFrame(Fraction(m_rendering->GetEndFrame(), position, span)));
}

bool CLoopStopEdits::SetStopText(const std::string& text)
{
    int64_t frames = 0;
    if (!m_stroke || !Frames(text, frames) || frames >= m_rendering->GetEndFrame())
        return false;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper(m_project, m_rendering).SetStop(ToFrame(frames));
    return true;
}

bool CLoopStopEdits::SetFadeOutText(const std::string& text)
{
    int64_t frames = 0;
    // The sample rate is the number of frames in one second, so at 44100 a length of 22050 passes
    // and 44100 is refused.
    if (!m_stroke || !Frames(text, frames) || double(frames) >= m_rendering->GetSampleRate())
        return false;
    Project::CSyncScope scope(m_project);
    NAudio::LoopCycleHelper(m_project, m_rendering).SetFadeOutLength(ToFrame(frames));
    return true;
}

int FadeOutSliderPosition(const Project::CProject& project, const Project::CStroke& stroke, int span)
{
    const double upper = project.GetStrokeParamDesc(stroke, Project::kStrokeFadeOutLength).m_upper.GetNumber();
    const double length = stroke.GetNumber(Project::kStrokeFadeOutLength);
    // Written as a negated comparison so that a NaN bound is caught along with zero and negative
    // ones, before the division below.
    if (!(upper > 0.0) || !std::isfinite(length) || span <= 0)
        return 0;
    // Rounded, so that a length the slider wrote reads back as the same position.
    return std::clamp(int(std::lround(length * span / upper)), 0, span);
}

// The inverse of FadeOutSliderPosition. The length is stored unrounded, for example 44.1 for
// position 1 of 1000 with a bound of 44100, and both functions must use the same bound and span
// for the slider to read back its position.
void SetFadeOutFromSlider(Project::CProject& project, Project::CStroke& stroke, int position, int span)
{
    if (span <= 0)
        return;
    const double upper = project.GetStrokeParamDesc(stroke, Project::kStrokeFadeOutLength).m_upper.GetNumber();
    const double length = double(std::clamp(position, 0, span)) * upper / double(span);
    project.SetStrokeParam(stroke, Project::kStrokeFadeOutLength, Project::CParamValue::Real(length),
                           Project::EStrokeSet::kPlain);
}

}  // namespace TabLogic
