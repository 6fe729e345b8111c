#include "audio/VectorFade.h"

#include <algorithm>
#include <climits>

namespace NAudio {

namespace {

const int kFadeParams[] = {
    kStrokeLoopEnabled,    kStrokeShortLoopEnabled, kStrokeBegin,          kStrokeStartSecondary,
    kStrokeLoopStart,      kStrokeStop,             kStrokeEnd,            kStrokeLoopLengthShort,
    kStrokeLoopLengthLong, kStrokeFadeInEnable,     kStrokeFadeInLength,   kStrokeFadeOutEnable,
    kStrokeFadeOutLength,  kStrokeLoopXFadeShort,   kStrokeLoopXFModeLong, kStrokeLoopXFadeLengthLong,
};

}  // namespace

CVectorFade::CVectorFade(CVectorEqualizer* previous) : TVectorAfter(1, "CFadeVector", previous) {}

CVectorFade::CVectorFade(const CVectorFade& other, CVectorEqualizer* previous) : CVectorFade(other)
{
    m_prev = previous;
}

int CVectorFade::SetRenderSettings(const SRenderSettings& s)
{
    const int r = m_prev->SetRenderSettings(s);
    if (r != 1 && s.noFadeIn == m_settings.noFadeIn && s.noFadeOut == m_settings.noFadeOut &&
        s.noLoop == m_settings.noLoop && s.crossFadeMode == m_settings.crossFadeMode)
        return r;
    m_settings = s;
    ComputeMarkers();
    Clear();
    return 1;
}

void CVectorFade::ReadParams(const SUpdate& u)
{
    m_loopEnabled = u.Stroke(kStrokeLoopEnabled) != 0.0;
    m_shortLoop = u.Stroke(kStrokeShortLoopEnabled) != 0.0;
    m_begin = u.Stroke(kStrokeBegin);
    m_start2 = u.Stroke(kStrokeStartSecondary);
    m_loopStart = u.Stroke(kStrokeLoopStart);
    m_stop = u.Stroke(kStrokeStop);
    m_end = u.Stroke(kStrokeEnd);
    m_fadeInLength = u.Stroke(kStrokeFadeInEnable) == 1.0 ? u.Stroke(kStrokeFadeInLength) : 0.0;
    m_fadeOutLength = u.Stroke(kStrokeFadeOutEnable) == 1.0 ? u.Stroke(kStrokeFadeOutLength) : 0.0;
    m_rampLength = FramesToLength(int32_t(GetSampleRate() * double(0.001f)));
    if (m_shortLoop) {
        m_loopLength = u.Stroke(kStrokeLoopLengthShort);
        m_crossFadeMode = 0;
        m_crossFadeLength = (int(u.Stroke(kStrokeLoopXFadeShort)) * m_loopLength + 0.5) / 100.0;
    } else {
        m_loopLength = u.Stroke(kStrokeLoopLengthLong);
        m_crossFadeMode = int(u.Stroke(kStrokeLoopXFModeLong));
        m_crossFadeLength = u.Stroke(kStrokeLoopXFadeLengthLong);
    }
}

int CVectorFade::UpdateFromProject(const SUpdate& u)
{
    const int r = m_prev->UpdateFromProject(u);
    bool named = false;
    for (int id : kFadeParams)
        named = named || u.StrokeChanged(id);
    if (r != 1 && !named)
        return r;
    ReadParams(u);
    const SFadeMarkers old = m_m;
    ComputeMarkers();
    if (r != 0) {
        Clear();
        return 1;
    }
    const int32_t f = FirstAffectedFrame(old);
    if (f == INT32_MIN)
        Clear();
    else
        Truncate({0, f});
    return 1;
}

int32_t CVectorFade::FirstAffectedFrame(const SFadeMarkers& o) const
{
    const SFadeMarkers& n = m_m;
    if (o.fadeInOn != n.fadeInOn || (n.fadeInOn && o.fadeIn != n.fadeIn) || o.rampOn != n.rampOn ||
        (n.rampOn && o.ramp != n.ramp))
        return INT32_MIN;
    int applied = 0;
    int32_t f = INT32_MIN;
    auto apply = [&](int32_t candidate) {
        if (applied++ == 0)
            f = candidate;
    };
    // The cross-fade sits before the loop end in effect (the end marker may clamp the loop).
    if (o.looping != n.looping || o.crossFadeOn != n.crossFadeOn || o.loopEnd != n.loopEnd ||
        o.crossFade != n.crossFade || o.loopLength != n.loopLength)
        apply(std::min(o.loopEnd - o.crossFade, n.loopEnd - n.crossFade) - 1);
    else if (n.silenceBefore && o.loopStart != n.loopStart)
        apply(std::min(o.loopStart - o.crossFade, n.loopStart - n.crossFade) - 1);
    if (o.fadeOutOn != n.fadeOutOn || o.fadeOutStart != n.fadeOutStart)
        apply(std::max(std::min(o.fadeOutStart, n.fadeOutStart) - 1, 0));
    if (o.stop != n.stop)
        apply(std::min(o.stop, n.stop) - 1);
    if (applied == 0 || applied > 1)
        return INT32_MIN;
    return f;
}

void CVectorFade::ComputeMarkers()
{
    SFadeMarkers& m = m_m;
    m.fadeIn = LengthToFrames(m_fadeInLength);
    m.begin = SourceToFrame(m_begin);
    m.start2 = SourceToFrame(m_start2);
    m.end = SourceToFrame(m_end);
    m.stop = SourceToFrame(m_stop);
    m.loopStart = SourceToFrame(m_loopStart);
    m.fullLoopLength = LengthToFrames(m_loopLength);
    m.crossFade = LengthToFrames(m_crossFadeLength);
    m.ramp = LengthToFrames(m_rampLength);
    m.loopLength = m_loopEnabled ? m.fullLoopLength : 127;
    m.fullLoopEnd = m.loopStart + m.fullLoopLength;
    m.fadeOutStart = m.stop - LengthToFrames(m_fadeOutLength);
    if (m.end < m.loopStart + m.loopLength)
        m.loopLength = m.end - m.loopStart;
    m.loopEnd = m.loopStart + m.loopLength;
    m.playEnd = m_loopEnabled ? m.loopEnd : m.stop + 127;
    m.looping = m_settings.noLoop == 0 && m_loopEnabled && m.loopLength >= 1;
    m.fadeInOn = m_settings.noFadeIn == 0 && m.fadeIn >= 1;
    m.fadeOutOn = m_settings.noFadeOut == 0 && !m_loopEnabled;
    m.crossFadeOn = m_settings.crossFadeMode == 0 && m.crossFade >= 1;
    m.silenceBefore = m_settings.crossFadeMode == 1;
    m.silenceAfter = m_settings.crossFadeMode == 2;
    m.rampOn = true;
}

bool CVectorFade::Reserve(SFrameRange range)
{
    m_prev->Reserve(range);
    return m_main.Reserve(range);
}

void CVectorFade::Truncate(SFrameRange range)
{
    const int32_t l = m_m.loopLength;
    SFrameRange back{range.first - l, range.end - l};
    if (back.first < 0)
        back = {0, range.GetLength()};
    m_prev->TruncateSecond(back);
    CVectorBase::Truncate(range);
}

void CVectorFade::Render(SFrameRange range)
{
    if (m_main.Contains(range))
        return;
    const SFrameRange r = m_main.Prepare(m_type, range);
    if (r.IsEmpty())
        return;
    const SFadeMarkers& m = m_m;
    if (m.looping && m.crossFadeOn && r.end >= m.loopEnd - m.crossFade) {
        SFrameRange back{r.first - m.loopLength, r.end - m.loopLength};
        if (back.first < 0)
            back = {0, r.GetLength()};
        m_prev->RenderSecond(back);
    }
    m_prev->Render(r);
    // Frames where no gain applies are copied as they are; the others are faded one by one.
    const SFrameRange plain = PlainFrames();
    const int32_t p0 = std::clamp(plain.first, r.first, r.end);
    const int32_t p1 = std::clamp(plain.end, p0, r.end);
    for (int32_t i = r.first; i < p0; ++i)
        FadeFrame(i, m_main.Frame(i));
    std::copy(m_prev->Main().Frame(p0), m_prev->Main().Frame(p1), m_main.Frame(p0));
    for (int32_t i = p1; i < r.end; ++i)
        FadeFrame(i, m_main.Frame(i));
}

SFrameRange CVectorFade::PlainFrames() const
{
    // The frames from the end of the ramp and the fade-in to the first frame that a fade-out,
    // cross-fade or silence touches, where FadeFrame multiplies by exactly 1.
    const SFadeMarkers& m = m_m;
    int64_t lo = 0, hi = INT32_MAX;
    if (m.rampOn && m.ramp > 0)
        lo = std::max<int64_t>(lo, int64_t(m.ramp) + 1);
    if (m.fadeInOn)
        lo = std::max<int64_t>(lo, int64_t(m.fadeIn) + 1);
    if (!m.looping) {
        if (m.silenceAfter)
            hi = int64_t(m.loopEnd) + 1;
        else if (m.silenceBefore)
            lo = std::max<int64_t>(lo, int64_t(m.loopStart) - m.crossFade);
        else if (m.fadeOutOn)
            hi = int64_t(m.fadeOutStart) + 1;
    } else if (m.crossFadeOn) {
        hi = int64_t(m.loopEnd) - m.crossFade + 1;
    }
    lo = std::clamp<int64_t>(lo, INT32_MIN, INT32_MAX);
    hi = std::clamp<int64_t>(hi, lo, INT32_MAX);
    return {int32_t(lo), int32_t(hi)};
}

void CVectorFade::FadeFrame(int32_t i, float* out) const
{
    const SFadeMarkers& m = m_m;
    const float* a = m_prev->Main().Frame(i);
    double g = 1.0;
    if (m.rampOn && i >= 0 && i <= m.ramp && m.ramp > 0) {
        const double x = double(i) / m.ramp;
        g = x * x * x;
    }
    if (m.fadeInOn) {
        if (i < 0)
            g = 0.0;
        else if (i <= m.fadeIn)
            g *= double(i) / m.fadeIn;
    }
    if (!m.looping) {
        double c = 1.0;
        if (m.silenceAfter) {
            c = i > m.loopEnd ? 0.0 : 1.0;
        } else if (m.silenceBefore) {
            c = i < m.loopStart - m.crossFade ? 0.0 : 1.0;
        } else if (m.fadeOutOn) {
            if (i > m.stop)
                c = 0.0;
            else if (i > m.fadeOutStart)
                c = double(m.stop - i) / double(m.stop - m.fadeOutStart);
        }
        out[0] = float(a[0] * c * g);
        out[1] = float(a[1] * c * g);
        return;
    }
    const int32_t x0 = m.loopEnd - m.crossFade;
    if (m.crossFadeOn && i > x0) {
        const double h = double(i - x0) / m.crossFade, k = 1.0 - h;
        double hh = h, kk = k;
        if (m_crossFadeMode == 1) {
            hh = (2.57 * h + 1 - k * k) / 3.57;
            kk = (2.57 * k + 1 - h * h) / 3.57;
        } else if (m_crossFadeMode == 2) {
            hh = (0.51 * h + 1 - k * k) / 1.51;
            kk = (0.51 * k + 1 - h * h) / 1.51;
        }
        const int32_t j = i - m.loopLength;
        const CBlockBuffer& b = m_prev->Second();
        if (j >= 0 && j <= m.end && b.ContainsFrame(j)) {
            const float* bj = b.Frame(j);
            for (int ch = 0; ch < 2; ++ch) {
                const float s = float(bj[ch] * hh) + float(a[ch] * kk);
                out[ch] = float(s * g);
            }
        } else {
            out[0] = float(a[0] * kk * g);
            out[1] = float(a[1] * kk * g);
        }
        return;
    }
    out[0] = float(a[0] * g);
    out[1] = float(a[1] * g);
}

}  // namespace NAudio
