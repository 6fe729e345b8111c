// Display, instrument-control and MIDI-extension queue steps: their calls, texts and
// waiting, and a display run that survives a lost answer of the instrument.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kivo/protocol/instrctrl/InstrCtrl.h"
#include "kivo/protocol/midix/MIDIX.h"
#include "kivo/protocolmanager/UIQueueEntries.h"
#include "kivo/uimanager/UIManager.h"
#include "tests/support/SimTestUtil.h"

using namespace Kivo::ProtocolManager;
using SimTest::Pump;

namespace {

// Records each call and answers m_answer.
class CFakeUI : public Kivo::UIManager::ICommand {
public:
    int32_t Info() override { return Note("info"); }
    int32_t Begin() override { return Note("begin"); }
    int32_t End() override { return Note("end"); }
    int32_t SetText(const wxString& text) override { return Note("text " + text.ToStdString()); }
    int32_t SetProgress(int32_t value) override { return Note("progress " + std::to_string(value)); }
    int32_t Shutdown() override { return Note("shutdown"); }

    // 0 accepts a call, and any other value stands for a refusal.
    int32_t m_answer = 0;
    std::vector<std::string> m_calls;

private:
    // Records the call even when it is about to be refused, which is why a refused entry still
    // adds to m_calls.
    int32_t Note(const std::string& call)
    {
        m_calls.push_back(call);
        return m_answer;
    }
};

using Maker = std::function<std::unique_ptr<CQueueEntry>(Kivo::UIManager::ICommand*)>;

// One row per kind of display step. The row holds a factory instead of an entry because the
// display pointer is fixed at construction, and the test needs three fresh entries with different
// displays or answers.
struct SUIKind {
    const char* call;
    const char* failure;
    // Whether the step is over as soon as Execute returns. Info, begin and end stay unfinished
    // because the display answers them later; text, progress and shutdown do not wait.
    bool done;
    Maker make;
};

const SUIKind kUIKinds[] = {
    {"info", "Unable to execute UIInfo", false, [](auto* ui) { return std::make_unique<CUIReqInfo>(ui); }},
    {"begin", "Unable to execute UIBegin", false, [](auto* ui) { return std::make_unique<CUIReqBegin>(ui); }},
    {"end", "Unable to execute UIEnd", false, [](auto* ui) { return std::make_unique<CUIReqEnd>(ui); }},
    {"text Synchronizing...", "Unable to execute UIReqText", true,
     [](auto* ui) { return std::make_unique<CUIReqText>(ui, "Synchronizing..."); }},
    {"progress 7", "Unable to execute UIReqProgress", true,
     [](auto* ui) { return std::make_unique<CUIReqProgress>(ui, 7); }},
    {"shutdown", "Unable to execute UIShutdown", true,
     [](auto* ui) { return std::make_unique<CUIShutdownNoAck>(ui); }},
};

}  // namespace

// Takes each kind through three situations: the display accepts the call, the display refuses it,
// and there is no display.
TEST(UIQueueEntries, CallsTextsAndWaiting)
{
    for (const SUIKind& k : kUIKinds) {
        SCOPED_TRACE(k.call);
        CFakeUI ui;
        auto sent = k.make(&ui);
        EXPECT_EQ(0, sent->Execute());
        EXPECT_EQ(k.done, sent->IsDone());
        EXPECT_EQ(std::vector<std::string>{k.call}, ui.m_calls);
        EXPECT_TRUE(sent->GetText().empty());

        // A refusal code of 2 still makes Execute return 1: the entry reports failure in its own
        // terms and does not pass the display's code on.
        ui.m_answer = 2;
        auto refused = k.make(&ui);
        EXPECT_EQ(1, refused->Execute());
        EXPECT_EQ(k.failure, refused->GetText());
        EXPECT_TRUE(refused->GetTitle().empty());
        EXPECT_TRUE(refused->GetDetails().empty());

        // A missing display is accepted at construction and becomes an error when the step
        // executes, so it reaches the owner like any other failed step.
        auto orphan = k.make(nullptr);
        EXPECT_EQ(1, orphan->Execute());
        EXPECT_EQ("UIManager is null", orphan->GetText());
        // One call came from the accepted entry and one from the refused entry, so the entry
        // without a display added none.
        EXPECT_EQ(2u, ui.m_calls.size());
    }
}

