/*
 * Drives a queue executor through download steps by hand and checks what it sends to a recording
 * client, what it writes into the partition model and what it reports to its listener. A test
 * queues steps, starts the run, then plays the client's part by calling the executor's OnDownload
 * callbacks directly, since nothing posts replies here. The executor works on the fixture's state
 * by reference, so a test can look at the queue, the model and the client between two callbacks.
 * Time comes from a manual clock, which makes the progress limit exact.
 */
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "kivo/app/ManualClock.h"
#include "kivo/filemanager/manager/QueueExecutor.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/kivo/protocol/FtClientTestUtil.h"

namespace Kivo::FileManager::Testing {
namespace {

using namespace Kivo::FileManager::Queue;
using TStepLines = std::vector<std::string>;

// Stands in for the file manager around the executor: errors are logged and end the run.
class CExecutorOwner final : public FtTest::CRecordingListener {
public:
    // Text and details are joined with " | " so one comparison covers both. Ending the run here is
    // part of the behaviour under test: it is what lets an error lead to the CancelRequest the
    // tests expect.
    void OnError(const wxString& text, const wxString& details) override
    {
        m_errors.push_back(text.utf8_string() + " | " + details.utf8_string());
        if (m_executor)
            m_executor->RunEnd();
    }
    // Set by the fixture after construction, because the executor itself needs the owner first.
    // Until then OnError just records.
    CQueueExecutor* m_executor = nullptr;
    std::vector<std::string> m_errors;
};

// The executor on a state of its own, one partition of two banks of 10 locations, and a
// real local file "Bells" queued for download at m_target.
class DownloadStepTest : public CManagerFixture {
protected:
    // The body runs after all members exist, so the executor already holds its reference to
    // m_state and sees the client, listener and partition that are put in here.
    DownloadStepTest()
    {
        m_owner.m_executor = &m_executor;
        auto client = std::make_unique<CFakeClient>(m_owner);
        // The raw pointer is taken before the move; m_state owns the client afterwards, so m_fake
        // is valid only as long as that client stays in place.
        m_fake = client.get();
        m_state.m_client = std::move(client);
        m_state.m_listener = &m_listener;
        m_state.m_partitions.Create(false);
        m_state.m_partitions.SetCount(1);
        Model().SetDescriptor(MakeTable(1)[0]);
        Model().SetSynchronised(true);
        m_state.m_requestState = kStateIdle;
        FmTest::WriteContainer(m_dir / "Bells.vsmp", 1, "vsmp", 0, 3, FmTest::Payload(200000));
        m_local = CLocalFile::Create(FmTest::Wx(m_dir / "Bells.vsmp"));
    }

    CPartition& Model() { return m_state.m_partitions.Get(0); }

    // A queued placeholder (transfer flag 1) in the model and its download step.
    std::unique_ptr<CEntry> Queued(const SFileLocation& at, const wxString& name, const CLocalFileRef& local)
    {
        // The size of 200000 is the same number as the payload written to Bells.vsmp.
        CFile file(at, name, 0, 200000, Kivo::FileStream::CTag(), 0, 0, 0, 0, 0);
        file.SetTransferFlag(1);
        Model().AddFile(file);
        return std::make_unique<CDownload>(at, 49, local);
    }

    // Queues steps and starts the run; answers the requests it sent.
    TStepLines Run(std::vector<std::unique_ptr<CEntry>> steps)
    {
        // A fresh queue for each run, so steps left over from an earlier run in the same test do
        // not carry over.
        m_state.m_queue = std::make_unique<CQueue>(m_state.m_progress.get());
        for (auto& step : steps)
            m_state.m_queue->Push(std::move(step));
        m_executor.Execute();
        // The first request waits for a reply that does not come by itself, so this usually holds
        // just the one step's request.
        return m_fake->TakeCalls();
    }

    std::vector<std::unique_ptr<CEntry>> Steps(std::unique_ptr<CEntry> a, std::unique_ptr<CEntry> b = nullptr)
    {
        std::vector<std::unique_ptr<CEntry>> steps;
        steps.push_back(std::move(a));
        if (b)
            steps.push_back(std::move(b));
        // The partition query goes last, so it is sent after the downloads are done. It shows how
        // the list is treated: a stale list turns it into QueryPartitionStateAndFileList.
        steps.push_back(std::make_unique<CPartState>(0));
        return steps;
    }

    // Returns -1 when no file is at the location, which keeps an empty location apart from a file
    // whose flag is 0.
    int32_t FlagAt(const SFileLocation& at)
    {
        CPartition::CFile* file = nullptr;
        return Model().GetFileAtLocation(at, file) == 0 ? file->GetTransferFlag() : -1;
    }

