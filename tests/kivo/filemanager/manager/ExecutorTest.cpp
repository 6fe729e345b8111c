/*
 * Runs the whole manager against the recording client and checks the order of requests, the
 * reports to the listener and the state left behind. A command changes the model at once and sends
 * its Begin; the steps then go out one by one as replies arrive, followed by End. Drive answers
 * requests with success, or with the status a test gives for a step, and returns the requests
 * sent; tests that must stop halfway call the manager's reply methods themselves. Many tests cover
 * runs that fail or are cancelled, where a recovery re-reads the partition and should leave the
 * manager idle with a Begin count of 0.
 */
#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace Kivo::FileManager::Testing {
namespace {

using TRunLines = std::vector<std::string>;

// Each test starts with files at m_first (0:0:1) and m_second (0:0:2) in partition 0.
class ExecutorTest : public CManagerFixture {
protected:
    void SetUp() override { SynchroniseTwoFiles(); }

    // Looks for a whole line, not a part of one, and says nothing about its position. Tests use it
    // where other reports may come in between.
    bool Has(const TRunLines& lines, const std::string& line) const
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(ExecutorTest, TwoDeletesRunInOneBracket)
{
    ASSERT_EQ(m_manager->Delete({m_first, m_second}), 0);
    // The files leave the model before a single reply has arrived; the requests catch up later.
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetFileCount(), 0u);
    EXPECT_EQ(Drive(), (TRunLines{"Begin 0", "Delete 0:0:1", "Delete 0:0:2", "QueryPartitionState 0", "End 0"}));
    const TRunLines log = m_listener.Take();
    EXPECT_EQ(log.front(), "Partition 0 0 0 Partition cache update: Download 1");
    EXPECT_EQ(log[1], "State -2 1 Busy");
    EXPECT_TRUE(Has(log, "Completed 5 0 Delete completed successfully."));
    EXPECT_EQ(log.back(), "State -2 0 Ready");
    EXPECT_TRUE(m_manager->IsIdle());
    // Begin and End must balance, or the next command would take the partition for open.
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetBeginCount(), 0);
}

TEST_F(ExecutorTest, CommandDuringARunJoinsItBeforeTheStateStep)
{
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    EXPECT_EQ(m_client->TakeCalls(), TRunLines{"Begin 0"});
    // The first run still waits for its Begin reply. The new delete goes in ahead of the state
    // query, so one Begin, one query and one End serve both commands.
    ASSERT_EQ(m_manager->Delete({m_second}), 0);
    // The Begin line was already taken from the client, so the test answers it by hand.
    m_manager->OnBeginSent(0, 0, "");
    EXPECT_EQ(Drive(), (TRunLines{"Delete 0:0:1", "Delete 0:0:2", "QueryPartitionState 0", "End 0"}));
}

TEST_F(ExecutorTest, BatchHoldsTheRun)
{
    ASSERT_TRUE(m_manager->BeginUpdate());
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    // Inside the batch the model already shows the delete, while reports and requests are held
    // back.
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetFileCount(), 1u);
    // The report waits for the end of the batch.
    EXPECT_TRUE(m_listener.Take().empty());
    EXPECT_TRUE(m_client->TakeCalls().empty());
    // Cancelling before anything was sent puts the model back, from 1 file to 2, and needs no
    // request.
    ASSERT_TRUE(m_manager->CancelUpdate());
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetFileCount(), 2u);
    // Every restored partition is reported.
    EXPECT_EQ(m_listener.Take(), (TRunLines{"Partition 0 0 2 Partition cache update: Download 1",
                                            "Partition 1 0 0 Partition cache update: Download 1"}));
    EXPECT_TRUE(m_client->TakeCalls().empty());

    ASSERT_TRUE(m_manager->BeginUpdate());
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    EXPECT_TRUE(m_client->TakeCalls().empty());
    // Ending the batch releases the held steps as an ordinary run.
    ASSERT_TRUE(m_manager->EndUpdate());
    EXPECT_EQ(Drive(), (TRunLines{"Begin 0", "Delete 0:0:1", "QueryPartitionState 0", "End 0"}));
}

