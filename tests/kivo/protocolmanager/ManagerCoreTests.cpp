// The protocol manager's queue control, its queue results and its queries.
#include "tests/support/ManagerTestUtil.h"

#include <map>

#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/FTQueueEntries.h"
#include "kivo/protocolmanager/TextMeasurer.h"
#include "kivo/protocolmanager/UIQueueEntries.h"

using namespace PMTest;
using Kivo::ProtocolManager::CFTReqDelete;
using Kivo::ProtocolManager::CFTReqDownload;
using Kivo::ProtocolManager::CManager;

namespace {

// A list with a single file location. The fake file manager logs it as partition, bank and slot,
// so One(1) shows up as "[1.0.1]" in the expected calls.
Kivo::FileManager::TLocations One(int32_t partition)
{
    return {Kivo::Protocol::FileTransfer::SFileLocation(partition, 0, 1)};
}


class ManagerCore : public CManagerFixture {
protected:
    // Bit 4 of the mask decides about the instrument's display: 14 includes it, 10 does not. What
    // synchronising logged is thrown away, so the tests compare just the lines and calls they
    // caused themselves.
    void Connected(uint32_t mask = 14)
    {
        Make(mask);
        Synchronise();
        m_frame.Take();
        Fm().m_calls.clear();
    }
    // The entry is bound to the current file manager, so it has to be made after Connected().
    CFTReqDelete* Delete(int32_t partition = 1) { return new CFTReqDelete(&Fm(), One(partition)); }
    CFTReqDownload* Download(int32_t partition)
    {
        Kivo::FileManager::SDownloadDestination to{Kivo::Protocol::FileTransfer::SFileLocation(partition, 0, 1), 0};
        return new CFTReqDownload(&Fm(), to, Kivo::FileManager::CLocalFileCollection(), 0);
    }
    // Reports how a command ended: 1 is cancelled, 4 is failed. This marks the run but does not
    // finish it; the entry goes on waiting until a ready state follows, which is why the tests
    // call Ready() next.
    void Complete(int32_t kind)
    {
        Kivo::FileManager::SCommandResult result;
        result.m_kind = kind;
        m_pm->OnCompleted(result);
    }
};

}  // namespace

// Every call here has to cope with there being no file manager: work is refused with a code,
// queries give empty or zero values, and the two setters simply must not crash. None of it may
// reach the frame.
TEST_F(ManagerCore, WithoutAConnection)
{
    Make();
    EXPECT_TRUE(m_pm->IsIdle());
    EXPECT_EQ(CManager::kNotConnected, m_pm->Submit(new CFTReqDelete(nullptr, One(1)), false));
    EXPECT_EQ("", S(m_pm->GetPartitionName(0)));
    Kivo::ProtocolManager::SSpaceShortage shortage;
    EXPECT_EQ(CManager::kNotConnected,
              m_pm->CheckFreeSpace({}, Kivo::Protocol::FileTransfer::SFileLocation(0, 0, 0), 0, shortage));
    m_pm->SetReservedPartition(2);
    m_pm->SetPartitionFlag(2, 1);
    EXPECT_EQ(18, m_pm->ReplaceFile(Kivo::Protocol::FileTransfer::SFileLocation(0, 0, 0), {}));
    EXPECT_EQ(0, m_pm->GetFileTransferVersion());
    Kivo::ProtocolManager::SCacheInfo info;
    // The cache belongs to the settings and not to the instrument, so its folder, size and limit
    // are known without a connection.
    m_pm->GetCacheInfo(info);
    EXPECT_EQ("/cache", S(info.m_folder));
    EXPECT_EQ(3, info.m_currentSize);
    EXPECT_EQ(1024, info.m_limit);
    EXPECT_TRUE(m_frame.log.empty());
}

// With false as second argument the entry gets a run of its own, with a display begin before it
// and a display end after it. The frame hears of the run once at its start and once at its end.
TEST_F(ManagerCore, SubmitBracketsTheEntryWithTheDisplay)
{
    Connected();
    EXPECT_EQ(10, m_pm->GetFileTransferVersion());
    // Synchronising has already begun the display once, so the test compares with this count
    // instead of a fixed number.
    const int begins = m_sim.GetUIRecord().begins;
    EXPECT_EQ(0, m_pm->Submit(Delete(), false));
    EXPECT_EQ(CManager::kRunning, m_pm->GetState());
    // The entry waits for the instrument to answer the display begin, and Settle() delivers that
    // answer. Ready() below then completes the deletion and lets the display end follow.
    Settle();
    EXPECT_EQ(begins + 1, m_sim.GetUIRecord().begins);
    EXPECT_EQ(Log{"Delete [1.0.1]"}, Fm().m_calls);
    Ready();
    EXPECT_EQ((Log{"busy", "idle 0"}), m_frame.Take());
    EXPECT_TRUE(m_pm->IsIdle());
}

