// The Ulvar 2 upgrade: the vibrato delay of 1.00 programs and the reverb
// amount scale of programs before 1.02.
#include "programs/Ulvar2.h"

#include <array>
#include <utility>
#include <vector>

namespace Programs {

namespace {

constexpr int kSynthSections[] = {ulvar2::SynA, ulvar2::SynB};
constexpr int kEffectSections[] = {ulvar2::PnoFxA, ulvar2::PnoFxB, ulvar2::SynFxA, ulvar2::SynFxB};

// Every pair the steps for this minor version read or write, so that a short
// payload is refused before anything changes.
std::vector<std::pair<int, int>> TouchedPairs(int minor)
{
    std::vector<std::pair<int, int>> pairs;
    if (minor == 0) {
        for (const int s : kSynthSections) {
            pairs.emplace_back(s, ulvar2::Edt_Syn_kVibDly_obsolete);
            pairs.emplace_back(s, ulvar2::Edt_Syn_kVibDly);
        }
    }
    if (minor < 2)
        for (const int s : kEffectSections)
            pairs.emplace_back(s, ulvar2::Edt_Effects_kRvbAmt);
    return pairs;
}

bool AllPresent(const CArchive& archive, const std::vector<std::pair<int, int>>& pairs)
{
    try {
        for (const auto& [buffer, param] : pairs)
            (void)archive.GetParam(buffer, param);
    } catch (int) {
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
    if (!AllPresent(archive, TouchedPairs(version.m_minor)))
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
