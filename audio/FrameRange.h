#pragma once
// Half-open range of frames {first, end}.

#include <cstdint>

namespace NAudio {

struct SFrameRange {
    int32_t first = 0;
    int32_t end = 0;

    int32_t Length() const { return end - first; }
    bool IsEmpty() const { return end <= first; }
    bool operator==(const SFrameRange&) const = default;
};

}  // namespace NAudio
