#pragma once
// A value copy of a project's focus and selection.

#include <cstdint>
#include <vector>

namespace Project {

struct CFocusState {
    int32_t m_mediaId = -1;
    int32_t m_zoneId = -1;
    int32_t m_noteKey = -1;
    int32_t m_strokeId = -1;
    int32_t m_selection = -1;
    std::vector<int32_t> m_strokeItems;
    std::vector<int32_t> m_strokeRange;
    std::vector<int32_t> m_zoneItems;
    std::vector<int32_t> m_zoneRange;
};

}  // namespace Project
