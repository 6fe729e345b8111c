/*
 * Runs the feature dialogs modally from the stack and reduces each answer to wxID_OK or
 * wxID_CANCEL. Results are copied out before the dialog goes out of scope. The replace dialog is
 * also remembered while its modal loop runs, so that CancelReplace can end it from outside.
 */
#include "kivo/filemanager/feature/dialogs/FeatureDialogs.h"

#include "kivo/filemanager/feature/dialogs/BankDownloadDialog.h"
#include "kivo/filemanager/feature/dialogs/ReplaceDialogs.h"

namespace Kivo::FileManager::Feature {

int CWxAllFeatureDialogs::ShowReplace(const SReplaceRequest& request, SReplaceResult& result)
{
    CDlgReplace dialog(request.m_command, request.m_partition, CDlgReplace::EMode(request.m_mode),
                       request.m_sourceText, request.m_noun);
    if (!request.m_partitions.empty())
        dialog.SetPartitions(request.m_partitions);
    m_replace = &dialog;
    const int answer = dialog.ShowModal();
    m_replace = nullptr;
    if (answer != wxID_OK)
        return wxID_CANCEL;
    result = dialog.GetResult();
    return wxID_OK;
}

int CWxAllFeatureDialogs::ShowDepSelect(ICommandEx* command,
                                        const Kivo::Protocol::FileTransfer::SFileLocation& location, int32_t& index)
{
    CDlgDepSelect dialog(command, location);
    const int answer = dialog.ShowModal();
    index = dialog.GetSelection();
    // OK without a selected row counts as a cancel; index is then negative.
    return answer == wxID_OK && index >= 0 ? wxID_OK : wxID_CANCEL;
}

int CWxAllFeatureDialogs::ShowBankDownload(CBankDownloadPlan& plan)
{
    CDlgBankDownload dialog(plan);
    return dialog.ShowModal() == wxID_OK ? wxID_OK : wxID_CANCEL;
}

void CWxAllFeatureDialogs::CancelReplace()
{
    // Does nothing unless ShowReplace is inside its modal loop.
    if (m_replace && m_replace->IsModal())
        m_replace->EndModal(wxID_CANCEL);
}

}  // namespace Kivo::FileManager::Feature
