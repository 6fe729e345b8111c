#pragma once
// The three blocks of a sample preset (summary, parameter block, detailed
// block), their defaults, and the derivations between them. The codec's
// preset record holds these blocks.

#include <array>
#include <cstdint>

#include "kivo/product/vocabulary/SoundCategories.h"

namespace Kivo::Product {

using TPresetSummary = std::array<int32_t, 9>;
using TPresetParams = std::array<int32_t, 24>;

// Values 0..127 except m_detailWords (full 32-bit values).
struct SPresetDetails {
    TPresetParams m_detailParams{};
    int32_t m_detail1 = 0;
    int32_t m_detail2 = 0;
    int32_t m_detail3 = 6;
    int32_t m_detail4 = 0;
    std::array<int32_t, 37> m_detailBytes{};
    std::array<int32_t, 9> m_detailWords{};
    std::array<int32_t, 9> m_detailTriples{};
    bool m_detailFlagA = false;
    int32_t m_detailValue = 0;
    bool m_detailFlagB = false;
    bool m_detailFlagC = false;
    std::array<int32_t, 9> m_detailExtra{};

    SPresetDetails();
};

struct SPresetBlocks {
    TPresetSummary m_summary{};
    TPresetParams m_params{};
    SPresetDetails m_details;

    SPresetBlocks();
};

namespace PresetSettings {

void InitSummary(TPresetSummary& summary);
void InitParams(TPresetParams& params);
void InitDetails(SPresetDetails& details);
void InitPreset(SPresetBlocks& preset);
void InitCategoryPair(SCategoryPair& pair);
void CopyParams(const TPresetParams& from, TPresetParams& to);

// params -> summary (all comparisons unsigned).
void DeriveSummary(const TPresetParams& params, TPresetSummary& summary);
// params -> details; leaves m_detail4, the byte, word and extra arrays and flag C alone.
void DeriveDetails(const TPresetParams& params, SPresetDetails& details);
// summary -> params, starting from the parameter defaults.
void ExpandSummary(const TPresetSummary& summary, TPresetParams& params);
// The value DeriveDetails stores in m_detail3.
int32_t GetDetailMode(int32_t param10, int32_t param11, int32_t param12);

}  // namespace PresetSettings

}  // namespace Kivo::Product