namespace {

class CMIDIXListener : public Kivo::Protocol::MIDIX::IMIDIX {
public:
    void OnResult(int32_t code) override { m_results.push_back(code); }
    void OnEvent(const Kivo::Protocol::MIDIX::CMIDIXEvent&) override {}
    std::vector<int32_t> m_results;
};

class CInstrListener : public Kivo::Protocol::InstrCtrl::IInstrCtrl {
public:
    void OnResult(int32_t code, const wxString&) override { m_results.push_back(code); }
    void OnStrokeEvent(const Kivo::Protocol::InstrCtrl::CStrokeEvent&) override {}
    std::vector<int32_t> m_results;
};

// Replaces the default protocol list, so the simulated instrument offers just the four protocols
// named here.
SimInstrument::SIdentity WithInstrumentControl()
{
    SimInstrument::SIdentity identity;
    identity.protocols = {{12, 10}, {6, 1}, {13, 0}, {10, 3}};
    return identity;
}

// The listeners are declared before the clients that take their addresses. They are therefore
// built first and destroyed last, and a client never outlives its listener.
class EnableEntries : public SimTest::CSimTest {
protected:
    EnableEntries() : CSimTest(WithInstrumentControl()) {}

    CMIDIXListener m_midixListener;
    CInstrListener m_instrListener;
    Kivo::Protocol::MIDIX::CMIDIX m_midix{m_port, &m_midixListener};
    Kivo::Protocol::InstrCtrl::CInstrCtrl m_instrCtrl{m_port, 3, &m_instrListener};
};

}  // namespace

// An Execute result of 0 means that the request has started. IsDone stays false, and the outcome
// arrives at the protocol's listener once Pump lets the simulated instrument answer.
TEST_F(EnableEntries, SwitchTheEventsAndWait)
{
    CMIDIXEnable midixOn(&m_midix, true);
    CInstrCtrlEnable strokesOn(&m_instrCtrl, true);
    EXPECT_EQ(0, midixOn.Execute());
    EXPECT_FALSE(midixOn.IsDone());
    EXPECT_EQ(0, strokesOn.Execute());
    EXPECT_FALSE(strokesOn.IsDone());
    Pump();
    EXPECT_TRUE(m_sim.IsUpstreamEnabled());
    EXPECT_TRUE(m_sim.IsStrokeEnabled());
    EXPECT_EQ(std::vector<int32_t>{0}, m_midixListener.m_results);
    EXPECT_EQ(std::vector<int32_t>{0}, m_instrListener.m_results);

    CMIDIXEnable midixOff(&m_midix, false);
    EXPECT_EQ(0, midixOff.Execute());
    Pump();
    EXPECT_FALSE(m_sim.IsUpstreamEnabled());
}

TEST_F(EnableEntries, AnUnsentRequestStillStartsAndEndsWithTheTimeout)
{
    m_sim.Unplug();
    Pump();
    CMIDIXEnable midixOn(&m_midix, true);
    // With the instrument unplugged the entry still reports a normal start. The failure comes
    // through the listener as a timeout after Expire, so the queue sees one path for both a lost
    // and an unsent request.
    EXPECT_EQ(0, midixOn.Execute());
    EXPECT_FALSE(midixOn.IsDone());
    Expire();
    Pump();
    EXPECT_EQ(std::vector<int32_t>{Kivo::Protocol::MIDIX::kMIDIXTimeoutResult}, m_midixListener.m_results);
}

