// The UI manager over the real user-interface client and the simulated instrument, whose
// display record shows what reached the instrument.
#include <gtest/gtest.h>

#include "kivo/uimanager/UIManager.h"
#include "tests/support/SimTestUtil.h"

using namespace Kivo::UIManager;
using SimTest::Pump;

namespace {

// Logs results and the display count as text, so a test can compare the order and content of the
// callbacks in one step.
class CListener : public ICallback {
public:
    void OnInfo(int32_t result, uint32_t count, const Kivo::Protocol::UI::SDisplay*) override
    {
        m_calls.push_back("info " + std::to_string(result) + " " + std::to_string(count));
    }
    void OnBegin(int32_t result) override { m_calls.push_back("begin " + std::to_string(result)); }
    void OnEnd(int32_t result) override { m_calls.push_back("end " + std::to_string(result)); }
    std::vector<std::string> m_calls;
};

SimInstrument::SIdentity WithDisplay(int32_t kind, int32_t width)
{
    SimInstrument::SIdentity identity;
    identity.displays = {{1, kind, width}};
    return identity;
}

// A simulated instrument with one display, a UI manager over its port, and the display
// information already read.
struct SRig {
    // Every test starts from the same state: the instrument is plugged in, the display answer has
    // been pumped through, and the log is emptied so that the "info" entry of the set-up does not
    // show up in later comparisons.
    explicit SRig(int32_t kind, int32_t width) : sim(WithDisplay(kind, width)), port(sim)
    {
        sim.Plug();
        Pump();
        manager.SetCallback(&listener);
        EXPECT_EQ(0, manager.Info());
        Pump();
        listener.m_calls.clear();
    }
    const SimInstrument::SUIRecord& Record() const { return sim.GetUIRecord(); }

    // Members are built in this order, so the hand-driven clock is installed before the
    // instrument, port and manager exist, and is removed after they are gone.
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> guard{clock};
    SimInstrument::CSimInstrument sim;
    SimInstrument::CLoopbackPort port;
    CListener listener;
    CUIManager manager{port};
};

}  // namespace

TEST(UIManager, TextsAreFittedToTheDisplay)
{
    const struct {
        int32_t kind, width;
        const char* text;
        const char* sent;  // null: nothing reaches the instrument
    } cases[] = {
        {1, 8, "Synchronizing...", "Synchron"},
        {1, 8, "Downloading...", nullptr},
        {1, 8, "Busy", "Busy"},
        {1, 15, "Synchronizing...", "Synchronizing.."},
        {1, 16, "Synchronizing...", "Synchronizing..."},
        {2, 12, "Synchronizing...", nullptr},
        {2, 16, "Synchronizing...", "Synchronizing..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on kind " + std::to_string(c.kind) + " width " + std::to_string(c.width));
        // A new rig for each row, so the text count starts from zero.
        SRig rig(c.kind, c.width);
        ASSERT_EQ(uint32_t(c.width), rig.manager.GetWidth());
        // Also 0 when the text is dropped, so only the instrument's record tells the two outcomes
        // apart.
        EXPECT_EQ(0, rig.manager.SetText(c.text));
        Pump();
        EXPECT_EQ(c.sent ? 1 : 0, rig.Record().texts);
        if (c.sent) {
            EXPECT_EQ(c.sent, rig.Record().lastText);
        }
    }
}

TEST(UIManager, NoTextBeforeTheDisplayIsKnown)
{
    SRig rig(1, 16);
    CUIManager fresh(rig.port);
    // Without Info the width is 0 and this text does not fit: it is dropped before it reaches the
    // client, and the call still reports success.
    EXPECT_EQ(0, fresh.SetText("Synchronizing..."));
    EXPECT_EQ(2, fresh.SetText(""));  // fits width 0, but the client knows no display
    Pump();
    EXPECT_EQ(0, rig.Record().texts);
}

