/*
 * Decides from a change record whether a page's rendering of the focused stroke is out of date.
 * NeedsStrokeRefresh tests the stroke focus and the settings, and asks AffectsStrokeRender only
 * when the settings are not the default ones.
 */
#include "src/tab/logic/StrokeRefresh.h"

#include <iterator>

#include "project/ParamIds.h"

namespace TabLogic {

bool IsDefaultRenderSettings(const NAudio::SRenderSettings& settings)
{
    return settings.rateMode == 0 && settings.keepDc == 1;
}

bool AffectsStrokeRender(const Project::CSyncInfo& info)
{
    using namespace Project;
    // A parameter that comes to influence the rendering must be added here, or pages with other
    // than default settings keep the old rendering after it changes.
    static const int32_t kStrokeParams[] = {
        kStrokeLoopXFadeLengthLong, kStrokeLoopXFModeLong, kStrokeLoopStart, kStrokeLoopLengthLong,
        kStrokeLoopLengthShort,     kStrokeLoopXFadeShort, kStrokeLoopDecay, kStrokeLoopDecayEnabled,
        kStrokeRelease,             kStrokeFadeInEnable,   kStrokeFadeInLength, kStrokeFadeOutEnable,
        kStrokeFadeOutLength,       kStrokeLoopDetune,     kStrokeBegin,     kStrokeEnd,
        kStrokeStart,               kStrokeStartSecondary, kStrokeStop,      kStrokeLoopEnabled,
        kStrokeShortLoopEnabled,
    };
    if (info.IsAllLevel() || info.IsZoneChanged(kZoneRootKey))
        return true;
    for (int32_t param : kStrokeParams) {
        if (info.IsStrokeChanged(param))
            return true;
    }
    return false;
}

bool NeedsStrokeRefresh(const Project::CSyncInfo& info, const NAudio::SRenderSettings& settings)
{
    const bool focusChanged = info.IsFocusChanged(Project::kFocusStrokeID);
    // A changed loop start with an unchanged focus gives false here, but true for settings with
    // another rateMode.
    if (IsDefaultRenderSettings(settings))
        return focusChanged;
    return focusChanged || AffectsStrokeRender(info);
}

}  // namespace TabLogic
