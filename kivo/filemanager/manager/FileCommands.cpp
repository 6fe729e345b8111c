/*
 * Turns file requests such as delete, rename, swap, move, copy and dependency changes into steps
 * of a CCommandBatch. A command opens the batch first, then checks its arguments, pushes its steps
 * and calls Commit; a failed check returns before Commit. Argument errors found here leave their
 * text in m_state.m_errorText through one of the two Refuse overloads, while codes from Open and
 * CheckPartition are passed on unchanged. When the batch is an append, the model already shows
 * downloads that are still queued, so Delete, Swap and Move look at a file's transfer flag before
 * they plan anything for it.
 */
#include "kivo/filemanager/manager/FileCommands.h"

#include <algorithm>

#include "kivo/filemanager/Codes.h"
#include "kivo/filemanager/manager/CommandBatch.h"
#include "kivo/filemanager/manager/FreeLocationSearch.h"
#include "kivo/protocol/filetransfer/records/WireName.h"

namespace Kivo::FileManager {

namespace {

using namespace Kivo::FileManager::Queue;

// These are bits of the flags argument of SetFileProps, so 3 asks for both changes in one call.
constexpr int32_t kFlagRename = 1;
constexpr int32_t kFlagCategory = 2;
// A transfer flag value, not a bit of flags: DropQueuedDownload accepts exactly this value, while
// IsInTransfer reacts to any value but 0.
constexpr int32_t kQueuedFlag = 1;

// -1 marks a part that was left open. SetFileProps and SetDependency refuse such a location, while
// Copy accepts an open bank or location and searches for a free one.
bool HasUnsetPart(const SFileLocation& location)
{
    return location.m_partition == -1 || location.m_bank == -1 || location.m_location == -1;
}

// The name's Windows-1252 bytes fit the partition's limit; false for a character the
// code page lacks.
bool IsSendableName(const wxString& name, int32_t maxBytes)
{
    const std::string wire = Kivo::Protocol::FileTransfer::ToWireName(name);
    // The round trip finds characters lost in the conversion: the name must come back exactly as
    // it went in.
    if (Kivo::Protocol::FileTransfer::FromWireName(wire) != name)
        return false;
    // The limit counts bytes on the wire: with maxBytes 24, a name of 24 bytes passes and one of
    // 25 fails. The test for > 0 must come first, because a negative limit cast to size_t would
    // become huge and let every name through.
    return maxBytes > 0 && wire.size() <= size_t(maxBytes);
}

}  // namespace

int32_t CFileCommands::Refuse(int32_t result)
{
    m_state.m_errorText = GetResultText(result);
    return result;
}

int32_t CFileCommands::Delete(const TLocations& locations)
{
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    // Every partition is checked before the second loop starts, because DropQueuedDownload changes
    // the model and the queue at once; a refusal halfway would leave some files already gone.
    for (const SFileLocation& location : locations) {
        if (const int32_t result = batch.CheckPartition(location.m_partition))
            return result;
    }
    for (const SFileLocation& location : locations) {
        // A file whose download is still waiting needs no delete step: its download is cancelled
        // instead. If that does not succeed, the location gets an ordinary CDelete.
        if (batch.IsAppend() && DropQueuedDownload(location))
            continue;
        batch.Steps().Push(std::make_unique<CDelete>(location, batch.GetBlocks(location)));
    }
    batch.Commit();
    return ICommand::kSuccess;
}

// Takes back a download that is still queued, both from the model and from the queue. False tells
// Delete to plan a normal delete step. The caller must have checked the partition, since it is
// looked up here without a test.
bool CFileCommands::DropQueuedDownload(const SFileLocation& location)
{
    CPartition& partition = m_state.m_partitions.Get(location.m_partition);
    CPartition::CFile* file = nullptr;
    if (partition.GetFileAtLocation(location, file) != 0 || !file || file->GetTransferFlag() != kQueuedFlag)
        return false;
    CEntry* step = m_state.m_queue->Find(location);
    // The queue may hold another kind of step for this location; the type test is what makes the
    // cast to CDownload below valid.
    if (!step || step->m_type != kDownload)
        return false;
    // The block count comes from the download step itself, and is copied before Remove so that the
    // step is not read afterwards.
    const int32_t blocks = static_cast<CDownload*>(step)->m_blocks;
    if (partition.DeleteFileAndFree(location, blocks) != 0 || !m_state.m_queue->Remove(step))
        return false;
    // This change did not go through a batch step, so the partition is marked as changed and out
    // of step here.
    partition.SetDirty(true);
    partition.SetSynchronised(false);
    return true;
}

// names and categories run parallel to locations by index. A list is only measured and read when
// its bit is set in flags; surplus entries are ignored.
int32_t CFileCommands::SetFileProps(int32_t flags, const TLocations& locations, const wxArrayString& names,
                                    const std::vector<int32_t>& categories)
{
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    // Comes after Open, so a batch that cannot be opened is reported even for an empty list;
    // nothing is committed.
    if (locations.empty())
        return ICommand::kSuccess;
    const int32_t p = locations.front().m_partition;
    if (const int32_t result = batch.CheckPartition(p))
        return result;
    if ((flags & kFlagRename && names.size() < locations.size()) ||
        (flags & kFlagCategory && categories.size() < locations.size()))
        return Refuse(ICommand::kArgumentError);
    // m_value4 of the descriptor serves as the byte limit for names in this partition.
    const int32_t maxName = m_state.m_partitions.Get(p).GetDescriptor().m_value4;
    // All locations must share the first one's partition, because only that partition was checked
    // and only its name limit was read.
    for (size_t i = 0; i < locations.size(); ++i) {
        if (locations[i].m_partition != p)
            return Refuse(ICommand::kSeveralPartitions);
        if (HasUnsetPart(locations[i]))
            return Refuse(ICommand::kArgumentError);
        if (flags & kFlagRename && !IsSendableName(names[i], maxName))
            return Refuse(ICommand::kArgumentError);
    }
    // With both bits set, each location gets its category step before its rename step: two files
    // give category 0, rename 0, category 1, rename 1.
    for (size_t i = 0; i < locations.size(); ++i) {
        if (flags & kFlagCategory)
            batch.Steps().Push(std::make_unique<CSetCategory>(locations[i], categories[i]));
        if (flags & kFlagRename)
            batch.Steps().Push(std::make_unique<CRename>(locations[i], names[i]));
    }
    batch.Commit();
    return ICommand::kSuccess;
}

}  // namespace Kivo::FileManager

