// The main window's close and shutdown decisions against a recording host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/main/logic/CloseSequence.h"

namespace {

// Drives the close sequence through a host that writes the requests it gets as lines of text,
// apart from the manager query, and gives back preset answers. A test sets the answer fields,
// calls OnClose or one of the calls that end a shutdown, then compares the log, the destroy count
// and the sequence's own flags, so the order of the steps is checked as well as the outcome. The
// count of refused quits is static and outlives a sequence object, so the fixture resets it around
// each test.
class CRecordingHost : public ICloseHost {
public:
    void ShowStatus(const wxString& text) override
    {
        std::string line = "status ";
        line += text.utf8_string();
        m_log.push_back(line);
    }
    int CloseCurrentProject() override
    {
        m_log.emplace_back("close project");
        return m_projectAnswer;
    }
    void SaveGeometry() override { m_log.emplace_back("geometry"); }
    bool HasProtocolManager() const override { return m_hasManager; }
    int32_t CloseLink(bool canVeto) override
    {
        // The wording keeps the veto flag: "close link" for a close that may be refused, "close
        // link untold" for one that may not.
        m_log.emplace_back(canVeto ? "close link" : "close link untold");
        return m_linkAnswer;
    }
    void DestroyFrame() override
    {
        m_log.emplace_back("destroy");
        // Counted apart from the log, so a test can clear the log and still prove that the frame
        // was destroyed only once.
        ++m_destroyed;
    }
    void SaveRecentList() override { m_log.emplace_back("recent"); }

