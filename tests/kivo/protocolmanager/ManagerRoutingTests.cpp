// The file manager's notifications through the protocol manager: as queue steps, as run
// flags, on the instrument's display; change notices; the mode-3 download question.
#include "tests/support/ManagerTestUtil.h"

#include "kivo/product/Check.h"
#include "kivo/product/Partition.h"
#include "kivo/protocolmanager/FTQueueEntries.h"
#include "kivo/protocolmanager/Feature.h"
#include "tests/support/FileCallbackRecorder.h"

using namespace PMTest;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::ProtocolManager::CInvalidate;
using Kivo::ProtocolManager::CManager;

namespace {

class ManagerRouting : public CManagerFixture {
protected:
    // The listener is added after the synchronisation and so hears nothing of it. The mask of 10
    // leaves the display out, which means the entries run without waiting for the instrument. A
    // failed ASSERT here leaves this helper, not the test that called it.
    void Connected(uint32_t mask = 10)
    {
        Make(mask);
        Synchronise();
        m_frame.Take();
        ASSERT_EQ(0, m_pm->AddCallback(1, &m_listener));
        Fm().m_calls.clear();
    }
    CRecorder m_listener;
};

// A backup feature whose file-manager notifications are recorded.
class CListeningBackup : public Kivo::FileManager::Feature::IBackupFeature {
public:
    void OnState(int32_t p, int32_t s, int32_t d, const wxString& t) override { m_rec.OnState(p, s, d, t); }
    void OnStateText(int32_t p, int32_t s, const wxString& t) override { m_rec.OnStateText(p, s, t); }
    void OnStarted(int32_t p, int32_t c, const wxString& t) override { m_rec.OnStarted(p, c, t); }
    int32_t OnProgress(int32_t p, int32_t c, const Kivo::FileManager::SQueueProgress& q) override
    {
        // The recorder's return value is passed on, because the progress notification is the one
        // here that gives its sender an answer.
        return m_rec.OnProgress(p, c, q);
    }
    void OnCompleted(const Kivo::FileManager::SCommandResult& r) override { m_rec.OnCompleted(r); }
    void OnPartitionState(int32_t p, int32_t k, const Kivo::FileManager::SPartitionInfo& i,
                          const Kivo::Protocol::FileTransfer::CFileMap& f, const wxString& t, int32_t c) override
    {
        m_rec.OnPartitionState(p, k, i, f, t, c);
    }
    void OnFileUpdated(int32_t p, const Kivo::Protocol::FileTransfer::CFile& f) override { m_rec.OnFileUpdated(p, f); }
    // The feature's own controls do nothing and record nothing, so the recorded list holds
    // file-manager notifications alone.
    void OnCancel() override {}
    void OnError(const Kivo::ProtocolManager::SQueueError&) override {}
    void OnProtocolManagerReady() override {}
    void OnResume() override {}
    int32_t StartBackup() override { return 0; }
    int32_t Restore() override { return 0; }
    int32_t StartRestore(const wxString&) override { return 0; }

    CRecorder m_rec;
    // Another name for the recorder's list, so tests read it as they do with the plain listener.
    // It must stay below m_rec, since members are initialised in the order of their declaration.
    std::vector<std::string>& m_calls = m_rec.m_calls;
};

// A content check that passes or fails as told, with the kind given.
class CFixedCheck : public Kivo::Product::CCheck {
public:
    CFixedCheck(int32_t kind, bool passes) : CCheck(kind, "fixed check"), m_passes(passes) {}
    // The check is added to the model's list as a temporary, so the list has to work on a copy.
    // Copying the whole object keeps the verdict as well as the kind.
    CCheck* Clone() const override { return new CFixedCheck(*this); }
    // Files and partitions get the same verdict, so the outcome does not depend on which of the
    // two questions a check of the given kind is asked.
    bool CheckFile(const Kivo::Product::IInstrumentFile&) override { return m_passes; }
    bool CheckPartition(const Kivo::Product::IPartitionFiles&) override { return m_passes; }

private:
    bool m_passes;
};

}  // namespace

