#pragma once
// The preset values a sound category gives a new instrument: filter slope, key tracking,
// velocity to timbre, velocity to amplitude, decay and release.

#include <array>
#include <optional>

namespace TabSimple {

struct SCategoryPreset {
    std::array<int, 6> values{};  // slope, key tracking, velocity timbre, velocity amplitude, decay, release
    bool operator==(const SCategoryPreset&) const = default;
};

// The row of a category and sub-category code, or none when the preset's defaults are kept.
std::optional<SCategoryPreset> CategoryPresetFor(int category, int subCategory);

}  // namespace TabSimple
