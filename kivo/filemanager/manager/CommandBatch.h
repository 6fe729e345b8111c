#pragma once
// The common frame of the batch commands: the readiness check, the local queue the
// command builds its steps into, the model changes those steps make at once, and the
// merge of the steps into the running queue (or a new run). GUI thread only.

#include <cstdint>

#include "kivo/filemanager/manager/ManagerState.h"
#include "kivo/filemanager/manager/QueueExecutor.h"

namespace Kivo::FileManager {

class CCommandBatch {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;

    CCommandBatch(SManagerState& state, CQueueExecutor& executor);

    // 0, or 1 when the file manager is busy and cannot take the steps into a run.
    int32_t Open();
    // Steps join the running queue (or the held one of a batch).
    bool IsAppend() const { return m_append; }
    Queue::CQueue& Steps() { return m_steps; }
    // 0; else 5 or 16 with the error text set.
    int32_t CheckPartition(int32_t partition);
    // Blocks the model's file at the location occupies; 0 without one.
    int32_t GetBlocks(const SFileLocation& location);
    // Applies the steps' model changes, reports the changed partitions and merges the steps.
    void Commit();

private:
    void Apply(const Queue::CEntry& entry);
    void Merge();
    bool HasStateSteps() const;
    // Into an empty queue, with no state step among the steps, the insertion rules give
    // each partition (in the order of its first step) Begin, its steps, PartState and End:
    // built at once, without a search of the queue per step.
    void Frame();
    void Insert(std::unique_ptr<Queue::CEntry> step);

    SManagerState& m_state;
    CQueueExecutor& m_executor;
    Queue::CQueue m_steps;
    bool m_append = false;
};

}  // namespace Kivo::FileManager
