/*
 * Drives the manager's commands against a fake client that logs each request as a text line, and
 * compares that log, the model and the listener's lines with what is expected. A command that is
 * accepted starts a run, or joins one that is waiting, and Drive then answers the requests and
 * returns their lines. Tests that need a special reply call the On... methods themselves, in the
 * order a client would. Refused commands have to leave the request log empty.
 */
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace Kivo::FileManager::Testing {
namespace {

using TCommandLines = std::vector<std::string>;
using Tumo::Protocol::FileTransfer::SDepSpec;

class CommandsTest : public CManagerFixture {
protected:
    void SetUp() override
    {
        SynchroniseTwoFiles();
        // Synchronising made fresh models: the listener registers for them again.
        ASSERT_EQ(m_manager->AddCallback(0, &m_listener), 0);
    }

    const CFile* FileAt(const SFileLocation& location)
    {
        CPartition::CFile* file = nullptr;
        m_manager->GetPartitionConst(location.m_partition).GetFileAtLocation(location, file);
        return file;
    }

    // Leaves a run waiting for its Begin reply, so commands append to it; Drive answers
    // the rest.
    void StartRun()
    {
        // GetFocus on partition 1 serves as the run because it touches no file of partition 0,
        // which the tests go on to change.
        ASSERT_EQ(m_manager->GetFocus(1), 0);
        ASSERT_EQ(m_client->TakeCalls(), TCommandLines{"Begin 1"});
    }
    void FinishRun()
    {
        // Status 0 for partition 1 is the reply StartRun left open; without it the run could not
        // go on to its GetFocus step.
        m_manager->OnBeginSent(0, 1, "");
        Drive();
    }
};

TEST_F(CommandsTest, SwapAndMove)
{
    ASSERT_EQ(m_manager->Swap({m_first}, {m_second}), 0);
    // Checked before Drive: the model changes as soon as the command is accepted, not when the
    // client has answered.
    EXPECT_EQ(FileAt(m_first)->GetName(), "Drums");
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 0", "Swap 0:0:1 0:0:2", "QueryPartitionState 0", "End 0"}));

    // After the swap m_first holds "Drums", so that is the name expected at bank 1, location 3.
    const SFileLocation free(0, 1, 3);
    ASSERT_EQ(m_manager->Move({m_first}, {free}), 0);
    EXPECT_EQ(FileAt(m_first), nullptr);
    EXPECT_EQ(FileAt(free)->GetName(), "Drums");
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 0", "Move 0:0:1 0:1:3", "QueryPartitionState 0", "End 0"}));

    // One source against no destination. The lists are paired by index, so unequal sizes are
    // refused before anything is queued.
    EXPECT_EQ(m_manager->Move({m_first}, {}), ICommand::kArgumentError);
    EXPECT_EQ(m_manager->GetErrorText(),
              "Internal Error: Either no files to move, or different source and destination list sizes.");
    EXPECT_EQ(m_manager->Swap({}, {}), ICommand::kArgumentError);
    EXPECT_TRUE(m_client->TakeCalls().empty());
}

TEST_F(CommandsTest, QueuedDownloadsStayWhileTheirRunGoes)
{
    CPartition::CFile* file = nullptr;
    ASSERT_EQ(m_manager->GetPartition(0).GetFileAtLocation(m_first, file), 0);
    // Flag 1 marks a file whose download is still queued. Moving it while the run goes on would
    // leave that download with the wrong location.
    file->SetTransferFlag(1);
    StartRun();
    EXPECT_EQ(m_manager->Move({m_first}, {SFileLocation(0, 1, 3)}), ICommand::kNotAllowed);
    EXPECT_EQ(m_manager->GetErrorText(), "Queued downloads are not allowed to be moved.");
    // Here the queued file is the second of the pair: a swap is refused whichever side holds it.
    EXPECT_EQ(m_manager->Swap({m_second}, {m_first}), ICommand::kNotAllowed);
    EXPECT_EQ(m_manager->GetErrorText(), "Queued downloads are not allowed to be swapped.");
    EXPECT_NE(FileAt(m_first), nullptr);
    FinishRun();
    // While idle the same move is accepted.
    EXPECT_EQ(m_manager->Move({m_first}, {SFileLocation(0, 1, 3)}), 0);
}

TEST_F(CommandsTest, ConvertRereadsTheFile)
{
    // The record the fake client returns for GetFileInfo. Its new name shows that the model takes
    // the reread values after a conversion instead of keeping the old ones.
    m_fileInfo = CFile(m_first, "Bells2", 0, 300000, Kivo::FileStream::CTag(), 0, 0, 0, 0, 0);
    ASSERT_EQ(m_manager->Convert({m_first}), 0);
    // Drops what the listener has heard so far, so the log below holds only what the replies
    // caused.
    m_listener.Take();
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 0", "Convert 0:0:1", "GetFileInfo 0:0:1", "QueryPartitionState 0",
                                      "End 0"}));
    EXPECT_EQ(FileAt(m_first)->GetName(), "Bells2");
    // A large record reports its partition at once.
    const TCommandLines log = m_listener.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "Partition 0 0 2 Partition cache update: Download 1"), log.end());
}

