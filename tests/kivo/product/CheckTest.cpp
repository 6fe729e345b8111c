/*
 * Runs the content checks alone and in lists, against fake files and partitions with adjustable
 * status, version and count. A list runs its checks in the order they were added and stops at the
 * first failure, whose kind and message it keeps until another failure replaces them. Order
 * matters beyond that, because the old pedal sounds check changes file statuses that the status
 * check reads afterwards.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "kivo/product/Check.h"

using namespace Kivo::Product;
using ProductTest::CFakeFile;
using ProductTest::CFakePartitionFiles;

namespace {
const wxString kWeb = kMakerWebAddress;
}

TEST(Checks, InitialMessagesAndKinds)
{
    // Before any run a status check already has a message, the same one it gives for a status it
    // has no special text for.
    EXPECT_EQ(CCheckFileStatus(wxS("piano")).GetMessage(),
              "Warning: One or more pianos seem to be broken.\nPlease delete the broken sounds and restart your Vask "
              "unit.");
    EXPECT_EQ(CCheckFileStatus(wxS("piano")).GetKind(), 0);
    EXPECT_EQ(CCheckFileCnt(wxS("piano"), 3).GetMessage(),
              "Warning: This partition does not contain 3 pianos.\nPlease download appropriate content from " + kWeb +
                  " and download it to your Vask unit.");
    EXPECT_EQ(CCheckFileCnt(wxS("piano"), 3).GetKind(), 1);
    EXPECT_EQ(CCheckFileCntNonZero(wxS("wave")).GetMessage(),
              "Warning: This partition does not contain any waves.\nPlease download apropriate content from " + kWeb +
                  " and download it to your Vask unit.");
    EXPECT_EQ(CCheckFileCntNonZero(wxS("wave")).GetKind(), 2);
    EXPECT_EQ(CCheckFileVersion(6, wxS("old")).GetKind(), 3);
    EXPECT_EQ(CCheckOldPedalSounds().GetMessage(), "No error message will be printed for this check");
    EXPECT_EQ(CCheckOldPedalSounds().GetKind(), 4);
    // Two checks are equal when they are of the same kind; the noun used in their messages plays
    // no part.
    EXPECT_TRUE(CCheckFileStatus(wxS("a")) == CCheckFileStatus(wxS("b")));
    EXPECT_FALSE(CCheckFileStatus(wxS("a")) == CCheckFileCntNonZero(wxS("a")));
}

TEST(Checks, FileStatusTexts)
{
    // Status 2 means broken, and 3 and 4 share the text for unsupported files. Other values that
    // are not 0, such as 5 and -1, get the vaguer "seem to be broken".
    struct Case { int32_t status; const char* message; };
    const Case cases[] = {
        {2, "Warning: One or more samples are broken.\nPlease delete the broken samples and restart your Vask unit."},
        {3, "Warning: One or more samples are not supported.\nPlease replace those samples, or upgrade the OS in your "
            "Vask unit."},
        {4, "Warning: One or more samples are not supported.\nPlease replace those samples, or upgrade the OS in your "
            "Vask unit."},
        {5, "Warning: One or more samples seem to be broken.\nPlease delete the broken samples and restart your Vask "
            "unit."},
        {-1, "Warning: One or more samples seem to be broken.\nPlease delete the broken samples and restart your Vask "
             "unit."},
    };
    for (const Case& c : cases) {
        // A new list for each case, since a list remembers its last failure and could pass on the
        // result of the case before.
        CCheckList list;
        list.Add(CCheckFileStatus(wxS("sample")));
        CFakePartitionFiles partition;
        // The file under test sits between a good one and one with status 2. If the scan went on
        // to the last file, each case would end with the text for status 2.
        partition.m_files = {CFakeFile("vsmp", 300, 0), CFakeFile("vsmp", 300, c.status), CFakeFile("vsmp", 300, 2)};
        EXPECT_FALSE(list.RunPartitionChecks(partition));
        EXPECT_EQ(list.GetLastKind(), 0);
        EXPECT_EQ(list.GetLastMessage(), c.message) << c.status;
    }
    CCheckList good;
    good.Add(CCheckFileStatus(wxS("sample")));
    CFakePartitionFiles partition;
    partition.m_files = {CFakeFile("vsmp", 300, 0)};
    EXPECT_TRUE(good.RunPartitionChecks(partition));
    // The same list can also judge a single file, without a partition.
    EXPECT_TRUE(good.RunFileChecks(partition.m_files[0]));
    EXPECT_FALSE(good.RunFileChecks(CFakeFile("vsmp", 300, 3)));
}

TEST(Checks, ListStopsAtFirstFailureAndKeepsItUntilTheNext)
{
    CCheckList list;
    list.Add(CCheckFileStatus(wxS("file")));
    list.Add(CCheckFileCntNonZero(wxS("file")));
    list.Add(CCheckFileCnt(wxS("piano"), 3));

    // With no files there is no bad status, so the first check passes and the second one fails
    // with kind 2. The piano count would fail as well, but is not reached.
    CFakePartitionFiles emptyPartition;
    EXPECT_FALSE(list.RunPartitionChecks(emptyPartition));
    EXPECT_EQ(list.GetLastKind(), 2);
    EXPECT_EQ(list.GetLastMessage(), "Warning: This partition does not contain any files.\nPlease download apropriate "
                                     "content from " + kWeb + " and download it to your Vask unit.");

    CFakePartitionFiles two;
    two.m_files = {CFakeFile("vpno", 500, 0), CFakeFile("vpno", 500, 0)};
    EXPECT_FALSE(list.RunPartitionChecks(two));
    EXPECT_EQ(list.GetLastKind(), 1);
    EXPECT_TRUE(list.GetLastMessage().StartsWith("Warning: This partition does not contain 3 pianos.\n"));
    // The count has to be exact: 4 fails just as 2 did, although more than 3 pianos are there.
    two.m_usageCount = 4;
    EXPECT_FALSE(list.RunPartitionChecks(two));

    // Passes with only two files in the partition, so the usage count is what gets compared here
    // and not the length of the file list.
    two.m_usageCount = 3;
    EXPECT_TRUE(list.RunPartitionChecks(two));
    // A passing run leaves the previous failure in place.
    EXPECT_EQ(list.GetLastKind(), 1);
    EXPECT_TRUE(list.GetLastMessage().StartsWith("Warning: This partition does not contain 3 pianos."));

    // Copying a list brings its checks along in the same order; position 2 is the piano count that
    // was added last.
    CCheckList copy(list);
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(copy.At(2).GetMessage(), list.At(2).GetMessage());
}

TEST(Checks, FileVersion)
{
    // The version is an inclusive lower limit without an upper one: 300 passes and 299 does not.
    // The comparison is unsigned, so 0xFFFFFFFF counts as very new and not as -1.
    CCheckFileVersion check(300, wxS("too old"));
    EXPECT_TRUE(check.CheckFile(CFakeFile("vsmp", 300, 0)));
    EXPECT_FALSE(check.CheckFile(CFakeFile("vsmp", 299, 0)));
    EXPECT_TRUE(check.CheckFile(CFakeFile("vsmp", 0xFFFFFFFFu, 0)));
    CCheckList list;
    list.Add(check);
    CFakePartitionFiles partition;
    // The first file passes with 301, so the failure comes from the second one; the message is the
    // text given to the constructor.
    partition.m_files = {CFakeFile("vsmp", 301, 0), CFakeFile("vsmp", 12, 0)};
    EXPECT_FALSE(list.RunPartitionChecks(partition));
    EXPECT_EQ(list.GetLastKind(), 3);
    EXPECT_EQ(list.GetLastMessage(), "too old");
}

TEST(Checks, OldPedalSoundsMarkEveryPianoFileForTheStatusCheck)
{
    CCheckList list;
    list.Add(CCheckFileStatus(wxS("file")));
    list.Add(CCheckFileCntNonZero(wxS("file")));
    // Must run ahead of the status check, which reads the statuses this one sets. Placed behind
    // it, the change to the first file would come too late to be seen.
    list.InsertFront(CCheckOldPedalSounds());

    CFakePartitionFiles partition;
    // Only the vpno files are set to status 4: the first changes from 0, the last has it already,
    // and the vpdl file keeps 0.
    partition.m_files = {CFakeFile("vpno", 500, 0), CFakeFile("vpdl", 1, 0), CFakeFile("vpno", 500, 4)};
    EXPECT_FALSE(list.RunPartitionChecks(partition));
    EXPECT_EQ(partition.m_files[0].m_status, 4);
    EXPECT_EQ(partition.m_files[1].m_status, 0);
    EXPECT_EQ(partition.m_files[2].m_status, 4);
    // The pedal check itself passes and the run continues, so the failure carries the kind and
    // text of the status check.
    EXPECT_EQ(list.GetLastKind(), 0);
    EXPECT_EQ(list.GetLastMessage(), "Warning: One or more files are not supported.\nPlease replace those files, or "
                                     "upgrade the OS in your Vask unit.");

    CCheckOldPedalSounds alone;
    CFakePartitionFiles clean;
    clean.m_files = {CFakeFile("vpdl", 1, 3)};  // not a piano file: untouched
    // The check does not judge the statuses it finds: it passes even though the file has status 3.
    EXPECT_TRUE(alone.CheckPartition(clean));
    EXPECT_EQ(clean.m_files[0].m_status, 3);
}