TEST_F(ExecutorTest, CancelUpdateDuringARunStopsAfterTheCurrentStep)
{
    ASSERT_EQ(m_manager->Delete({m_first, m_second}), 0);
    m_client->TakeCalls();
    m_manager->OnBeginSent(0, 0, "");
    EXPECT_EQ(m_client->TakeCalls(), TRunLines{"Delete 0:0:1"});
    // The first delete is on its way and cannot be called back, so the cancel takes effect only
    // when its reply arrives.
    EXPECT_TRUE(m_manager->CancelUpdate());
    m_manager->OnDeleteCompleted(0, "");
    // The second delete never goes out; the open partition is re-read and closed.
    EXPECT_EQ(Drive(), (TRunLines{"CancelRequest", "QueryPartitionStateAndFileList 0", "End 0"}));
    EXPECT_TRUE(m_manager->IsIdle());
}

TEST_F(ExecutorTest, FailedDeleteIsRecovered)
{
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    // Status 1 is given to the Delete reply; the other requests succeed. The recovery sends no
    // Begin, because the partition is still open from the first one.
    EXPECT_EQ(Drive({{"Delete", 1}}),
              (TRunLines{"Begin 0", "Delete 0:0:1", "CancelRequest", "QueryPartitionStateAndFileList 0", "End 0"}));
    EXPECT_EQ(m_manager->GetErrorText(), "Delete failed: Bad");
    const TRunLines log = m_listener.Take();
    EXPECT_TRUE(Has(log, "State -2 5 Delete failed: Bad"));
    EXPECT_EQ(log.back(), "State -2 0 Ready");
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetBeginCount(), 0);
}

TEST_F(ExecutorTest, FailureInTheSecondRecoveryGivesUp)
{
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    // Delete fails, the first recovery's re-read fails, the second recovery closes P0.
    Drive({{"Delete", 1}, {"QueryPartitionStateAndFileList", 1}, {"End", -1}});
    EXPECT_EQ(m_manager->GetRequestState(), kStateWaitEnd);
    // A delete that joins the second recovery fails as well.
    ASSERT_EQ(m_manager->Delete({m_second}), 0);
    m_manager->OnEndSent(0, 0, "");
    // The End reply has closed the partition, so the joined delete needs a Begin of its own. Its
    // failure brings no CancelRequest and no third recovery.
    EXPECT_EQ(Drive({{"Delete", 1}}), (TRunLines{"Begin 0", "Delete 0:0:2"}));
    const TRunLines log = m_listener.Take();
    EXPECT_EQ(log.back(), "State -2 6 Unable to handle error.\n\nPlease re-connect the USB-cable and try again.");

    // A new connection makes the manager usable again after it gave up. The error that follows is
    // then reported with state 5 instead of 6.
    m_manager->OnInstrumentConnected();
    m_listener.Take();
    m_manager->OnError("Timeout", "No reply");
    EXPECT_EQ(m_listener.Take(), TRunLines{"State -2 5 Timeout"});
    // The listener gets the short text, while the manager keeps the details.
    EXPECT_EQ(m_manager->GetErrorText(), "No reply");
}

TEST_F(ExecutorTest, RefusedRequestsEndTheRun)
{
    struct SCase {
        const char* refused;
        const char* text;
        const char* last;  // the recovery's end
        bool idle;
    };
    // The End case has to stay last: it leaves the manager not idle, so a case after it would
    // start from a different state.
    const SCase cases[] = {
        {"Begin", "State -2 5 Unable to execute Begin: Busy", "State -2 0 Ready", true},
        {"Delete", "State -2 5 Unable to execute Delete: Busy", "State -2 0 Ready", true},
        // Refused in both recoveries as well.
        {"End", "State -2 5 Unable to execute End: Busy",
         "State -2 6 Unable to handle error (Unable to execute End: Busy).\n\nPlease re-connect the USB-cable and "
         "try again.",
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.refused);
        // Result 3 reads "Busy" in the texts. The refusal lasts until Accept, so it also holds
        // during the recoveries.
        m_client->Refuse(c.refused, 3);
        ASSERT_EQ(m_manager->Delete({m_first}), 0);
        Drive();
        const TRunLines log = m_listener.Take();
        EXPECT_TRUE(Has(log, c.text));
        EXPECT_EQ(log.back(), c.last);
        // "State -2 5 " is 11 characters long, so the rest is the bare error text. In the End case
        // too this is the first failure, not the later text about giving up.
        EXPECT_EQ(m_manager->GetErrorText(), wxString(c.text).substr(11));
        EXPECT_EQ(m_manager->IsIdle(), c.idle);
        m_client->Accept(c.refused);
        // The delete took the file out of the model, and the next case needs it again.
        AddFile(m_first, "Bells");
    }
}

