/*
 * Defines the partition change event and the control's run-time class; its selection query leaves
 * the caller's vector untouched.
 */
#include "src/main/view/PartitionCtrlStandIn.h"

namespace Kivo::FileManager::View {

wxDEFINE_EVENT(EVT_PARTITION_CHANGED, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(CPartitionCtrl, Widgets::CPnlCustomBase);

void CPartitionCtrl::GetSelection(std::vector<Kivo::Protocol::FileTransfer::SFileLocation>&) const {}

}  // namespace Kivo::FileManager::View
