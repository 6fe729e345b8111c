#pragma once
// The values of the twelve list colours; the windows make toolkit colours of them.

#include <array>
#include <optional>

#include "kivo/filemanager/view/logic/UsageGeometry.h"

namespace Kivo::FileManager::View {

inline constexpr int kListColourCount = 12;
inline constexpr int kSystemWindowColour = 11;
inline constexpr int kAttentionColour = 10;

// Colours for the light palette; unset entries (1, 2, and 11, the system window colour)
// are empty. The dark palette is the light one: nothing asks for another.
std::array<std::optional<SRgb>, kListColourCount> GetListColourValues(bool dark);

}  // namespace Kivo::FileManager::View
