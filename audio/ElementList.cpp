/*
 * Builds an ordered chain of filter elements and runs stereo frames through it in place. A rebuild
 * goes BeginBuild, the Add calls in processing order, then EndBuild; the place counter they share
 * decides which old element each new one takes over. ProcessRange then joins fixed sections into
 * cascades and runs the other elements singly.
 */
#include "audio/ElementList.h"

#include "audio/BiquadCascade.h"

namespace NAudio {

// The next place is the end of the copied list, so an Add call on the copy appends.
CElementList::CElementList(const CElementList& other)
    : m_sampleRate(other.m_sampleRate), m_next(other.m_elements.size()), m_processedEnd(other.m_processedEnd)
{
    m_elements.reserve(other.m_elements.size());
    for (const auto& e : other.m_elements)
        m_elements.push_back(e->Clone());
}

void CElementList::BeginBuild(double sampleRate)
{
    m_sampleRate = sampleRate;
    m_next = 0;
    m_processedEnd = 0;
}

void CElementList::EndBuild()
{
    // Old elements beyond the last one placed go here; until then a shorter rebuild would still
    // run them.
    m_elements.resize(m_next);
}

void CElementList::AddStereoImaging(double ll, double rl, double lr, double rr)
{
    Place<CStereoImaging>(ll, rl, lr, rr);
}

void CElementList::AddStartDCRemover()
{
    Place<CStartDCRemover>();
}

void CElementList::AddLowCut(double f)
{
    Place<CLowCut>(m_sampleRate).SetCutoff(f);
}

void CElementList::AddLowCut4(double f)
{
    AddLowCut(f);
    AddLowCut(f);
}

void CElementList::AddLowpass(double f)
{
    // Written as a negation so that a NaN corner is turned away too.
    if (!(f < CBiquadBase::MaxCorner(m_sampleRate)))
        return;
    Place<CLowpass>(m_sampleRate).SetCutoff(f);
}

void CElementList::AddLowpass4(double f)
{
    AddLowpass(f);
    AddLowpass(f);
}

void CElementList::AddBand(double f, double gainDb, double q)
{
    Place<CBand>(m_sampleRate).SetParams(f, gainDb, q);
}

void CElementList::AddBandTimeVaryingGain(double f, double gainDb, double q, double attackTime,
                                          double decayTime)
{
    // Times are in seconds and the decay counts from the attack's end: at 48000, 0.5 and 0.25 give
    // frames 24000 and 36000.
    const int attackEnd = int(m_sampleRate * attackTime);
    const int decayEnd = int(m_sampleRate * decayTime + attackEnd);
    Place<CBandTimeVaryingGain>(m_sampleRate, f, gainDb, q, attackEnd, decayEnd);
}

void CElementList::ResetAtStart(int first, int end)
{
    if (first <= 0 && end >= 1)
        Reset(first);
}

void CElementList::Reset(int frame)
{
    for (auto& e : m_elements)
        e->Reset();
    m_processedEnd = frame;
}

int CElementList::ProcessRange(int first, int end, float* frames, int bufferFirst)
{
    float* f = frames + 2 * (ptrdiff_t(first) - bufferFirst);
    CBiquadBase* run[CBiquadCascade::kMaxSections];
    for (size_t i = 0; i < m_elements.size();) {
        // Neighbouring fixed sections run as one cascade, across elements that do nothing here
        // (a 0 dB band, a time-varying band past its decay).
        int n = 0;
        size_t j = i;
        for (; j < m_elements.size() && n < CBiquadCascade::kMaxSections; ++j) {
            if (CBiquadBase* b = m_elements[j]->FixedSection())
                run[n++] = b;
            else if (!m_elements[j]->PassesThrough(first, end))
                break;
        }
        if (n > 0) {
            CBiquadCascade::Run(run, n, first, end, f);
            // Goes on after the whole span: fixed, idle, fixed, active gives n = 2 and j = i + 3,
            // so the idle element gets no ProcessBlock call.
            i = j;
        } else {
            // Moves on by one element only, even if the scan got further, so the next scan may
            // still start a cascade.
            m_elements[i++]->ProcessBlock(first, end, f);
        }
    }
    m_processedEnd = end;
    return end;
}

}  // namespace NAudio
