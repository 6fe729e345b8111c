/*
 * Keeps a table of live partition models and a parallel table of snapshots. The count bounds the
 * batch operations, whereas Get and Check accept any of the 32 slots. An update batch takes
 * snapshots and later drops or restores them; restored models are marked dirty, so the next
 * ReportChanged tells the listener about them.
 */
#include "kivo/filemanager/manager/PartitionSet.h"

#include <algorithm>

#include "kivo/filemanager/Command.h"

namespace Kivo::FileManager {

namespace {
const wxString kCacheUpdateText = "Partition cache update: Download";
}

void CPartitionSet::Create(bool uniqueNames)
{
    // Also drops the old snapshots, which could otherwise be restored over the fresh models.
    Delete();
    for (auto& partition : m_live) {
        partition = std::make_unique<CPartition>();
        if (uniqueNames)
            partition->SetUniqueNames(true);
    }
}

void CPartitionSet::Delete()
{
    for (auto& partition : m_live)
        partition.reset();
    DropSnapshots();
    m_count = 0;
}

void CPartitionSet::SetCount(uint32_t count)
{
    m_count = std::min<uint32_t>(count, kMaxPartitions);
}

CPartition& CPartitionSet::Get(int32_t partition)
{
    if (!IsIndex(partition) || !m_live[size_t(partition)])
        return m_empty;
    return *m_live[size_t(partition)];
}

int32_t CPartitionSet::Check(int32_t partition, bool every) const
{
    if (every && partition == ICommandEx::kEveryPartition)
        return ICommand::kSuccess;
    if (!IsIndex(partition))
        return ICommand::kArgumentError;
    const CPartition* model = m_live[size_t(partition)].get();
    if (!model || model->GetDescriptor().m_blockSize == 0)
        return ICommand::kNotRegistered;
    return ICommand::kSuccess;
}

int32_t CPartitionSet::GetFileBlocks(const Kivo::Protocol::FileTransfer::SFileLocation& location)
{
    CPartition& partition = Get(location.m_partition);
    CPartition::CFile* file = nullptr;
    const uint64_t blockSize = partition.GetDescriptor().m_blockSize;
    if (!partition.IsValid() || blockSize == 0 || partition.GetFileAtLocation(location, file) != 0 || !file)
        return 0;
    // The sum is rounded up to whole blocks. With overhead 24 and block size 512, a size of 1000
    // gives (1024 + 511) / 512 = 2 blocks, and 1001 gives 3.
    const uint64_t bytes = uint64_t(uint32_t(file->GetSize())) + partition.GetDescriptor().m_fileOverhead;
    return int32_t((bytes + blockSize - 1) / blockSize);
}

void CPartitionSet::TakeSnapshots()
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_live[i])
            m_snapshots[i] = std::make_unique<CPartition>(*m_live[i]);
    }
}

void CPartitionSet::DropSnapshots()
{
    for (auto& snapshot : m_snapshots)
        snapshot.reset();
}

void CPartitionSet::RestoreSnapshots()
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (!m_snapshots[i])
            continue;
        // The former live model is destroyed here, so a reference obtained from Get before the
        // restore must not be used afterwards.
        m_live[i] = std::move(m_snapshots[i]);
        m_live[i]->SetDirty(true);
    }
    DropSnapshots();
}

void CPartitionSet::ReportChanged(ICallback* listener)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (!m_live[i] || !m_live[i]->IsDirty())
            continue;
        // Cleared before the listener is called, so a change made during the callback sets the
        // flag again and is not lost.
        m_live[i]->SetDirty(false);
        Report(int32_t(i), listener);
    }
}

void CPartitionSet::Report(int32_t partition, ICallback* listener)
{
    if (!listener || !IsIndex(partition) || !m_live[size_t(partition)])
        return;
    const CPartition& model = *m_live[size_t(partition)];
    listener->OnPartitionState(partition, 0, model.GetDescriptor(), model.GetFileMap(), kCacheUpdateText, 1);
}

}  // namespace Kivo::FileManager
