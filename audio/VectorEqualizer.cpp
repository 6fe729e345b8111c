#include "audio/VectorEqualizer.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace NAudio {

namespace {

// Zone parameters that switch the equaliser on for the zone's strokes.
const int kZoneInUseFlags[] = {
    kZoneImagingEnable, kZoneEqLowCutEnable, kZoneEqMidEnable0, kZoneEqMidEnable1,
    kZoneEqHiCutEnable, 28, 29, 30, 31, 32, 33, kZoneEqDynLPEnable, kZoneEqTrackingEnable,
    62, 63, 64, 65, 66, 67, 68, 69, 70, 71, kZoneEqMidEnable2,
};

SEqualizerParams::SBand ReadZoneBand(const SUpdate& u, int i)
{
    static const int enable[] = {kZoneEqMidEnable0, kZoneEqMidEnable1, kZoneEqMidEnable2};
    static const int freq[] = {kZoneEqMidFreq0, kZoneEqMidFreq1, kZoneEqMidFreq2};
    static const int gain[] = {kZoneEqMidGain0, kZoneEqMidGain1, kZoneEqMidGain2};
    static const int q[] = {kZoneEqMidQ0, kZoneEqMidQ1, kZoneEqMidQ2};
    SEqualizerParams::SBand b;
    b.enable = u.Zone(enable[i]) != 0.0;
    b.freq = u.Zone(freq[i]);
    b.gain = u.Zone(gain[i]);
    b.q = u.Zone(q[i]);
    b.varying = u.Zone(kZoneEqMidVarGainEn0 + i) != 0.0;
    b.attack = u.Zone(kZoneEqMidVarGainAtcTime0 + i);
    b.decay = u.Zone(kZoneEqMidVarGainDcyTime0 + i);
    return b;
}

bool Same(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Inside an enabled band: what AddBand passes on.
bool SameBand(const SEqualizerParams::SBand& a, const SEqualizerParams::SBand& b, bool varies)
{
    if (a.enable != b.enable)
        return false;
    if (!a.enable)
        return true;
    if (!Same(a.freq, b.freq) || !Same(a.gain, b.gain) || !Same(a.q, b.q))
        return false;
    if (!varies)
        return true;
    return a.varying == b.varying && (!a.varying || (Same(a.attack, b.attack) && Same(a.decay, b.decay)));
}

bool SameSwitched(bool onA, double a, bool onB, double b)
{
    return onA == onB && (!onA || Same(a, b));
}

}  // namespace

bool SEqualizerParams::BuildsSameAs(const SEqualizerParams& o) const
{
    if (inUse != o.inUse)
        return false;
    if (!inUse)
        return true;  // nothing is built from the values
    if (!Same(begin, o.begin) || imaging != o.imaging)
        return false;
    if (imaging)
        for (int i = 0; i < 4; ++i)
            if (!Same(image[i], o.image[i]))
                return false;
    if (!SameSwitched(lowCut, lowCutFreq, o.lowCut, o.lowCutFreq) ||
        !SameSwitched(hiCut, hiCutFreq, o.hiCut, o.hiCutFreq) ||
        !SameSwitched(instLowCut, instLowCutFreq, o.instLowCut, o.instLowCutFreq))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!SameBand(bands[i], o.bands[i], true))
            return false;
    for (int i = 0; i < 2; ++i)
        if (!SameBand(instBands[i], o.instBands[i], false))
            return false;
    return true;
}

SEqualizerParams SEqualizerParams::Read(const SUpdate& u)
{
    SEqualizerParams p;
    // The stroke's own zone decides, so a stroke renders the same whatever has the focus.
    // The instrument's switches are asked first: they cost no zone look-up.
    for (int id : {kInstEqLowCutEnable, kInstEqMidEnable0, kInstEqMidEnable1})
        p.inUse = p.inUse || u.Instrument(id) > 0.0;
    for (int id : kZoneInUseFlags)
        p.inUse = p.inUse || u.Zone(id) > 0.0;
    if (!p.inUse)
        return p;  // nothing is built from the other values (see BuildsSameAs)
    p.begin = u.Stroke(kStrokeBegin);
    p.imaging = u.Zone(kZoneImagingEnable) != 0.0;
    p.image[0] = u.Zone(kZoneImagingL);
    p.image[1] = u.Zone(kZoneImagingR2L);
    p.image[2] = u.Zone(kZoneImagingL2R);
    p.image[3] = u.Zone(kZoneImagingR);
    p.lowCut = u.Zone(kZoneEqLowCutEnable) != 0.0;
    p.lowCutFreq = u.Zone(kZoneEqLowCutFreq);
    for (int i = 0; i < 3; ++i)
        p.bands[i] = ReadZoneBand(u, i);
    p.hiCut = u.Zone(kZoneEqHiCutEnable) != 0.0;
    p.hiCutFreq = u.Zone(kZoneEqHiCutFreq);
    p.instLowCut = u.Instrument(kInstEqLowCutEnable) != 0.0;
    p.instLowCutFreq = u.Instrument(kInstEqLowCutFreq);
    for (int i = 0; i < 2; ++i) {
        auto& b = p.instBands[i];
        b.enable = u.Instrument(kInstEqMidEnable0 + i) != 0.0;
        b.freq = u.Instrument(kInstEqMidFreq0 + i);
        b.gain = u.Instrument(kInstEqMidGain0 + i);
        b.q = u.Instrument(kInstEqMidQ0 + i);
    }
    return p;
}

CVectorEqualizer::CVectorEqualizer(CVectorResample* previous)
    : TVectorAfter(2, "CEqualizerVector", previous),
      m_elements(std::make_unique<CElementList>(previous->GetSampleRate())),
      m_elementsSecond(std::make_unique<CElementList>(previous->GetSampleRate()))
{
}

