/*
 * Builds a short queue of steps for each command and hands it to the executor. A command checks
 * its arguments and the idle state, opens a fresh queue in m_queue, pushes its steps, mostly
 * between a Begin and an End for the partition, and calls Start. The queue stays in m_queue until
 * Start moves it to the shared state, so a refused command leaves the queue there as it was. Open
 * has to succeed before a step is pushed.
 */
#include "kivo/filemanager/manager/SingleRunCommands.h"

#include "kivo/filemanager/Codes.h"

namespace Kivo::FileManager {

using namespace Kivo::FileManager::Queue;

namespace {
const wxString kRunNoDetails = "No detailed error message available (CFileManager).";
}

void CSingleRunCommands::ResetErrorText()
{
    m_state.m_errorText = kRunNoDetails;
}

int32_t CSingleRunCommands::Refuse(int32_t result)
{
    m_state.m_errorText = GetResultText(result);
    return result;
}

int32_t CSingleRunCommands::Open()
{
    if (m_state.m_requestState != kStateIdle)
        return Refuse(ICommand::kNotReady);
    m_queue = std::make_unique<CQueue>(m_state.m_progress.get());
    return ICommand::kSuccess;
}

int32_t CSingleRunCommands::Start()
{
    // Execute takes no queue, so the new one must be in m_state before the call, and the run
    // before it is closed first. The move leaves m_queue null until the next Open. The answer is
    // success once the run is started; how its steps fare is not part of it.
    m_state.EndRun();
    m_state.m_queue = std::move(m_queue);
    m_executor.Execute();
    return ICommand::kSuccess;
}

int32_t CSingleRunCommands::OpenFor(int32_t partition)
{
    ResetErrorText();
    // The partition is checked before the idle state, so a bad partition is reported as such even
    // while a run is going on.
    if (const int32_t result = m_state.m_partitions.Check(partition, false))
        return Refuse(result);
    return Open();
}

void CSingleRunCommands::BracketWithState(int32_t partition, std::unique_ptr<CEntry> step)
{
    m_queue->Push(std::make_unique<CBegin>(partition));
    m_queue->Push(std::move(step));
    // The state is asked for after the step and before End, so that it reflects what the step
    // changed while the partition is still open.
    m_queue->Push(std::make_unique<CPartState>(partition));
    m_queue->Push(std::make_unique<CEnd>(partition));
}

void CSingleRunCommands::Bracket(int32_t partition, std::unique_ptr<CEntry> step)
{
    m_queue->Push(std::make_unique<CBegin>(partition));
    m_queue->Push(std::move(step));
    m_queue->Push(std::make_unique<CEnd>(partition));
}

int32_t CSingleRunCommands::GetPartitionState(int32_t partition)
{
    ResetErrorText();
    // The value for all partitions is let through on its own, since it names no single partition.
    if (!m_state.m_partitions.IsIndex(partition) && partition != ICommandEx::kEveryPartition)
        return Refuse(ICommand::kArgumentError);
    if (const int32_t result = Open())
        return result;
    if (partition != ICommandEx::kEveryPartition) {
        Bracket(partition, std::make_unique<CPartStateAndFileList>(partition));
        return Start();
    }
    // Each watched partition gets its own Begin and End. With none watched the queue is empty and
    // is started all the same.
    for (int32_t p = 0; p < CPartitionSet::kMaxPartitions; ++p) {
        if (m_state.m_partitions.Get(p).IsWatched())
            Bracket(p, std::make_unique<CPartStateAndFileList>(p));
    }
    return Start();
}

int32_t CSingleRunCommands::Erase(int32_t partition)
{
    if (const int32_t result = OpenFor(partition))
        return result;
    // The usage is looked up only after OpenFor has accepted the partition number.
    const SPartitionUsage& usage = m_state.m_partitions.Get(partition).GetUsage();
    BracketWithState(partition, std::make_unique<CErase>(partition, usage.m_deletedBlocks));
    return Start();
}

int32_t CSingleRunCommands::Format(int32_t partition)
{
    if (const int32_t result = OpenFor(partition))
        return result;
    const SPartitionUsage& usage = m_state.m_partitions.Get(partition).GetUsage();
    // Formatting covers the whole partition, so the blocks of every kind are added up: 100 free,
    // 40 used, 10 deleted and 2 other give 152.
    const int32_t blocks = usage.m_freeBlocks + usage.m_usedBlocks + usage.m_deletedBlocks + usage.m_otherBlocks;
    BracketWithState(partition, std::make_unique<CFormat>(partition, blocks));
    return Start();
}

int32_t CSingleRunCommands::UploadStream(const SFileLocation& location, Kivo::Stream::IOutput* output)
{
    // Tested first, so a null output gives kArgumentError even while busy or with a bad partition.
    if (!output) {
        ResetErrorText();
        return Refuse(ICommand::kArgumentError);
    }
    if (const int32_t result = OpenFor(location.m_partition))
        return result;
    const int32_t blocks = m_state.m_partitions.GetFileBlocks(location);
    Bracket(location.m_partition, std::make_unique<CUploadStream>(location, blocks, output));
    return Start();
}

int32_t CSingleRunCommands::SetFocus(const SFileLocation& location)
{
    if (const int32_t result = OpenFor(location.m_partition))
        return result;
    Bracket(location.m_partition, std::make_unique<CSetFocus>(location));
    return Start();
}

int32_t CSingleRunCommands::GetFocus(int32_t partition)
{
    if (const int32_t result = OpenFor(partition))
        return result;
    // Only the partition matters for the question, so the other two fields of the location are -1.
    Bracket(partition, std::make_unique<CGetFocus>(SFileLocation(partition, -1, -1)));
    return Start();
}

int32_t CSingleRunCommands::GetFileInfo(const TLocations& locations)
{
    ResetErrorText();
    if (m_state.m_requestState != kStateIdle)
        return Refuse(ICommand::kNotReady);
    if (locations.empty())
        return Refuse(ICommand::kArgumentError);
    // All locations are checked before the first step is pushed, so one bad partition refuses the
    // whole list.
    for (const SFileLocation& location : locations) {
        if (const int32_t result = m_state.m_partitions.Check(location.m_partition, false))
            return Refuse(result);
    }
    // The result can be ignored because the idle state was tested above, and that is the one thing
    // Open refuses for.
    Open();
    int32_t open = locations.front().m_partition;
    m_queue->Push(std::make_unique<CBegin>(open));
    // Only neighbours share a bracket; the list is not sorted. Partitions 0, 0, 2, 0 give three
    // brackets: two file infos in 0, one in 2, and one in 0 again.
    for (const SFileLocation& location : locations) {
        if (location.m_partition != open) {
            m_queue->Push(std::make_unique<CPartState>(open));
            m_queue->Push(std::make_unique<CEnd>(open));
            open = location.m_partition;
            m_queue->Push(std::make_unique<CBegin>(open));
        }
        m_queue->Push(std::make_unique<CFileInfo>(location));
    }
    // The loop closes a bracket only when the partition changes, so the last one is closed here.
    m_queue->Push(std::make_unique<CPartState>(open));
    m_queue->Push(std::make_unique<CEnd>(open));
    return Start();
}

int32_t CSingleRunCommands::SetInvalidation(bool on)
{
    ResetErrorText();
    if (const int32_t result = Open())
        return result;
    for (int32_t p = 0; p < CPartitionSet::kMaxPartitions; ++p) {
        if (m_state.m_partitions.Get(p).IsWatched())
            m_queue->Push(std::make_unique<CInvalidateEnable>(p, on ? 1 : 0));
    }
    return Start();
}

}  // namespace Kivo::FileManager
