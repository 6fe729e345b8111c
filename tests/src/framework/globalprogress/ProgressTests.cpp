// The progress object's posting rules, the cancel flag and the application-state event,
// over a fake panel (no display).

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "kivo/app/Services.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ProgressStack.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using Progress::CProgress;

// Records what the progress object shows; cancel as the real panel does.
class CFakePanel : public Progress::IProgressPanel {
public:
    // Clears the cancelled flag whatever the argument, so switching the button off also ends an
    // earlier cancel.
    void EnableCancel(bool enable) override
    {
        m_cancelled = false;
        m_cancelEnabled = enable;
    }
    void SetText(const wxString& text) override { m_texts.push_back(text); }
    void SetConnectedText(const wxString& text) override { m_connected = text; }
    void SetGauge(int percent) override { m_gauge.push_back(percent); }
    void SetYield(bool yield) override { m_yield = yield; }
    bool IsYield() const override { return m_yield; }
    // A cancel also disables the button, so it cannot be pressed again until EnableCancel is
    // called.
    void RequestCancel() override
    {
        m_cancelled = true;
        m_cancelEnabled = false;
    }
    bool IsCancelled() const override { return m_cancelled; }
    void SetMouseCapture(bool capture) override { m_capture = capture; }
    void ShowPanel(bool show) override { m_shown = show; }

    // Texts and gauge values are kept as a history, so that tests can check how many updates came
    // and in what order. The other fields hold the last value only.
    std::vector<wxString> m_texts;
    std::vector<int> m_gauge;
    wxString m_connected;
    bool m_cancelEnabled = false;
    bool m_cancelled = false;
    bool m_yield = false;
    bool m_capture = false;
    // Starts as true so that a call to Show(false) makes a visible difference.
    bool m_shown = true;
};

// A copy of what one event carried, taken because the event itself is gone once its handler
// returns. The rows of expected events are brace-initialised in this field order.
struct SSeen {
    int m_state;
    bool m_hasText;
    wxString m_text;
    int m_percent;
};

// Stands in for a window that listens for state events: it records each one and then runs an
// optional hook, through which a test can call back into the progress object while the event is
// still being handled.
class CListener : public wxEvtHandler {
public:
    CListener()
    {
        Bind(EVT_APP_STATE, [this](CEventAppState& event) {
            // Recorded before the hook runs, so the hook can use the number of events to tell
            // which one it is in.
            m_events.push_back({event.GetState(), event.HasText(), event.GetText(), event.GetPercent()});
            if (m_onEvent)
                m_onEvent();
        });
    }
    std::vector<SSeen> m_events;
    // Empty by default, in which case events are only recorded.
    std::function<void()> m_onEvent;
};

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() { m_progress.SetPanel(&m_panel); }

    // Declared before the progress object, which is therefore destroyed first and never outlives
    // the panel it points to.
    CFakePanel m_panel;
    CProgress m_progress;
    CListener m_listener;
};