namespace Kivo::FileManager {

namespace {
const wxString kPairsText =
    "Internal Error: Either no files to move, or different source and destination list sizes.";
}

int32_t CFileCommands::Refuse(int32_t result, const wxString& text)
{
    m_state.m_errorText = text;
    return result;
}

// Stops at the first partition the batch rejects and returns its code; an empty list passes. Swap
// and Move call it before HasFile or IsInTransfer, which look partitions up without checking them.
int32_t CFileCommands::CheckPartitions(CCommandBatch& batch, const TLocations& locations)
{
    for (const SFileLocation& location : locations) {
        if (const int32_t result = batch.CheckPartition(location.m_partition))
            return result;
    }
    return ICommand::kSuccess;
}

bool CFileCommands::HasFile(const SFileLocation& location)
{
    CPartition::CFile* file = nullptr;
    return m_state.m_partitions.Get(location.m_partition).GetFileAtLocation(location, file) == 0 && file;
}

// Any non-zero transfer flag counts, which is wider than the test in DropQueuedDownload. An empty
// location is not in transfer.
bool CFileCommands::IsInTransfer(const SFileLocation& location)
{
    CPartition::CFile* file = nullptr;
    if (m_state.m_partitions.Get(location.m_partition).GetFileAtLocation(location, file) != 0 || !file)
        return false;
    return file->GetTransferFlag() != 0;
}

// Pairs first[i] with second[i]. The partitions are checked location by location, so the two ends
// of a pair may lie in different ones.
int32_t CFileCommands::Swap(const TLocations& first, const TLocations& second)
{
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    if (first.empty() || first.size() != second.size())
        return Refuse(ICommand::kArgumentError, kPairsText);
    if (const int32_t result = CheckPartitions(batch, first))
        return result;
    if (const int32_t result = CheckPartitions(batch, second))
        return result;
    for (size_t i = 0; i < first.size(); ++i) {
        // Only an append can meet queued downloads. The pair is refused when both ends hold a file
        // and at least one of them is in transfer.
        if (batch.IsAppend() && HasFile(first[i]) && HasFile(second[i]) &&
            (IsInTransfer(first[i]) || IsInTransfer(second[i])))
            return Refuse(ICommand::kNotAllowed, "Queued downloads are not allowed to be swapped.");
    }
    for (size_t i = 0; i < first.size(); ++i)
        batch.Steps().Push(std::make_unique<CSwap>(first[i], second[i]));
    batch.Commit();
    return ICommand::kSuccess;
}

int32_t CFileCommands::Move(const TLocations& sources, const TLocations& destinations)
{
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    if (sources.empty() || sources.size() != destinations.size())
        return Refuse(ICommand::kArgumentError, kPairsText);
    if (const int32_t result = CheckPartitions(batch, sources))
        return result;
    if (const int32_t result = CheckPartitions(batch, destinations))
        return result;
    // All sources are tested before the first CMove is pushed, so one file in transfer refuses the
    // whole request.
    for (const SFileLocation& source : sources) {
        if (batch.IsAppend() && IsInTransfer(source))
            return Refuse(ICommand::kNotAllowed, "Queued downloads are not allowed to be moved.");
    }
    for (size_t i = 0; i < sources.size(); ++i)
        batch.Steps().Push(std::make_unique<CMove>(sources[i], destinations[i]));
    batch.Commit();
    return ICommand::kSuccess;
}

// The locations may be spread over several partitions, unlike in GetDependency, which accepts one
// partition per call.
int32_t CFileCommands::Convert(const TLocations& locations)
{
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    if (const int32_t result = CheckPartitions(batch, locations))
        return result;
    for (const SFileLocation& location : locations)
        batch.Steps().Push(std::make_unique<CConvert>(location));
    batch.Commit();
    return ICommand::kSuccess;
}

int32_t CFileCommands::GetDependency(const TLocations& locations)
{
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    if (locations.empty())
        return Refuse(ICommand::kArgumentError);
    const int32_t p = locations.front().m_partition;
    if (const int32_t result = batch.CheckPartition(p))
        return result;
    for (const SFileLocation& location : locations) {
        if (location.m_partition != p)
            return Refuse(ICommand::kSeveralPartitions);
    }
    for (const SFileLocation& location : locations)
        batch.Steps().Push(std::make_unique<CGetDependency>(location));
    batch.Commit();
    return ICommand::kSuccess;
}

// The whole dependency list travels in a single step, so one bad entry refuses all of it.
int32_t CFileCommands::SetDependency(const SFileLocation& location, const TDepSpecs& dependencies)
{
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    if (dependencies.empty())
        return Refuse(ICommand::kArgumentError, "Argument error (no deps)");
    if (HasUnsetPart(location))
        return Refuse(ICommand::kArgumentError, "Argument error (spec)");
    if (const int32_t result = batch.CheckPartition(location.m_partition))
        return result;
    for (const auto& dependency : dependencies) {
        if (dependency.m_state == 4)
            return Refuse(ICommand::kArgumentError, "Argument error (status)");
        // Only entries with state 0 are checked further: mode 0 needs a name, mode 1 a full
        // location that exists. Other states, apart from the refused 4, and other modes pass as
        // they are.
        if (dependency.m_state != 0)
            continue;
        if (dependency.m_mode == 0 && dependency.m_name[0] == '\0')
            return Refuse(ICommand::kArgumentError, "Argument error (name)");
        if (dependency.m_mode != 1)
            continue;
        if (dependency.m_partition == -1)
            return Refuse(ICommand::kArgumentError, "Argument error (partition)");
        const SPartitionInfo& info = m_state.m_partitions.Get(dependency.m_partition).GetDescriptor();
        // The smaller of the stated bank count and the real table size keeps the index inside
        // m_banks: a count of 4 with 2 entries allows banks 0 and 1 only.
        const int32_t banks = std::min<int32_t>(info.m_bankCount, int32_t(info.m_banks.size()));
        // The bank is tested before it is used as an index, and a negative location before the
        // unsigned cast. A bank with 100 locations accepts 0 to 99.
        if (dependency.m_bank < 0 || dependency.m_bank >= banks || dependency.m_location < 0 ||
            uint32_t(dependency.m_location) >= info.m_banks[size_t(dependency.m_bank)].GetLocationCount())
            return Refuse(ICommand::kArgumentError, "Argument error (location)");
    }
    batch.Steps().Push(std::make_unique<CSetDependency>(location, dependencies));
    batch.Commit();
    return ICommand::kSuccess;
}

}  // namespace Kivo::FileManager

