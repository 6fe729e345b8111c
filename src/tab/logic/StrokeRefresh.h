#pragma once
// When a page's rendering of the focused stroke must be taken again after a project change.

#include "audio/RenderSettings.h"
#include "project/SyncInfo.h"

namespace TabLogic {

// A record is default when it renders at the standard rate with the equaliser on,
// whatever its other fields hold: the page then shares the cache's rendering.
bool IsDefaultRenderSettings(const NAudio::SRenderSettings& settings);

// The change touches what a rendering depends on: everything, the zone's root key, or one
// of the loop, fade, release and marker parameters of a stroke.
bool AffectsStrokeRender(const Project::CSyncInfo& info);

// With default settings only a change of the stroke focus counts (always true at
// ESync::kAll); otherwise also a change that affects the rendering.
bool NeedsStrokeRefresh(const Project::CSyncInfo& info, const NAudio::SRenderSettings& settings);

}  // namespace TabLogic
