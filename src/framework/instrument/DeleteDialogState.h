#pragma once
// What the sample-memory delete dialog shows for a selection: block counts, the size texts,
// the Delete button's label and state. Sizes are counted in 64 bits: block counts turned
// back into bytes pass 4 GiB on large partitions. Plain functions, any thread.

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/view/formatter/Formatter.h"

namespace DeleteDialog {

// The blocks a file of size bytes occupies: ceil((overhead + size) / block size); 0 for a
// partition without a block size.
uint64_t FileBlocks(uint64_t size, uint32_t overhead, uint32_t blockSize);

struct SState {
    wxString m_required;  // memory-full mode: the required size
    wxString m_selected;  // the selection's line
    wxString m_button;    // the Delete button's label
    bool m_enabled = false;
};

// browse: browse mode (nothing required). rows: selected rows; selectedBlocks: the blocks
// their files occupy. In memory-full mode Delete needs the requirement met and, when
// nothing is required (no free location), at least one row.
SState Compute(bool browse, uint64_t requiredBlocks, uint64_t selectedBlocks, size_t rows, uint32_t blockSize,
               const Kivo::FileManager::View::IFormatter& formatter);

}  // namespace DeleteDialog
