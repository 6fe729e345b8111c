#pragma once
// Progress accounting of queue runs: the blocks of queued steps by type and partition, the
// transfer rates by kind, and from them the percentages and remaining-time estimate of
// SQueueProgress. The file manager owns one for its whole life. GUI thread only.

#include <array>
#include <cstdint>

#include "kivo/filemanager/Callback.h"
#include "kivo/filemanager/Queue.h"

namespace Kivo::FileManager::Queue {

// Kinds of block-counted steps; the rate tables are indexed by them.
enum ERateKind : int32_t { kRateUpload = 0, kRateDownload = 1, kRateErase = 2, kRateFormat = 3, kRateNone = 4 };

// The kind of a step type: downloads, uploads, erases and formats count their blocks.
int32_t GetRateKind(int32_t type);

class CProgress final : public IProgress {
public:
    static constexpr int kPartitions = 32;
    static constexpr int kTypes = 24;
    static constexpr int kKinds = 4;

    // Rates at their defaults, no block factor known, nothing counted.
    CProgress();

    void Reset() override;
    void Add(const CEntry& entry) override;
    void Remove(const CEntry& entry, bool unexecuted) override;

    // Bytes per block of the partition; -1 unknown.
    void SetBlockFactor(int32_t partition, int32_t bytes);
    // An erase step was shortened by that many blocks.
    void ReduceErase(int32_t partition, uint32_t blocks);
    // Block factors unknown, default rates, no measured rate.
    void ResetRates();

    // The progress of a running step at that percent and client rate (rate: the largest
    // double when the client gave none).
    SQueueProgress StepProgress(const CEntry* current, double stepPercent, double rate);
    // The progress between steps.
    SQueueProgress QueueProgress(int32_t partition);
    // The last report of a run.
    static SQueueProgress FinalProgress();

    uint32_t GetRemaining(int32_t type, int32_t partition) const;
    uint32_t GetTotal(int32_t partition) const;
    uint32_t GetOutstanding() const { return m_outstanding; }
    // Whether any counted step has a size in blocks.
    bool HasBlocks() const { return m_hasBlocks; }
    uint32_t GetAdded() const { return m_added; }
    // The rate of that kind the last report used; the largest double when unknown.
    double GetRate(int32_t kind) const { return m_rates[size_t(kind)]; }

private:
    void ChooseRates(int32_t partition, int32_t kind, double rate);
    SQueueProgress Compute(const CEntry* current, double stepPercent, double rate);

    bool m_hasBlocks = false;
    std::array<std::array<uint32_t, kPartitions>, kTypes> m_remaining{};
    std::array<uint32_t, kPartitions> m_total{};
    std::array<double, kKinds> m_defaultRates{};
    std::array<std::array<double, kPartitions>, kKinds> m_measured{};
    std::array<int32_t, kPartitions> m_blockFactor{};
    uint32_t m_outstanding = 0;
    uint32_t m_added = 0;
    uint32_t m_highestPartition = 0;
    std::array<double, kKinds> m_rates{};  // chosen for the current report
};

}  // namespace Kivo::FileManager::Queue