// One row per call: the events sent to a listener and what the panel then shows.
TEST_F(ProgressTest, EachCallSendsOneEventAndUpdatesThePanel)
{
    // One call with everything it should cause: the events sent, and the texts and gauge values
    // that reach the panel. An empty list means that nothing of that kind may arrive.
    struct SCase {
        const char* name;
        std::function<void(CProgress&)> call;
        std::vector<SSeen> events;
        std::vector<wxString> texts;
        std::vector<int> gauge;
    };
    // Two values mean "not given": kAppStateNoMessage for the text and -1 for the percent. What is
    // not given leaves the panel alone, and the event then reports no text and holds
    // kAppStateUndefinedText. Percents are truncated, not rounded, so 57.9 becomes 57 and -0.5
    // becomes 0.
    const SCase cases[] = {
        {"state with text and percent", [](CProgress& p) { p.SetAppState(kDownloading, "Sending", 0); },
         {{kDownloading, true, "Sending", 0}}, {"Sending"}, {0}},
        {"state alone", [](CProgress& p) { p.SetAppState(kGenerating, kAppStateNoMessage, -1); },
         {{kGenerating, false, kAppStateUndefinedText, -1}}, {}, {}},
        {"state with text only", [](CProgress& p) { p.SetAppState(kError, "Failed", -1); },
         {{kError, true, "Failed", -1}}, {"Failed"}, {}},
        {"state with percent only", [](CProgress& p) { p.SetAppState(kDownloadComplete, kAppStateNoMessage, 100); },
         {{kDownloadComplete, false, kAppStateUndefinedText, 100}}, {}, {100}},
        {"text carries the current state", [](CProgress& p) { p.SetText("Working"); },
         {{kIdle, true, "Working", -1}}, {"Working"}, {}},
        {"percent carries the current state", [](CProgress& p) { p.SetProgress(42); },
         {{kIdle, false, kAppStateUndefinedText, 42}}, {}, {42}},
        {"the protocol manager's text", [](CProgress& p) { p.SetStatusText("Queued"); },
         {{kIdle, true, "Queued", -1}}, {"Queued"}, {}},
        {"the protocol manager's percent, truncated",
         [](CProgress& p) { p.SetPercent(Kivo::ProtocolManager::SProgressRecord{57.9, 3.0, true, 1.0, 5}); },
         {{kIdle, false, kAppStateUndefinedText, 57}}, {}, {57}},
        {"a negative percent truncates toward zero",
         [](CProgress& p) { p.SetPercent(Kivo::ProtocolManager::SProgressRecord{-0.5}); },
         {{kIdle, false, kAppStateUndefinedText, 0}}, {}, {0}},
        {"a raw percent outside 0..100 is carried as it is", [](CProgress& p) { p.SetProgress(250); },
         {{kIdle, false, kAppStateUndefinedText, 250}}, {}, {250}},
        {"connection text sends nothing", [](CProgress& p) { p.SetConnectedText("Connected to X"); }, {}, {}, {}},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets new objects, so the state starts at idle and no earlier update is counted.
        CFakePanel panel;
        CProgress progress;
        progress.SetPanel(&panel);
        CListener listener;
        progress.SetListener(true, &listener);
        row.call(progress);
        // Stops here on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(listener.m_events.size(), row.events.size());
        for (size_t i = 0; i < row.events.size(); ++i) {
            EXPECT_EQ(listener.m_events[i].m_state, row.events[i].m_state);
            EXPECT_EQ(listener.m_events[i].m_hasText, row.events[i].m_hasText);
            EXPECT_EQ(listener.m_events[i].m_text, row.events[i].m_text);
            EXPECT_EQ(listener.m_events[i].m_percent, row.events[i].m_percent);
        }
        EXPECT_EQ(panel.m_texts, row.texts);
        EXPECT_EQ(panel.m_gauge, row.gauge);
    }
}

// The state stays for later events; without a listener (or after it is removed) the
// panel is still updated and nothing is sent.
TEST_F(ProgressTest, ListenerAndStateLife)
{
    // No listener is set yet, so these three calls reach the panel only.
    m_progress.SetAppState(kGenerating, "Generating", 0);
    m_progress.SetText("Ready");
    m_progress.SetProgress(10);
    EXPECT_EQ(m_progress.GetAppState(), kGenerating);
    EXPECT_EQ(m_panel.m_texts, (std::vector<wxString>{"Generating", "Ready"}));
    EXPECT_EQ(m_panel.m_gauge, (std::vector<int>{0, 10}));

    m_progress.SetListener(true, &m_listener);
    EXPECT_EQ(m_progress.GetListener(), &m_listener);
    m_progress.SetProgress(20);
    ASSERT_EQ(m_listener.m_events.size(), 1u);
    // The state was set before the listener was attached, yet the event carries it: the progress
    // object remembers the state and adds it to later updates.
    EXPECT_EQ(m_listener.m_events[0].m_state, kGenerating);
    m_progress.SetListener(false, &m_listener);
    EXPECT_EQ(m_progress.GetListener(), nullptr);
    m_progress.SetAppState(kIdle, "Idle", 100);
    // Still the one event from before the removal, although the state, text and percent were all
    // given.
    EXPECT_EQ(m_listener.m_events.size(), 1u);
}

