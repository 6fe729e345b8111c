/*
 * Weighs the needed blocks against three figures in turn: what the partition could ever hold, what
 * is free now, and what is free once planned deletes are counted. The first failure decides the
 * refusal code and text. With deferred freeing, deleted blocks count as room too, but have to be
 * erased first.
 */
#include "kivo/filemanager/manager/SpaceCheck.h"

#include "kivo/filemanager/Command.h"

namespace Kivo::FileManager {

namespace {

// A negative count becomes 0; cast directly to uint64_t it would turn into a huge amount of room.
uint64_t Blocks(int32_t count)
{
    return count > 0 ? uint64_t(count) : 0;
}

}  // namespace

SSpaceCheck CheckSpace(const CPartition& partition, uint64_t needed, uint64_t freed)
{
    const SPartitionInfo& info = partition.GetDescriptor();
    const SPartitionUsage& usage = info.m_usage;
    const uint64_t free = Blocks(usage.m_freeBlocks);
    const uint64_t used = Blocks(usage.m_usedBlocks);
    const uint64_t deleted = Blocks(usage.m_deletedBlocks);
    const bool deferred = info.IsDeferredFree();
    const uint64_t capacity = deferred ? freed + deleted + used + free : freed + free + used;
    const uint64_t available = deferred ? freed + free + deleted : freed + free;
    const auto megabytes = [&info](uint64_t blocks) {
        return double(blocks) * double(info.m_blockSize) / 1024.0 / 1024.0;
    };
    SSpaceCheck check;
    if (capacity < needed) {
        check.m_result = ICommand::kFileSystemTooSmall;
        check.m_text = wxString::Format("You tried to download %.1f MB of files, but the %s partition can only contain "
                                        "a maximum of %.1f MB.\n\nPlease try again with files of smaller size.",
                                        megabytes(needed), info.m_name, megabytes(capacity));
        return check;
    }
    // Enough is free already, so nothing is erased, even with deferred freeing.
    if (free >= needed)
        return check;
    if (available >= needed) {
        // Only the shortfall is erased. With 50 free, 30 deleted, 20 freed and 90 needed, 100 are
        // available and 40 are to be erased.
        if (deferred)
            check.m_erase = uint32_t(needed - free);
        return check;
    }
    check.m_result = ICommand::kFileSystemFull;
    check.m_text = wxString::Format("You tried to download %.1f MB of files, but the %s partition only has %.1f MB of "
                                    "free space.\n\nPlease delete some files (at least %.1fMB) and try again.",
                                    megabytes(needed), info.m_name, megabytes(available),
                                    megabytes(needed - available));
    return check;
}

}  // namespace Kivo::FileManager
