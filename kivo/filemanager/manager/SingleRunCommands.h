#pragma once
// The commands that each make a run of their own: they answer 1 unless the file manager
// is idle, replace any queue with their steps and start it. None changes the model in
// advance. A refusal leaves its text for GetErrorText. GUI thread only.

#include <cstdint>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/manager/ManagerState.h"
#include "kivo/filemanager/manager/QueueExecutor.h"

namespace Kivo::FileManager {

class CSingleRunCommands {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;

    CSingleRunCommands(SManagerState& state, CQueueExecutor& executor) : m_state(state), m_executor(executor) {}

    // 33: every watched partition.
    int32_t GetPartitionState(int32_t partition);
    int32_t SetFocus(const SFileLocation& location);
    int32_t GetFocus(int32_t partition);
    // One file-info step per location, bracketed per partition.
    int32_t GetFileInfo(const TLocations& locations);
    // One switch step per watched partition, without Begin or End.
    int32_t SetInvalidation(bool on);
    // The partition's deleted blocks are erased.
    int32_t Erase(int32_t partition);
    int32_t Format(int32_t partition);
    // The file's data goes to output, which the caller keeps; null gives 5.
    int32_t UploadStream(const SFileLocation& location, Kivo::Stream::IOutput* output);

private:
    // Every command starts from the no-details text; a refusal leaves its code's text.
    void ResetErrorText();
    int32_t Refuse(int32_t result);
    // 1 unless idle; else a fresh queue in m_queue.
    int32_t Open();
    int32_t Start();
    void Bracket(int32_t partition, std::unique_ptr<Queue::CEntry> step);
    // Begin, step, PartState, End.
    void BracketWithState(int32_t partition, std::unique_ptr<Queue::CEntry> step);
    // The fresh error text, the partition check and Open, in that order.
    int32_t OpenFor(int32_t partition);

    SManagerState& m_state;
    CQueueExecutor& m_executor;
    std::unique_ptr<Queue::CQueue> m_queue;
};

}  // namespace Kivo::FileManager
