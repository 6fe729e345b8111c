// The partition panel's usage texts, gauge values, cancel-button rules and pending
// selection rule.

#include <gtest/gtest.h>

#include "ListFixtures.h"
#include "kivo/filemanager/view/logic/PartitionUsage.h"

namespace {

using namespace Kivo::FileManager::View;
using Kivo::FileManager::SPartitionInfo;
using ListTest::MakeFile;
using ListTest::Put;

using ListTest::CFileMapOwner;
using Action = CCancelButtonRule::EAction;

constexpr uint32_t kMiB = 1048576;

// Usage is given in blocks, so the byte figures are these counts times blockSize.
SPartitionInfo MemoryPartition(uint32_t blockSize, int32_t used, int32_t deleted, int32_t free)
{
    SPartitionInfo info;
    info.m_name = "Samp Lib";
    info.m_bankCount = 1;
    info.m_blockSize = blockSize;
    info.m_usage.m_usedBlocks = used;
    info.m_usage.m_deletedBlocks = deleted;
    info.m_usage.m_freeBlocks = free;
    return info;
}

// The flag switches usage to counting locations. Capacity is the sum of the bank counts, and the
// used figure comes from the file map instead of the block counters.
SPartitionInfo CountedPartition(std::vector<uint32_t> banks)
{
    SPartitionInfo info;
    info.m_name = "Samp Lib";
    info.m_bankCount = int32_t(banks.size());
    for (size_t i = 0; i < banks.size(); ++i)
        info.m_banks[i].SetLocationCount(banks[i]);
    info.m_flags[SPartitionInfo::kByteCountedInFiles] = true;
    return info;
}

TEST(PartitionUsageTest, TextsInEveryWording)
{
    // The second flag merges deleted space into the free figure: 88 free and 2 deleted read as
    // 90.0 MB free. The deleted share is then mentioned only on request. Three zeros mean unknown
    // usage, which gives dashes and also leaves out the partition name and the deleted part.
    const SUsageForm compact{true, true, "Samp Lib"};
    const SUsageForm merged{false, true, "Samp Lib"};
    const SUsageForm separate{false, false, "Samp Lib"};
    struct SCase {
        SUsageForm form;
        double used, deleted, free;
        bool withDeleted;
        const char* expected;
    } cases[] = {
        {compact, 0, 0, 0, false, "-- MB used, -- MB free"},
        {compact, 0, 0, 0, true, "-- MB used, -- MB free"},
        {merged, 0, 0, 0, true, "Partition: -- MB used, -- MB available."},
        {separate, 0, 0, 0, true, "Partition: -- MB used, -- MB deleted, -- MB free."},
        {compact, 10, 2, 88, false, "10.0 MB used, 90.0 MB free"},
        {compact, 10, 2, 88, true, "10.0 MB used, 90.0 MB free (of which 2.0 MB deleted)"},
        {merged, 12.5, 3, 97, true, "Samp Lib partition: 12.5 MB used, 100.0 MB available (of which 3.0 MB deleted)."},
        {merged, 12.5, 3, 97, false, "Samp Lib partition: 12.5 MB used, 100.0 MB available."},
        {separate, 12.5, 3, 97, true, "Samp Lib partition: 12.5 MB used, 3.0 MB deleted, 97.0 MB free."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatUsage(c.form, c.used, c.deleted, c.free, "MB", c.withDeleted), c.expected) << c.expected;

    EXPECT_EQ(FormatCount(compact, 3, 100), "3 / 100 used");
    EXPECT_EQ(FormatCount(compact, 0, 0), "-- / -- used");
    EXPECT_EQ(FormatCount(merged, 3, 100), "Samp Lib partition: 3/100 used.");
    // Without capacity the used count is not shown either, even though it is 5.
    EXPECT_EQ(FormatCount(merged, 5, 0), "Partition: --/-- used.");
    EXPECT_EQ(FormatResetUsage(compact, false), "-- MB used, -- MB free");
    // The second argument picks the count wording over the megabyte wording.
    EXPECT_EQ(FormatResetUsage(compact, true), "-- / -- used");
    EXPECT_EQ(FormatResetUsage(merged, true), "Partition: --/-- used.");
}

TEST(PartitionUsageTest, MemoryUsageAndGauge)
{
    const SUsageForm compact{true, true, "Samp Lib"};
    // 10 MB used, 2 MB deleted, 88 MB free in 1 MiB blocks.
    const SUsageDisplay shown = ComputeUsage(compact, MemoryPartition(kMiB, 10, 2, 88), {});
    EXPECT_EQ(shown.text, "10.0 MB used, 90.0 MB free");
    // The tooltip carries the deleted share that the short text leaves out.
    EXPECT_EQ(shown.toolTip, "10.0 MB used, 90.0 MB free (of which 2.0 MB deleted)");
    // Gauge order is free, deleted, used, the reverse of the order in the texts.
    EXPECT_DOUBLE_EQ(shown.gauge[0], 88.0);
    EXPECT_DOUBLE_EQ(shown.gauge[1], 2.0);
    EXPECT_DOUBLE_EQ(shown.gauge[2], 10.0);
    EXPECT_TRUE(shown.hasDeletedSpace);

    // Below 1 MB the unit is KB.
    const SUsageDisplay small = ComputeUsage(compact, MemoryPartition(1024, 100, 0, 412), {});
    EXPECT_EQ(small.text, "100.0 KB used, 412.0 KB free");
    EXPECT_FALSE(small.hasDeletedSpace);

    // Three zeros: "--" texts and an empty gauge, no division by zero.
    const SUsageDisplay empty = ComputeUsage(compact, MemoryPartition(4096, 0, 0, 0), {});
    EXPECT_EQ(empty.text, "-- KB used, -- KB free");
    EXPECT_EQ(empty.gauge, (std::array<double, 3>{0, 0, 0}));
}

TEST(PartitionUsageTest, LocationCountedUsage)
{
    const SUsageForm compact{true, true, "Samp Lib"};
    const SUsageForm merged{false, true, "Samp Lib"};
    CFileMapOwner files;
    Put(files, MakeFile("a", 0, 0));
    Put(files, MakeFile("b", 0, 1));
    Put(files, MakeFile("c", 1, 4));
    const SUsageDisplay shown = ComputeUsage(compact, CountedPartition({50, 50}), files);
    EXPECT_EQ(shown.text, "3 / 100 used");
    EXPECT_EQ(shown.toolTip, "3 / 100 used");
    // Counted partitions have no deleted share, so the middle value is 0 and the rest is split
    // between free and used.
    EXPECT_EQ(shown.gauge, (std::array<double, 3>{97, 0, 3}));
    EXPECT_EQ(ComputeUsage(merged, CountedPartition({50, 50}), files).text, "Samp Lib partition: 3/100 used.");

    CFileMapOwner one;
    Put(one, MakeFile("a", 0, 0));
    // Gauge values are whole percentages here: 1 of 3 is 33, and the free part is 67, so they
    // still add up to 100.
    EXPECT_EQ(ComputeUsage(compact, CountedPartition({3}), one).gauge, (std::array<double, 3>{67, 0, 33}));

    // No banks means a capacity of 0. The file in the map does not count, and the gauge stays
    // empty instead of dividing by zero.
    const SUsageDisplay none = ComputeUsage(compact, CountedPartition({}), one);
    EXPECT_EQ(none.text, "-- / -- used");
    EXPECT_EQ(none.gauge, (std::array<double, 3>{0, 0, 0}));
}

TEST(PartitionUsageTest, AvailableBytesAboveFourGiB)
{
    // 5 GiB free and 1 GiB deleted in 64 KiB blocks.
    SPartitionInfo info = MemoryPartition(65536, 10, 16384, 81920);
    // 81920 + 16384 blocks of 65536 bytes are 6 GiB, which does not fit in 32 bits, so the
    // multiplication has to be done in 64 bits.
    EXPECT_EQ(GetAvailableBytes(info), uint64_t(6) << 30);
    const SUsageDisplay shown = ComputeUsage({true, true, "x"}, info, {});
    // Used space is only 640 KB, but it shares the unit of the larger figure and is shown as 0.6
    // MB.
    EXPECT_EQ(shown.text, "0.6 MB used, 6144.0 MB free");
}

TEST(PartitionUsageTest, CancelButtonInMemoryMode)
{
    CCancelButtonRule rule;
    // In this mode each start is judged by itself, so repeated starts keep returning kShow. Clean
    // and format show the button only when progress is reported.
    struct SCase {
        int32_t command;
        bool reportsProgress;
        Action expected;
    } cases[] = {
        {kCmdDownload, false, Action::kShow}, {kCmdUpload, false, Action::kShow},
        {kCmdUploadCached, false, Action::kShow}, {kCmdDelete, false, Action::kShow},
        {kCmdClean, false, Action::kNone}, {kCmdFormat, false, Action::kNone},
        {kCmdClean, true, Action::kShow}, {kCmdFormat, true, Action::kShow},
        {kCmdBegin, true, Action::kNone}, {6, true, Action::kNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rule.OnStarted(c.command, c.reportsProgress), c.expected) << c.command;

    wxString now;
    EXPECT_EQ(rule.OnCompleted(kCmdDownload, 0, "Download completed successfully.", now), Action::kHide);
    EXPECT_EQ(now, "Download completed successfully.");
    // A successful end command passes no text on and clears what was in now, while a failed one
    // hands its text over.
    EXPECT_EQ(rule.OnCompleted(kCmdEnd, 0, "end", now), Action::kNone);
    EXPECT_TRUE(now.empty());
    EXPECT_EQ(rule.OnCompleted(kCmdEnd, 3, "failed", now), Action::kNone);
    EXPECT_EQ(now, "failed");
    EXPECT_EQ(rule.OnReady(now), Action::kHide);
}

TEST(PartitionUsageTest, CancelButtonAndHeldBackTextsWhenCounted)
{
    CCancelButtonRule rule;
    // In counted mode success texts are held back until OnReady, and errors are passed on at once.
    rule.SetLocationCounted(true);
    wxString now;
    EXPECT_EQ(rule.OnStarted(kCmdDownload, false), Action::kShow);
    // A second start before OnReady hides the button again.
    EXPECT_EQ(rule.OnStarted(kCmdDownload, false), Action::kHide);
    EXPECT_EQ(rule.OnCompleted(kCmdDownload, 0, "first", now), Action::kNone);
    EXPECT_TRUE(now.empty());
    EXPECT_EQ(rule.OnCompleted(kCmdDownload, 0, "second", now), Action::kNone);
    // The failure text appears immediately without discarding the held text. "second" has already
    // replaced "first", and OnReady delivers it once, so the next OnReady finds nothing.
    EXPECT_EQ(rule.OnCompleted(kCmdDownload, 7, "refused", now), Action::kNone);
    EXPECT_EQ(now, "refused");
    EXPECT_EQ(rule.OnReady(now), Action::kHide);
    EXPECT_EQ(now, "second");
    EXPECT_EQ(rule.OnReady(now), Action::kNone);
    EXPECT_TRUE(now.empty());

    // A new batch shows it again; an error hides it once.
    EXPECT_EQ(rule.OnStarted(kCmdDelete, false), Action::kShow);
    EXPECT_EQ(rule.OnError(), Action::kHide);
    EXPECT_EQ(rule.OnError(), Action::kNone);
    // An error also ends the batch, so the next start shows the button without an OnReady in
    // between.
    EXPECT_EQ(rule.OnStarted(kCmdDelete, false), Action::kShow);
    EXPECT_EQ(rule.OnDisconnected(), Action::kHide);
    EXPECT_FALSE(rule.IsCancelShown());
}

// Of two lists, the inactive one loses its pending selection when both are pending and their views
// overlap, either through the same bank or because one shows all banks. Different banks keep both.
// With a single list, the second selection is dropped. If only one is pending in dual mode, there
// is no conflict and it stays.
TEST(PartitionUsageTest, PendingSelectionAtReady)
{
    struct SCase {
        bool dual;
        int active;
        std::array<int32_t, 2> banks;
        std::array<bool, 2> all;
        std::array<bool, 2> pending;
        bool dropFirst, dropSecond;
    } cases[] = {
        {false, 0, {0, 0}, {false, false}, {true, true}, false, true},
        {true, 0, {0, 1}, {false, false}, {true, true}, false, false},
        {true, 0, {0, 1}, {true, false}, {true, true}, false, true},
        {true, 1, {0, 0}, {false, false}, {true, true}, true, false},
        {true, 1, {0, 0}, {false, false}, {true, false}, false, false},
        {true, 0, {0, 0}, {false, false}, {false, true}, false, false},
    };
    for (const auto& c : cases) {
        const SPendingDrop drop = DecidePendingSelectionDrop(c.dual, c.active, c.banks, c.all, c.pending);
        EXPECT_EQ(drop.dropFirst, c.dropFirst);
        EXPECT_EQ(drop.dropSecond, c.dropSecond);
    }
}

}  // namespace
