/*
 * Tests how a download of local files is planned: which location a file gets, what is deleted or
 * erased first, and when the whole request is refused. A test sets up the model of a partition,
 * calls Download, DownloadBank or CheckSpaceForFile, and then compares the planned files in the
 * model with the requests sent. An accepted plan shows in the model at once, with transfer flag 1,
 * while the requests go out one by one as replies arrive. A refusal must leave both the model and
 * the client untouched.
 */
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/NumberedName.h"

namespace Kivo::FileManager::Testing {
namespace {

using TPlanLines = std::vector<std::string>;
// The bank a file's header holds when it names none; for the location the same is said with -1.
constexpr int32_t kNoBank = 0xFFFF;

// Two synchronised partitions ("Bells" at 0:0:1, "Drums" at 0:0:2) and local files
// written on the spot.
class DownloadPlannerTest : public CManagerFixture {
protected:
    void SetUp() override { SynchroniseTwoFiles(); }

    // Writes the file to disk and opens it. The disk copy has to stay, because it is read again
    // when its download is due; tests that corrupt it after planning rely on that. A second call
    // with the same name writes to the same path.
    CLocalFileRef Local(const std::string& name, size_t bytes = 1000, int32_t bank = kNoBank, int32_t location = -1)
    {
        const auto path = m_dir / name;
        FmTest::WriteContainer(path, 1, "vsmp", bank, location, FmTest::Payload(bytes));
        return CLocalFile::Create(FmTest::Wx(path));
    }

    // With replace at 0 an existing name is refused, with 1 the old file gives way. A value of 1
    // for otherBank lets files that do not fit the wanted bank go to another one.
    int32_t Download(const SFileLocation& to, const std::vector<CLocalFileRef>& locals, int32_t replace = 0,
                     int32_t otherBank = 0)
    {
        CLocalFileCollection files;
        for (const CLocalFileRef& file : locals)
            files.AddRef(file);
        SDownloadDestination destination;
        destination.m_location = to;
        destination.m_otherBank = otherBank;
        return m_manager->Download(destination, files, replace);
    }

    // The model's file at a location as "name flag", or "".
    std::string At(const SFileLocation& location)
    {
        CPartition::CFile* file = nullptr;
        // An empty location counts as a failed lookup, so "" also serves to show that a file has
        // gone.
        if (m_manager->GetPartitionConst(location.m_partition).GetFileAtLocation(location, file) != 0)
            return "";
        return file->GetName().utf8_string() + " " + std::to_string(file->GetTransferFlag());
    }

    void SetUsage(int32_t partition, int32_t free, int32_t deleted, bool deferred)
    {
        SPartitionInfo info = m_manager->GetPartitionConst(partition).GetDescriptor();
        info.m_usage.m_freeBlocks = free;
        info.m_usage.m_deletedBlocks = deleted;
        info.m_usage.m_usedBlocks = 60;
        info.m_value3 = 24;  // write granule
        // Decides whether deleted blocks may be used: when set, the planner can erase some of them
        // first, otherwise only the free blocks count.
        info.SetFlagD(deferred);
        m_manager->GetPartition(partition).SetDescriptor(info);
    }

