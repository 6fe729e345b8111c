/*
 * Turns a selection's block counts into the delete dialog's texts and the state of its button.
 */
#include "src/framework/instrument/DeleteDialogState.h"

namespace DeleteDialog {

uint64_t FileBlocks(uint64_t size, uint32_t overhead, uint32_t blockSize)
{
    if (blockSize == 0)
        return 0;
    // Adding blockSize - 1 rounds up: overhead 64, size 1000 and blocks of 512 give 1575 / 512 =
    // 3.
    return (uint64_t(overhead) + size + blockSize - 1) / blockSize;
}

SState Compute(bool browse, uint64_t requiredBlocks, uint64_t selectedBlocks, size_t rows, uint32_t blockSize,
               const Kivo::FileManager::View::IFormatter& formatter)
{
    SState state;
    const uint64_t required = browse ? 0 : requiredBlocks;
    if (!browse)
        state.m_required = formatter.FormatSize(requiredBlocks * blockSize);
    const bool enough = selectedBlocks >= required;
    if (selectedBlocks == 0) {
        state.m_selected = "Please select the sample(s) you wish to delete.";
    } else {
        wxString status;
        if (enough) {
            status = "press delete to continue";
        } else {
            // The subtraction cannot wrap, since this branch has selectedBlocks < required. With
            // 10 required and 4 selected, the size of 6 blocks is shown.
            status = formatter.FormatSize((required - selectedBlocks) * blockSize);
            status << " left to select";
        }
        state.m_selected = wxString::Format("%s (%s)", formatter.FormatSize(selectedBlocks * blockSize), status);
    }
    if (rows > 0)
        state.m_button = wxString::Format("Delete %zu Sample%s", rows, rows >= 2 ? "s" : "");
    else
        state.m_button = "Delete";
    // When nothing is required, enough is true even for an empty selection, so the row count must
    // be tested too.
    state.m_enabled = browse ? rows > 0 : enough && rows > 0;
    return state;
}

}  // namespace DeleteDialog
