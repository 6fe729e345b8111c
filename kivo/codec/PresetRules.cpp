/*
 * Routes preset derivations through function pointers kept in one unguarded global, so installing
 * rules must not overlap with their use on other threads.
 */
#include "kivo/codec/PresetRules.h"

#include "kivo/codec/SmpFile.h"

namespace Kivo::Codec::VR1 {

namespace {
SPresetRules g_rules;
}

void SetPresetRules(const SPresetRules& rules)
{
    g_rules = rules;
}

const SPresetRules& GetPresetRules()
{
    return g_rules;
}

void DeriveSummary(const int32_t* params, int32_t* summary)
{
    // Without a rule summary keeps its contents.
    if (g_rules.deriveSummary)
        g_rules.deriveSummary(params, summary);
}

void DeriveDetails(const int32_t* params, SPresetDetails& details)
{
    if (g_rules.deriveDetails) {
        g_rules.deriveDetails(params, details);
        return;
    }
    // The fallback needs at least 24 values in params.
    for (int i = 0; i < 24; ++i)
        details.m_detailParams[i] = params[i];
}

void ExpandSummary(const int32_t* summary, int32_t* params)
{
    // Without a rule the summary is ignored.
    if (g_rules.expandSummary)
        g_rules.expandSummary(summary, params);
    else
        SPreset::DefaultParams(params);
}

}  // namespace Kivo::Codec::VR1
