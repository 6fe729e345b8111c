#pragma once

#include <cstdint>

// A half-open range of frames: first inclusive, end exclusive.
struct SFrameRange {
    int32_t first = 0;
    int32_t end = 0;

    int32_t GetLength() const { return end > first ? end - first : 0; }
    bool IsEmpty() const { return end <= first; }
};
