#pragma once
// Whether a partition has room for a number of blocks, counting blocks that planned
// deletes free. Block counts and byte figures are 64-bit, so partitions above 4 GiB
// report right; the texts give megabytes as doubles.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/Partition.h"

namespace Kivo::FileManager {

struct SSpaceCheck {
    int32_t m_result = 0;  // 0, 13 (never fits) or 15 (not now)
    wxString m_text;       // the refusal text
    uint32_t m_erase = 0;  // deleted blocks to erase first (deferred freeing only)
};

// needed and freed are blocks of the partition.
SSpaceCheck CheckSpace(const CPartition& partition, uint64_t needed, uint64_t freed);

}  // namespace Kivo::FileManager
