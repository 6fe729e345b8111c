#pragma once
// Drop-side rules of the instrument file list: which rows a drag marks, the location a
// drop lands on, and the result proposed to the toolkit.

#include <cstdint>

#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::SFileLocation;

enum class EDropResult { kNone, kCopy, kMove, kDefault };

// Rows marked when dragging count rows over row (-1: none); first -1 when nothing fits.
struct SHighlight {
    int32_t first = -1;
    int32_t count = 0;
};
SHighlight ComputeHighlight(int32_t row, int32_t count, int32_t rowCount);

// ownDrag: the drag comes from a list of the same partition panel.
EDropResult ComputeDragResult(bool organize, bool rowUnderPointer, bool ownDrag, bool proposedCopy, bool preferCopy);

// Auto-scroll within this many pixels of the top or bottom edge.
inline constexpr int kDragScrollMargin = 35;
// -1 scroll up, 1 scroll down, 0 none.
int ComputeDragScroll(int y, int clientHeight);

// The location a drop lands on; row < 0 when no row lies under the pointer.
SFileLocation ComputeDropLocation(int32_t partition, int32_t rowBank, int32_t rowLocation, bool hasRow,
                                  bool showingAll, bool singleBank, int32_t shownBank);

}  // namespace Kivo::FileManager::View
