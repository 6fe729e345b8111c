// The notifiers: per-partition fan-out, the distinct-listener state reports, and the
// protocol manager's connection to the progress object.
#include <gtest/gtest.h>

#include "kivo/protocolmanager/Notifyer.h"
#include "tests/support/FileCallbackRecorder.h"

using PMTest::CRecorder;
using Calls = std::vector<std::string>;

namespace {

// Records what the protocol manager's notifier passes on. Texts go to m_calls, marked "status" or
// "box", and progress goes to m_records; m_cancel is the answer that SetPercent gives, as if the
// user had pressed Cancel.
class CProgress : public Kivo::ProtocolManager::IProgress {
public:
    void SetStatusText(const wxString& text) override { m_calls.push_back("status " + text.ToStdString()); }
    void ShowError(const wxString& message, const wxString& caption) override
    {
        m_calls.push_back("box " + caption.ToStdString() + ": " + message.ToStdString());
    }
    void EnableCancel(bool) override {}
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord& r) override
    {
        m_records.push_back(r);
        return m_cancel;
    }
    bool m_cancel = false;
    Calls m_calls;
    std::vector<Kivo::ProtocolManager::SProgressRecord> m_records;
};

// The command is fixed at 5, which is why the recorded lines begin with it: Result(6, 0, ...)
// appears as "completed 5 0 6", meaning command, kind and partition.
Kivo::FileManager::SCommandResult Result(int32_t partition, int32_t kind, const char* text)
{
    Kivo::FileManager::SCommandResult r;
    r.m_command = 5;
    r.m_kind = kind;
    r.m_location = {partition, 0, 1};
    r.m_text = text;
    return r;
}

}  // namespace