TEST_F(ExecutorTest, StaleListIsReadWithTheState)
{
    m_manager->GetPartition(0).MarkFileListStale();
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    // Replies are given one at a time so that the run stops at the query, before its answer.
    m_manager->OnBeginSent(0, 0, "");
    m_manager->OnDeleteCompleted(0, "");
    EXPECT_EQ(m_client->TakeCalls(), (TRunLines{"Begin 0", "Delete 0:0:1", "QueryPartitionStateAndFileList 0"}));
    EXPECT_EQ(m_manager->GetRequestState(), kStateWaitStateAndList);
    // A reply the manager is not waiting for changes nothing.
    m_manager->OnDeleteCompleted(0, "");
    EXPECT_EQ(m_manager->GetRequestState(), kStateWaitStateAndList);
}

TEST_F(ExecutorTest, CategoryComesBeforeTheName)
{
    // The first argument selects what is set: 3 takes names and categories here, while the tests
    // that pass 1 give names alone.
    ASSERT_EQ(m_manager->SetFileProps(3, {m_first}, wxArrayString(1, wxString("Chimes")), {7}), 0);
    CPartition::CFile* file = nullptr;
    ASSERT_EQ(m_manager->GetPartitionConst(0).GetFileAtLocation(m_first, file), 0);
    EXPECT_EQ(file->GetName(), "Chimes");
    EXPECT_EQ(Drive(), (TRunLines{"Begin 0", "SetCategory 0:0:1 7", "Rename 0:0:1 Chimes", "QueryPartitionState 0",
                                  "End 0"}));
}

TEST_F(ExecutorTest, CommandArgumentChecks)
{
    // 24 characters that take one byte each in the code page but two in UTF-8. The name passes, so
    // the limit is not counted on the 48 UTF-8 bytes.
    const wxString e24(wxUniChar(0xe9), 24);
    struct SCase {
        const char* label;
        TLocations locations;
        wxString name;
        int32_t result;
    };
    const SCase cases[] = {
        {"24 bytes in the code page", {m_first}, e24, 0},
        {"too long", {m_first}, wxString('a', 25), ICommand::kArgumentError},
        {"not in the code page", {m_first}, wxString::FromUTF8("\xe6\x97\xa5"), ICommand::kArgumentError},
        {"two partitions", {m_first, SFileLocation(1, 0, 1)}, "A", ICommand::kSeveralPartitions},
        {"unset part", {SFileLocation(0, -1, 1)}, "A", ICommand::kArgumentError},
        {"index above the table", {SFileLocation(40, 0, 1)}, "A", ICommand::kArgumentError},
        {"unregistered", {SFileLocation(5, 0, 1)}, "A", ICommand::kNotRegistered},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        const wxArrayString names(c.locations.size(), c.name);
        EXPECT_EQ(m_manager->SetFileProps(1, c.locations, names, {}), c.result);
        // The accepted name starts a real run, which has to finish before the next case.
        Drive();
    }
    EXPECT_EQ(m_manager->Delete({SFileLocation(33, 0, 1)}), ICommand::kArgumentError);
    EXPECT_EQ(m_manager->Delete({SFileLocation(5, 0, 1)}), ICommand::kNotRegistered);
    // Drive has used up the requests of the cases above, so this shows that the two rejected
    // deletes sent nothing.
    EXPECT_TRUE(m_client->TakeCalls().empty());
    m_manager->OnDisconnected();
    EXPECT_EQ(m_manager->Delete({m_first}), ICommand::kNotReady);
    EXPECT_EQ(m_manager->GetErrorText(), "Instrument is not ready");
}

}  // namespace
}  // namespace Kivo::FileManager::Testing

