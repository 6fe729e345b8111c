/*
 * Checks the search for a free location in a partition: where the scan starts, how it wraps, and
 * how queued steps change what counts as taken. Fill occupies locations, and Find runs a new
 * search and returns "bank:location" or "none", so the case tables compare plain strings. One test
 * keeps a single search alive instead and requires it to agree with new ones.
 */
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "kivo/filemanager/manager/FreeLocationSearch.h"

namespace Kivo::FileManager::Testing {
namespace {

using namespace Kivo::FileManager::Queue;
using Kivo::Protocol::FileTransfer::SFileLocation;

// Two banks of four locations; the files sit where a test puts them.
class FreeLocationSearchTest : public ::testing::Test {
protected:
    FreeLocationSearchTest()
    {
        SPartitionInfo info;
        info.m_bankCount = 2;
        info.m_blockSize = 4096;
        info.m_banks[0].SetLocationCount(4);
        info.m_banks[1].SetLocationCount(4);
        m_partition.SetDescriptor(info);
    }

    void Fill(std::initializer_list<SFileLocation> locations)
    {
        for (const SFileLocation& location : locations)
            m_partition.AddFile(Kivo::Protocol::FileTransfer::CFile(location));
    }

    // Each call builds its own search, so nothing found earlier counts as taken unless it is in
    // the partition or in a queue passed here.
    std::string Find(int32_t bank, int32_t location, bool copyMode, const CQueue* planned = nullptr,
                     const CQueue* deletes = nullptr)
    {
        CFreeLocationSearch search(0, m_partition, planned, deletes, copyMode);
        SFileLocation found;
        if (!search.Find(bank, location, found))
            return "none";
        return std::to_string(found.m_bank) + ":" + std::to_string(found.m_location);
    }

    CPartition m_partition;
};

TEST_F(FreeLocationSearchTest, ScanOrder)
{
    Fill({{0, 0, 0}, {0, 0, 2}, {0, 0, 3}, {0, 1, 2}});
    struct SCase {
        int32_t bank;
        int32_t location;
        bool copyMode;
        const char* found;
    };
    // Free are 0:1, 1:0, 1:1 and 1:3. From 0:2 the plain scan passes 0:2 and 0:3, starts bank 0
    // again and finds 0:1; copy mode goes on to bank 1 at location 2, which is taken, and finds
    // 1:3. After a wrap from a bank beyond the table the start location no longer carries over:
    // bank 31, location 3 in copy mode gives 0:1, not 1:3.
    const SCase cases[] = {
        {-1, -1, false, "0:1"},
        {0, 2, false, "0:1"},   // the start bank again from its first location
        {0, 2, true, "1:3"},    // copy mode: further banks from the start location too
        {1, -1, false, "1:0"},
        {1, 2, false, "1:3"},
        {1, 3, true, "1:3"},
        // A bank beyond the table (as a file's own bank may be) wraps to bank 0.
        {2, -1, false, "0:1"},
        {2, 3, false, "0:1"},
        {31, 3, true, "0:1"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bank) + ":" + std::to_string(c.location));
        EXPECT_EQ(Find(c.bank, c.location, c.copyMode), c.found);
    }
}

TEST_F(FreeLocationSearchTest, WrapsAndBankMode)
{
    Fill({{0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
    EXPECT_EQ(Find(1, -1, false), "0:3");
    // Bank mode confines the search to the start bank. Bank 1 is full, so the wrap to 0:3 seen
    // above is gone, and bank 2, which does not exist, gives "none" instead of wrapping to bank 0.
    m_partition.SetBankMode(true);
    EXPECT_EQ(Find(1, -1, false), "none");
    EXPECT_EQ(Find(0, -1, false), "0:3");
    EXPECT_EQ(Find(2, -1, false), "none");
}

TEST_F(FreeLocationSearchTest, PlannedStepsAndDeletes)
{
    Fill({{0, 0, 0}, {0, 0, 1}});
    CQueue planned;
    planned.Push(std::make_unique<CDownload>(SFileLocation(0, 0, 2), 1, CLocalFileRef()));
    planned.Push(std::make_unique<CMove>(SFileLocation(0, 0, 0), SFileLocation(0, 0, 3)));
    planned.Push(std::make_unique<CCopy>(SFileLocation(0, 0, 0), SFileLocation(0, 1, 0)));
    // The download claims 0:2 and the move claims 0:3, which fills bank 0. The move does not free
    // its source 0:0, and the planned copy to 1:0 is not counted in this mode.
    EXPECT_EQ(Find(0, -1, false, &planned), "1:0");
    // Copy mode counts the planned copies as well.
    EXPECT_EQ(Find(0, -1, true, &planned), "1:1");
    CQueue deletes;
    deletes.Push(std::make_unique<CDelete>(SFileLocation(0, 0, 1), 1));
    // The queued delete makes 0:1 available again, ahead of anything in bank 1.
    EXPECT_EQ(Find(0, -1, false, &planned, &deletes), "0:1");
}

// One search taking what it finds, start after start, finds what a fresh search over the
// same taken locations finds, down to "none".
TEST_F(FreeLocationSearchTest, RepeatedSearchesAgreeWithFreshOnes)
{
    Fill({{0, 0, 1}, {0, 1, 0}, {0, 1, 3}});
    struct SCase {
        int32_t bank;
        int32_t location;
        bool copyMode;
        bool bankMode;
    };
    const SCase cases[] = {
        {-1, -1, false, false}, {0, 2, false, false}, {1, 2, false, false},
        {1, 1, true, false},    {1, -1, false, true}, {0, 3, false, true}, {2, 3, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bank) + ":" + std::to_string(c.location));
        m_partition.SetBankMode(c.bankMode);
        CQueue taken;
        CFreeLocationSearch search(0, m_partition, nullptr, nullptr, c.copyMode);
        // Five of the eight locations are free, so "none" comes in the sixth round at the latest;
        // nine is just an upper bound.
        for (int round = 0; round < 9; ++round) {
            const std::string fresh = Find(c.bank, c.location, c.copyMode, &taken);
            SFileLocation found;
            const bool any = search.Find(c.bank, c.location, found);
            EXPECT_EQ(any ? std::to_string(found.m_bank) + ":" + std::to_string(found.m_location) : "none", fresh);
            if (!any)
                break;
            // The long-lived search and the queue read by the fresh ones must learn of the same
            // location; with either step left out, the next round would compare different states.
            search.Take(found);
            taken.Push(std::make_unique<CDownload>(found, 1, CLocalFileRef()));
        }
    }
}

TEST_F(FreeLocationSearchTest, LocationsStartAtOneWhereThePartitionSaysSo)
{
    SPartitionInfo info = m_partition.GetDescriptor();
    info.m_flags[0] = true;
    m_partition.SetDescriptor(info);
    EXPECT_EQ(Find(-1, -1, false), "0:1");
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