    // With these defaults a close ends in kWaiting: the project lets it go on, a manager exists
    // and the link answers 0.
    int m_projectAnswer = 0;
    bool m_hasManager = true;
    int32_t m_linkAnswer = 0;
    int m_destroyed = 0;
    std::vector<std::string> m_log;
};

using Log = std::vector<std::string>;

class CloseSequence : public testing::Test {
protected:
    void SetUp() override { CCloseSequence::ResetQuitRefusals(); }
    void TearDown() override { CCloseSequence::ResetQuitRefusals(); }
};

// One close from a fresh state: every combination that decides the outcome.
TEST_F(CloseSequence, OneCloseFollowsTheProjectAndTheManager)
{
    // project, manager and link are the host's answers; outcome, deferred, requested and log are
    // what the close must give.
    struct SCase {
        const char* name;
        int project;
        bool manager;
        int32_t link;
        bool canVeto;
        CCloseSequence::EOutcome outcome;
        bool deferred;
        bool requested;
        Log log;
    };
    const Log start{"status Closing project...", "close project"};
    // Each close begins with the same two lines. A row whose project stops the close ends there;
    // the others append their own steps to a copy of them.
    auto with = [&start](Log tail) {
        Log all = start;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Project answers 2 and 5 both veto, but only 5 marks the close as deferred. With canVeto
    // false, answer 2 no longer stops anything and the farewell starts. Link answer 2 vetoes a
    // close that may be refused and otherwise leads to the destroy. The recent list is saved in
    // the rows that wait or destroy, not in the vetoed ones.
    const SCase cases[] = {
        {"farewell starts", 0, true, 0, true, CCloseSequence::kWaiting, false, true,
         with({"status Shutting down..", "geometry", "status Shutting down..", "close link", "recent"})},
        {"no manager closes at once", 0, false, 0, true, CCloseSequence::kDestroyed, false, false,
         with({"status Shutting down..", "geometry", "destroy", "recent"})},
        {"operation running refuses", 0, true, 2, true, CCloseSequence::kVetoed, false, false,
         with({"status Shutting down..", "geometry", "status Shutting down..", "close link",
               "status Quit cancelled."})},
        {"operation running, close cannot be refused", 0, true, 2, false, CCloseSequence::kDestroyed, false, false,
         with({"status Shutting down..", "geometry", "status Shutting down..", "close link untold", "destroy",
               "recent"})},
        {"project refuses", 2, true, 0, true, CCloseSequence::kVetoed, false, false, start},
        {"project defers", 5, true, 0, true, CCloseSequence::kVetoed, true, false, start},
        {"project refuses a close that cannot be refused", 2, true, 0, false, CCloseSequence::kWaiting, false, true,
         with({"status Shutting down..", "geometry", "status Shutting down..", "close link untold", "recent"})},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the refused quit of one row would count towards the limit in the rows
        // after it.
        CCloseSequence::ResetQuitRefusals();
        CRecordingHost host;
        host.m_projectAnswer = c.project;
        host.m_hasManager = c.manager;
        host.m_linkAnswer = c.link;
        CCloseSequence sequence;
        EXPECT_EQ(c.outcome, sequence.OnClose(host, c.canVeto));
        EXPECT_EQ(c.log, host.m_log);
        EXPECT_EQ(c.deferred, sequence.IsCloseDeferred());
        EXPECT_EQ(c.requested, sequence.IsShutdownRequested());
    }
}

// Two refusals while an operation runs; the third close destroys the frame without asking
// the manager again.
TEST_F(CloseSequence, ThirdCloseAfterTwoRefusalsDestroys)
{
    CRecordingHost host;
    host.m_linkAnswer = 2;
    CCloseSequence sequence;
    EXPECT_EQ(CCloseSequence::kVetoed, sequence.OnClose(host, true));
    EXPECT_EQ(CCloseSequence::kVetoed, sequence.OnClose(host, true));
    EXPECT_EQ(2, CCloseSequence::GetQuitRefusals());
    // Cleared so that the log below shows the third close alone, where "destroy" follows the
    // second status line and no "close link" appears.
    host.m_log.clear();
    EXPECT_EQ(CCloseSequence::kDestroyed, sequence.OnClose(host, true));
    EXPECT_EQ(1, host.m_destroyed);
    EXPECT_EQ((Log{"status Closing project...", "close project", "status Shutting down..", "geometry",
                   "status Shutting down..", "destroy", "recent"}),
              host.m_log);
    EXPECT_FALSE(sequence.IsShutdownRequested());
}

// While the farewell runs, another close saves the geometry and stops; the link's end, the
// instrument's removal or the farewell's time limit destroys the frame once and clears the
// request, so a later close starts afresh.
TEST_F(CloseSequence, PendingShutdownEndsWithTheLinkOrTheInstrument)
{
    enum EEnd { kLinkClosed, kUnplugged, kTimedOut };
    for (const EEnd end : {kLinkClosed, kUnplugged, kTimedOut}) {
        SCOPED_TRACE(end == kUnplugged ? "unplugged" : end == kTimedOut ? "timed out" : "link closed");
        CRecordingHost host;
        CCloseSequence sequence;
        EXPECT_FALSE(sequence.OnDisconnected(host)) << "no shutdown pending";
        EXPECT_FALSE(sequence.OnFarewellTimeout(host)) << "no shutdown pending";
        EXPECT_EQ(0, host.m_destroyed);
        ASSERT_EQ(CCloseSequence::kWaiting, sequence.OnClose(host, true));
        host.m_log.clear();
        // The second close asks the project again but sends no second "close link" and does not
        // save the recent list.
        EXPECT_EQ(CCloseSequence::kNothing, sequence.OnClose(host, true));
        EXPECT_EQ((Log{"status Closing project...", "close project", "status Shutting down..", "geometry"}),
                  host.m_log);
        if (end == kUnplugged)
            EXPECT_TRUE(sequence.OnDisconnected(host));
        else if (end == kTimedOut)
            EXPECT_TRUE(sequence.OnFarewellTimeout(host));
        else
            sequence.OnLinkClosed(host);
        EXPECT_EQ(1, host.m_destroyed);
        // A limit that runs out after the end changes nothing.
        EXPECT_FALSE(sequence.OnFarewellTimeout(host));
        EXPECT_EQ(1, host.m_destroyed);
        EXPECT_FALSE(sequence.IsShutdownRequested());
        // Had the request stayed set, this close would give kNothing, as the second one did.
        EXPECT_EQ(CCloseSequence::kWaiting, sequence.OnClose(host, true));
    }
}

}  // namespace