// With true as second argument the caller gets the entry's own result, here 6, straight from the
// call. There is no run around it, so no "busy" or "idle" line and no runner left behind. Compare
// RefusedDownloadIsNotedBeforeItIsDeleted, where a refused entry still yields 0.
TEST_F(ManagerCore, AppendedEntryRunsAtOnce)
{
    Connected();
    Fm().m_answers["Delete"] = 6;
    Fm().m_lastError = "exists";
    EXPECT_EQ(6, m_pm->Submit(Delete(), true));
    EXPECT_EQ(Log{"Delete [1.0.1]"}, Fm().m_calls);
    EXPECT_EQ("exists", S(m_pm->GetLastError()));
    EXPECT_TRUE(m_pm->IsIdle());
    EXPECT_EQ(nullptr, m_pm->GetRunner());
    EXPECT_TRUE(m_frame.log.empty());
}

TEST_F(ManagerCore, WithoutTheDisplayTheEntryRunsAlone)
{
    Connected(10);
    const int begins = m_sim.GetUIRecord().begins;
    EXPECT_EQ(0, m_pm->Submit(Delete(), false));
    // Without a display begin to wait for, the deletion has been sent by the time Submit returns,
    // so no Settle() is needed before this check.
    EXPECT_EQ(Log{"Delete [1.0.1]"}, Fm().m_calls);
    Ready();
    EXPECT_EQ((Log{"busy", "idle 0"}), m_frame.Take());
    EXPECT_EQ(begins, m_sim.GetUIRecord().begins);
}

// The number after "idle" is the result of the whole run: 2 for cancelled, 1 for failed and 0 for
// success. A cancelled run shows no error box, a failed one does.
TEST_F(ManagerCore, QueueResults)
{
    Connected(10);
    // Cancelled.
    m_pm->Submit(Delete(), false);
    Complete(1);
    Ready();
    EXPECT_EQ((Log{"busy", "idle 2"}), m_frame.Take());
    // Failed, without texts of its own: the file manager's last error.
    m_pm->Submit(Delete(), false);
    Complete(4);
    Ready();
    EXPECT_EQ((Log{"busy", "error Operation Failed: fake last error", "idle 1"}), m_frame.Take());
    // Two failures: the first one's texts in the box, both on the status line.
    auto queue = std::make_unique<Kivo::ProtocolManager::CQueue>();
    Fm().m_answers["Delete"] = 5;
    Fm().m_lastError = "first";
    queue->Push(Delete(1));
    queue->Push(new Kivo::ProtocolManager::CFTReqErase(&Fm(), 2));
    // An answer is looked up when its entry runs, not when it is pushed, so setting it here is
    // early enough: nothing runs before StartQueue.
    Fm().m_answers["Erase"] = 4;
    m_pm->StartQueue(std::move(queue), false);
    const Log log = m_frame.Take();
    // Both entries are refused as they start, so the run is over when StartQueue returns, without
    // a ready state. The five lines are "busy", one status line per failure, one box for both and
    // the result.
    ASSERT_EQ(5u, log.size());
    EXPECT_EQ("busy", log[0]);
    // rfind with start position 0 can match nowhere but at the beginning, so a result of 0 means
    // that the line starts with this text.
    EXPECT_EQ(0u, log[1].rfind("status 0 ", 0));
    EXPECT_EQ(0u, log[2].rfind("status 0 ", 0));
    EXPECT_NE(log[1], log[2]);
    EXPECT_NE(std::string::npos, log[3].find(": first"));
    EXPECT_EQ("idle 1", log[4]);
}

// The frame submits a deletion from inside the "synchronised" notification. The ending
// synchronisation must then leave the new run alone: "busy" has to be the last line, with no
// "idle" after it, and the state stays kRunning.
TEST_F(ManagerCore, WorkStartedWhenSynchronisedKeepsItBusy)
{
    Make();
    m_frame.onSynchronised = [this] { m_pm->Submit(Delete(), false); };
    Synchronise();
    const Log log = m_frame.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("busy", log.back());
    EXPECT_EQ(CManager::kRunning, m_pm->GetState());
}