// A listener that reports progress while handling the state event causes no second event;
// posting is on again afterwards.
TEST_F(ProgressTest, ReentrantUpdatesInsideSetAppStateSendNothing)
{
    m_progress.SetListener(true, &m_listener);
    // The size check lets only the first event trigger a nested call. Without it each nested call
    // would send an event that starts another, without end. As it stands, the outer call sends
    // event 1, its hook sends event 2, and the hook then finds two events and stops.
    m_listener.m_onEvent = [this] {
        if (m_listener.m_events.size() == 1)
            m_progress.SetAppState(kCancel, "nested", 5);
    };
    m_progress.SetAppState(kGenerating, "Generating", 0);
    // The nested call posts (its own one event); the panel updates of both send nothing.
    ASSERT_EQ(m_listener.m_events.size(), 2u);
    m_listener.m_onEvent = nullptr;
    // Shows that the suppression during SetAppState has been lifted: a plain text update sends an
    // event again, the third.
    m_progress.SetText("after");
    EXPECT_EQ(m_listener.m_events.size(), 3u);
}

// The cancelled flag lives from the click until the next SetCancelEnabled or EnableCancel,
// whatever the argument; SetProgress and SetPercent answer it.
TEST_F(ProgressTest, CancelFlagLife)
{
    // The call that should end the cancelled state, and whether the cancel button is enabled after
    // it.
    struct SCase {
        const char* name;
        std::function<void(CProgress&)> clear;
        bool enabledAfter;
    };
    const SCase cases[] = {
        {"SetCancelEnabled(true)", [](CProgress& p) { p.SetCancelEnabled(true); }, true},
        {"SetCancelEnabled(false)", [](CProgress& p) { p.SetCancelEnabled(false); }, false},
        {"EnableCancel(true)", [](CProgress& p) { p.EnableCancel(true); }, true},
        {"EnableCancel(false)", [](CProgress& p) { p.EnableCancel(false); }, false},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.name);
        CFakePanel panel;
        CProgress progress;
        progress.SetPanel(&panel);
        progress.SetCancelEnabled(true);
        // The return value answers "has the user cancelled?", so false means carry on.
        EXPECT_FALSE(progress.SetProgress(1));
        progress.RequestCancel();
        EXPECT_FALSE(panel.m_cancelEnabled);
        EXPECT_TRUE(progress.SetProgress(2));
        // Asked a second time because reading the flag must not clear it; a long job may check it
        // at several levels before it stops.
        EXPECT_TRUE(progress.SetProgress(3));
        EXPECT_TRUE(progress.SetPercent(Kivo::ProtocolManager::SProgressRecord{50.0}));
        // Called through the library interface, which must give the same answer as the class's own
        // method.
        EXPECT_TRUE(static_cast<Kivo::IProgress&>(progress).SetProgress(4));
        row.clear(progress);
        EXPECT_FALSE(progress.SetProgress(5));
        EXPECT_FALSE(progress.SetPercent(Kivo::ProtocolManager::SProgressRecord{60.0}));
        EXPECT_EQ(panel.m_cancelEnabled, row.enabledAfter);
    }
}

// The libraries' progress is the installed object: a cancel reaches them as true.
TEST_F(ProgressTest, LibrariesSeeTheCancelThroughTheirProgress)
{
    // Replaces the libraries' progress object until the end of the test.
    Kivo::TScopedService<Kivo::IProgress> install(m_progress);
    EXPECT_FALSE(Kivo::GetProgress().SetProgress(10));
    m_progress.RequestCancel();
    EXPECT_TRUE(Kivo::GetProgress().SetProgress(20));
    // The range maps a step count onto part of the gauge: step 1 of 2 between 0 and 50 gives 25.
    // Report also passes the cancel answer back, so code that works with a range can stop too.
    const Kivo::SProgressRange range{&Kivo::GetProgress(), 0, 50};
    EXPECT_TRUE(range.Report(1, 2));
    EXPECT_EQ(m_panel.m_gauge.back(), 25);
}

