/*
 * Fills preset blocks with defaults and converts between the coarse summary and the parameter
 * block, and from parameters to details. The block constructors call InitParams, so InitDetails
 * and InitPreset reset a block by assigning a fresh object. ExpandSummary picks one representative
 * value per summary step, chosen so that DeriveSummary maps it back to the same step, apart from
 * step 3 of entry 4.
 */
#include "kivo/product/vocabulary/PresetSettings.h"

#include <algorithm>

namespace Kivo::Product {

SPresetDetails::SPresetDetails() { PresetSettings::InitParams(m_detailParams); }

SPresetBlocks::SPresetBlocks() { PresetSettings::InitParams(m_params); }

namespace PresetSettings {

namespace {
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
}  // namespace

void InitSummary(TPresetSummary& summary) { summary.fill(0); }

void InitParams(TPresetParams& params)
{
    params.fill(0);
    params[1] = 127;
    params[2] = 127;
    params[6] = 59;
    params[7] = 127;
    params[8] = 30;
    params[12] = 127;
}

void InitDetails(SPresetDetails& details) { details = SPresetDetails(); }

void InitPreset(SPresetBlocks& preset) { preset = SPresetBlocks(); }

void InitCategoryPair(SCategoryPair& pair) { pair = SCategoryPair{0, 0}; }

void CopyParams(const TPresetParams& from, TPresetParams& to) { to = from; }

// Sorts parameters into steps by threshold. Being unsigned, a negative value counts as very large:
// p[3] of -1 gives step 3, not 0.
void DeriveSummary(const TPresetParams& p, TPresetSummary& s)
{
    s.fill(0);
    s[3] = 1;
    s[4] = U(p[4]) < 32 ? 0 : (U(p[4]) < 127 ? 1 : 2);
    s[5] = U(p[12]) > 100 ? 0 : (U(p[12]) > 50 ? 1 : 2);
    s[0] = U(p[2]) == 127 ? 0 : (U(p[1]) <= 75 ? 2 : 1);
    s[1] = U(p[3]) < 23 ? 0 : (U(p[3]) < 39 ? 1 : (U(p[3]) < 50 ? 2 : 3));
}

void ExpandSummary(const TPresetSummary& s, TPresetParams& p)
{
    InitParams(p);
    // With any other value in s[3], parameters 4, 10, 12, 14 and 16 keep their defaults.
    if (s[3] == 1) {
        // Steps 2 and 3 both expand to 127, which DeriveSummary reads back as 2.
        static const int32_t kBrightness[4] = {0, 32, 127, 127};
        if (U(s[4]) < 4) p[4] = kBrightness[s[4]];
        p[10] = 0;
        p[14] = 3;
        switch (s[5]) {
        case 0: p[12] = 127; p[16] = 0; break;
        case 1: p[12] = 65; p[16] = 63; break;
        case 2: p[12] = 41; p[16] = 87; break;
        default: break;
        }
    }
    switch (s[0]) {
    case 0: p[1] = 127; p[2] = 127; break;
    case 1: p[1] = 102; p[2] = 0; break;
    case 2: p[1] = 75; p[2] = 0; break;
    default: break;
    }
    // Each value falls inside its own DeriveSummary range: 32, for instance, lies between 23 and
    // 38 and returns step 1.
    static const int32_t kAttack[4] = {11, 32, 43, 62};
    if (U(s[1]) < 4) p[3] = kAttack[s[1]];
}

// A param12 of 127 overrides the other two, which is why default parameters yield 6, the initial
// value of m_detail3.
int32_t GetDetailMode(int32_t param10, int32_t param11, int32_t param12)
{
    if (param12 == 127) return 6;
    switch (param10) {
    case 0: return param11 == 0 ? 2 : (param11 == 1 ? 1 : 0);
    case 6: return 3;
    case 7: return param11 == 0 ? 5 : 4;
    default: return 1;
    }
}

void DeriveDetails(const TPresetParams& p, SPresetDetails& d)
{
    d.m_detailParams = p;
    d.m_detail3 = GetDetailMode(p[10], p[11], p[12]);
    // Scales 0..127 to four steps: 31 gives 0, 32 gives 1 and 127 gives 3.
    d.m_detail2 = static_cast<int32_t>(U(p[4]) * 4u / 128u);
    d.m_detail1 = p[2] == 0 ? 1 : 0;
    d.m_detailTriples[0] = d.m_detailTriples[1] = d.m_detailTriples[2] = p[3];
    d.m_detailTriples[3] = d.m_detailTriples[4] = d.m_detailTriples[5] = 0;
    // An entry 14 outside 1..3 gives a step of 0, making the last three triples equal. With p[14]
    // = 3 the step is 12, so p[12] = 65 yields 65, 89 and 113, while 100 yields 100, 124 and 127
    // after clamping.
    const int32_t step = (p[14] >= 1 && p[14] <= 3) ? 4 * p[14] : 0;
    d.m_detailTriples[6] = p[12];
    d.m_detailTriples[7] = std::min(p[12] + 2 * step, 127);
    d.m_detailTriples[8] = std::min(p[12] + 4 * step, 127);
    d.m_detailFlagA = false;
    d.m_detailValue = 0;
    d.m_detailFlagB = false;
}

}  // namespace PresetSettings

}  // namespace Kivo::Product
