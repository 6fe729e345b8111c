/*
 * Keeps block sums by step type and partition and turns them, together with transfer rates, into
 * percentages and a remaining time. A step adds its blocks when it is queued and gives them up
 * when it leaves the queue, so the running step is no longer in the sums and a report puts its
 * unfinished part back. A step or queue report first chooses the rates for one partition into
 * shared state and then computes from them, so that order must stay. Reset clears the counts but
 * keeps block factors and measured rates for the next run.
 */
#include "kivo/filemanager/QueueProgress.h"

#include <cmath>
#include <limits>

namespace Kivo::FileManager::Queue {

namespace {

constexpr double kUnknown = std::numeric_limits<double>::max();
// Kilobytes per second in the client's unit, by kind.
constexpr std::array<double, CProgress::kKinds> kDefaultRates = {442.0, 480.0, 475.0, 530.0};

bool Known(double rate) { return rate != kUnknown; }

bool ValidPartition(int32_t partition) { return partition >= 0 && partition < CProgress::kPartitions; }

// Stops at 0, because unsigned 3 - 5 would wrap to about four billion blocks.
uint32_t Subtract(uint32_t from, uint32_t amount) { return amount > from ? 0 : from - amount; }

}  // namespace

int32_t GetRateKind(int32_t type)
{
    switch (type) {
    case kDownload: return kRateDownload;
    case kUploadTempFile:
    case kUploadStream: return kRateUpload;
    case kErase: return kRateErase;
    case kFormat: return kRateFormat;
    // A delete lands here too: it has a block size, but CProgress counts it merely as a step.
    default: return kRateNone;
    }
}

CProgress::CProgress()
{
    ResetRates();
    Reset();
}

void CProgress::Reset()
{
    m_hasBlocks = false;
    for (auto& row : m_remaining)
        row.fill(0);
    m_total.fill(0);
    m_outstanding = 0;
    m_added = 0;
    m_highestPartition = 0;
}

void CProgress::ResetRates()
{
    m_blockFactor.fill(-1);
    m_defaultRates = kDefaultRates;
    for (auto& row : m_measured)
        row.fill(kUnknown);
    m_rates.fill(kUnknown);
}

void CProgress::Add(const CEntry& entry)
{
    const int32_t partition = entry.m_location.m_partition;
    if (GetRateKind(entry.m_type) != kRateNone && ValidPartition(partition)) {
        const uint32_t blocks = static_cast<uint32_t>(GetEntryBlocks(entry));
        m_hasBlocks = true;
        m_remaining[size_t(entry.m_type)][size_t(partition)] += blocks;
        m_total[size_t(partition)] += blocks;
        // Bounds the loop in Compute. Removals do not lower it, since the total of a finished
        // partition still has to be counted.
        if (uint32_t(partition) > m_highestPartition)
            m_highestPartition = uint32_t(partition);
    }
    ++m_added;
    ++m_outstanding;
}

void CProgress::Remove(const CEntry& entry, bool unexecuted)
{
    const int32_t partition = entry.m_location.m_partition;
    if (GetRateKind(entry.m_type) != kRateNone && ValidPartition(partition)) {
        const uint32_t blocks = static_cast<uint32_t>(GetEntryBlocks(entry));
        uint32_t& remaining = m_remaining[size_t(entry.m_type)][size_t(partition)];
        remaining = Subtract(remaining, blocks);
        // A step taken to run leaves its blocks in the total, where they read as work done. A
        // dropped step takes them out, so the percentage does not jump as if it had run.
        if (unexecuted)
            m_total[size_t(partition)] = Subtract(m_total[size_t(partition)], blocks);
    }
    m_outstanding = Subtract(m_outstanding, 1);
}

void CProgress::SetBlockFactor(int32_t partition, int32_t bytes)
{
    if (ValidPartition(partition))
        m_blockFactor[size_t(partition)] = bytes;
}

void CProgress::ReduceErase(int32_t partition, uint32_t blocks)
{
    if (!ValidPartition(partition))
        return;
    // Both sums shrink, so the spared blocks are neither left to do nor shown as done.
    m_remaining[kErase][size_t(partition)] = Subtract(m_remaining[kErase][size_t(partition)], blocks);
    m_total[size_t(partition)] = Subtract(m_total[size_t(partition)], blocks);
}

uint32_t CProgress::GetRemaining(int32_t type, int32_t partition) const
{
    if (type < 0 || type >= kTypes || !ValidPartition(partition))
        return 0;
    return m_remaining[size_t(type)][size_t(partition)];
}

uint32_t CProgress::GetTotal(int32_t partition) const
{
    return ValidPartition(partition) ? m_total[size_t(partition)] : 0;
}

// A known rate is remembered for the partition and scales the defaults of kinds not yet measured
// there. With a download at 240, erase becomes 475 / 480 * 240 = 237.5 and upload 442 / 480 * 240
// = 221. Without a known rate, unmeasured kinds stay unknown and the report carries no time
// estimate.
void CProgress::ChooseRates(int32_t partition, int32_t kind, double rate)
{
    m_rates.fill(kUnknown);
    if (!ValidPartition(partition))
        return;
    const size_t p = size_t(partition);
    // A step that is not block-counted has no kind to scale from.
    const bool scaled = kind != kRateNone && Known(rate);
    if (scaled)
        m_measured[size_t(kind)][p] = rate;
    for (int32_t j = 0; j < kKinds; ++j) {
        if (j == kind)
            m_rates[size_t(j)] = scaled ? rate : m_measured[size_t(j)][p];
        else if (Known(m_measured[size_t(j)][p]))
            m_rates[size_t(j)] = m_measured[size_t(j)][p];
        else if (scaled)
            m_rates[size_t(j)] = m_defaultRates[size_t(j)] / m_defaultRates[size_t(kind)] * rate;
    }
}

SQueueProgress CProgress::Compute(const CEntry* current, double stepPercent, double rate)
{
    SQueueProgress progress;
    progress.m_stepPercent = stepPercent;
    progress.m_rate = Known(rate) ? rate : 0.0;
    // With no block-counted step the percentage is one of steps: 3 added and 2 outstanding give
    // floor(33.3) = 33.
    if (!m_hasBlocks) {
        if (m_added > 0)
            progress.m_totalPercent = std::floor(double(m_added - m_outstanding) / double(m_added) * 100.0);
        return progress;
    }
    const bool allKnown = Known(m_rates[0]) && Known(m_rates[1]) && Known(m_rates[2]) && Known(m_rates[3]);
    double stepBytes = 0.0;
    double seconds = 0.0;
    if (current && GetRateKind(current->m_type) != kRateNone && ValidPartition(current->m_location.m_partition)) {
        const int32_t factor = m_blockFactor[size_t(current->m_location.m_partition)];
        if (factor != -1) {
            stepBytes = GetEntryBlocks(*current) * (100.0 - stepPercent) / 100.0 * factor;
            if (allKnown)
                seconds = stepBytes / 1024.0 / m_rates[size_t(GetRateKind(current->m_type))];
        }
    }
    double total = 0.0;
    double left = stepBytes;
    for (uint32_t i = 0; i <= m_highestPartition; ++i) {
        const int32_t factor = m_blockFactor[i];
        // Left out of the total and of what is left alike, so an unknown factor does not distort
        // the ratio.
        if (factor == -1)
            continue;
        const double f = factor;
        const double erase = f * m_remaining[kErase][i], download = f * m_remaining[kDownload][i];
        const double format = f * m_remaining[kFormat][i];
        const double upload = f * (double(m_remaining[kUploadTempFile][i]) + m_remaining[kUploadStream][i]);
        if (allKnown)
            seconds += erase / 1024.0 / m_rates[kRateErase] + download / 1024.0 / m_rates[kRateDownload] +
                       format / 1024.0 / m_rates[kRateFormat] + upload / 1024.0 / m_rates[kRateUpload];
        total += f * m_total[i];
        left += erase + download + format + upload;
    }
    // Nothing measurable (no block factor, nothing added): no percent and no estimate.
    if (total <= 0.0)
        return progress;
    // With 1024-byte blocks, a queued erase of 100 blocks and a running download of 300 at 50
    // percent leave 250 of 400 KB, which gives 37.5 percent.
    progress.m_totalPercent = (total - left) / total * 100.0;
    progress.m_estimateValid = allKnown;
    progress.m_remaining = allKnown ? seconds : 0.0;
    return progress;
}

SQueueProgress CProgress::StepProgress(const CEntry* current, double stepPercent, double rate)
{
    const int32_t partition = current ? current->m_location.m_partition : -1;
    ChooseRates(partition, current ? GetRateKind(current->m_type) : kRateNone, rate);
    return Compute(current, stepPercent, rate);
}

SQueueProgress CProgress::QueueProgress(int32_t partition)
{
    // No step is running to scale from, so an estimate needs all four kinds measured in this
    // partition.
    ChooseRates(partition, kRateNone, kUnknown);
    return Compute(nullptr, 0.0, kUnknown);
}

SQueueProgress CProgress::FinalProgress()
{
    SQueueProgress progress;
    progress.m_stepPercent = 100.0;
    progress.m_totalPercent = 100.0;
    return progress;
}

}  // namespace Kivo::FileManager::Queue