// The error box needs both strings; the box is an error box with OK.
TEST_F(ProgressTest, ShowErrorNeedsMessageAndCaption)
{
    // Records message boxes instead of opening them, so the test needs no display and does not
    // wait for a click.
    VaskTest::CScriptedPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> install(prompt);
    // One missing string is enough to suppress the box, whichever of the two it is.
    m_progress.ShowError("", "Caption");
    m_progress.ShowError("Message", "");
    m_progress.ShowError("", "");
    EXPECT_TRUE(prompt.m_boxes.empty());
    m_progress.ShowError("Protocol 7 missing", "Protocol Not Supported");
    // Has to stop on failure, since the lines below read the first box.
    ASSERT_EQ(prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_boxes[0].m_text, "Protocol 7 missing");
    EXPECT_EQ(prompt.m_boxes[0].m_title, "Protocol Not Supported");
    EXPECT_EQ(prompt.m_boxes[0].m_style, wxOK | wxCENTRE | wxICON_ERROR);
}

// The panel's switches pass through; without a panel every call is safe and nothing is
// cancelled.
TEST_F(ProgressTest, PanelSwitchesAndNoPanel)
{
    m_progress.SetConnectedText("Connected to X");
    m_progress.SetMouseCapture(true);
    m_progress.Show(false);
    m_progress.SetYield(true);
    EXPECT_EQ(m_panel.m_connected, "Connected to X");
    EXPECT_TRUE(m_panel.m_capture);
    EXPECT_FALSE(m_panel.m_shown);
    EXPECT_TRUE(m_progress.IsYield());

    // Has a listener but no panel, which shows that events do not depend on a panel being there.
    CProgress bare;
    CListener listener;
    bare.SetListener(true, &listener);
    bare.SetText("t");
    bare.RequestCancel();
    // The cancelled flag is kept by the panel, so the request made without one leaves no trace.
    EXPECT_FALSE(bare.SetProgress(3));
    bare.SetAppState(kIdle, "x", 4);
    bare.Show(true);
    bare.SetMouseCapture(true);
    EXPECT_FALSE(bare.IsCancelled());
    // The three events come from SetText, SetProgress and SetAppState. The cancel, show and mouse
    // capture calls send none.
    EXPECT_EQ(listener.m_events.size(), 3u);
}

