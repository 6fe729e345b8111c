/*
 * Decides how a drag over the list is shown and where it lands, as pure functions of the values
 * passed in, with no state kept between calls.
 */
#include "kivo/filemanager/view/logic/DropRules.h"

namespace Kivo::FileManager::View {

SHighlight ComputeHighlight(int32_t row, int32_t count, int32_t rowCount)
{
    // The sum is taken in 64 bits so a large row and count cannot overflow; row 8 with 3 items in
    // 10 rows gives 11 and marks nothing.
    if (row < 0 || count <= 0 || int64_t(row) + count > rowCount)
        return {};
    return {row, count};
}

EDropResult ComputeDragResult(bool organize, bool rowUnderPointer, bool ownDrag, bool proposedCopy, bool preferCopy)
{
    if (organize && !rowUnderPointer)
        return EDropResult::kNone;
    // A foreign drag is never a move.
    if (!ownDrag || (proposedCopy && preferCopy))
        return EDropResult::kCopy;
    return EDropResult::kMove;
}

int ComputeDragScroll(int y, int clientHeight)
{
    if (y < kDragScrollMargin)
        return -1;
    if (y > clientHeight - kDragScrollMargin)
        return 1;
    return 0;
}

SFileLocation ComputeDropLocation(int32_t partition, int32_t rowBank, int32_t rowLocation, bool hasRow,
                                  bool showingAll, bool singleBank, int32_t shownBank)
{
    if (hasRow)
        return SFileLocation(partition, rowBank, rowLocation);
    return SFileLocation(partition, showingAll || singleBank ? -1 : shownBank, -1);
}

}  // namespace Kivo::FileManager::View
