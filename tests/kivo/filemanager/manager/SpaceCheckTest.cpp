/*
 * Checks CheckSpace, which weighs the blocks a download needs against a partition's free, used and
 * deleted blocks and answers with a result, a number of blocks to erase first and a text for the
 * user. MakeSpacePartition builds the partition from bare numbers, so neither a manager nor a
 * client takes part. The first test covers the choice between erasing, refusing and going ahead,
 * the second the arithmetic on large partitions.
 */
#include <gtest/gtest.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/manager/SpaceCheck.h"

namespace Kivo::FileManager {
namespace {

CPartition MakeSpacePartition(uint32_t blockSize, int32_t free, int32_t used, int32_t deleted, bool deferred)
{
    SPartitionInfo info;
    info.m_name = "Samples";
    info.m_blockSize = blockSize;
    info.m_usage.m_freeBlocks = free;
    info.m_usage.m_usedBlocks = used;
    info.m_usage.m_deletedBlocks = deleted;
    info.SetFlagD(deferred);
    CPartition partition;
    partition.SetDescriptor(info);
    return CPartition(partition);
}

TEST(SpaceCheckTest, DeferredFreeErasesFirst)
{
    struct SCase {
        bool deferred;
        uint64_t needed;
        uint64_t freed;
        int32_t result;
        uint32_t erase;
    };
    // The partition has 10 free, 60 used and 30 deleted blocks. Needing 25 leaves it 15 short:
    // with deferred freeing, 15 of the deleted blocks are erased; without it the partition is
    // full, unless 15 freed blocks are passed in. 200 exceeds all 100 blocks, so no deleting could
    // help.
    const SCase cases[] = {
        {true, 25, 0, 0, 15},
        {false, 25, 0, ICommand::kFileSystemFull, 0},
        {false, 25, 15, 0, 0},  // planned deletes free the rest
        {true, 10, 0, 0, 0},
        {true, 200, 0, ICommand::kFileSystemTooSmall, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.needed);
        const CPartition partition = MakeSpacePartition(1048576, 10, 60, 30, c.deferred);
        const SSpaceCheck check = CheckSpace(partition, c.needed, c.freed);
        EXPECT_EQ(check.m_result, c.result);
        EXPECT_EQ(check.m_erase, c.erase);
    }
    // Blocks of 1048576 bytes make block counts read as MB: 25 needed less 10 free gives the
    // 15.0MB to delete.
    const SSpaceCheck full = CheckSpace(MakeSpacePartition(1048576, 10, 60, 30, false), 25, 0);
    EXPECT_EQ(full.m_text, "You tried to download 25.0 MB of files, but the Samples partition only has 10.0 MB of "
                           "free space.\n\nPlease delete some files (at least 15.0MB) and try again.");
}

TEST(SpaceCheckTest, PartitionsAboveFourGibibytes)
{
    // 100000 blocks of 64 KiB: 6250 MB, beyond what 32-bit byte counts hold.
    const CPartition partition = MakeSpacePartition(65536, 100000, 0, 0, false);
    // A need equal to the free space still fits. One block more is 6250.0625 MB, shown as 6250.1.
    EXPECT_EQ(CheckSpace(partition, 100000, 0).m_result, 0);
    const SSpaceCheck tooBig = CheckSpace(partition, 100001, 0);
    EXPECT_EQ(tooBig.m_result, ICommand::kFileSystemTooSmall);
    EXPECT_EQ(tooBig.m_text, "You tried to download 6250.1 MB of files, but the Samples partition can only contain a "
                             "maximum of 6250.0 MB.\n\nPlease try again with files of smaller size.");
}

}  // namespace
}  // namespace Kivo::FileManager