// Yield scopes nest; the flag goes off when the last one ends, also through an exception.
TEST_F(ProgressTest, YieldScopes)
{
    EXPECT_FALSE(m_progress.IsYieldScopeActive());
    try {
        Progress::CYieldScope outer(&m_progress);
        EXPECT_TRUE(m_panel.m_yield);
        {
            Progress::CYieldScope inner(&m_progress);
            EXPECT_TRUE(m_progress.IsYieldScopeActive());
        }
        // The end of the inner scope must leave the flag on, because the outer one still needs it.
        EXPECT_TRUE(m_panel.m_yield);
        EXPECT_TRUE(m_progress.IsYieldScopeActive());
        // Leaves the outer scope by stack unwinding, so its destructor is what has to switch the
        // flag off.
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(m_panel.m_yield);
    EXPECT_FALSE(m_progress.IsYieldScopeActive());
    Progress::CYieldScope none(nullptr);  // without an instance: nothing happens
}

// The instance made by Create is the process-wide one; an earlier instance stays valid.
TEST(ProgressInstance, CreateMakesTheProcessWideInstance)
{
    CProgress* first = CProgress::Create();
    ASSERT_NE(first, nullptr);
    // Create both returns the new instance and makes it the current one, so no separate install
    // step is needed.
    EXPECT_EQ(CProgress::Get(), first);
    EXPECT_EQ(first->GetAppState(), kIdle);
    EXPECT_EQ(first->GetPanel(), nullptr);
    EXPECT_EQ(first->GetListener(), nullptr);
    CFakePanel panel;
    first->SetPanel(&panel);
    CProgress* second = CProgress::Create();
    EXPECT_EQ(CProgress::Get(), second);
    EXPECT_NE(second, first);
    // The older instance is no longer the one Get returns, but whoever still holds a pointer to it
    // can go on using it with its own panel.
    first->SetText("still alive");
    EXPECT_EQ(panel.m_texts.size(), 1u);
    second->SetPanel(&panel);
    // Clears the panel from both instances, not just the current one. This matters because the
    // panel is a local object and the instances may be used after it is gone.
    CProgress::DetachPanel(&panel);
    EXPECT_EQ(first->GetPanel(), nullptr);
    EXPECT_EQ(second->GetPanel(), nullptr);
}

// A stack installed for a while holds the instances made meanwhile; the one outside it is the
// process-wide instance again afterwards, and a panel detached inside reaches only its own.
TEST(ProgressInstance, AnInstalledStackHoldsItsOwnInstances)
{
    CProgress* outer = CProgress::Create();
    CFakePanel panel;
    outer->SetPanel(&panel);
    {
        // Declared before the install object, so the previous stack is back in place before this
        // one is destroyed.
        Progress::CProgressStack stack;
        Kivo::TScopedService<Progress::CProgressStack> install(stack);
        // The new stack starts empty and does not fall back to the outer one, so there is no
        // current instance although outer still exists.
        EXPECT_EQ(CProgress::Get(), nullptr);
        CProgress* inner = CProgress::Create();
        EXPECT_EQ(CProgress::Get(), inner);
        EXPECT_EQ(stack.Top(), inner);
        inner->SetPanel(&panel);
        // Both instances show the same panel, but only those on the installed stack are searched,
        // so outer keeps its pointer.
        CProgress::DetachPanel(&panel);
        EXPECT_EQ(inner->GetPanel(), nullptr);
        EXPECT_EQ(outer->GetPanel(), &panel);
    }
    EXPECT_EQ(CProgress::Get(), outer);
    // The outer instance is not tied to this test's scope, so its pointer is cleared before the
    // local panel goes.
    outer->SetPanel(nullptr);
}

TEST(AppState, TextsOfTheStateCodes)
{
    // The codes run from 0 to 9. The last two rows lie just outside at either end and give
    // "Unknown" instead of reading past the table.
    const std::pair<int, const char*> cases[] = {
        {0, "Idle"},          {1, "Project opened"}, {2, "Generating"},     {3, "Generate complete"},
        {4, "Downloading"},   {5, "Download complete"}, {6, "Project closed"}, {7, "Error"},
        {8, "Cancel"},        {9, "Cnt"},            {10, "Unknown"},       {-1, "Unknown"},
    };
    for (const auto& [state, text] : cases)
        EXPECT_EQ(GetAppStateText(state), text) << state;
}

// What each constructor carries; the default one carries nothing, and a clone keeps all.
TEST(AppState, EventConstructorsAndClone)
{
    // Built without arguments, the event still has the right type, so it can be dispatched, but
    // each Has query says no. Its text is a marker, which is why HasText should be asked before
    // GetText is used.
    const CEventAppState none;
    EXPECT_FALSE(none.HasState());
    EXPECT_FALSE(none.HasText());
    EXPECT_FALSE(none.HasPercent());
    EXPECT_EQ(none.GetText(), "____undefined____");
    EXPECT_EQ(none.GetEventType(), EVT_APP_STATE);
    EXPECT_EQ(none.GetId(), -1);

    const CEventAppState stateOnly(kError);
    EXPECT_TRUE(stateOnly.HasState());
    EXPECT_FALSE(stateOnly.HasText());
    EXPECT_FALSE(stateOnly.HasPercent());

    const CEventAppState withText(kGenerating, wxString("Generating"));
    EXPECT_TRUE(withText.HasText());
    EXPECT_FALSE(withText.HasPercent());

    // The type of the second argument decides what is carried: an int is taken as the percent, a
    // wxString as the text.
    CEventAppState withPercent(kDownloading, 30);
    EXPECT_FALSE(withPercent.HasText());
    EXPECT_EQ(withPercent.GetPercent(), 30);
    // Text added after construction counts as well, and the clone has to keep it.
    withPercent.SetText("Sending");
    // wx copies an event with Clone when it is queued for later, so a field left out there would
    // be lost for queued events. The caller owns the copy.
    std::unique_ptr<wxEvent> clone(withPercent.Clone());
    const auto& copy = static_cast<const CEventAppState&>(*clone);
    EXPECT_EQ(copy.GetState(), kDownloading);
    EXPECT_EQ(copy.GetText(), "Sending");
    EXPECT_EQ(copy.GetPercent(), 30);
    EXPECT_EQ(copy.GetEventType(), EVT_APP_STATE);

    EXPECT_STREQ(kAppStateNoMessage, "__no_msg__");
}

}  // namespace
