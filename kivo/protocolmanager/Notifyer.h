#pragma once
// The notifiers: the file manager's events fanned out to the listeners registered per
// partition, and, in the protocol manager's form, connected to the global progress
// object (last error, error states, progress and its cancel answer). GUI thread only.

#include <array>
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/Callback.h"
#include "kivo/protocolmanager/Progress.h"

namespace Kivo::FileManager {

class CNotifyer : public ICallback {
public:
    // "Input argument error": a partition outside 0 to 31 or no listener.
    static constexpr int32_t kBadArgument = 5;

    void OnState(int32_t partition, int32_t state, int32_t detail, const wxString& text) override;
    void OnStateText(int32_t partition, int32_t state, const wxString& text) override;
    void OnStarted(int32_t partition, int32_t command, const wxString& text) override;
    int32_t OnProgress(int32_t partition, int32_t command, const SQueueProgress& progress) override;
    void OnCompleted(const SCommandResult& result) override;
    void OnPartitionState(int32_t partition, int32_t kind, const SPartitionInfo& info,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                          int32_t fromCache) override;
    void OnFileUpdated(int32_t partition, const Kivo::Protocol::FileTransfer::CFile& file) override;
    void OnExtra() override {}

    // One listener may be added to several slots, and twice to one.
    virtual int32_t AddListener(int32_t partition, ICallback* listener);
    // Drops every entry of the listener from the slot; a listener may remove itself while it
    // is being called. 5 outside 0 to 31.
    int32_t RemoveListener(int32_t partition, ICallback* listener);
    // How many listeners were ever added to the slot (removals do not lower it: the file
    // manager keeps watching the partition); 0 outside 0 to 31.
    int32_t GetListenerCount(int32_t partition) const;
    // How many entries the slot holds now; 0 outside 0 to 31.
    int32_t GetHeldListenerCount(int32_t partition) const;

private:
    struct SSlot {
        std::vector<ICallback*> m_listeners;  // not owned
        int32_t m_added = 0;
    };

    // The slot of a partition, or null outside 0 to 31: such events reach nobody.
    const SSlot* SlotOf(int32_t partition) const;
    // Calls each listener the slot holds, skipping any removed by an earlier call.
    template <typename TCall>
    void ForEach(const SSlot& slot, TCall call) const;

    std::array<SSlot, kMaxPartitions> m_slots;
};

}  // namespace Kivo::FileManager

namespace Kivo::ProtocolManager {

class CNotifyer : public Kivo::FileManager::CNotifyer {
public:
    // File manager states that reach the progress object.
    static constexpr int32_t kStateError = 5;
    static constexpr int32_t kStateSyncError = 6;

    explicit CNotifyer(IProgress* progress) : m_progress(progress) {}

    void OnState(int32_t partition, int32_t state, int32_t detail, const wxString& text) override;
    void OnStateText(int32_t partition, int32_t state, const wxString& text) override;
    int32_t OnProgress(int32_t partition, int32_t command, const Kivo::FileManager::SQueueProgress& progress) override;
    void OnPartitionState(int32_t partition, int32_t kind, const Kivo::FileManager::SPartitionInfo& info,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                          int32_t fromCache) override;
    void OnExtra() override {}
    // Remembers a failed result's text, then the completion fan-out.
    virtual void OnCompletedWithError(const Kivo::FileManager::SCommandResult& result);

    const wxString& GetLastError() const { return m_lastError; }

private:
    void ReportState(int32_t state, const wxString& text);

    IProgress* m_progress;  // not owned
    wxString m_lastError;
};

}  // namespace Kivo::ProtocolManager