TEST_F(CommandsTest, FileInfoListIsBracketedPerPartition)
{
    AddFile(SFileLocation(1, 0, 1), "Harp");
    // The single scripted record is needed for "Harp" only, since the request for m_first is
    // answered with an error.
    m_fileInfo = CFile(SFileLocation(1, 0, 1), "Harp", 0, 10, Kivo::FileStream::CTag(), 0, 0, 0, 0, 0);
    ASSERT_EQ(m_manager->GetFileInfo({m_first, SFileLocation(1, 0, 1)}), 0);
    // The instrument reports the first file missing (5): it leaves the model.
    EXPECT_EQ(Drive({{"GetFileInfo 0", 5}}),
              (TCommandLines{"Begin 0", "GetFileInfo 0:0:1", "QueryPartitionState 0", "End 0", "Begin 1",
                             "GetFileInfo 1:0:1", "QueryPartitionState 1", "End 1"}));
    // Error 5 removes the file from the model but does not stop the run: partition 0 is still
    // closed with its state query and End, and partition 1 follows.
    EXPECT_EQ(FileAt(m_first), nullptr);
    EXPECT_EQ(m_manager->GetFileInfo({}), ICommand::kArgumentError);
    EXPECT_EQ(m_manager->GetFileInfo({SFileLocation(32, 0, 1)}), ICommand::kArgumentError);
}

TEST_F(CommandsTest, NewRunIsBracketedPerPartitionInFirstStepOrder)
{
    AddFile(SFileLocation(1, 0, 1), "Harp");
    // Partition 1 is named first, so its bracket comes first. The two files of partition 0 then
    // share one Begin and End instead of getting a pair each.
    ASSERT_EQ(m_manager->Delete({SFileLocation(1, 0, 1), m_first, m_second}), 0);
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 1", "Delete 1:0:1", "QueryPartitionState 1", "End 1", "Begin 0",
                                      "Delete 0:0:1", "Delete 0:0:2", "QueryPartitionState 0", "End 0"}));
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetFileCount(), 0u);
    EXPECT_EQ(m_manager->GetPartitionConst(1).GetFileCount(), 0u);
}

TEST_F(CommandsTest, SingleRunsNeedAnIdleManager)
{
    // A run waiting for its Begin reply accepts further file commands, but these three refuse to
    // join it and answer kNotReady.
    StartRun();
    EXPECT_EQ(m_manager->GetFocus(0), ICommand::kNotReady);
    EXPECT_EQ(m_manager->GetPartitionState(0), ICommand::kNotReady);
    EXPECT_EQ(m_manager->EnableInvalidation(), ICommand::kNotReady);
    m_manager->OnBeginSent(0, 1, "");
    EXPECT_EQ(Drive(), (TCommandLines{"GetFocus 1", "End 1"}));
    EXPECT_TRUE(m_manager->GetPartitionConst(1).IsFileListStale());

    ASSERT_EQ(m_manager->AddCallback(1, &m_listener), 0);
    // With the listener registered for partition 1 as well, the request for every partition
    // becomes one bracket per partition, 0 before 1.
    ASSERT_EQ(m_manager->GetPartitionState(ICommandEx::kEveryPartition), 0);
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 0", "QueryPartitionStateAndFileList 0", "End 0", "Begin 1",
                                      "QueryPartitionStateAndFileList 1", "End 1"}));
    EXPECT_EQ(m_manager->GetPartitionState(34), ICommand::kArgumentError);
    // Setting the focus changes no file, so the bracket closes without the state query that
    // follows a move or a delete.
    ASSERT_EQ(m_manager->SetFocus(m_second), 0);
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 0", "SetFocus 0:0:2", "End 0"}));
}

TEST_F(CommandsTest, InvalidationSwitch)
{
    ASSERT_EQ(m_manager->AddCallback(1, &m_listener), 0);
    ASSERT_EQ(m_manager->EnableInvalidation(), 0);
    // The switch is sent once per partition and without Begin and End around it.
    EXPECT_EQ(Drive(), (TCommandLines{"InvalidateEnable 0 1", "InvalidateEnable 1 1"}));
    EXPECT_TRUE(m_manager->IsIdle());
    m_listener.Take();
    ASSERT_EQ(m_manager->DisableInvalidation(), 0);
    // Partition 0 answers with status 1. The command itself was accepted earlier, so the failure
    // can reach the caller only through the listener.
    Drive({{"InvalidateEnable 0", 1}});
    const TCommandLines log = m_listener.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "State -2 5 Unable to send InvalidateEnable: 1"), log.end());
}

