/*
 * Keeps the instrument's values in memory and derives the gain of each key from them. A changed
 * value enters through SetParam, which recomputes the key gain curve when the value is one of the
 * curve's points. GetKeyGain then combines that curve with the note's own gain. The modify date
 * and the modified state are gathered from the instrument, its embedded records and its notes.
 */
#include "project/Instrument.h"

#include <algorithm>
#include <cmath>

#include "project/ParamTables.h"
#include "src/framework/Limits.h"

namespace Project {

namespace {

bool IsMacroId(int32_t id)
{
    // Needs the eight point ids to be consecutive, as ComputeKeyGain does when it adds 0 to 7 to
    // the first.
    return id >= kInstMacroSpinCtrlVal0 && id <= kInstMacroSpinCtrlVal7;
}

// Keys of the eight curve points: C1 to C8.
constexpr int kFirstPointKey = 24;
constexpr int kPointStep = 12;

}  // namespace

CInstrument::CInstrument()
    : m_params(DefaultParamSet<GetInstrumentTable>()), m_program(std::make_unique<CEmbeddedProgram>()),
      m_style(std::make_unique<CEmbeddedStyle>()), m_preset(std::make_unique<CEmbeddedPreset>())
{
    m_keyGain.fill(1.0);
    const CLimits& limits = CLimits::GetOrDefault();
    for (int key = limits.GetLowKey(); key <= limits.GetHighKey(); ++key) {
        m_notes.push_back(std::make_unique<CNote>(key));
    }
}

CInstrument::CInstrument(const CInstrument& other)
    : CModifiable(other), m_params(other.m_params), m_keyGain(other.m_keyGain),
      m_program(std::make_unique<CEmbeddedProgram>(*other.m_program)),
      m_style(std::make_unique<CEmbeddedStyle>(*other.m_style)),
      m_preset(std::make_unique<CEmbeddedPreset>(*other.m_preset))
{
    m_notes.reserve(other.m_notes.size());
    for (const auto& note : other.m_notes) {
        m_notes.push_back(std::make_unique<CNote>(*note));
    }
    // The copy starts unmodified; the dates stay as copied.
    SetOwnModified(false);
    m_program->SetModified(false);
    m_style->SetModified(false);
    m_preset->SetModified(false);
    for (const auto& note : m_notes) {
        note->SetModified(false);
    }
}

CInstrument::~CInstrument() = default;

int64_t CInstrument::GetModifyDate() const
{
    int64_t date = CModifiable::GetModifyDate();
    date = std::max({date, m_program->GetModifyDate(), m_style->GetModifyDate(), m_preset->GetModifyDate()});
    for (const auto& note : m_notes) {
        date = std::max(date, note->GetModifyDate());
    }
    return date;
}

bool CInstrument::IsModified() const
{
    if (m_program->IsModified() || m_style->IsModified() || m_preset->IsModified()) {
        return true;
    }
    for (const auto& note : m_notes) {
        if (note->IsModified()) {
            return true;
        }
    }
    return CModifiable::IsModified();
}

void CInstrument::SetModified(bool modified)
{
    CModifiable::SetModified(modified);
    m_program->SetModified(modified);
    m_style->SetModified(modified);
    m_preset->SetModified(modified);
    for (const auto& note : m_notes) {
        note->SetModified(modified);
    }
}

bool CInstrument::SetParam(int32_t id, const CParamValue& value)
{
    // A value that is refused and one that equals the current value both end here, so neither
    // recomputes the curve.
    if (SetValueMarked(*this, m_params, id, value) != kSetChanged) {
        return false;
    }
    if (IsMacroId(id)) {
        ComputeKeyGain();
    }
    return true;
}

bool CInstrument::ResetParam(int32_t id)
{
    return SetParam(id, m_params.GetDesc(id).m_default);
}

CNote* CInstrument::GetNote(int32_t key) const
{
    // This test comes before the search, so the first note answers even if some entry has the key
    // 126 itself.
    if (key == 126) {
        return m_notes.empty() ? nullptr : m_notes.front().get();
    }
    for (const auto& note : m_notes) {
        if (note->GetKey() == key) {
            return note.get();
        }
    }
    return nullptr;
}

double CInstrument::GetKeyGainFactor(int32_t key) const
{
    return (key >= 0 && key < 128) ? m_keyGain[key] : 1.0;
}

double CInstrument::GetKeyGain(int32_t key) const
{
    const CNote* note = GetNote(key);
    double noteGain = note ? note->GetParam(kNoteGain).GetNumber() : 1.0;
    double gain = GetKeyGainFactor(key) * noteGain;
    const CLimits& limits = CLimits::GetOrDefault();
    if (gain > limits.GetMaxGain()) {
        return limits.GetMaxGain();
    }
    // NaN fails both range comparisons, so it needs its own test; it becomes the minimum gain.
    if (gain < limits.GetMinGain() || std::isnan(gain)) {
        return limits.GetMinGain();
    }
    return gain;
}

void CInstrument::ComputeKeyGain()
{
    double points[8];
    for (int i = 0; i < 8; ++i) {
        double f = m_params.GetValue(kInstMacroSpinCtrlVal0 + i).GetNumber();
        // The floor 1e-6 gives -120 dB. NaN also fails the comparison and takes the floor.
        points[i] = 20.0 * std::log10(f > kMinMacroFactor ? f : kMinMacroFactor);
    }
    double db[128] = {};
    for (int i = 1; i < 8; ++i) {
        for (int j = 0; j < 12; ++j) {
            double w = j / 12.0;
            // Interpolates in dB, not in factors. With points 1.0 and 0.1 at keys 24 and 36, key
            // 30 has w = 0.5 and gets -10 dB, a factor of about 0.316.
            db[kFirstPointKey + kPointStep * (i - 1) + j] = (1.0 - w) * points[i - 1] + w * points[i];
        }
    }
    const int lastPointKey = kFirstPointKey + kPointStep * 7;
    db[lastPointKey] = points[7];
    const CLimits& limits = CLimits::GetOrDefault();
    // Keys above the last point, 24 + 12 * 7 = 108, repeat its value, and the next loop does the
    // same downwards from key 23. Keys outside the limits that neither loop reaches stay at 0 dB,
    // a factor of 1.0.
    for (int k = lastPointKey + 1; k <= limits.GetHighKey() && k < 128; ++k) {
        db[k] = db[k - 1];
    }
    for (int k = kFirstPointKey - 1; k >= limits.GetLowKey() && k >= 0; --k) {
        db[k] = db[k + 1];
    }
    for (int k = 0; k < 128; ++k) {
        m_keyGain[k] = std::pow(10.0, db[k] / 20.0);
    }
}

}  // namespace Project
