/*
 * Carries a command's steps from a private list into the manager's queue. Open must come first,
 * because it decides whether the steps join an existing queue or start a new run, and Merge relies
 * on that decision. Commit first applies the effect of the steps to the partition model, so the
 * model shows the outcome before the steps have been executed, and then moves the steps over.
 */
#include "kivo/filemanager/manager/CommandBatch.h"

#include <map>
#include <vector>

#include "kivo/filemanager/Codes.h"

namespace Kivo::FileManager {

namespace {
const wxString kBatchNoDetails = "No detailed error message available (CFileManager).";
}

using namespace Kivo::FileManager::Queue;

CCommandBatch::CCommandBatch(SManagerState& state, CQueueExecutor& executor) : m_state(state), m_executor(executor)
{
}

int32_t CCommandBatch::Open()
{
    m_state.m_errorText = kBatchNoDetails;
    // A queue that is left over while the manager is idle and not updating does not count; Merge
    // replaces it with a new one.
    m_append = m_state.m_queue && (m_state.m_requestState != kStateIdle || m_state.m_updating);
    if (!m_append && m_state.m_requestState != kStateIdle) {
        m_state.m_errorText = "Instrument is not ready";
        return ICommand::kNotReady;
    }
    return ICommand::kSuccess;
}

int32_t CCommandBatch::CheckPartition(int32_t partition)
{
    const int32_t result = m_state.m_partitions.Check(partition, false);
    if (result != ICommand::kSuccess)
        m_state.m_errorText = GetResultText(result);
    return result;
}

int32_t CCommandBatch::GetBlocks(const SFileLocation& location)
{
    return m_state.m_partitions.GetFileBlocks(location);
}

void CCommandBatch::Commit()
{
    // Has to run before Merge, which empties m_steps.
    for (size_t i = 0; i < m_steps.GetCount(); ++i)
        Apply(*m_steps.At(i));
    // While an update is held open, the report is left out here.
    if (!m_state.m_updating)
        m_state.m_partitions.ReportChanged(m_state.m_listener);
    if (!m_steps.IsEmpty())
        Merge();
}

void CCommandBatch::Apply(const CEntry& entry)
{
    const SFileLocation& at = entry.m_location;
    CPartition& partition = m_state.m_partitions.Get(at.m_partition);
    switch (entry.m_type) {
    case kDownload: {
        const auto& download = static_cast<const CDownload&>(entry);
        const Kivo::FileStream::CMetaData* meta = download.m_file->GetMetaData();
        // A file without metadata still gets an entry, built from an empty record with just its
        // name and location.
        CPartition::CFile placeholder = meta ? CPartition::CFile(*meta) : CPartition::CFile();
        placeholder.SetName(download.m_file->GetName());
        placeholder.SetFileLocation(at);
        placeholder.SetTransferFlag(1);
        partition.AddFileUsage(placeholder, download.m_blocks);
        break;
    }
    case kDelete: partition.DeleteFileUsage(at, static_cast<const CDelete&>(entry).m_blocks); break;
    case kErase: partition.ReleaseDeleted(static_cast<const CErase&>(entry).m_blocks); break;
    case kSwap: partition.SwapFiles(at, static_cast<const CSwap&>(entry).m_second); break;
    case kMove: partition.MoveFile(at, static_cast<const CMove&>(entry).m_second); break;
    case kRename: partition.RenameFile(at, static_cast<const CRename&>(entry).m_name); break;
    case kSetCategory: partition.SetFileCategory(at, static_cast<const CSetCategory&>(entry).m_category); break;
    // Other step types change no file in the model, so the partition's flags must stay untouched.
    default: return;
    }
    partition.SetDirty(true);
    partition.SetSynchronised(false);
}

void CCommandBatch::Merge()
{
    if (!m_append) {
        m_state.EndRun();
        m_state.m_queue = std::make_unique<CQueue>(m_state.m_progress.get());
    }
    if (m_steps.HasDownloads())
        m_state.m_queue->SetDownloads(true);
    // Frame writes its own PartState for each partition, so it is used only when the steps bring
    // no state step and the queue is new.
    if (!m_append && !HasStateSteps()) {
        Frame();
    } else {
        while (std::unique_ptr<CEntry> step = m_steps.Pop())
            Insert(std::move(step));
    }
    // Joined steps belong to a queue that is already running or held, so only a new run is started
    // here.
    if (!m_append)
        m_executor.Execute();
}

bool CCommandBatch::HasStateSteps() const
{
    for (size_t i = 0; i < m_steps.GetCount(); ++i) {
        const int32_t type = m_steps.At(i)->m_type;
        if (type == kPartState || type == kPartStateAndFileList)
            return true;
    }
    return false;
}

void CCommandBatch::Frame()
{
    // Remembers the order of first appearance, which the map would lose by sorting. Steps for
    // partitions 2, 1, 2 give one frame for 2 with both its steps, then one for 1.
    std::vector<int32_t> partitions;
    std::map<int32_t, std::vector<std::unique_ptr<CEntry>>> steps;
    while (std::unique_ptr<CEntry> step = m_steps.Pop()) {
        auto& own = steps[step->m_location.m_partition];
        if (own.empty())
            partitions.push_back(step->m_location.m_partition);
        own.push_back(std::move(step));
    }
    CQueue& queue = *m_state.m_queue;
    for (const int32_t p : partitions) {
        queue.Push(std::make_unique<CBegin>(p));
        for (std::unique_ptr<CEntry>& step : steps[p])
            queue.Push(std::move(step));
        queue.Push(std::make_unique<CPartState>(p));
        queue.Push(std::make_unique<CEnd>(p));
    }
}

void CCommandBatch::Insert(std::unique_ptr<CEntry> step)
{
    CQueue& queue = *m_state.m_queue;
    const int32_t p = step->m_location.m_partition;
    // The loop relies on a failed insertion leaving the step in place, as it is offered again.
    // With no frame for the partition, the first pass adds Begin and End, the second puts
    // PartState before End, and the third finds room for the step.
    while (!queue.InsertBeforeState(std::move(step))) {
        std::unique_ptr<CEntry> state = std::make_unique<CPartState>(p);
        if (!queue.InsertBeforeEnd(std::move(state))) {
            queue.Push(std::make_unique<CBegin>(p));
            queue.Push(std::make_unique<CEnd>(p));
        }
    }
}

}  // namespace Kivo::FileManager
