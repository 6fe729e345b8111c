#pragma once
// Derivations between the three blocks of a sample preset. The product catalogue owns
// them and installs its functions at start-up; until then they leave the blocks as they
// are (tests install their own).

#include <cstdint>

namespace Kivo::Codec::VR1 {

struct SPresetDetails;

struct SPresetRules {
    void (*deriveSummary)(const int32_t* params, int32_t* summary) = nullptr;
    void (*deriveDetails)(const int32_t* params, SPresetDetails& details) = nullptr;
    void (*expandSummary)(const int32_t* summary, int32_t* params) = nullptr;
};

void SetPresetRules(const SPresetRules& rules);
const SPresetRules& GetPresetRules();

void DeriveSummary(const int32_t* params, int32_t* summary);
void DeriveDetails(const int32_t* params, SPresetDetails& details);
void ExpandSummary(const int32_t* summary, int32_t* params);

}  // namespace Kivo::Codec::VR1