namespace Kivo::FileManager::Testing {
namespace {

TEST_F(ExecutorTest, NoRecoveryWithoutThePort)
{
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    // The port goes after Begin was sent. Replies still arrive, but the failed delete is followed
    // by neither CancelRequest nor a re-read, and the manager stays busy until it is told of the
    // disconnection.
    m_client->SetConnected(false);
    EXPECT_EQ(Drive({{"Delete", 1}}), (TRunLines{"Begin 0", "Delete 0:0:1"}));
    EXPECT_EQ(m_manager->GetErrorText(), "Delete failed: Bad");
    EXPECT_FALSE(m_manager->IsIdle());
    m_manager->OnDisconnected();
    EXPECT_FALSE(m_manager->IsAvailable());
}

}  // namespace
}  // namespace Kivo::FileManager::Testing

namespace Kivo::FileManager::Testing {
namespace {

TEST_F(ExecutorTest, ListenerCancelsBetweenSteps)
{
    const wxArrayString names(2, wxString("New"));
    ASSERT_EQ(m_manager->SetFileProps(1, {m_first, m_second}, names, {}), 0);
    // Set after the command was accepted, so the first report after the Begin reply picks it up
    // and no Rename goes out. The partition is open by then and has to be read again and closed.
    m_listener.m_cancel = 1;
    // The recovery's own progress reports cannot cancel it.
    EXPECT_EQ(Drive(), (TRunLines{"Begin 0", "CancelRequest", "QueryPartitionStateAndFileList 0", "End 0"}));
    // The manager keeps the long text; the listener's state line just says "Cancelled".
    EXPECT_EQ(m_manager->GetErrorText(), "Operation was cancelled by user");
    const TRunLines log = m_listener.Take();
    EXPECT_TRUE(Has(log, "State -2 5 Cancelled"));
    EXPECT_EQ(log.back(), "State -2 0 Ready");
}

}  // namespace
}  // namespace Kivo::FileManager::Testing

namespace Kivo::FileManager::Testing {
namespace {

// A Begin or End that fails, also the End that closes the run, is followed by a re-read of
// its partition; then the Begin count is 0 and the next command runs with its own Begin.
TEST_F(ExecutorTest, FailedBeginOrEndIsRecovered)
{
    const std::string timeOut = "Timeout: No reply from synth";
    // One failing step with the requests its recovery should send, starting at CancelRequest, and
    // the report of the failure.
    struct SCase {
        const char* step;
        int32_t status;  // the reply's status; -1: none comes, the client reports a time-out
        TRunLines recovery;
        std::string failure;
        bool focus = false;  // a run that changes nothing in the model beforehand
    };
    // Whether the recovery starts with Begin depends on whether the partition counts as open. A
    // Begin that failed or got no answer did not open it, so it is sent again.
    const SCase cases[] = {
        {"Begin", 1, {"CancelRequest", "Begin 0", "QueryPartitionStateAndFileList 0", "End 0"},
         "State -2 5 Begin failed: Bad"},
        {"Begin", -1, {"CancelRequest", "Begin 0", "QueryPartitionStateAndFileList 0", "End 0"},
         "State -2 5 " + timeOut},
        // The client closed the partition on the refused End: it is opened again.
        {"End", 1, {"CancelRequest", "Begin 0", "QueryPartitionStateAndFileList 0", "End 0"},
         "State -2 5 End failed: Bad"},
        // No answer: the partition may still be open.
        {"End", -1, {"CancelRequest", "QueryPartitionStateAndFileList 0", "End 0"}, "State -2 5 " + timeOut},
        {"Begin", 1, {"CancelRequest", "Begin 0", "QueryPartitionStateAndFileList 0", "End 0"},
         "State -2 5 Begin failed: Bad", true},
        {"End", -1, {"CancelRequest", "QueryPartitionStateAndFileList 0", "End 0"}, "State -2 5 " + timeOut, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.status) + (c.focus ? " focus" : ""));
        ASSERT_EQ(c.focus ? m_manager->SetFocus(m_first) : m_manager->Delete({m_first}), 0);
        // With status -1 Drive stops at the unanswered request. With status 1 it runs on through
        // the recovery to the end.
        TRunLines calls = Drive({{c.step, c.status}});
        if (c.status == -1) {
            ASSERT_EQ(calls.back(), std::string(c.step) + " 0");
            // Plays the client's time-out. The next Drive then returns the recovery alone.
            m_manager->OnError(timeOut, timeOut);
            calls = Drive();
        } else {
            // Cuts off the requests before the recovery, so both kinds of case compare with the
            // same list. If no CancelRequest was sent the result is empty and the check fails.
            calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), "CancelRequest"));
        }
        EXPECT_EQ(calls, c.recovery);
        const TRunLines log = m_listener.Take();
        EXPECT_TRUE(Has(log, c.failure));
        EXPECT_TRUE(Has(log, "Completed 1 0 End completed successfully."));
        EXPECT_EQ(log.back(), "State -2 0 Ready");
        EXPECT_TRUE(m_manager->IsIdle());
        EXPECT_EQ(m_manager->GetPartitionConst(0).GetBeginCount(), 0);

        ASSERT_EQ(m_manager->Delete({m_second}), 0);
        // A new Begin shows that the recovery left no partition counted as open.
        EXPECT_EQ(m_client->TakeCalls(), TRunLines{"Begin 0"});
        m_manager->OnBeginSent(0, 0, "");
        Drive();
        EXPECT_TRUE(m_manager->IsIdle());
        EXPECT_EQ(m_manager->GetPartitionConst(0).GetBeginCount(), 0);
        m_listener.Take();
        // Puts both files back for the next case, since the deletes removed them from the model.
        AddFile(m_first, "Bells");
        AddFile(m_second, "Drums");
    }

    // Without the port nothing follows the failed End.
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    m_client->SetConnected(false);
    EXPECT_EQ(Drive({{"End", 1}}), (TRunLines{"Begin 0", "Delete 0:0:1", "QueryPartitionState 0", "End 0"}));
    // The last report stays at state 5: without a recovery there is no return to "Ready".
    EXPECT_EQ(m_listener.Take().back(), "State -2 5 End failed: Bad");
}

}  // namespace
}  // namespace Kivo::FileManager::Testing

