// The Ulvar 2 upgrade: the vibrato delay of 1.00 programs and the reverb
// amount scale of programs before 1.02.
#include "programs/Ulvar2.h"

#include <array>
#include <span>

namespace Programs {

namespace {

constexpr int kSynthSections[] = {ulvar2::SynA, ulvar2::SynB};
constexpr int kEffectSections[] = {ulvar2::PnoFxA, ulvar2::PnoFxB, ulvar2::SynFxA, ulvar2::SynFxB};

struct SPair {
    int buffer;
    int param;
};

// Every pair the steps read or write: the delay step's first, then the
// reverb step's.
constexpr SPair kTouched[] = {
    {ulvar2::SynA, ulvar2::Edt_Syn_kVibDly_obsolete}, {ulvar2::SynA, ulvar2::Edt_Syn_kVibDly},
    {ulvar2::SynB, ulvar2::Edt_Syn_kVibDly_obsolete}, {ulvar2::SynB, ulvar2::Edt_Syn_kVibDly},
    {ulvar2::PnoFxA, ulvar2::Edt_Effects_kRvbAmt},    {ulvar2::PnoFxB, ulvar2::Edt_Effects_kRvbAmt},
    {ulvar2::SynFxA, ulvar2::Edt_Effects_kRvbAmt},    {ulvar2::SynFxB, ulvar2::Edt_Effects_kRvbAmt},
};
constexpr size_t kReverbPairs = 4;

// Whether the pairs the steps for this minor version touch all lie inside
// the payload, so that a short one is refused before anything changes.
bool AllPresent(const CArchive& archive, int minor)
{
    const std::span<const SPair> pairs =
        minor == 0 ? std::span<const SPair>(kTouched) : std::span<const SPair>(kTouched).last(kReverbPairs);
    const uint64_t bits = uint64_t(archive.GetPayload().size()) * 8;
    for (const SPair& pair : pairs) {
        const SParamDesc& e = CArchive::GetParamEntry(archive.GetBufferTable(pair.buffer), pair.param);
        if (!e.IsPresent() || uint64_t(e.m_bitPos) + uint64_t(e.m_width) > bits)
            return false;
    }
    return true;
}

}  // namespace

void UpgradeUlvar2VibratoDelay(CArchive& archive, int synthSection)
{
    static constexpr std::array<int, 4> kDelay = {2, 7, 12, 20};
    const int old = archive.GetParam(synthSection, ulvar2::Edt_Syn_kVibDly_obsolete);
    if (old >= 0 && old < static_cast<int>(kDelay.size()))
        archive.SetParam(synthSection, ulvar2::Edt_Syn_kVibDly, kDelay[static_cast<size_t>(old)]);
}

void UpgradeUlvar2ReverbAmount(CArchive& archive, int effectSection)
{
    const int v = archive.GetParam(effectSection, ulvar2::Edt_Effects_kRvbAmt);
    float x = static_cast<float>(v) / 127.0f;
    x = x * x;
    x = x * 127.0f;
    archive.SetParam(effectSection, ulvar2::Edt_Effects_kRvbAmt, static_cast<int>(x));
}

bool UpgradeUlvar2Program(CArchive& archive)
{
    if (archive.GetPayload().size() <= 4)
        return false;
    const SProgramVersion version = archive.GetVersion();
    if (version.m_major != 1 || version.m_minor > 2)
        return false;
    if (version.m_minor < 2 && !AllPresent(archive, version.m_minor))
        return false;
    try {
        if (version.m_minor == 0)
            for (const int s : kSynthSections)
                UpgradeUlvar2VibratoDelay(archive, s);
        if (version.m_minor < 2)
            for (const int s : kEffectSections)
                UpgradeUlvar2ReverbAmount(archive, s);
    } catch (int) {
        return false;
    }
    archive.GetHeader().m_binVersion = 102;
    archive.SetVersion(SProgramVersion(1, 2));
    return true;
}

}  // namespace Programs