// A download is finished by a ready state from the file manager. The answers sent here belong to
// other kinds of step, and the display ones are of the sort this same run also waits for, so a
// runner that took any answer for its current step would end the download too early.
TEST_F(ManagerCore, StrayAcknowledgementsDoNotEndAWaitingDownload)
{
    Connected();
    m_pm->Submit(Download(3), false);
    Settle();
    ASSERT_EQ(1u, Fm().m_calls.size());
    // A duplicate display end, a late begin and a stray MIDI-extension answer.
    m_pm->OnEnd(0);
    m_pm->OnBegin(0);
    m_pm->OnResult(0);
    Settle();
    EXPECT_TRUE(dynamic_cast<CFTReqDownload*>(m_pm->GetRunner()->GetCurrent()));
    Ready();
    EXPECT_EQ((Log{"busy", "idle 0"}), m_frame.Take());
}

TEST_F(ManagerCore, RefusedDownloadIsNotedBeforeItIsDeleted)
{
    Connected(10);
    Fm().m_answers["Download"] = 5;
    // The entry fails inside the start and is deleted there; noting it afterwards read freed memory.
    EXPECT_EQ(0, m_pm->Submit(Download(3), false));
    const Log log = m_frame.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("idle 1", log.back());
    EXPECT_TRUE(m_pm->IsIdle());
}

// The manager is still connected, but the file manager says that its link is not available. Submit
// must ask for this before it starts anything, so the entry is never run and the state stays idle.
TEST_F(ManagerCore, LostLinkRefusesWork)
{
    Connected();
    Fm().m_available = false;
    EXPECT_EQ(CManager::kNotConnected, m_pm->Submit(Delete(), false));
    EXPECT_TRUE(Fm().m_calls.empty());
    EXPECT_TRUE(m_pm->IsIdle());
}

namespace {

// Widths by name; 0 for the others.
class CWidths : public Kivo::ProtocolManager::ITextMeasurer {
public:
    int GetTextWidth(const wxString& text) override
    {
        // find() is used because operator[] would add an entry of width 0 for each unknown text.
        auto it = widths.find(S(text));
        return it == widths.end() ? 0 : it->second;
    }
    std::map<std::string, int> widths;
};

}  // namespace

TEST_F(ManagerCore, SupportedProductsText)
{
    CWidths widths;
    Kivo::TScopedService<Kivo::ProtocolManager::ITextMeasurer> guard(widths);
    // One known model through the filter: name and versions come from the catalogue.
    const int32_t ids[] = {39};
    // Assigning the new manager directly would construct it while the old one still exists; the
    // reset makes sure there is one at a time.
    m_pm.reset();
    Kivo::ProtocolManager::SFileManagerConfig settings;
    m_pm = std::make_unique<CManager>(Kivo::USB::CDeviceFilter(0, ids, 1), 14, 0, &m_frame, &m_frame, settings, 5);
    std::unique_ptr<Kivo::Product::CProductBase> model(Kivo::Product::CreateProduct(39));
    ASSERT_TRUE(model);
    uint32_t lowest = 0;
    uint32_t recommended = 0;
    ASSERT_TRUE(Kivo::Product::GetModelVersionRange(39, lowest, recommended));
    const std::string name = S(model->GetName());
    // Versions are whole numbers of hundredths, so 436 would become "v4.36".
    const std::string low = S(wxString::Format("v%.2f", lowest / 100.0));
    const std::string rec = S(wxString::Format("v%.2f", recommended / 100.0));

    // The widths sit on both sides of the limits at 72, 48 and 24. The expected tabs are 5 minus
    // the number of whole 24s in the width, but not fewer than 2: 71 holds two of them and gives 3
    // tabs, 47 holds one and gives 4, and 100 stays at 2.
    const struct {
        int width;
        const char* tabs;
    } runs[] = {{100, "\t\t"}, {72, "\t\t"}, {71, "\t\t\t"}, {48, "\t\t\t"}, {47, "\t\t\t\t"}, {23, "\t\t\t\t\t"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.width);
        widths.widths[name] = run.width;
        wxString text;
        m_pm->GetSupportedProductsText(text, 0, {}, "");
        EXPECT_EQ(" " + name + run.tabs + " " + low + "\n", S(text));
    }
    wxString text;
    // A second argument of 1 adds the recommended version as another column. The five tabs come
    // from the width of 23 left by the last pass of the loop.
    m_pm->GetSupportedProductsText(text, 1, {}, "");
    EXPECT_EQ(" " + name + "\t\t\t\t\t " + low + "\t " + rec + "\n", S(text));
    // The third argument lists models to leave out, and the fourth keeps those that fit a file
    // extension. `text` still holds the line from before, so the empty result also proves that the
    // call replaces its content.
    m_pm->GetSupportedProductsText(text, 0, {39}, "");
    EXPECT_EQ("", S(text));
    m_pm->GetSupportedProductsText(text, 0, {}, "nosuchext");
    EXPECT_EQ("", S(text));
}