TEST_F(CommandsTest, Dependencies)
{
    SDepSpec named;
    named.m_state = 0;
    named.SetName("Piano", 5);
    // What the fake client reports as the dependencies of the file; the model has to hold this one
    // entry afterwards.
    m_dependencies = {named};
    ASSERT_EQ(m_manager->GetDependency({m_first}), 0);
    Drive();
    EXPECT_EQ(FileAt(m_first)->GetDependencies().size(), 1u);

    SDepSpec noName;
    noName.m_state = 0;
    SDepSpec status4;
    SDepSpec noPartition(-1, 0, 0);
    // Locations in a bank run from 0 to 9 here, so 10 is the first one outside and the 9 used in
    // the next spec is the last one inside.
    SDepSpec outside(0, 0, 10);
    SDepSpec inside(0, 1, 9);
    struct SCase {
        TDepSpecs list;
        SFileLocation at;
        const char* text;
    };
    // Every row breaks one rule. The second has a valid list but a target without a bank, so the
    // fault lies in the location of the file itself.
    const SCase cases[] = {
        {{}, m_first, "Argument error (no deps)"},
        {{named}, SFileLocation(0, -1, 1), "Argument error (spec)"},
        {{status4}, m_first, "Argument error (status)"},
        {{noName}, m_first, "Argument error (name)"},
        {{noPartition}, m_first, "Argument error (partition)"},
        {{outside}, m_first, "Argument error (location)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(m_manager->SetDependency(c.at, c.list), ICommand::kArgumentError);
        EXPECT_EQ(m_manager->GetErrorText(), c.text);
    }
    EXPECT_TRUE(m_client->TakeCalls().empty());
    // Once accepted, the write is followed by a GetFileInfo for the same file, so the model is
    // refreshed from the instrument.
    ASSERT_EQ(m_manager->SetDependency(m_first, {inside}), 0);
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 0", "SetDependency 0:0:1", "GetFileInfo 0:0:1", "QueryPartitionState 0",
                                      "End 0"}));
    EXPECT_EQ(m_manager->GetDependency({m_first, SFileLocation(1, 0, 1)}), ICommand::kSeveralPartitions);
    EXPECT_EQ(m_manager->GetDependency({}), ICommand::kArgumentError);
}

}  // namespace
}  // namespace Kivo::FileManager::Testing

namespace Kivo::FileManager::Testing {
namespace {

TEST_F(CommandsTest, Copy)
{
    // Bank and location of -1 leave the place to the manager.
    const SFileLocation open(0, -1, -1);
    EXPECT_EQ(m_manager->Copy({m_first}, {SFileLocation(1, 0, 1)}), ICommand::kSeveralPartitions);
    EXPECT_EQ(m_manager->GetErrorText(), "Internal Error: Files to copy are spread over different partitions.");
    EXPECT_EQ(m_manager->Copy({m_first}, {}), ICommand::kArgumentError);
    // Two copies to an open destination get different locations.
    ASSERT_EQ(m_manager->Copy({m_first, m_first}, {open, open}), 0);
    // "Bells" and "Drums" hold locations 1 and 2, so the copies get 0 and 3. The second choice
    // must take the first into account although nothing has been sent yet. Both new files are read
    // back after the last copy.
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 0", "Copy 0:0:1 0:0:0", "Copy 0:0:1 0:0:3", "GetFileInfo 0:0:0",
                                      "GetFileInfo 0:0:3", "QueryPartitionState 0", "End 0"}));
    // Fills both banks, 2 times 10 locations, so an open destination finds no room.
    for (int32_t bank = 0; bank < 2; ++bank) {
        for (int32_t location = 0; location < 10; ++location)
            AddFile(SFileLocation(0, bank, location), wxString::Format("F%d_%d", bank, location));
    }
    EXPECT_EQ(m_manager->Copy({m_first}, {open}), ICommand::kPartitionListFull);
    EXPECT_EQ(m_manager->GetErrorText(), "The partition file list is full.\n\nPlease delete a file and try again.");
    EXPECT_TRUE(m_client->TakeCalls().empty());
}

}  // namespace
}  // namespace Kivo::FileManager::Testing