// Outside a run the listener hears a ready state at once. During a run it becomes a step at the
// end of the queue, so the listener learns of it after the work that was already waiting.
TEST_F(ManagerRouting, ReadyStateIsAQueueStepDuringARun)
{
    Connected();
    m_pm->OnState(1, 0, 0, "idle now");
    EXPECT_EQ(Log{"statetext 1 0 idle now"}, m_listener.m_calls);
    m_listener.m_calls.clear();

    auto queue = std::make_unique<Kivo::ProtocolManager::CQueue>();
    queue->Push(new Kivo::ProtocolManager::CFTReqErase(&Fm(), 1));
    queue->Push(new Kivo::ProtocolManager::CFTReqErase(&Fm(), 2));
    m_pm->StartQueue(std::move(queue), true);
    // The second erase waits in the queue, so the first one's ready state is delivered after it.
    m_pm->OnState(1, 0, 0, "first");
    EXPECT_EQ((Log{"Erase 1", "Erase 2"}), Fm().m_calls);
    EXPECT_TRUE(m_listener.m_calls.empty());
    // This ends the second erase. Nothing but the two held-back notifications is left in the queue
    // then, and they arrive in the order in which they were reported.
    m_pm->OnState(1, 0, 0, "second");
    EXPECT_EQ((Log{"statetext 1 0 first", "statetext 1 0 second"}), m_listener.m_calls);
}

// The completion sets the result and the ready state ends the run, so the two have to come in this
// order. The numbers are not the same on both sides: kind 1, cancelled, gives 2, and kind 4,
// failed, gives 1.
TEST_F(ManagerRouting, CompletionsSetTheRunResult)
{
    Connected();
    const struct {
        int32_t kind;
        const char* idle;
    } cases[] = {{0, "idle 0"}, {1, "idle 2"}, {4, "idle 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        m_pm->Delete({SFileLocation(1, 0, 1)});
        Kivo::FileManager::SCommandResult result;
        result.m_kind = c.kind;
        m_pm->OnCompleted(result);
        m_pm->OnState(1, 0, 0, "");
        const Log log = m_frame.Take();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(c.idle, log.back());
    }
}

TEST_F(ManagerRouting, DisplayShowsTheCommandAndItsProgress)
{
    Connected(14);
    // Synchronising has already put texts on the display, so the check counts from here. One more
    // text is expected in all: the start of the command writes it, and the progress report does
    // not write it again.
    const int texts = m_sim.GetUIRecord().texts;
    m_pm->OnStarted(1, 2, "send");
    Kivo::FileManager::SQueueProgress progress;
    progress.m_totalPercent = 42.7;
    m_pm->OnProgress(1, 2, progress);
    Settle();
    EXPECT_EQ(texts + 1, m_sim.GetUIRecord().texts);
    // The display gets a wording of its own for the command, while the listener below still
    // receives the original "send". The percentage is cut off and not rounded: 42.7 becomes 42 in
    // both places.
    EXPECT_EQ("Downloading...", S(m_sim.GetUIRecord().lastText));
    EXPECT_EQ(42, m_sim.GetUIRecord().lastProgress);
    EXPECT_EQ((Log{"started 1 2 send", "progress 1 2 42"}), m_listener.m_calls);
}

// The batch becomes one step per entry, in the given order, with the whole partition between the
// two files. The last request names 1.0.1 again together with 1.0.2.
TEST_F(ManagerRouting, InvalidationBatchOrderAndRefusalWhileBusy)
{
    Connected();
    std::vector<CInvalidate::SEntry> entries(3);
    entries[0].m_location = SFileLocation(1, 0, 1);
    entries[1].m_wholePartition = true;
    entries[1].m_location = SFileLocation(3, -1, -1);
    entries[2].m_location = SFileLocation(1, 0, 2);
    EXPECT_TRUE(m_pm->OnInvalidate(entries));
    EXPECT_EQ(CManager::kRunning, m_pm->GetState());
    // A batch offered during a run is refused with false. Nothing of it may be queued, which the
    // list of exactly three calls below confirms.
    EXPECT_FALSE(m_pm->OnInvalidate(entries));
    // The first request went out when the batch started, so two answers are enough to release the
    // other two. The third is then still waiting for its own.
    m_pm->OnState(-2, 0, 0, "");
    m_pm->OnState(-2, 0, 0, "");
    EXPECT_EQ((Log{"GetFileInfo [1.0.1]", "GetPartitionState 3", "GetFileInfo [1.0.1 1.0.2]"}), Fm().m_calls);
    // Started quietly: no busy report.
    const Log log = m_frame.Take();
    EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "busy"));
}