namespace {

// Runs display queues as the protocol manager does: every answer of the display goes on
// with the run, a failed answer marks the run failed.
class CDisplayOwner : public IQueueProcessor, public Kivo::UIManager::ICallback {
public:
    // Stores the processor before running it, because an answer reaches it through m_processor.
    // Starting again replaces the previous processor, so the earlier run should be over by then.
    void Start(std::vector<std::unique_ptr<CQueueEntry>> entries)
    {
        auto queue = std::make_unique<CQueue>();
        for (auto& e : entries)
            queue->Push(std::move(e));
        m_processor = std::make_unique<CQueueProcessor>(std::move(queue), this);
        m_processor->Run();
    }
    void OnFinished(int32_t result) override { m_log.push_back("finished " + std::to_string(result)); }
    void OnError(int32_t, const SQueueError& e) override { m_log.push_back("error " + e.m_text.ToStdString()); }
    void OnInfo(int32_t result, uint32_t, const Kivo::Protocol::UI::SDisplay*) override { Answer("info", result); }
    void OnBegin(int32_t result) override { Answer("begin", result); }
    void OnEnd(int32_t result) override { Answer("end", result); }

    std::vector<std::string> m_log;

private:
    // Moves the queue past the step that was waiting for this answer. The error must be marked
    // before Run, since that Run may finish the queue and report the result: after a failed last
    // answer the owner would otherwise hear 0, not 2.
    void Answer(const std::string& what, int32_t result)
    {
        m_log.push_back(what + " " + std::to_string(result));
        if (result != 0)
            m_processor->SetError();
        m_processor->Run();
    }

    std::unique_ptr<CQueueProcessor> m_processor;
};

class DisplayRun : public SimTest::CSimTest {
protected:
    // Four steps but three answers: the text step does not wait, so the Run that follows the begin
    // answer sends the text and goes straight on to the end request.
    std::vector<std::unique_ptr<CQueueEntry>> Sync()
    {
        std::vector<std::unique_ptr<CQueueEntry>> v;
        v.push_back(std::make_unique<CUIReqInfo>(&m_manager));
        v.push_back(std::make_unique<CUIReqBegin>(&m_manager));
        v.push_back(std::make_unique<CUIReqText>(&m_manager, "Synchronizing..."));
        v.push_back(std::make_unique<CUIReqEnd>(&m_manager));
        return v;
    }

    // Declared before the manager that calls it back, so it is destroyed after it.
    CDisplayOwner m_owner;
    Kivo::UIManager::CUIManager m_manager{m_port};
};

}  // namespace

// The info answer starts begin, whose acknowledgement is dropped. The timeout arrives as "begin
// 1", which marks the run failed but still lets the text and end steps go out. The end succeeds
// with 0, yet the run finishes with 2.
TEST_F(DisplayRun, ALostBeginAnswerEndsInFailureAndTheNextRunWorks)
{
    m_manager.SetCallback(&m_owner);
    m_sim.Arm({SimInstrument::EFault::kDrop, 6, 1});  // the begin acknowledgement
    m_owner.Start(Sync());
    Pump();
    // The run now stands at the begin step, and nothing moves until the wait expires.
    EXPECT_EQ(std::vector<std::string>{"info 0"}, m_owner.m_log);
    Expire();
    Pump();
    EXPECT_EQ((std::vector<std::string>{"info 0", "begin 1", "end 0", "finished 2"}), m_owner.m_log);
    EXPECT_EQ("Synchronizing...", m_sim.GetUIRecord().lastText);
    // The display is closed even though begin went unanswered, so it is not left in its busy state
    // for the next run.
    EXPECT_EQ(1, m_sim.GetUIRecord().ends);

    // The same owner and manager are used again. A result of 0 shows that the error mark went with
    // the old processor and that the manager accepts requests after a timeout.
    m_owner.m_log.clear();
    m_owner.Start(Sync());
    Pump();
    EXPECT_EQ((std::vector<std::string>{"info 0", "begin 0", "end 0", "finished 0"}), m_owner.m_log);
}
