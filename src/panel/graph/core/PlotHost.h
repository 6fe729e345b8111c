#pragma once
// What a plot element needs of the plot that owns it.

#include <cstdint>

#include "src/panel/graph/core/GraphTypes.h"

namespace Plot {

class IHost {
public:
    // x pixel of a frame in the first channel row.
    virtual int FrameToPixel(int32_t frame) const = 0;
    // The frame at pixel x, rounded to nearest.
    virtual int32_t PixelToFrame(int x) const = 0;
    // y pixel of an amplitude in a channel row.
    virtual int AmplitudeToPixel(int row, float value) const = 0;
    // The first and last visible frames.
    virtual SGraphRange GetVisibleRange() const = 0;
    virtual ~IHost() = default;
};

}  // namespace Plot