namespace Kivo::FileManager {

int32_t CFileCommands::Copy(const TLocations& sources, const TLocations& destinations)
{
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    if (sources.empty() || sources.size() != destinations.size())
        return Refuse(ICommand::kArgumentError,
                      "Internal Error: Either no files to copy, or different source and destination list sizes.");
    const int32_t p = sources.front().m_partition;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].m_partition != p || destinations[i].m_partition != p)
            return Refuse(ICommand::kSeveralPartitions,
                          "Internal Error: Files to copy are spread over different partitions.");
    }
    if (const int32_t result = batch.CheckPartition(p))
        return result;
    // Earlier copies of this call count as taken, so no two share a destination.
    CFreeLocationSearch search(p, m_state.m_partitions.Get(p), &batch.Steps(), nullptr, true);
    // One search object serves the whole loop, so it remembers what earlier rounds took.
    for (size_t i = 0; i < sources.size(); ++i) {
        SFileLocation destination = destinations[i];
        // A destination given in full is used as it stands; only an open bank or location starts a
        // search, which is handed the part that was given.
        if (destination.m_bank == -1 || destination.m_location == -1) {
            if (!search.Find(destination.m_bank, destination.m_location, destination))
                return Refuse(ICommand::kPartitionListFull,
                              "The partition file list is full.\n\nPlease delete a file and try again.");
        }
        // Destinations given in full are taken as well, so a later search in this call does not
        // hand them out again.
        search.Take(destination);
        batch.Steps().Push(std::make_unique<CCopy>(sources[i], destination));
    }
    batch.Commit();
    return ICommand::kSuccess;
}

}  // namespace Kivo::FileManager