// A feature may report that it is ready after the link has gone. The call must still return 0 and
// stay silent towards the frame, since there is nothing left to start.
TEST_F(ManagerRouting, FeatureReadyAfterTheInstrumentWentAway)
{
    Connected();
    m_sim.Unplug();
    Rescan();
    m_frame.Take();
    EXPECT_EQ(0, m_pm->OnFeatureReady(4));
    EXPECT_TRUE(m_frame.log.empty());
}

// The question depends on what comparing the files leaves to be done. With m_cmpKeep above 0 the
// user may go on or cancel, and cancelling returns 3. With 0 the box merely informs, and the
// result is 2, the answer the comparison gave.
TEST_F(ManagerRouting, DownloadQuestionInModeThree)
{
    Connected();
    Fm().m_checkText = "1 file is already there.";
    Kivo::FileManager::CLocalFileCollection files;
    files.Add("/nowhere/a.wav");
    files.Add("/nowhere/b.wav");
    Kivo::FileManager::SDownloadDestination to{SFileLocation(1, -1, -1), 0};
    const struct {
        int keep;
        int answer;
        int32_t result;
        std::string box;
    } cases[] = {
        {1, wxCANCEL, 3, "box Download: 1 file is already there."},
        {0, wxOK, 2, "box Download: 1 file is already there."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        Fm().m_cmpKeep = c.keep;
        Fm().m_answers["CmpFiles"] = c.keep == 0 ? 2 : 0;
        // The answer has to be waiting before the call, because the box is shown from inside
        // Download.
        m_frame.answers.push_back(c.answer);
        Fm().m_calls.clear();
        EXPECT_EQ(c.result, m_pm->Download(to, files, 3));
        const Log log = m_frame.Take();
        ASSERT_EQ(2u, log.size());
        EXPECT_EQ(c.box, log[1]);
        // The style may carry other bits, such as an icon, so both sides are reduced to the two
        // buttons. The cast gives them the same type.
        EXPECT_EQ(c.keep > 0 ? long(wxOK | wxCANCEL) : long(wxOK), m_frame.styles.back() & (wxOK | wxCANCEL));
        EXPECT_TRUE(m_pm->IsIdle());
    }
}

// The report and the file manager's own partition carry different names on purpose. The listener
// must receive "Working", the file manager's copy, and not the descriptor that came with the
// report.
TEST_F(ManagerRouting, PartitionStateReachesTheListenersAsTheWorkingCopy)
{
    Connected();
    // The reported index is 1, so the list has to hold at least two partitions for it to be valid.
    Fm().m_partitionCount = 2;
    Kivo::FileManager::SPartitionInfo working;
    working.m_index = 1;
    working.m_name = "Working";
    Fm().m_partition.SetDescriptor(working);
    Kivo::FileManager::SPartitionInfo reported;
    reported.m_index = 1;
    reported.m_name = "Reported";
    const Kivo::Protocol::FileTransfer::CFileMap files;
    // From the cache: no checks, and the flag is cleared on the way.
    m_pm->OnPartitionState(1, 0, reported, files, "cached", 1);
    EXPECT_EQ(Log{"partstate 1 0 Working 0 cached 0"}, m_listener.m_calls);
    // A failed refresh marks the run failed.
    m_listener.m_calls.clear();
    m_pm->Delete({SFileLocation(1, 0, 1)});
    m_pm->OnPartitionState(1, 3, reported, files, "bad", 0);
    // The run closes with an ordinary ready state, so the "idle 1" below can come from nothing but
    // the failed partition state before it.
    m_pm->OnState(1, 0, 0, "");
    const Log log = m_frame.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("idle 1", log.back());
}

TEST_F(ManagerRouting, AnActiveFeatureHearsStatesAsTextOnly)
{
    using Kivo::ProtocolManager::kFeatureBackup;
    Make(10, kFeatureBackup);
    Synchronise();
    ASSERT_EQ(0, m_pm->AddCallback(1, &m_listener));
    auto owned = std::make_unique<CListeningBackup>();
    // Ownership moves to the feature handler below. This plain pointer remains for reading the
    // records and is good for as long as the handler keeps the feature.
    CListeningBackup* feature = owned.get();
    m_pm->GetFeatureHandler().SetFeature(kFeatureBackup, std::move(owned));
    m_pm->GetFeatureHandler().OnFeatureStarted(feature);
    ASSERT_TRUE(m_pm->GetFeatureHandler().IsAnyActive());
    // Starting the feature may already have led to notifications, so both lists begin empty for
    // the two states under test.
    feature->m_calls.clear();
    m_listener.m_calls.clear();
    // Ready outside a queue, and an error.
    m_pm->OnState(1, 0, 4, "ready");
    m_pm->OnState(1, 5, 6, "broken");
    // The third number of a state, 4 and 6 here, does not reach the feature, which gets partition,
    // state and text. While a feature is active it takes the place of the ordinary listener, whose
    // list stays empty.
    EXPECT_EQ((Log{"statetext 1 0 ready", "statetext 1 5 broken"}), feature->m_calls);
    EXPECT_TRUE(m_listener.m_calls.empty());
}

TEST_F(ManagerRouting, ContentChecksGiveTheirVerdicts)
{
    // The second partition of the list is the model's "Piano".
    m_fmFactory.partitionNames = {"Program", "Piano"};
    Connected();
    Fm().m_partitionCount = 2;
    // Position 1 matches the reported index further down. The name is checked first, because
    // checks put on another partition would leave the expected verdicts without meaning.
    Kivo::Product::SPartition* model = Kivo::Product::GetCurrentProduct()->GetPartitionAt(1);
    ASSERT_EQ("Piano", S(model->GetName()));
    Kivo::FileManager::SPartitionInfo reported;
    reported.m_index = 1;
    const Kivo::Protocol::FileTransfer::CFileMap files;
    using Kivo::Product::CCheck;
    // The verdict is the last number of the "check" line: 0 for passed, 1 for failed and 2 for a
    // failed file version. The second case shows that a failure as such keeps the dependency
    // information; it is the kind of the check that makes the difference.
    const struct {
        const char* name;
        int32_t kind;
        bool passes;
        std::string heard;
        bool dependencyKept;
    } cases[] = {
        {"passed", CCheck::kFileVersion, true, "check 1 0", true},
        {"failed", CCheck::kFileCount, false, "check 1 1", true},
        {"failed on a file's version", CCheck::kFileVersion, false, "check 1 2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The model's partition is shared by all cases, so the check of the previous one has to go
        // first. The dependency flag is set again for the same reason, as a case may have cleared
        // it.
        model->m_checks.Clear();
        model->m_checks.Add(CFixedCheck(c.kind, c.passes));
        Fm().m_partition.GetBanks().SetDependencyFlag(true);
        // The last argument is 0, a state that does not come from the cache. With 1, as in
        // PartitionStateReachesTheListenersAsTheWorkingCopy, the checks would be skipped and there
        // would be no verdict to compare.
        m_pm->OnPartitionState(1, 0, reported, files, "", 0);
        EXPECT_EQ(Log{c.heard}, m_frame.Take());
        // The working copy loses its dependency information when it cannot be trusted.
        EXPECT_EQ(c.dependencyKept, Fm().m_partition.GetBanks().HasDependencyFlag());
    }
}
