#pragma once
// Every dialog the features show, as the program shows them: the backup contents of
// CWxFeatureDialogs plus relink, substitute and the bank download.

#include "kivo/filemanager/feature/ui/DlgBackupContents.h"

namespace Kivo::FileManager::Feature {

class CDlgReplace;

class CWxAllFeatureDialogs : public CWxFeatureDialogs {
public:
    int ShowReplace(const SReplaceRequest& request, SReplaceResult& result) override;
    int ShowDepSelect(ICommandEx* command, const Kivo::Protocol::FileTransfer::SFileLocation& location,
                      int32_t& index) override;
    int ShowBankDownload(CBankDownloadPlan& plan) override;
    void CancelReplace() override;

private:
    CDlgReplace* m_replace = nullptr;  // while shown
};

}  // namespace Kivo::FileManager::Feature