TEST(UIManager, RepeatedProgressIsSentOnce)
{
    SRig rig(1, 16);
    // Only a value equal to the one just before it is held back, so 5, 5, 6, 6, 5 goes out as 5,
    // 6, 5. The calls are made without pumping in between and are still accepted, unlike the
    // requests in the next test.
    for (int32_t v : {5, 5, 6, 6, 5})
        EXPECT_EQ(0, rig.manager.SetProgress(v));
    Pump();
    EXPECT_EQ(3, rig.Record().progresses);
    // Forgets the last value, so the same 5 is sent again and makes the fourth.
    rig.manager.ResetProgress();
    EXPECT_EQ(0, rig.manager.SetProgress(5));
    Pump();
    EXPECT_EQ(4, rig.Record().progresses);
    EXPECT_EQ(5, rig.Record().lastProgress);
}

TEST(UIManager, BeginEndDepthAndRefusals)
{
    SRig rig(1, 16);
    EXPECT_EQ(0, rig.manager.Begin());
    // A refused Begin must not raise the depth, which is still 1 below; otherwise the single End
    // could not bring it back to 0.
    EXPECT_EQ(2, rig.manager.Begin());  // one request at a time
    EXPECT_EQ(2, rig.manager.Info());
    EXPECT_EQ(2, rig.manager.SetText("Busy"));
    EXPECT_EQ(1, rig.manager.GetDepth());
    // Lets the answer to Begin arrive; until then End would be a second request.
    Pump();
    EXPECT_EQ(0, rig.manager.End());
    EXPECT_EQ(0, rig.manager.GetDepth());
    Pump();
    EXPECT_EQ((std::vector<std::string>{"begin 0", "end 0"}), rig.listener.m_calls);
}

TEST(UIManager, ShutdownReleasesAHeldDisplayWithoutReporting)
{
    SRig rig(1, 16);
    // The depth is 0, so there is nothing to release and no end is sent.
    EXPECT_EQ(0, rig.manager.Shutdown());
    Pump();
    EXPECT_EQ(0, rig.Record().ends);

    ASSERT_EQ(0, rig.manager.Begin());
    Pump();
    // Now one Begin is held: the instrument receives one end, but the listener gets no "end"
    // entry.
    EXPECT_EQ(0, rig.manager.Shutdown());
    Pump();
    EXPECT_EQ(1, rig.Record().ends);
    EXPECT_EQ(0, rig.manager.GetDepth());
    EXPECT_EQ(std::vector<std::string>{"begin 0"}, rig.listener.m_calls);
}

TEST(UIManager, FailedInfoKeepsTheDisplay)
{
    SRig rig(1, 8);
    rig.sim.Arm({SimInstrument::EFault::kWrongStatus, 6, 5});
    // The request itself is accepted; the armed fault shows only in the callback, with result 1
    // and no displays. The width and kind read by the rig stay in force.
    EXPECT_EQ(0, rig.manager.Info());
    Pump();
    EXPECT_EQ(std::vector<std::string>{"info 1 0"}, rig.listener.m_calls);
    EXPECT_EQ(8u, rig.manager.GetWidth());
    EXPECT_EQ(1, rig.manager.GetKind());
}

TEST(UIManager, LostAnswerIsReportedAsFailure)
{
    SRig rig(1, 16);
    rig.sim.Arm({SimInstrument::EFault::kDrop, 6, 1});
    ASSERT_EQ(0, rig.manager.Begin());
    Pump();
    EXPECT_TRUE(rig.listener.m_calls.empty());
    // The dropped answer becomes a failure only when the reply time-out passes, which the
    // hand-driven clock reaches without a real wait.
    rig.clock.Advance(Kivo::Port::kReplyTimeoutMs);
    Pump();
    EXPECT_EQ(std::vector<std::string>{"begin 1"}, rig.listener.m_calls);
    // A request still pending would give 2 here.
    EXPECT_EQ(0, rig.manager.End());  // the client is idle again
}