namespace Kivo::FileManager::Testing {
namespace {

TEST_F(CommandsTest, EraseAndFormat)
{
    SPartitionUsage& usage = m_manager->GetPartition(0).GetUsage();
    usage.m_freeBlocks = 10;
    usage.m_usedBlocks = 5;
    // The deleted blocks set the size of the erase: these 30 turn up in the request as
    // "EraseBlocks 0 30".
    usage.m_deletedBlocks = 30;
    usage.m_otherBlocks = 1;
    ASSERT_EQ(m_manager->Erase(0), 0);
    // The client reports the start and a first progress from inside the request.
    m_manager->OnEraseStarted(0);
    // A progress of 0.0 arrives together with the largest double there is, and the call still has
    // to answer 0.
    EXPECT_EQ(m_manager->OnEraseProgress(0.0, std::numeric_limits<double>::max()), 0);
    m_erased = 30;
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 0", "EraseBlocks 0 30", "QueryPartitionState 0", "End 0"}));
    const TCommandLines log = m_listener.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "Completed 9 0 Clean completed successfully."), log.end());

    m_manager->GetPartition(0).GetUsage() = usage;
    ASSERT_EQ(m_manager->Format(0), 0);
    // Formatting removes the files as well, so the whole file list is read again, where an erase
    // asks for the state alone.
    EXPECT_EQ(Drive(), (TCommandLines{"Begin 0", "EraseAll 0", "QueryPartitionStateAndFileList 0", "End 0"}));
    EXPECT_EQ(m_manager->Erase(32), ICommand::kArgumentError);
    // Two kinds of bad number: 32 is refused as an argument, 7 as a partition that is not
    // registered.
    EXPECT_EQ(m_manager->Format(7), ICommand::kNotRegistered);
}

TEST_F(CommandsTest, EraseBeyondTheQueuedErasesFreesTheRest)
{
    // No further erase is queued: the 5 blocks beyond the request move to free too.
    SPartitionUsage& usage = m_manager->GetPartition(0).GetUsage();
    // With 0 blocks free and 40 deleted, the request asks for 40. The reply then reports 45, and
    // the free count becomes 0 + 45 = 45.
    usage.m_freeBlocks = 0;
    usage.m_deletedBlocks = 40;
    ASSERT_EQ(m_manager->Erase(0), 0);
    // The replies are given by hand from here on, because the reported count has to differ from
    // the requested one.
    m_client->TakeCalls();
    m_manager->OnBeginSent(0, 0, "");
    EXPECT_EQ(m_client->TakeCalls(), TCommandLines{"EraseBlocks 0 40"});
    m_manager->OnEraseCompleted(0, 0, 45, 0.0, "");
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetUsage().m_freeBlocks, 45);
    EXPECT_EQ(m_client->TakeCalls(), TCommandLines{"QueryPartitionState 0"});
}

}  // namespace
}  // namespace Kivo::FileManager::Testing

namespace Kivo::FileManager::Testing {
namespace {

// Counts what the file manager does with the caller's stream.
class CCountingOutput final : public Kivo::Stream::IOutput {
public:
    bool IsOk() const override { return true; }
    IOutput& Write(const void*, uint64_t count) override
    {
        m_written += count;
        return *this;
    }
    uint64_t LastWrite() const override { return 0; }
    int64_t Seek(int64_t position) override { return position; }
    int64_t Tell() const override { return int64_t(m_written); }
    int64_t GetLength() const override { return int64_t(m_written); }
    bool Close() override
    {
        // Counted instead of kept as a flag, so that a second Close would show up in the test.
        ++m_closed;
        return true;
    }

    uint64_t m_written = 0;
    int m_closed = 0;
};

TEST_F(CommandsTest, UploadIntoAStream)
{
    CCountingOutput output;
    EXPECT_EQ(m_manager->UploadStream(m_first, nullptr), ICommand::kArgumentError);
    ASSERT_EQ(m_manager->UploadStream(m_first, &output), 0);
    m_listener.Take();
    // Begin is answered by hand, since the start and the end of the upload have to be reported by
    // the test itself.
    m_manager->OnBeginSent(0, 0, "");
    EXPECT_EQ(m_client->TakeCalls(), (TCommandLines{"Begin 0", "Upload 0:0:1"}));
    m_manager->OnUploadStarted();
    m_manager->OnUploadCompleted(0, m_first, 0.0, "");
    // Completion closes the caller's stream exactly once. The stream is a local of this test, so
    // the manager may close it but must not delete it.
    EXPECT_EQ(output.m_closed, 1);
    // An upload leaves the partition as it was, so End follows without a state query.
    EXPECT_EQ(Drive(), TCommandLines{"End 0"});
    const TCommandLines log = m_listener.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "Started 0 3 Uploading ..."), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Completed 3 0 Upload completed successfully."), log.end());
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