    VaskTest::CScratchDir m_dir;
};

TEST_F(DownloadPlannerTest, RefusalsLeaveEverythingAlone)
{
    struct SCase {
        SFileLocation to;
        int files;
        int32_t result;
        std::string text;
    };
    // A bank of -1 means any bank, but -2 is no destination for a plain download, and 32 is
    // refused with a message of its own. The last row exceeds the 2 banks of 10 locations by one
    // file.
    const SCase cases[] = {
        {SFileLocation(0, -1, -1), 0, 5, "Internal Error: No files to download"},
        {SFileLocation(-1, -1, -1), 1, 5, "Internal Error: Destination undefined"},
        {SFileLocation(0, -2, -1), 1, 5, "Internal Error: Destination undefined"},
        {SFileLocation(0, 32, -1), 1, 5, "Input argument error"},
        {SFileLocation(0, -1, -1), 21, 13,
         "You tried to download 21 files, but the Part0 partition can only contain a maximum of 20 files.\n\n"
         "Please try again with fewer files."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<CLocalFileRef> locals;
        // Numbered names keep the files apart, so that the count is refused and not a duplicate
        // name.
        for (int i = 0; i < c.files; ++i)
            locals.push_back(Local(VaskTest::NumberedName("f", i, ".vsmp")));
        EXPECT_EQ(Download(c.to, locals), c.result);
        EXPECT_EQ(m_manager->GetErrorText(), c.text);
    }
    EXPECT_TRUE(m_client->TakeCalls().empty());
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetFileCount(), 2u);
}

TEST_F(DownloadPlannerTest, ExistingNameRefusedWithoutReplace)
{
    // The comparison is made without the extension: "Bells.vsmp" meets the "Bells" already at
    // 0:0:1.
    EXPECT_EQ(Download(SFileLocation(0, -1, -1), {Local("Bells.vsmp")}, 0), 6);
    EXPECT_EQ(m_manager->GetErrorText(), "File \"Bells.vsmp\" does already exist.");
    EXPECT_EQ(At(m_first), "Bells 0");
    EXPECT_TRUE(m_client->TakeCalls().empty());
}

TEST_F(DownloadPlannerTest, ReplaceDeletesFirstAndReusesTheLocation)
{
    ASSERT_EQ(Download(SFileLocation(0, -1, -1), {Local("Bells.vsmp", 5000)}, 1), 0);
    // The destination was open, yet the new file is planned at 0:0:1, the place its predecessor
    // gives up. The model already shows it as queued before the Delete has been sent.
    EXPECT_EQ(At(m_first), "Bells 1");
    EXPECT_EQ(Drive(), (TPlanLines{"Begin 0", "Delete 0:0:1", "Download 0:0:1"}));
}

TEST_F(DownloadPlannerTest, CorruptReplacingFileKeepsTheInstrumentsFile)
{
    CLocalFileRef good = Local("Drums.vsmp");
    CLocalFileRef bad = Local("Bells.vsmp");
    // Damaged only after it was opened, so the planner has to look at the contents again to
    // notice.
    FmTest::Corrupt(m_dir / "Bells.vsmp");
    // The good file comes first on purpose: its replacement of "Drums" must not remain in the
    // model when the second file is refused.
    const int32_t result = Download(SFileLocation(0, -1, -1), {good, bad}, 1);
    EXPECT_TRUE(result == 7 || result == 8 || result == 9) << result;
    EXPECT_EQ(m_manager->GetErrorText(), "Unable to download Bells.vsmp: " + bad->GetErrorText());
    EXPECT_EQ(At(m_first), "Bells 0");
    EXPECT_EQ(At(m_second), "Drums 0");
    EXPECT_TRUE(m_client->TakeCalls().empty());
}

TEST_F(DownloadPlannerTest, ReplacingFileBrokenAfterPlanningKeepsTheInstrumentsFile)
{
    ASSERT_EQ(Download(SFileLocation(0, -1, -1), {Local("Bells.vsmp", 5000)}, 1), 0);
    // The plan is accepted and Begin is out, but no Delete yet. The file is damaged in this gap.
    EXPECT_EQ(m_client->TakeCalls(), TPlanLines{"Begin 0"});
    FmTest::Corrupt(m_dir / "Bells.vsmp");
    m_listener.Take();
    // The replacing file has to be opened before the Delete is sent. In the other order the
    // instrument would lose "Bells" with nothing to put in its place.
    m_manager->OnBeginSent(0, 0, "");
    // No Delete: the run ends and the partition is read again.
    EXPECT_EQ(Drive(), (TPlanLines{"CancelRequest", "QueryPartitionStateAndFileList 0", "End 0"}));
    bool reported = false;
    // Only the start of the line is compared, since the rest is the error text of the file.
    for (const std::string& line : m_listener.Take())
        reported = reported || line.rfind("State -2 5 Unable to open file Bells.vsmp: ", 0) == 0;
    EXPECT_TRUE(reported);
}

TEST_F(DownloadPlannerTest, DeletedBlocksAreErasedBeforeTheDownload)
{
    // 25 blocks needed, 10 free, 30 deleted.
    const size_t bytes = 24 * kBlockSize + 1;
    SetUsage(1, 10, 30, true);
    ASSERT_EQ(Download(SFileLocation(1, -1, -1), {Local("Pad.vsmp", bytes)}), 0);
    // One byte beyond 24 blocks takes a 25th. With 10 free, 25 - 10 = 15 blocks are erased, not
    // all 30 deleted ones.
    EXPECT_EQ(Drive(), (TPlanLines{"Begin 1", "EraseBlocks 1 15", "Download 1:0:0"}));

    SetUsage(0, 10, 30, false);
    // The same numbers without the flag: the 30 deleted blocks do not help, and 10 free blocks are
    // too few for 25.
    EXPECT_EQ(Download(SFileLocation(0, -1, -1), {Local("Pad2.vsmp", bytes)}), 15);
    EXPECT_EQ(m_manager->GetErrorText().rfind("You tried to download 0.1 MB of files, but the Part0 partition only "
                                              "has 0.0 MB of free space.",
                                              0),
              0u);
}

TEST_F(DownloadPlannerTest, ThreeFilesIntoABankOfTwo)
{
    SPartitionInfo info = m_manager->GetPartitionConst(1).GetDescriptor();
    info.m_banks[0].SetLocationCount(2);
    m_manager->GetPartition(1).SetDescriptor(info);
    // Two of the three files would fit, but the plan is all or nothing, so the model stays empty.
    EXPECT_EQ(Download(SFileLocation(1, 0, -1), {Local("a.vsmp"), Local("b.vsmp"), Local("c.vsmp")}), 14);
    EXPECT_EQ(m_manager->GetErrorText().rfind("The bank \"Bank0\" is full.\n\nPlease delete some ", 0), 0u);
    EXPECT_EQ(m_manager->GetPartitionConst(1).GetFileCount(), 0u);
    // Allowed into another bank, the third goes to bank 1.
    ASSERT_EQ(Download(SFileLocation(1, 0, -1), {Local("a.vsmp"), Local("b.vsmp"), Local("c.vsmp")}, 0, 1), 0);
    // The first two files fill 1:0:0 and 1:0:1, and the third takes the first location of the next
    // bank.
    EXPECT_EQ(At(SFileLocation(1, 1, 0)), "c 1");
}

TEST_F(DownloadPlannerTest, FilesNamingTheirPlaceArePlannedFirst)
{
    const std::vector<CLocalFileRef> locals = {Local("none.vsmp"), Local("loc.vsmp", 1000, kNoBank, 3),
                                               Local("both.vsmp", 1000, 1, 4)};
    ASSERT_EQ(Download(SFileLocation(1, -1, -1), locals), 0);
    EXPECT_EQ(At(SFileLocation(1, 1, 4)), "both 1");
    // A location without a bank is not used as a place: this file named 3 and gets 0. It only puts
    // the file ahead of the one that names nothing, although that one was given first.
    EXPECT_EQ(At(SFileLocation(1, 0, 0)), "loc 1");
    EXPECT_EQ(At(SFileLocation(1, 0, 1)), "none 1");
    // Drive does not answer a Download, so only the first of the three appears, and it is the file
    // with both bank and location.
    EXPECT_EQ(Drive(), (TPlanLines{"Begin 1", "Download 1:1:4"}));
}

// A model's converter may give a file a bank the partition does not have.
TEST_F(DownloadPlannerTest, FileNamingABankBeyondTheTableGoesToTheFirstFreeLocation)
{
    // Bank 25 does not exist in this partition, so the file is treated as if it had no place of
    // its own and gets 0:0.
    ASSERT_EQ(Download(SFileLocation(1, -1, -1), {Local("far.vsmp", 1000, 25, 3)}), 0);
    EXPECT_EQ(At(SFileLocation(1, 0, 0)), "far 1");
    EXPECT_EQ(Drive(), (TPlanLines{"Begin 1", "Download 1:0:0"}));
    // In bank mode only that bank may take it.
    m_manager->GetPartition(1).SetBankMode(true);
    // Now the missing bank is a refusal, although other locations are free. The one file counted
    // below is the earlier "far".
    EXPECT_EQ(Download(SFileLocation(1, -1, -1), {Local("far2.vsmp", 1000, 25, 3)}), 14);
    EXPECT_EQ(m_manager->GetPartitionConst(1).GetFileCount(), 1u);
}

TEST_F(DownloadPlannerTest, BankDownloadReplacesTheBank)
{
    CLocalFileCollection files;
    // Both headers name bank 1, location 5, but the call asks for bank 0, and the requested bank
    // wins over the header.
    files.AddRef(Local("a.vsmp", 1000, 1, 5));
    files.AddRef(Local("b.vsmp", 1000, 1, 5));
    ASSERT_EQ(m_manager->DownloadBank(files, 0, 0), 0) << m_manager->GetErrorText();
    // The first keeps its location 5, the second takes the lowest unclaimed one.
    EXPECT_EQ(At(SFileLocation(0, 0, 5)), "a 1");
    EXPECT_EQ(At(SFileLocation(0, 0, 0)), "b 1");
    // The bank's old files go even though no new file has their name. In the requests, both
    // deletes come before the first download.
    EXPECT_EQ(At(m_first), "");
    EXPECT_EQ(Drive(), (TPlanLines{"Begin 0", "Delete 0:0:1", "Delete 0:0:2", "Download 0:0:5"}));
}

TEST_F(DownloadPlannerTest, BankDownloadRefusalsQueueNothing)
{
    SPartitionInfo info = m_manager->GetPartitionConst(0).GetDescriptor();
    // Cut to a single location, so that two files are already too many for this bank.
    info.m_banks[1].SetLocationCount(1);
    info.m_banks[1].SetName("Bank1");
    m_manager->GetPartition(0).SetDescriptor(info);
    struct SCase {
        std::vector<int32_t> fileBanks;  // header banks; kNoBank for none
        // Passed to DownloadBank as the partition and, with the next field, the bank. A bank of -2
        // sends each file to the bank in its own header.
        int32_t p;
        int32_t k;
        int32_t result;
        std::string text;
    };
    // In the third and fourth rows the bank is given and the header banks do not matter. In the
    // last two the headers decide: two files meet in bank 1, which holds one, and a file without a
    // bank has nowhere to go.
    const SCase cases[] = {
        {{}, 0, 0, 5, "Internal Error: No files to download."},
        {{0}, -1, 0, 5, "Internal Error: Download location unspecified."},
        {{0}, 0, 32, 5, "Input argument error"},
        {{0, 0}, 0, 1, 14,
         "You tried to download 2 files, but bank \"Bank1\" can only contain a maximum of 1 files.\n\n"
         "Please try again with fewer files."},
        {{1, 1}, 0, -2, 14,
         "The set of files you are trying to download have destination conflicts.\n2 files want to go in bank "
         "\"Bank1\", but that bank can only contain 1 files.\n\nPlease try again with different set of files."},
        {{0, kNoBank}, 0, -2, 5, "The file \"f1.vsmp\" names no bank of the Part0 partition."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        CLocalFileCollection files;
        for (size_t i = 0; i < c.fileBanks.size(); ++i)
            files.AddRef(Local(VaskTest::NumberedName("f", i, ".vsmp"), 1000, c.fileBanks[i], -1));
        EXPECT_EQ(m_manager->DownloadBank(files, c.p, c.k), c.result);
        EXPECT_EQ(m_manager->GetErrorText(), c.text);
    }
    // A broken file leaves the bank as it is.
    CLocalFileCollection broken;
    broken.AddRef(Local("x.vsmp"));
    FmTest::Corrupt(m_dir / "x.vsmp");
    EXPECT_NE(m_manager->DownloadBank(broken, 0, 0), 0);
    // Busy while an update batch is open.
    ASSERT_TRUE(m_manager->BeginUpdate());
    CLocalFileCollection one;
    one.AddRef(Local("y.vsmp"));
    // Answers 1 instead of joining the open batch, so a bank download is not mixed with the
    // changes collected there.
    EXPECT_EQ(m_manager->DownloadBank(one, 0, 0), 1);
    ASSERT_TRUE(m_manager->CancelUpdate());
    EXPECT_EQ(At(m_first), "Bells 0");
    EXPECT_EQ(At(m_second), "Drums 0");
    EXPECT_TRUE(m_client->TakeCalls().empty());
}

TEST_F(DownloadPlannerTest, BankDownloadAsksAboutSameNamedFilesInOtherBanks)
{
    // Checksums identify the files, so a different "Bells" differs in content.
    SPartitionInfo info = m_manager->GetPartitionConst(0).GetDescriptor();
    info.SetCRCFlag(true);
    info.SetWireFlag(10, true);
    m_manager->GetPartition(0).SetDescriptor(info);
    const std::string differs = "Bells does already exist in the instrument, but its content differs.";
    struct SCase {
        std::string what;
        bool sameContent;
        int32_t bank;
        std::vector<int> answers;
        int32_t result;
        TPlanLines calls;
        std::string prompt;  // the question's text ends with this; "" for none
    };
    // A question comes up only when a different file of the same name sits in another bank. No and
    // cancel give different results, 2 and 3, so a caller can tell them apart. With equal content
    // the file is left in bank 0 and nothing is sent, even though bank 1 was asked for.
    const SCase cases[] = {
        {"yes replaces the other bank's file", false, 1, {wxYES}, 0, {"Begin 0", "Delete 0:0:1", "Download 0:1:0"},
         differs + "\n\nDo you want to replace this file?"},
        {"no refuses", false, 1, {wxNO}, 2, {}, differs + "\n\nDo you want to replace this file?"},
        {"cancel refuses", false, 1, {wxCANCEL}, 3, {}, differs + "\n\nDo you want to replace this file?"},
        {"the same file stays where it is", true, 1, {}, 0, {}, ""},
        {"the target bank's own file is replaced anyway", false, 0, {}, 0,
         {"Begin 0", "Delete 0:0:1", "Delete 0:0:2", "Download 0:0:0"}, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manager for each case, since an accepted plan changes the model and leaves a run
        // open.
        Make(Kivo::ProtocolManager::SFileManagerConfig{});
        SynchroniseTwoFiles();
        m_manager->GetPartition(0).SetDescriptor(info);
        CLocalFileRef local = Local("Bells.vsmp");
        if (c.sameContent) {
            m_manager->GetPartition(0).DeleteFile(m_first);
            // The record is replaced by one with the checksum of the local file, so name and
            // content both match while the location stays the same.
            const int32_t crc = int32_t(local->GetMetaData()->GetCRC());
            m_manager->GetPartition(0).AddFile(
                CFile(m_first, "Bells", crc, 1000, Kivo::FileStream::CTag(), 0, 0, 0, 0, 0));
        }
        VaskTest::CScopedPrompt prompts;
        prompts.m_prompt.m_answers.assign(c.answers.begin(), c.answers.end());
        CLocalFileCollection files;
        files.AddRef(local);
        EXPECT_EQ(m_manager->DownloadBank(files, 0, c.bank), c.result) << m_manager->GetErrorText();
        // Asserted, not just expected, because the box at index 0 is read next.
        ASSERT_EQ(prompts.m_prompt.m_boxes.size(), c.prompt.empty() ? 0u : 1u);
        if (!c.prompt.empty()) {
            EXPECT_EQ(prompts.m_prompt.m_boxes[0].m_title, "Bank Download");
            EXPECT_TRUE(prompts.m_prompt.m_boxes[0].m_text.EndsWith(c.prompt)) << prompts.m_prompt.m_boxes[0].m_text;
        }
        // After a refusal both old files must still be there with flag 0.
        if (c.result != 0) {
            EXPECT_EQ(At(m_first), "Bells 0");
            EXPECT_EQ(At(m_second), "Drums 0");
        }
        EXPECT_EQ(Drive(), c.calls);
        // Nothing left to send leaves no run behind.
        if (c.calls.empty()) {
            EXPECT_TRUE(m_manager->IsIdle());
        }
    }
}

TEST_F(DownloadPlannerTest, BankDownloadKeepsTheReplacedFileWhenItsReplacementBreaksAfterPlanning)
{
    SPartitionInfo info = m_manager->GetPartitionConst(0).GetDescriptor();
    info.SetCRCFlag(true);
    info.SetWireFlag(10, true);
    // The new "Bells" lands at 0:0:0 of its own bank, or in bank 1 after the question;
    // never where the old one is.
    for (const int32_t bank : {0, 1}) {
        SCOPED_TRACE(bank);
        Make(Kivo::ProtocolManager::SFileManagerConfig{});
        SynchroniseTwoFiles();
        m_manager->GetPartition(0).SetDescriptor(info);
        VaskTest::CScopedPrompt prompts;
        // Used only in the round for bank 1; replacing a file in the target bank itself asks
        // nothing.
        prompts.m_prompt.m_answers = {wxYES};
        CLocalFileCollection files;
        files.AddRef(Local("Bells.vsmp"));
        ASSERT_EQ(m_manager->DownloadBank(files, 0, bank), 0) << m_manager->GetErrorText();
        EXPECT_EQ(m_client->TakeCalls(), TPlanLines{"Begin 0"});
        // Damaged between the accepted plan and the reply to Begin, when the Delete of the old
        // file is still to come.
        FmTest::Corrupt(m_dir / "Bells.vsmp");
        m_listener.Take();
        m_manager->OnBeginSent(0, 0, "");
        // No Delete of the old "Bells": the run ends and the partition is read again.
        const TPlanLines after = Drive();
        EXPECT_EQ(std::count(after.begin(), after.end(), "Delete 0:0:1"), 0);
        // Being first in the list, the cancel shows that no request for the partition went out
        // before it.
        EXPECT_EQ(after.front(), "CancelRequest");
        bool reported = false;
        for (const std::string& line : m_listener.Take())
            reported = reported || line.rfind("State -2 5 Unable to open file Bells.vsmp: ", 0) == 0;
        EXPECT_TRUE(reported);
    }
}

TEST_F(DownloadPlannerTest, BankDownloadStatusFailureAnswers7)
{
    CLocalFileRef gone = Local("Bells.vsmp");
    // Removed after it was opened, so the object still exists while the file on disk does not. The
    // status check fails before any planning, and the message is the file's own, without a prefix.
    std::filesystem::remove(m_dir / "Bells.vsmp");
    CLocalFileCollection files;
    files.AddRef(gone);
    EXPECT_EQ(m_manager->DownloadBank(files, 0, 1), 7);
    EXPECT_EQ(m_manager->GetErrorText(), "Local file does not exist");
    EXPECT_TRUE(m_client->TakeCalls().empty());
    EXPECT_EQ(At(m_first), "Bells 0");
}

TEST_F(DownloadPlannerTest, SpaceForOneFile)
{
    struct SCase {
        std::string name;
        int32_t free;
        int32_t replace;
        int32_t result;
        Kivo::ProtocolManager::SSpaceShortage shortage;
    };
    // 3 blocks needed; "Bells" holds 1 block.
    const SCase cases[] = {
        {"Pad.vsmp", 3, 0, 0, {0, 0, 0}},
        {"Pad.vsmp", 1, 0, 15, {0, 2, 4096 + 24}},
        {"Bells.vsmp", 100, 0, 6, {0, 0, 0}},
        {"Bells.vsmp", 2, 1, 0, {0, 0, 0}},  // the replaced file's block counts
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.free));
        SetUsage(0, c.free, 0, false);
        // Filled with nines so that the zeros expected in some cases prove that the call writes
        // all three fields, also when there is no shortage.
        Kivo::ProtocolManager::SSpaceShortage shortage{9, 9, 9};
        // In the second case 1 of 3 blocks is free, which leaves 2 missing. In the last, 2 free
        // blocks and the 1 held by the replaced "Bells" make up the 3. The location passed is
        // occupied, yet "Pad.vsmp" is accepted in the first case, so that alone is no shortage.
        EXPECT_EQ(m_manager->CheckSpaceForFile(Local(c.name, 3 * kBlockSize), m_first, c.replace, shortage),
                  c.result);
        EXPECT_EQ(shortage.m_noFreeLocation, c.shortage.m_noFreeLocation);
        EXPECT_EQ(shortage.m_missingBlocks, c.shortage.m_missingBlocks);
        EXPECT_EQ(shortage.m_missingBytes, c.shortage.m_missingBytes);
    }
    // Every location taken.
    SPartitionInfo info = m_manager->GetPartitionConst(0).GetDescriptor();
    // A single bank of two locations, both held by "Bells" and "Drums". The free blocks set by the
    // last case are enough for this small file, so only the missing location is reported.
    info.m_bankCount = 1;
    info.m_banks[0].SetLocationCount(2);
    m_manager->GetPartition(0).SetDescriptor(info);
    Kivo::ProtocolManager::SSpaceShortage shortage;
    EXPECT_EQ(m_manager->CheckSpaceForFile(Local("Pad.vsmp"), m_first, 0, shortage), 15);
    EXPECT_EQ(shortage.m_noFreeLocation, 1);
    EXPECT_EQ(shortage.m_missingBlocks, 0);
}

TEST_F(DownloadPlannerTest, DownloadLocationLeavesNoWholePartitionBank)
{
    const SDownloadDestination destination = m_manager->GetDownloadLocation(SFileLocation(1, -2, 4));
    // A bank of -2 is turned into -1, which a plain download accepts, while partition and location
    // are kept.
    EXPECT_EQ(destination.m_location, SFileLocation(1, -1, 4));
    EXPECT_EQ(destination.m_otherBank, 0);
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
