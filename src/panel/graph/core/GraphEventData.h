#pragma once
// The payloads of the plot's command events as plain records, so the mouse side can be
// driven without a display; the window wraps them in the graph events.

#include <cstdint>

#include "src/panel/graph/core/GraphTypes.h"

namespace Plot {

struct SCurveEventData {
    int32_t action = 4;
    int32_t viewStart = 0;
    int32_t viewEnd = 0;
    int32_t pressFrame = 0;
    int32_t deltaFrames = 0;
    int32_t deltaY = 0;
};

struct SMarkerEventData {
    int32_t elementType = 0;
    int32_t action = 4;
    SGraphRange range;
    double sourcePos = 0.0;
    int32_t keys = 0;
};

struct SMouseEventData {
    int32_t x = 0;
    double relX = 0.0;
    int32_t frame = 0;
    double sourcePos = 0.0;
    int32_t action = 7;
    int32_t elementType = 0;
    bool continuous = false;
    int32_t keys = 0;
};

}  // namespace Plot
