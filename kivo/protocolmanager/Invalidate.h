#pragma once
// Collects the instrument's change notices (files and partitions) in arrival order,
// folds duplicates and the files a partition notice covers, and hands the whole list to
// the protocol manager once a burst is over; while it is refused the list is offered
// again later. Timers run on the clock seam. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "kivo/app/Clock.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::ProtocolManager {

class IInvalidate;

class CInvalidate {
public:
    // One pending invalidation: a whole partition (partition, -1, -1) or one file.
    struct SEntry {
        bool m_wholePartition = false;
        Kivo::Protocol::FileTransfer::SFileLocation m_location;
    };

    static constexpr int kSettleMs = 50;  // after the last notice of a burst
    static constexpr int kRetryMs = 500;  // while the protocol manager refuses

    explicit CInvalidate(IInvalidate* sink);
    ~CInvalidate();
    CInvalidate(const CInvalidate&) = delete;
    CInvalidate& operator=(const CInvalidate&) = delete;

    void AddFile(const Kivo::Protocol::FileTransfer::SFileLocation& location);
    // A partition or bank notice; only the partition is used.
    void AddPartition(int32_t partition);
    // Timer expiry.
    void Notify();
    // Offers the list now; true when it was taken.
    bool Flush();
    // Stops the timer and forgets everything pending.
    void Clear();

    bool IsFilePending(const Kivo::Protocol::FileTransfer::SFileLocation& location) const;
    bool IsPartitionPending(int32_t partition) const;
    bool IsPending() const { return !m_entries.empty(); }
    const std::vector<SEntry>& GetEntries() const { return m_entries; }

private:
    // Offers the list; on refusal the retry timer starts. True when taken.
    bool Offer();

    IInvalidate* m_sink;  // not owned
    std::vector<SEntry> m_entries;
    std::unique_ptr<Kivo::ITimer> m_timer;
};

// Implemented by the protocol manager.
class IInvalidate {
public:
    // True when the list was taken (and the refresh started); the taker clears it.
    virtual bool OnInvalidate(std::vector<CInvalidate::SEntry>& entries) = 0;
    virtual ~IInvalidate() = default;
};

}  // namespace Kivo::ProtocolManager
