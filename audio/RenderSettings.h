#pragma once
// How a stroke is rendered: ten switches every user of an audio stroke passes.

#include <cstdint>

#include "tumo/PositionUnits.h"

namespace NAudio {

struct SRenderSettings {
    int32_t rateMode = 0;       // 0 35002 Hz, 1 source rate, 2 32 x source rate, other source rate
    int32_t keepDc = 1;         // 0 appends a start DC remover
    int32_t noFadeIn = 0;
    int32_t noFadeOut = 0;      // also switches the stop cut off
    int32_t noLoop = 0;
    int32_t crossFadeMode = 0;  // 0 cross-fade, 1 silence before it, 2 silence after the loop
    int32_t noLoopTuning = 0;
    int32_t noEqualizer = 0;
    int32_t nearestOnly = 0;    // 1 copies the nearest source frame
    int32_t playback = 0;       // 1 applies the loop decay while reading

    bool operator==(const SRenderSettings&) const = default;

    static SRenderSettings Player() { return {0, 1, 0, 0, 0, 0, 0, 0, 0, 1}; }
    static SRenderSettings Encoder() { return {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}; }
};

using Tumo::kOutputRate;

}  // namespace NAudio