namespace Kivo::FileManager::Testing {
namespace {

// A run that ends early with nothing open or stale still returns to idle ("Ready"), so the
// next command is taken.
TEST_F(ExecutorTest, EarlyEndWithNothingToReadAgainLeavesTheManagerIdle)
{
    // Cancelled at the report after its last step.
    ASSERT_EQ(m_manager->SetFocus(m_first), 0);
    m_manager->OnBeginSent(0, 0, "");
    m_manager->OnSetFocusCompleted(0, "");
    EXPECT_EQ(m_client->TakeCalls(), (TRunLines{"Begin 0", "SetFocus 0:0:1", "End 0"}));
    // Set just before the End reply, so it is seen only at the report after the last step. The
    // partition is closed by then, which is why CancelRequest goes out alone.
    m_listener.m_cancel = 1;
    m_manager->OnEndSent(0, 0, "");
    m_listener.m_cancel = 0;
    TRunLines log = m_listener.Take();
    EXPECT_TRUE(Has(log, "State -2 5 Cancelled"));
    EXPECT_EQ(log.back(), "State -2 0 Ready");
    EXPECT_TRUE(m_manager->IsIdle());
    EXPECT_EQ(m_client->TakeCalls(), TRunLines{"CancelRequest"});

    // A failed switch of invalidation notices, a run without a bracket.
    ASSERT_EQ(m_manager->AddCallback(0, &m_listener), 0);
    ASSERT_EQ(m_manager->DisableInvalidation(), 0);
    EXPECT_EQ(Drive({{"InvalidateEnable", 1}}), (TRunLines{"InvalidateEnable 0 0", "CancelRequest"}));
    log = m_listener.Take();
    EXPECT_TRUE(Has(log, "State -2 5 Unable to send InvalidateEnable: 1"));
    EXPECT_EQ(log.back(), "State -2 0 Ready");
    EXPECT_TRUE(m_manager->IsIdle());

    // A Begin sent at once shows that the manager took the command as idle.
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    EXPECT_EQ(m_client->TakeCalls(), TRunLines{"Begin 0"});
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
