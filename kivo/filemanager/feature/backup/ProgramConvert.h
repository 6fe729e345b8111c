#pragma once
// The program conversion step (bit 32): after a synchronisation of the given partitions,
// queues the instrument's own format conversion for every program older than the version
// the model's partition names, in one update, after warning about programs with missing
// sounds. GUI thread only.

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "kivo/protocolmanager/Feature.h"

namespace Kivo::FileManager::Feature {

class CProgramConvert : public IProgramConvertFeature {
public:
    enum EState : int32_t { kIdle = 0, kSynchronising = 1, kConverting = 2, kCompleted = 3, kCancelled = 4 };

    CProgramConvert(Kivo::FileManager::ICommandEx* command, IFeature* handler);
    ~CProgramConvert() override;

    // 0 started, 2 busy, 3 empty list, 4 refresh refused.
    int32_t Synchronize(const std::vector<uint32_t>& partitions) override;

    void OnStateText(int32_t partition, int32_t state, const wxString& text) override;
    void OnStarted(int32_t partition, int32_t command, const wxString& text) override;
    int32_t OnProgress(int32_t partition, int32_t command, const SQueueProgress& progress) override;
    void OnCompleted(const SCommandResult& result) override;
    void OnPartitionState(int32_t, int32_t, const SPartitionInfo&, const Kivo::Protocol::FileTransfer::CFileMap&,
                          const wxString&, int32_t) override
    {
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}

    void OnProtocolManagerReady() override;
    void OnResume() override {}
    void OnCancel() override {}
    void OnError(const Kivo::ProtocolManager::SQueueError& error) override;

    int32_t GetState() const { return m_state; }
    int32_t GetPending() const { return m_pending; }
    // The locations the last finished run reported (only when it reported them).
    const std::vector<Kivo::Protocol::FileTransfer::SFileLocation>& GetReportedFiles() const { return m_reported; }

private:
    void Convert();
    void Finish(const wxString& text);
    void Fail(const wxString& text);
    void Clear();

    int32_t m_state = kIdle;
    int32_t m_pending = 0;
    bool m_cancelAsked = false;  // the progress panel asked the queue to cancel
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_converted;
    std::vector<uint32_t> m_partitions;
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_reported;
};

}  // namespace Kivo::FileManager::Feature