CVectorEqualizer::CVectorEqualizer(const CVectorEqualizer& other, CVectorResample* previous)
    : TVectorAfter(other, previous), m_settings(other.m_settings), m_params(other.m_params),
      m_elements(std::make_unique<CElementList>(*other.m_elements)),
      m_elementsSecond(std::make_unique<CElementList>(*other.m_elementsSecond)),
      m_dcRemoval(other.m_dcRemoval), m_processing(other.m_processing), m_inUse(other.m_inUse),
      m_mainWindow(other.m_mainWindow), m_built(other.m_built)
{
}

int CVectorEqualizer::SetRenderSettings(const SRenderSettings& settings)
{
    const int r = m_prev->SetRenderSettings(settings);
    if (r != 1 && settings.noEqualizer == m_settings.noEqualizer &&
        settings.keepDc == m_settings.keepDc)
        return r;
    m_settings = settings;
    // The elements are rebuilt at once, at the rate in force and with the DC switch, so the
    // frames depend only on the settings, not on when they were set.
    Rebuild();
    return 1;
}

int CVectorEqualizer::UpdateFromProject(const SUpdate& u)
{
    const int r = m_prev->UpdateFromProject(u);
    bool changed = r == 1 || u.StrokeChanged(kStrokeStart) || u.StrokeChanged(kStrokeBegin);
    for (int id = 7; id <= 71 && !changed; ++id)
        changed = u.ZoneChanged(id);
    for (int id = 14; id <= 23 && !changed; ++id)
        changed = u.InstrumentChanged(id);
    if (!changed)
        return r;
    const SEqualizerParams params = SEqualizerParams::Read(u);
    // A change that builds the same elements (a value of a disabled band, an equaliser not
    // in use) keeps the rendered frames and the filters' state.
    if (r == 0 && m_built && params.BuildsSameAs(m_params))
        return 0;
    m_params = params;
    Rebuild();
    return 1;
}

void CVectorEqualizer::Rebuild()
{
    m_built = true;
    m_inUse = m_params.inUse;
    m_processing = m_inUse && m_settings.noEqualizer == 0;
    m_dcRemoval = m_settings.keepDc == 0;
    // Both lists are made anew in place: an edit keeps the filter objects and sets their
    // coefficients, and each list's filters start from a cleared state.
    for (CElementList* list : {m_elements.get(), m_elementsSecond.get()}) {
        list->BeginBuild(m_prev->GetSampleRate());
        if (m_processing)
            BuildElements(*list);
        if (m_dcRemoval)
            list->AddStartDCRemover();
        list->EndBuild();
    }
    const int32_t reset = m_processing ? m_prev->SourceToFrame(m_params.begin) : 0;
    m_main.SetResetPosition(reset);
    m_second.SetResetPosition(reset);
    Clear();
}

void CVectorEqualizer::AddBand(CElementList& list, const SEqualizerParams::SBand& b) const
{
    if (!b.enable)
        return;
    if (b.varying)
        list.AddBandTimeVaryingGain(b.freq, b.gain, b.q, b.attack, b.decay);
    else
        list.AddBand(b.freq, b.gain, b.q);
}

void CVectorEqualizer::BuildElements(CElementList& list) const
{
    const auto& p = m_params;
    if (p.imaging)
        list.AddStereoImaging(p.image[0], p.image[1], p.image[2], p.image[3]);
    if (p.lowCut)
        list.AddLowCut4(p.lowCutFreq);
    for (const auto& b : p.bands)
        AddBand(list, b);
    if (p.hiCut)
        list.AddLowpass4(p.hiCutFreq);
    if (p.instLowCut)
        list.AddLowCut(p.instLowCutFreq);
    for (const auto& b : p.instBands)
        if (b.enable)
            list.AddBand(b.freq, b.gain, b.q);
}

bool CVectorEqualizer::Reserve(SFrameRange range)
{
    m_prev->Reserve(range);
    const bool a = !m_mainWindow && m_main.Reserve(range);
    const bool b = m_second.Reserve(range);
    return a || b;
}

void CVectorEqualizer::RenderInto(CBlockBuffer& buffer, CElementList& list, SFrameRange range, bool window)
{
    if (buffer.Contains(range))
        return;
    const bool filter = m_processing || m_dcRemoval;
    int type = m_type;
    if (window && m_type != 0) {
        // The same frames as the whole buffer gives only where the filter runs on from the
        // last request (or starts afresh at frame 0).
        const bool continues = range.first == list.GetProcessedEnd() || (range.first <= 0 && range.end >= 1);
        if (!filter || continues)
            type = 0;
        else
            m_mainWindow = false;
    }
    SFrameRange r = buffer.Prepare(type, range);
    // An extending buffer whose filter state does not continue at r (a jump back, or frames
    // dropped after a change) is filtered again from frame 0, so its frames never depend on
    // the order of the requests. A window buffer (streaming copies) continues as it is.
    if (filter && type != 0 && r.first > 0 && r.first != list.GetProcessedEnd()) {
        buffer.Empty();
        r = buffer.Prepare(m_type, {std::min(range.first, 0), range.end});
    }
    if (r.IsEmpty())
        return;
    m_prev->Render(r);
    std::copy(m_prev->Main().Frame(r.first), m_prev->Main().Frame(r.end), buffer.Frame(r.first));
    if (filter) {
        list.ResetAtStart(r.first, r.end);
        list.ProcessRange(r.first, r.end, buffer.Frame(r.first), r.first);
    }
}

}  // namespace NAudio
