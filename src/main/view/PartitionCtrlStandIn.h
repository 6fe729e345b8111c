#pragma once
// The partition control as far as the shell reads it: no selection, no deleted space, no
// organise mode. Its change event propagates to the frame.

#include <vector>

#include <wx/event.h>

#include "kivo/protocol/filetransfer/records/FileLocation.h"
#include "widgets/PnlCustomBase.h"

namespace Kivo::FileManager::View {

wxDECLARE_EVENT(EVT_PARTITION_CHANGED, wxCommandEvent);

class CPartitionCtrl : public Widgets::CPnlCustomBase {
public:
    CPartitionCtrl() = default;
    // The selected locations of the active list (none yet).
    void GetSelection(std::vector<Kivo::Protocol::FileTransfer::SFileLocation>& locations) const;
    bool HasDeletedSpace() const { return false; }
    bool IsOrganizeMode() const { return false; }

private:
    wxDECLARE_DYNAMIC_CLASS(CPartitionCtrl);
};

}  // namespace Kivo::FileManager::View