    VaskTest::CScratchDir m_dir;
    Kivo::CManualClock m_clock;
    // Declaration order matters from here: the clock comes before the guard that installs it, and
    // the owner and state come before the executor that refers to them. Destruction runs the other
    // way round.
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CExecutorOwner m_owner;
    SManagerState m_state;
    CQueueExecutor m_executor{m_state, m_owner};
    CFakeClient* m_fake = nullptr;
    CLocalFileRef m_local;
    const SFileLocation m_target{0, 0, 3};
};

TEST_F(DownloadStepTest, CompletionAtItsOwnLocationReadsTheFileFirst)
{
    EXPECT_EQ(Run(Steps(Queued(m_target, "Bells", m_local))), TStepLines{"Download 0:0:3"});
    // Drops the reports made while the run started, so the next check sees those of
    // OnDownloadStarted alone.
    m_listener.Take();
    m_executor.OnDownloadStarted();
    // The transfer flag follows the download: 1 while queued, 3 once started, 4 when completed.
    EXPECT_EQ(FlagAt(m_target), 3);
    EXPECT_EQ(m_listener.Take(), (TStepLines{"Started 0 2 Downloading Bells...", "FileUpdated 0"}));

    m_executor.OnDownloadCompleted(0, m_target, "");
    EXPECT_EQ(FlagAt(m_target), 4);
    const TStepLines log = m_listener.Take();
    EXPECT_EQ(log.front(), "Completed 2 0 Download completed successfully.");
    // The queued partition query has to wait: the single file is read first, and as its location
    // is the expected one the list need not be read again.
    EXPECT_EQ(m_fake->TakeCalls(), TStepLines{"GetFileInfo 0:0:3"});
    EXPECT_FALSE(Model().IsFileListStale());
}

TEST_F(DownloadStepTest, CompletionElsewhereMarksTheListStale)
{
    Run(Steps(Queued(m_target, "Bells", m_local)));
    // The reply names bank 1, location 7, while the step asked for 0:0:3. No GetFileInfo is sent;
    // the whole list is requested with the state.
    m_executor.OnDownloadCompleted(0, SFileLocation(0, 1, 7), "");
    EXPECT_TRUE(Model().IsFileListStale());
    EXPECT_EQ(m_fake->TakeCalls(), TStepLines{"QueryPartitionStateAndFileList 0"});
}

TEST_F(DownloadStepTest, FailuresEndTheRunWithTheirTexts)
{
    // A file that cannot be opened is never sent; with nothing to read again the client is
    // only reset.
    const wxString missing = FmTest::Wx(m_dir / "Gone.vsmp");
    EXPECT_EQ(Run(Steps(Queued(m_target, "Gone", CLocalFile::Create(missing)))), TStepLines{"CancelRequest"});
    ASSERT_EQ(m_owner.m_errors.size(), 1u);
    // rfind from position 0 with result 0 means "starts with". The text after the opening bracket
    // is left out of the comparison.
    EXPECT_EQ(m_owner.m_errors[0].rfind("Download failed: Unable to open " + missing.utf8_string() + " (", 0), 0u);
    EXPECT_NE(m_owner.m_errors[0].find(" | Unable to open " + missing.utf8_string() + ": "), std::string::npos);
    EXPECT_FALSE(m_state.m_queue);

    // A refused request is reported by name.
    m_owner.m_errors.clear();
    // Result 3 is shown as "Busy". A refused request is not recorded by the client, so
    // CancelRequest is the only line left.
    m_fake->Refuse("Download", 3);
    EXPECT_EQ(Run(Steps(Queued(m_target, "Bells", m_local))), TStepLines{"CancelRequest"});
    EXPECT_EQ(m_owner.m_errors, TStepLines{"Unable to execute Download: Busy | Unable to execute Download: Busy"});
}

TEST_F(DownloadStepTest, ModelProgressIsWrittenAtMostOnceASecond)
{
    Run(Steps(Queued(m_target, "Bells", m_local)));
    auto progressAt = [this] {
        CPartition::CFile* file = nullptr;
        Model().GetFileAtLocation(m_target, file);
        return file->GetProgress();
    };
    m_clock.Advance(5000);
    EXPECT_EQ(m_executor.OnDownloadProgress(10.0, 1.0), 0);
    EXPECT_EQ(progressAt(), 10u);
    // 999 ms after the write of 10, so the value 20 does not reach the model. One more millisecond
    // makes a full 1000 and 30 is written.
    m_clock.Advance(999);
    m_executor.OnDownloadProgress(20.0, 1.0);
    EXPECT_EQ(progressAt(), 10u);
    m_clock.Advance(1);
    m_listener.m_cancel = 1;
    // The listener's cancel answer passes through.
    EXPECT_EQ(m_executor.OnDownloadProgress(30.0, 1.0), 1);
    EXPECT_EQ(progressAt(), 30u);
}

// Each executor keeps its own once-a-second limit: a write by one never holds back the next.
TEST_F(DownloadStepTest, ProgressLimitIsEachExecutorsOwn)
{
    Run(Steps(Queued(m_target, "Bells", m_local)));
    auto progressAt = [this] {
        CPartition::CFile* file = nullptr;
        Model().GetFileAtLocation(m_target, file);
        return file->GetProgress();
    };
    CQueueExecutor other{m_state, m_owner};
    m_executor.OnDownloadProgress(10.0, 1.0);
    EXPECT_EQ(progressAt(), 10u);
    m_clock.Advance(1);
    // One millisecond after the first executor's write, yet 20 is stored, because this executor
    // has not written before. Another millisecond later both are within their own second, so 30
    // and 40 are dropped and 20 stays.
    other.OnDownloadProgress(20.0, 1.0);
    EXPECT_EQ(progressAt(), 20u);
    m_clock.Advance(1);
    m_executor.OnDownloadProgress(30.0, 1.0);
    other.OnDownloadProgress(40.0, 1.0);
    EXPECT_EQ(progressAt(), 20u);
}

TEST_F(DownloadStepTest, CreatedElsewhereMovesTheModelFileWhenItSafelyCan)
{
    // Location 5 is what the instrument reports, location 3 what the step asked for. The three
    // blocks differ in what the model holds at location 5.
    const SFileLocation assigned(0, 0, 5);
    const SFileLocation requested = m_target;
    {
        // Nothing at the assigned location: the file follows.
        Run(Steps(Queued(requested, "Bells", m_local)));
        m_listener.Take();
        m_executor.OnDownloadCreated(requested, assigned);
        EXPECT_EQ(FlagAt(assigned), 1);
        EXPECT_EQ(FlagAt(requested), -1);
        EXPECT_FALSE(Model().IsFileListStale());
        EXPECT_EQ(m_listener.Take(), TStepLines{"Partition 0 0 1 Partition cache update: Download 1"});
        // The blocks share one state, so the run is ended and the files are removed before the
        // next one.
        m_state.EndRun();
        Model().ClearFiles();
    }
    {
        // A file of the instrument's own there: only a refresh.
        Model().AddFile(CFile(assigned, "Kept", 0, 1, Kivo::FileStream::CTag(), 0, 0, 0, 0, 0));
        Run(Steps(Queued(requested, "Bells", m_local)));
        m_executor.OnDownloadCreated(requested, assigned);
        EXPECT_EQ(FlagAt(requested), 1);
        // Flag 0 belongs to "Kept", which was added without a transfer flag, so neither file has
        // moved.
        EXPECT_EQ(FlagAt(assigned), 0);
        EXPECT_TRUE(Model().IsFileListStale());
        EXPECT_TRUE(Model().IsDirty());
        EXPECT_FALSE(Model().IsSynchronised());
        m_state.EndRun();
        Model().ClearFiles();
        // The last block expects a list that is not stale, so the mark set in this one must go.
        Model().ClearFileListStale();
    }
    {
        // A later download's placeholder there moves to the first free location, and its
        // step with it.
        Model().AddFile(CFile(SFileLocation(0, 0, 0), "Kept", 0, 1, Kivo::FileStream::CTag(), 0, 0, 0, 0, 0));
        Run(Steps(Queued(requested, "Bells", m_local), Queued(assigned, "Drums", m_local)));
        m_executor.OnDownloadCreated(requested, assigned);
        CPartition::CFile* moved = nullptr;
        ASSERT_EQ(Model().GetFileAtLocation(SFileLocation(0, 0, 1), moved), 0);
        EXPECT_EQ(moved->GetName(), "Drums");
        CPartition::CFile* current = nullptr;
        ASSERT_EQ(Model().GetFileAtLocation(assigned, current), 0);
        EXPECT_EQ(current->GetName(), "Bells");
        // The "Bells" step is already running and no longer in the queue, so the front is the
        // "Drums" step. It must follow its placeholder from 0:0:5 to 0:0:1, as 0:0:0 is taken by
        // "Kept".
        EXPECT_EQ(m_state.m_queue->Front()->m_location, SFileLocation(0, 0, 1));
        EXPECT_FALSE(Model().IsFileListStale());
    }
}

TEST_F(DownloadStepTest, CreatedOnAPlaceholderWithNoFreeLocationRefreshes)
{
    SPartitionInfo info = MakeTable(1)[0];
    // One bank of three locations, all in use: "Bells" at 0, "Drums" at 1 and "Kept" at 2. The
    // location "Bells" would leave does not count as free.
    info.m_bankCount = 1;
    info.m_banks[0].SetLocationCount(3);
    Model().SetDescriptor(info);
    const SFileLocation requested(0, 0, 0);
    const SFileLocation assigned(0, 0, 1);
    Model().AddFile(CFile(SFileLocation(0, 0, 2), "Kept", 0, 1, Kivo::FileStream::CTag(), 0, 0, 0, 0, 0));
    Run(Steps(Queued(requested, "Bells", m_local), Queued(assigned, "Drums", m_local)));
    m_executor.OnDownloadCreated(requested, assigned);
    // Nothing moves beyond the bank; the partition is read again instead.
    EXPECT_EQ(FlagAt(assigned), 1);
    EXPECT_EQ(FlagAt(requested), 1);
    EXPECT_EQ(m_state.m_queue->Front()->m_location, assigned);
    EXPECT_TRUE(Model().IsFileListStale());
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
