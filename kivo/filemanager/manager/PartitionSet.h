#pragma once
// The 32 live partition models of one instrument and the snapshots an update batch keeps.
// The models exist from construction or a synchronisation until disconnection; the count
// is what the instrument reported, never above 32. GUI thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "kivo/filemanager/Callback.h"
#include "kivo/filemanager/Partition.h"

namespace Kivo::FileManager {

class CPartitionSet {
public:
    static constexpr int32_t kMaxPartitions = 32;

    CPartitionSet() = default;
    CPartitionSet(const CPartitionSet&) = delete;
    CPartitionSet& operator=(const CPartitionSet&) = delete;

    // 32 fresh models ("Undefined"), count 0; snapshots dropped.
    void Create(bool uniqueNames);
    // Every model and snapshot deleted, count 0.
    void Delete();
    bool Exists() const { return m_live[0] != nullptr; }

    uint32_t GetCount() const { return m_count; }
    // Clipped to 32: the client's table holds no more.
    void SetCount(uint32_t count);

    // The live model; outside 0..31 or without models, one empty model shared by all
    // such calls, so a bad index never reaches past the table.
    CPartition& Get(int32_t partition);
    bool IsIndex(int32_t partition) const { return partition >= 0 && partition < kMaxPartitions; }
    // 0; 5 for an index outside 0..31 (33 too when every is true); 16 for a partition
    // whose descriptor has no block size, which could not count blocks.
    int32_t Check(int32_t partition, bool every) const;

    // Blocks the model's file at the location occupies: ceil((size + overhead) / block
    // size), counted in 64 bits; 0 without a file or for a partition not yet valid.
    int32_t GetFileBlocks(const Kivo::Protocol::FileTransfer::SFileLocation& location);

    // Deep copies of the partitions below the count.
    void TakeSnapshots();
    void DropSnapshots();
    // Each live model below the count is replaced by its snapshot and marked dirty.
    void RestoreSnapshots();

    // Reports each dirty partition below the count and clears its flag.
    void ReportChanged(ICallback* listener);
    // Reports one partition whatever its flag.
    void Report(int32_t partition, ICallback* listener);

private:
    std::array<std::unique_ptr<CPartition>, kMaxPartitions> m_live;
    std::array<std::unique_ptr<CPartition>, kMaxPartitions> m_snapshots;
    uint32_t m_count = 0;
    CPartition m_empty;
};

}  // namespace Kivo::FileManager
