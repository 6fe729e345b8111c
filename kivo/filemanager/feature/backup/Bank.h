#pragma once
// The bank download (bit 64): files picked as a folder for one partition first go through
// the bank download dialog, where the user picks the files, the bank and whether they are
// added or replace the bank's contents. Adding hands the choice back to the protocol
// manager's download; replacing is queued here as one whole-bank download. Never the
// active feature; ignores the file manager's notifications. GUI thread only.

#include <cstdint>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/protocolmanager/Feature.h"

namespace Kivo::FileManager::Feature {

class CBank : public IBankFeature {
public:
    CBank(Kivo::FileManager::ICommandEx* command, IFeature* handler);

    // 0 cancelled or the whole-bank download queued; 1 the caller downloads GetFiles() into
    // GetBank(); 3 the whole-bank download was refused (reported).
    int32_t Start(const CLocalFileCollection& files,
                  const Kivo::Protocol::FileTransfer::SFileLocation& location) override;
    int32_t GetBank() const override { return m_bank; }
    const CLocalFileCollection& GetFiles() const override { return m_files; }

    void OnStateText(int32_t, int32_t, const wxString&) override {}
    void OnStarted(int32_t, int32_t, const wxString&) override {}
    int32_t OnProgress(int32_t, int32_t, const SQueueProgress&) override { return 0; }
    void OnCompleted(const SCommandResult&) override {}
    void OnPartitionState(int32_t, int32_t, const SPartitionInfo&, const Kivo::Protocol::FileTransfer::CFileMap&,
                          const wxString&, int32_t) override
    {
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}
    void OnProtocolManagerReady() override {}
    void OnResume() override {}
    void OnCancel() override {}
    void OnError(const Kivo::ProtocolManager::SQueueError&) override {}

private:
    int32_t m_bank = -1;
    CLocalFileCollection m_files;
};

}  // namespace Kivo::FileManager::Feature
