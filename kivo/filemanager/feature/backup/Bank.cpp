/*
 * Asks the user through a modal plan what to put into which bank, then either keeps that choice in
 * the members for the caller to read or queues the replacement itself. The choice is stored before
 * the two modes part, so the getters are valid after both.
 */
#include "kivo/filemanager/feature/backup/Bank.h"

#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/ModelPartition.h"
#include "kivo/filemanager/feature/BankPlan.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature {


CBank::CBank(Kivo::FileManager::ICommandEx* command, IFeature* handler)
{
    m_command = command;
    m_handler = handler;
}

int32_t CBank::Start(const CLocalFileCollection& files, const Kivo::Protocol::FileTransfer::SFileLocation& location)
{
    const Kivo::Product::SPartition* description = DescribePartition(m_command, location.m_partition);
    const wxString noun = description ? description->GetItemNoun() : wxString("file");
    CBankDownloadPlan plan(noun, m_command, uint32_t(location.m_partition), location.m_bank, false);
    plan.SetSources(files);
    // Leaving here keeps the bank and files of an earlier call, so callers may read the getters
    // only after a nonzero answer or a queued replacement.
    if (ShowBankDownload(plan) != wxID_OK)
        return 0;
    m_bank = plan.GetSelectedBank();
    m_files = plan.GetFilesToDownload();
    if (!plan.IsReplaceMode())
        return 1;
    const int32_t code = m_command->DownloadBank(m_files, location.m_partition, m_bank);
    if (code == 0)
        return 0;
    m_handler->SetStatusText(this, "Bank download failed: " + m_command->GetResultText(code));
    m_handler->ShowError(this, m_command->GetErrorText(), "Bank Download Failed");
    return 3;
}

}  // namespace Kivo::FileManager::Feature