TEST(Notifyer, StateReachesEachListenerOnceAtItsFirstSlot)
{
    // The listener sits in slots 3 and 7, and OnState carries two states: 1 for the addressed
    // partition and 9 for the others. It hears one report, under its first slot 3. Addressing 3
    // therefore gives 1, while addressing 7 gives 9, although the listener is in slot 7 too.
    const struct {
        int32_t partition;
        Calls expected;
    } cases[] = {
        {3, {"statetext 3 1 Busy"}},
        {7, {"statetext 3 9 Busy"}},
        {-2, {"statetext 3 9 Busy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partition);
        // A new notifier and recorder for each case, so one case's report cannot count in the
        // next.
        Kivo::FileManager::CNotifyer notifyer;
        CRecorder listener;
        ASSERT_EQ(0, notifyer.AddListener(3, &listener));
        ASSERT_EQ(0, notifyer.AddListener(7, &listener));
        notifyer.OnState(c.partition, 1, 9, "Busy");
        EXPECT_EQ(c.expected, listener.m_calls);
    }
}

TEST(Notifyer, StateTextForAllReachesEveryListenerOnce)
{
    Kivo::FileManager::CNotifyer notifyer;
    CRecorder a("a"), b("b");
    notifyer.AddListener(5, &a);
    notifyer.AddListener(2, &b);
    notifyer.AddListener(2, &b);
    notifyer.AddListener(9, &a);
    // Partition -2 addresses all slots, but a listener is called once however many it holds: a
    // hears it as slot 5 and not again as 9, and b once despite being added to slot 2 twice.
    notifyer.OnStateText(-2, 0, "Ready");
    // A real partition number reaches that slot alone, so b hears nothing of this. Slot 40 does
    // not exist, and its text is dropped.
    notifyer.OnStateText(9, 3, "Instrument connected.");
    notifyer.OnStateText(40, 3, "nowhere");
    EXPECT_EQ((Calls{"a: statetext 5 0 Ready", "a: statetext 9 3 Instrument connected."}), a.m_calls);
    EXPECT_EQ(Calls{"b: statetext 2 0 Ready"}, b.m_calls);
}

TEST(Notifyer, PerPartitionEventsReachThatSlotInOrder)
{
    Kivo::FileManager::CNotifyer notifyer;
    CRecorder a("a"), b("b");
    notifyer.AddListener(4, &a);
    notifyer.AddListener(4, &b);
    notifyer.AddListener(4, &a);  // twice: receives twice
    notifyer.AddListener(6, &b);
    // Unlike the state reports, events of one partition are not reduced to distinct listeners: a
    // is in slot 4 twice and gets the line twice.
    notifyer.OnStarted(4, 2, "Downloading x...");
    notifyer.OnCompleted(Result(6, 0, "Delete completed successfully."));
    Kivo::FileManager::SPartitionInfo info;
    info.m_name = "Piano";
    Kivo::Protocol::FileTransfer::CFileMap files;
    notifyer.OnPartitionState(6, 0, info, files, "ok", 1);
    Kivo::Protocol::FileTransfer::CFile file;
    file.SetName("Grand");
    notifyer.OnFileUpdated(4, file);
    EXPECT_EQ((Calls{"a: started 4 2 Downloading x...", "a: started 4 2 Downloading x...", "a: file 4 Grand",
                     "a: file 4 Grand"}),
              a.m_calls);
    EXPECT_EQ((Calls{"b: started 4 2 Downloading x...", "b: completed 5 0 6 Delete completed successfully.",
                     "b: partstate 6 0 Piano 0 ok 1", "b: file 4 Grand"}),
              b.m_calls);
    // Double entries count, so a, b and a make 3.
    EXPECT_EQ(3, notifyer.GetListenerCount(4));
    EXPECT_EQ(1, notifyer.GetListenerCount(6));
    EXPECT_EQ(0, notifyer.GetListenerCount(5));
}

// Takes itself, and optionally another listener, out of a slot when it hears a partition state.
class CLeaving : public CRecorder {
public:
    CLeaving(Kivo::FileManager::CNotifyer& notifyer, std::string name) : CRecorder(std::move(name)), m_notifyer(notifyer)
    {
    }
    void OnPartitionState(int32_t partition, int32_t kind, const Kivo::FileManager::SPartitionInfo& info,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                          int32_t fromCache) override
    {
        // Recorded before the removal, so the listener's own last call still shows in its log.
        CRecorder::OnPartitionState(partition, kind, info, files, text, fromCache);
        // Runs while the notifier is going through this very slot, so the removal changes the list
        // that is being walked. The remaining listeners must still get their turn, none skipped.
        m_notifyer.RemoveListener(partition, this);
        if (m_other)
            m_notifyer.RemoveListener(partition, m_other);
    }
    // Optional second listener to take out; null means that only this one leaves.
    Kivo::FileManager::ICallback* m_other = nullptr;

private:
    // Held by reference, so the notifier must outlive the listener; the test declares it first for
    // that.
    Kivo::FileManager::CNotifyer& m_notifyer;
};

TEST(Notifyer, ListenersLeaveTheirSlotsEvenWhileTheyAreCalled)
{
    Kivo::FileManager::CNotifyer notifyer;
    CLeaving a(notifyer, "a");
    CRecorder b("b"), c("c");
    notifyer.AddListener(4, &a);
    notifyer.AddListener(4, &b);
    notifyer.AddListener(4, &c);
    notifyer.AddListener(5, &a);
    a.m_other = &c;  // removed by a before its turn: not called
    Kivo::FileManager::SPartitionInfo info;
    info.m_name = "Piano";
    // The slot holds a, b and c. a removes itself and c during its own call, so b, which stands
    // between them, is the only other one still called.
    notifyer.OnPartitionState(4, 0, info, {}, "ok", 0);
    EXPECT_EQ((Calls{"a: partstate 4 0 Piano 0 ok 0"}), a.m_calls);
    EXPECT_EQ((Calls{"b: partstate 4 0 Piano 0 ok 0"}), b.m_calls);
    EXPECT_TRUE(c.m_calls.empty());
    EXPECT_EQ(1, notifyer.GetHeldListenerCount(4));
    // Removal works per partition: a left slot 4 but is still held in slot 5.
    EXPECT_EQ(1, notifyer.GetHeldListenerCount(5));
    // The count of ever added stays: the partition stays watched.
    EXPECT_EQ(3, notifyer.GetListenerCount(4));
    // Slot 4 now reaches b alone and slot 5 still reaches a, so a's log gains only the line for 5.
    notifyer.OnStarted(4, 2, "x");
    notifyer.OnStarted(5, 2, "y");
    EXPECT_EQ((Calls{"a: partstate 4 0 Piano 0 ok 0", "a: started 5 2 y"}), a.m_calls);
    EXPECT_EQ(0, notifyer.RemoveListener(4, &b));
    EXPECT_EQ(0, notifyer.RemoveListener(4, &b));  // not held: nothing to do
    // Removing a listener that is not held counts as success, but a partition outside the slots is
    // refused with 5, as in AddListener.
    EXPECT_EQ(5, notifyer.RemoveListener(32, &b));
    EXPECT_EQ(0, notifyer.GetHeldListenerCount(4));
}

TEST(Notifyer, PartitionsOutsideTheSlotsReachNobody)
{
    Kivo::FileManager::CNotifyer notifyer;
    CRecorder a;
    // Valid slots run from 0 to 31. The -2 that addresses all partitions in a state report is no
    // slot that a listener can be added to.
    for (int32_t p : {32, -1, -2, 1000})
        EXPECT_EQ(5, notifyer.AddListener(p, &a));
    // A null listener is refused even for a valid slot, with the same code 5.
    EXPECT_EQ(5, notifyer.AddListener(0, nullptr));
    EXPECT_EQ(0, notifyer.AddListener(0, &a));
    EXPECT_EQ(0, notifyer.AddListener(31, &a));
    for (int32_t p : {-1, 32, 40}) {
        notifyer.OnStarted(p, 2, "x");
        // With nobody to ask, the answer is 0, which means do not cancel.
        EXPECT_EQ(0, notifyer.OnProgress(p, 2, {}));
        notifyer.OnCompleted(Result(p, 0, "x"));
        notifyer.OnFileUpdated(p, {});
        EXPECT_EQ(0, notifyer.GetListenerCount(p));
    }
    EXPECT_TRUE(a.m_calls.empty());
    // The calls for bad partitions left the counts of the valid slots alone, here checked at the
    // upper end.
    EXPECT_EQ(1, notifyer.GetListenerCount(31));
}

TEST(Notifyer, ProgressAsksEveryListenerAndTheProgressObject)
{
    const struct {
        int32_t firstCancels;
        bool userCancels;
        // The expected answer is 1 as soon as either side cancels, and it stays 1 when both do.
        int32_t answer;
    } cases[] = {{0, false, 0}, {1, false, 1}, {0, true, 1}, {1, true, 1}};
    for (const auto& c : cases) {
        CProgress progress;
        progress.m_cancel = c.userCancels;
        Kivo::ProtocolManager::CNotifyer notifyer(&progress);
        CRecorder a("a"), b("b");
        a.m_cancel = c.firstCancels;
        notifyer.AddListener(1, &a);
        notifyer.AddListener(1, &b);
        // The record for the progress object takes four of these values: 40.0 as the percentage,
        // true as the validity of the estimate, 3.5 as the remaining time and 480.0 as the rate.
        // The first value, 12.5, must not end up as the percentage.
        Kivo::FileManager::SQueueProgress p{12.5, 40.0, true, 3.5, 480.0};
        EXPECT_EQ(c.answer, notifyer.OnProgress(1, 2, p));
        // Both listeners and the progress object are asked even when the first has already
        // cancelled; the notifier may not stop at the first 1, or the others would miss a progress
        // step.
        EXPECT_EQ(1u, a.m_calls.size());
        EXPECT_EQ(1u, b.m_calls.size());
        ASSERT_EQ(1u, progress.m_records.size());
        const auto& r = progress.m_records[0];
        EXPECT_EQ(40.0, r.m_percent);
        EXPECT_EQ(480.0, r.m_rate);
        EXPECT_TRUE(r.m_estimateValid);
        EXPECT_EQ(3.5, r.m_remaining);
        EXPECT_EQ(2, r.m_command);
    }
}

TEST(Notifyer, ErrorsReachTheProgressObjectAndChain)
{
    CProgress progress;
    Kivo::ProtocolManager::CNotifyer notifyer(&progress);
    CRecorder a;
    notifyer.AddListener(0, &a);
    Kivo::FileManager::SPartitionInfo info;
    Kivo::Protocol::FileTransfer::CFileMap files;
    // Kind 0 is no error, so its text must not become the last error.
    notifyer.OnPartitionState(0, 0, info, files, "fine", 0);
    EXPECT_TRUE(notifyer.GetLastError().empty());
    // Kind 2 is kept as the last error without a box. The state text 6 after it puts its own text
    // in front and shows both in a single box, so the user sees the cause below the outcome.
    notifyer.OnPartitionState(0, 2, info, files, "Partition state failed", 0);
    notifyer.OnStateText(-2, 6, "Synchronization failed.");
    EXPECT_EQ(Calls{"box Error: Synchronization failed.\n\nError: Partition state failed"}, progress.m_calls);
    EXPECT_EQ("Synchronization failed.\n\nError: Partition state failed", notifyer.GetLastError());

    progress.m_calls.clear();
    // State 5 goes to the status line instead of a box, and its text replaces the earlier chain
    // rather than joining it.
    notifyer.OnState(0, 5, 0, "Transfer failed");
    notifyer.OnStateText(0, 1, "Busy");  // other states report nothing more
    EXPECT_EQ(Calls{"status Transfer failed"}, progress.m_calls);
    EXPECT_EQ("Transfer failed", notifyer.GetLastError());

    // The kind decides, not the method called: a result of kind 0 leaves the last error as it was,
    // and one of kind 2 replaces it.
    notifyer.OnCompletedWithError(Result(0, 0, "Delete completed successfully."));
    EXPECT_EQ("Transfer failed", notifyer.GetLastError());
    notifyer.OnCompletedWithError(Result(0, 2, "Delete failed: Busy"));
    EXPECT_EQ("Delete failed: Busy", notifyer.GetLastError());
    // The listeners of the partition get the failed result as well, in the ordinary "completed"
    // form.
    EXPECT_EQ("completed 5 2 0 Delete failed: Busy", a.m_calls.back());
}
