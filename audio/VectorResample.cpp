/*
 * Maps output frames to source positions through a start and a ratio, and fills its buffer by
 * pulling the needed source frames from the media vector. UpdateRatio derives the ratio from the
 * source rate, the render settings and the short loop; SetRenderSettings and UpdateFromProject
 * call it and drop the rendered frames when the time axis has moved. Both pass the call to the
 * previous vector first, because the ratio depends on the sample rate that vector reports. Render
 * then works backwards: output range, source range, previous vector, resampler.
 */
#include "audio/VectorResample.h"

#include <algorithm>
#include <cmath>

#include "audio/Resampler.h"

namespace NAudio {

CVectorResample::CVectorResample(CVectorMedia* previous)
    : CVectorBase(1, "CResampleVector"), m_prev(previous), m_bank(&GetResampleBank(0))
{
}

CVectorResample::CVectorResample(const CVectorResample& other, CVectorMedia* previous)
    : CVectorResample(other)
{
    // The delegated copy still points at the other chain's media vector; without this line both
    // chains would render through the same one.
    m_prev = previous;
}

void CVectorResample::UpdateRatio()
{
    const double s = m_prev->GetSampleRate();
    m_bankIndex = ResampleBankForRate(s);
    m_bank = &GetResampleBank(m_bankIndex);
    if (s <= 0.0) {  // no media: keep a neutral time axis
        m_ratio = 1.0;
        return;
    }
    double t;
    switch (m_settings.rateMode) {
    case 0: t = kOutputRate; break;
    case 2: t = 32.0 * s; break;
    default: t = s; break;
    }
    if (m_loopEnabled && m_shortLoopEnabled && m_settings.noLoopTuning == 0 &&
        m_shortLoopLength > 0.0) {
        // Bends the rate so the loop spans a whole number of output frames. With t equal to s and
        // a loop of 100.4 source frames, m is 100.4 and whole is 100, so t is divided by 1.004 and
        // the ratio becomes 1.004: the loop then takes exactly 100 output frames.
        const double m = m_shortLoopLength * t / s;
        const double whole = double(int64_t(m + 0.5));
        // A loop shorter than half an output frame cannot be tuned to whole frames.
        if (whole >= 1.0)
            t = t / (m / whole);
    }
    m_ratio = s / t;  // source frames per output frame
}

int CVectorResample::SetRenderSettings(const SRenderSettings& settings)
{
    const int r = m_prev->SetRenderSettings(settings);
    if (settings.nearestOnly == m_settings.nearestOnly && settings.rateMode == m_settings.rateMode &&
        settings.noLoopTuning == m_settings.noLoopTuning)
        return r;
    m_settings = settings;
    const double oldRatio = m_ratio;
    UpdateRatio();
    if (oldRatio == m_ratio)
        return 0;
    // The buffered frames were computed at the old ratio and no longer match their frame numbers.
    Clear();
    return 1;
}

int CVectorResample::UpdateFromProject(const SUpdate& u)
{
    const int r = m_prev->UpdateFromProject(u);
    if (r != 1 && !u.StrokeChanged(kStrokeLoopEnabled) && !u.StrokeChanged(kStrokeShortLoopEnabled) &&
        !u.StrokeChanged(kStrokeLoopLengthShort) && !u.StrokeChanged(kStrokeStart))
        return r;
    m_loopEnabled = u.Stroke(kStrokeLoopEnabled) != 0.0;
    m_shortLoopEnabled = u.Stroke(kStrokeShortLoopEnabled) != 0.0;
    m_shortLoopLength = u.Stroke(kStrokeLoopLengthShort);
    const double oldStart = m_start, oldRatio = m_ratio;
    m_start = u.Stroke(kStrokeStart);
    UpdateRatio();
    // A result other than 0 from the media vector goes on to Clear even with the same start and
    // ratio, since the samples themselves may be new.
    if (r == 0 && oldStart == m_start && oldRatio == m_ratio)
        return 0;
    Clear();
    return 1;
}

SFrameRange CVectorResample::SourceRangeFor(SFrameRange r) const
{
    // The margins give the filter its neighbours on both sides of the first and last positions.
    return {FrameNumber(std::floor(FrameToSource(r.first)) - kResampleMarginBefore),
            FrameNumber(std::floor(FrameToSource(r.end)) + kResampleMarginAfter)};
}

bool CVectorResample::Reserve(SFrameRange range)
{
    m_prev->Reserve(SourceRangeFor(range));
    // A single pass's window holds only what was asked last: nothing to reserve.
    if (m_windowOnly)
        return false;
    return m_main.Reserve(range);
}

void CVectorResample::Render(SFrameRange range)
{
    if (m_main.Contains(range))
        return;
    const SFrameRange r = m_main.Prepare(m_type, range);
    if (r.IsEmpty())
        return;
    const SFrameRange src = SourceRangeFor(r);
    m_prev->Render(src);
    const CBlockBuffer& in = m_prev->Main();
    // The media vector may hold more than was asked, so its valid range can begin before
    // src.first. The pointer and the frame number passed on must both come from that valid range.
    const float* srcFrames = in.Frame(in.GetValid().first);
    float* out = m_main.Frame(r.first);
    if (m_settings.nearestOnly == 1 || m_ratio == 1.0)
        ResampleNearest(srcFrames, in.GetValid().first, m_start, m_ratio, r.first, r.end, out);
    else
        ResampleFrames(*m_bank, srcFrames, in.GetValid().first, m_start, m_ratio, r.first, r.end,
                       out);
}

Tumo::SourcePos CVectorResample::FrameToSource(Tumo::OutputFrame frame) const
{
    return ResamplePosition(m_start, m_ratio, frame);
}

Tumo::OutputFrame CVectorResample::SourceToFrame(Tumo::SourcePos x) const
{
    // With start 1000 and ratio 2, position 1005 gives 2.5 and so frame 3, while 995 gives frame
    // -3.
    const double v = m_ratio == 1.0 ? x - m_start : (x - m_start) / m_ratio;
    return FrameNumber(std::round(v));  // halves away from zero
}

Tumo::SourcePos CVectorResample::FramesToLength(int32_t n) const
{
    return m_ratio == 1.0 ? double(n) : n * m_ratio;
}

int32_t CVectorResample::LengthToFrames(Tumo::SourcePos x) const
{
    // A negative length counts as 0. The start marker plays no part, as a length has no position.
    const double v = std::max(0.0, x);
    return FrameNumber(m_ratio == 1.0 ? v + 0.5 : v / m_ratio + 0.5);
}

}  // namespace NAudio
