// The one-page editor's recording side on the real page: record statuses, the level events,
// the monitor box and the threshold through the settings host, play during a take, the first
// notification's monitor start, the keys, and the hover help on a manual clock with a scripted
// pointer and prompt.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "audio/MonitorEvents.h"
#include "kivo/app/GuiHost.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/strips/TopPanel.h"
#include "keyboard/ui/PnlKeyboard.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/simple/RecordHandler.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "widgets/BitmapButtons.h"
#include "widgets/CheckBox.h"
#include "widgets/Theme.h"
#include "widgets/Tooltip.h"
#include "widgets/VUMeter.h"
#include "kivo/widget/ui/StaticText.h"

namespace {

using PageTest::CPageHarness;
using TabSimple::CRecordHandler;

// Stands in for the mouse as the help service sees it. WindowAt ignores the point it is given and
// returns m_window, so the position and the window have to be changed together; Over does that.
// The real pointer plays no part in what this class reports.
class CScriptedPointer : public Tooltip::IPointer {
public:
    Tooltip::SPointerState Read() override { return m_state; }
    wxWindow* WindowAt(const wxPoint&) override { return m_window; }
    // The offset counts from the window's top left corner on the screen. A second call with the
    // same window and another offset is therefore a move within that window. Only the position and
    // the window change; a button state set in m_state stays as it was.
    void Over(wxWindow* window, wxPoint offset = wxPoint(2, 2))
    {
        m_window = window;
        m_state.m_screen = window->GetScreenPosition() + offset;
    }
    Tooltip::SPointerState m_state;
    wxWindow* m_window = nullptr;
};

// Public: the cases of a table reach into the fixture.
class RecordingPage : public ::testing::Test {
public:
    // The cast holds because Make hands the harness a CTabSimple. Make destroys that page, so a
    // reference taken before it must not be used after it; tests that call Make in a loop fetch
    // the page again.
    CTabSimple& Page() { return *static_cast<CTabSimple*>(h->Page()); }
    void SetUp() override { Make(); }
    // Builds a new page with empty event records, for SetUp and for tests that need an untouched
    // page per case. It leaves m_prompt and the clock's time as they are, so a test that changes
    // the prompt has to put it back itself.
    void Make()
    {
        // The old page goes first. Assigning the new harness straight to h would build the second
        // one while the first was still alive.
        h.reset();
        // The help service takes the pointer's place at its start as already seen.
        m_pointer.m_state = Tooltip::SPointerState{};
        m_pointer.m_window = nullptr;
        h = std::make_unique<CPageHarness>(new CTabSimple);
        m_monitor.clear();
        m_record.clear();
        m_buttons.clear();
        // Command events travel up from the page to the frame, where their ids are kept in order,
        // so comparing a whole vector checks the number of commands as well as their values. The
        // handlers are bound after the page is built, so nothing sent during its construction is
        // recorded.
        h->Frame()->Bind(wxEVT_MONITOR_COMMAND, [this](wxCommandEvent& event) { m_monitor.push_back(event.GetId()); });
        h->Frame()->Bind(wxEVT_RECORD_COMMAND, [this](wxCommandEvent& event) { m_record.push_back(event.GetId()); });
        h->Frame()->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            // XRC ids are numbers handed out at run time, so the record keeps the names. Button
            // events with other ids, such as the record button's, leave no entry.
            for (const char* name : {"ID_BUTTON_PLAY_AUDIO", "ID_BUTTON_STOP_AUDIO"})
                if (event.GetId() == wxXmlResource::GetXRCID(name))
                    m_buttons.push_back(name);
        });
    }
    // ProcessEvent runs the handlers before it returns, so a test can check the result on the next
    // line. In these tests id 0 arms, 2 records and 4 goes back to idle.
    void SendStatus(int id, int value)
    {
        wxCommandEvent status(wxEVT_RECORD_STATUS, id);
        status.SetInt(value);
        Page().GetEventHandler()->ProcessEvent(status);
    }
    // Sends the button's event directly, with no pointer movement or focus needed. The control
    // itself does not react to it, so a check box must be given its new value before the call.
    static void Click(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    size_t Popups() { return Probe(Page()).GetTooltip()->GetOpenPopups().size(); }

    // The order of these members matters: they are destroyed from the last to the first. The page
    // in h goes while its clock, pointer, prompt and theme still exist, and each guard goes before
    // the object it was given.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CScriptedPointer m_pointer;
    Kivo::TScopedService<Tooltip::IPointer> m_pointerGuard{m_pointer};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    Widgets::CTheme m_theme;
    std::unique_ptr<CPageHarness> h;
    std::vector<int> m_monitor;
    std::vector<int> m_record;
    std::vector<std::string> m_buttons;
};

}  // namespace

TEST_F(RecordingPage, RecordStatusDrivesTheButtonTheHandlerAndTheMeter)
{
    CTabSimple& p = Page();
    CRecordHandler* handler = Probe(p).GetRecordHandler();
    ASSERT_NE(handler, nullptr);
    // Gives the meter a history and a hold mark first. Without them the checks after arming would
    // pass on a meter that was never reset.
    p.Controls().m_vuMeter->AddLevels(-20.0f, -20.0f, -10.0f, -10.0f);
    p.Controls().m_vuMeter->SetHoldMax(true);

    SendStatus(0, 61);
    EXPECT_TRUE(p.Controls().m_btnRecord->IsBlinking());
    EXPECT_EQ(handler->GetState(), CRecordHandler::kArmed);
    EXPECT_TRUE(p.Controls().m_vuMeter->GetModel().GetHistory().empty()) << "the meter starts the take afresh";
    EXPECT_FALSE(p.Controls().m_vuMeter->GetModel().GetHoldMax());

    // Input levels while armed: the channel count first, then the levels with the recording mark.
    NAudio::CRecordMonitorDataEvent levels(NAudio::EVT_RECORD_MONITOR_DATA, wxID_ANY);
    levels.SetChannels(1);
    levels.SetRms0(-30.0f);
    levels.SetPeak0(-6.0f);
    p.GetEventHandler()->ProcessEvent(levels);
    EXPECT_EQ(p.Controls().m_vuMeter->GetModel().GetChannelCount(), 1);
    ASSERT_EQ(p.Controls().m_vuMeter->GetModel().GetHistory().size(), 1u);
    // The entry holds peaks by channel: index 0 gives the -6 dB peak sent above, not the -30 dB
    // RMS value.
    EXPECT_FLOAT_EQ(p.Controls().m_vuMeter->GetModel().GetHistory().front()[0], -6.0f);
    EXPECT_TRUE(p.Controls().m_vuMeter->GetModel().GetHoldMax());

    SendStatus(2, 0);
    EXPECT_FALSE(p.Controls().m_btnRecord->IsBlinking());
    EXPECT_TRUE(p.Controls().m_btnRecord->IsLit());
    EXPECT_EQ(handler->GetState(), CRecordHandler::kRecording);

    SendStatus(4, 0);
    EXPECT_FALSE(p.Controls().m_btnRecord->IsLit());
    EXPECT_EQ(handler->GetState(), CRecordHandler::kIdle);

    // Other ids change nothing.
    SendStatus(1, 0);
    SendStatus(3, 0);
    EXPECT_EQ(handler->GetState(), CRecordHandler::kIdle);
    EXPECT_FALSE(p.Controls().m_btnRecord->IsBlinking());

    // Output levels while idle: added, no recording mark.
    p.Controls().m_vuMeter->Reset();
    NAudio::CPlayerMonitorDataEvent output(NAudio::EVT_PLAYER_MONITOR_DATA, wxID_ANY);
    // Only the second channel's peak is set, and it is read back below at index 1.
    output.SetPeak1(-3.0f);
    p.GetEventHandler()->ProcessEvent(output);
    ASSERT_EQ(p.Controls().m_vuMeter->GetModel().GetHistory().size(), 1u);
    EXPECT_FLOAT_EQ(p.Controls().m_vuMeter->GetModel().GetHistory().front()[1], -3.0f);
    EXPECT_FALSE(p.Controls().m_vuMeter->GetModel().GetHoldMax());
}

// Play has two meanings here. During a take it sends record command 2 and no play or stop event,
// even while only armed, where the record command itself would send 1. When idle it sends the
// audio buttons' events.
TEST_F(RecordingPage, PlayWhileArmedOrRecordingOnlyRequestsAStop)
{
    CTabSimple& p = Page();
    CRecordHandler* handler = Probe(p).GetRecordHandler();
    for (int state : {CRecordHandler::kArmed, CRecordHandler::kRecording}) {
        // The handler is told its state directly instead of through a status event to the page.
        // The records are cleared afterwards, so only the click's own events are compared.
        handler->OnRecordStatus(state, state == CRecordHandler::kArmed ? 0 : -1);
        m_record.clear();
        m_buttons.clear();
        Click(p.Controls().m_btnPlay);
        EXPECT_EQ(m_record, std::vector<int>{2}) << state;
        EXPECT_TRUE(m_buttons.empty()) << state;
    }
    handler->OnRecordStatus(CRecordHandler::kIdle, 0);
    m_record.clear();
    m_buttons.clear();
    Click(p.Controls().m_btnPlay);
    // The same button sends play or stop according to the play state: play at 0, stop at 1, and
    // play again once the state is back at 0.
    p.SetPlayState(1);
    Click(p.Controls().m_btnPlay);
    p.SetPlayState(0);
    Click(p.Controls().m_btnPlay);
    EXPECT_TRUE(m_record.empty());
    EXPECT_EQ(m_buttons,
              (std::vector<std::string>{"ID_BUTTON_PLAY_AUDIO", "ID_BUTTON_STOP_AUDIO", "ID_BUTTON_PLAY_AUDIO"}));
}

// The Tools menu's record command steps like the button: a second one stops the take
// instead of arming again.
TEST_F(RecordingPage, RecordCommandOfTheMenuStepsLikeTheButton)
{
    CTabSimple& p = Page();
    CRecordHandler* handler = Probe(p).GetRecordHandler();
    // The steps below are those with the trigger on: 0 from idle, 1 while armed and 2 while
    // recording. Between the calls the test sends the matching status itself, because the next
    // command depends on the state the handler has reached.
    h->Host().m_recordTrig = 1;
    p.ToggleRecord();
    EXPECT_EQ(m_record, std::vector<int>{0});
    SendStatus(0, -1);
    m_record.clear();
    p.ToggleRecord();
    EXPECT_EQ(m_record, std::vector<int>{1});
    SendStatus(2, 0);
    m_record.clear();
    p.ToggleRecord();
    EXPECT_EQ(m_record, std::vector<int>{2});
    SendStatus(4, 0);
    EXPECT_EQ(handler->GetState(), CRecordHandler::kIdle);
}

TEST_F(RecordingPage, MonitorBoxWritesTheTriggerAndSwitchesTheMeterColumn)
{
    struct Case {
        bool on;
        int trig;
        int width;
        int command;
    };
    // On, off and on again, so that switching is checked in both directions and the column is seen
    // to regain its 80 pixels after being 0 wide.
    const Case cases[] = {{true, 1, 80, 0}, {false, 0, 0, 1}, {true, 1, 80, 0}};
    CTabSimple& p = Page();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        // The host starts with the opposite value, for example 0 when the box is about to write 1.
        // The check on the trigger then fails if the click writes nothing.
        h->Host().m_recordTrig = 1 - c.trig;
        m_monitor.clear();
        // The event sent by Click does not toggle the box, so the new value has to be in place
        // before the page's handler reads it.
        p.Controls().m_chkMonitor->SetValue(c.on);
        Click(p.Controls().m_chkMonitor);
        EXPECT_EQ(Kivo::GetGuiHost().GetRecordTrig(), c.trig);
        EXPECT_EQ(p.Controls().m_vuMeter->IsActive(), c.on);
        EXPECT_EQ(p.Controls().m_vuMeter->IsShown(), c.on);
        EXPECT_EQ(p.Controls().m_vuMeter->GetMinSize().x, c.width);
        EXPECT_EQ(p.Controls().m_vuMeter->GetSize().x, c.width);
        EXPECT_EQ(m_monitor, std::vector<int>{c.command});
    }
    // The column keeps the graph's height when the graph is resized.
    h->Frame()->SetSize(wxSize(1000, 760));
    h->Frame()->Layout();
    ASSERT_TRUE(VaskTest::YieldUntil(
        [&] { return p.Controls().m_vuMeter->GetSize().y == p.GetGraph()->GetClientSize().y; }));
    EXPECT_EQ(p.Controls().m_vuMeter->GetSize().x, 80);
}

TEST_F(RecordingPage, ThresholdDragWritesTheSettingTheHostAnswersAtOnce)
{
    CTabSimple& p = Page();
    ASSERT_GE(h->AddStroke("a", 60), 0);
    // Adding the stroke brought the page's first notification, which sends a monitor command of
    // its own. It is dropped here so that only the drag's command is left.
    m_monitor.clear();
    // The meter sends its threshold in tenths of a dB; the page refreshes the graph.
    EXPECT_TRUE(h->Edit([&] {
        wxCommandEvent drag(wxEVT_SLIDER, p.Controls().m_vuMeter->GetId());
        // -235 tenths are -23.5 dB, the value the host must return below.
        drag.SetInt(-235);
        p.Controls().m_vuMeter->GetEventHandler()->ProcessEvent(drag);
    }));
    EXPECT_FLOAT_EQ(Kivo::GetGuiHost().GetRecordThreshold(), -23.5f);
    EXPECT_EQ(m_monitor, std::vector<int>{2});
}

TEST_F(RecordingPage, FirstNotificationStartsOrStopsTheMeterOnce)
{
    for (int trig : {1, 0}) {
        SCOPED_TRACE(trig);
        // The mark that monitoring has been set up belongs to the page, so each trigger value
        // needs a new one.
        Make();
        CTabSimple& p = Page();
        // Must come before the first stroke: the notification that follows it reads the trigger
        // and sends 0 to start or 1 to stop.
        h->Host().m_recordTrig = trig;
        ASSERT_FALSE(Probe(p).IsMonitorInitialised());
        ASSERT_GE(h->AddStroke("a", 60), 0);
        EXPECT_TRUE(Probe(p).IsMonitorInitialised());
        EXPECT_EQ(p.Controls().m_vuMeter->IsActive(), trig == 1);
        EXPECT_EQ(p.Controls().m_vuMeter->IsShown(), trig == 1);
        EXPECT_EQ(m_monitor, std::vector<int>{trig == 1 ? 0 : 1});
        ASSERT_GE(h->AddStroke("b", 62), 0);
        EXPECT_EQ(m_monitor.size(), 1u) << "monitoring is switched once";
    }
}

TEST_F(RecordingPage, MagnifyKeyIsUsedOnlyWhenTheGraphUsesItAndEscapeNever)
{
    CTabSimple& p = Page();
    // No sample shown: the graph does not take 'M'.
    EXPECT_EQ(p.OnKey('M', true), 0);
    EXPECT_EQ(p.OnKey('M', false), 0);
    EXPECT_EQ(p.OnKey(WXK_ESCAPE, true), 0);
    EXPECT_EQ(p.OnKey('A', true), 0);
    // Escape ends a drag on the keyboard, and is still not reported as used.
    CPnlKeyboard* keyboard = p.Controls().m_topPanel->GetKeyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    // A press inside the keyboard starts a drag and captures the mouse. Escape has to end both, or
    // the keyboard would go on receiving the pointer's events.
    keyboard->OnLeftDown(Kbd::SPoint{5, 5});
    ASSERT_TRUE(keyboard->IsDragging());
    EXPECT_EQ(p.OnKey(WXK_ESCAPE, true), 0);
    EXPECT_FALSE(keyboard->IsDragging());
    EXPECT_FALSE(keyboard->HasCapture());
    // A key release starts the quiet time of the help popups.
    m_clock.Advance(250);
    EXPECT_FALSE(Probe(p).GetClickTimer()->IsRunning());
    EXPECT_EQ(p.OnKey('A', false), 0);
    EXPECT_TRUE(Probe(p).GetClickTimer()->IsRunning());
    m_clock.Advance(250);
    EXPECT_FALSE(Probe(p).GetClickTimer()->IsRunning());
}

TEST_F(RecordingPage, MagnifyKeyOverTheShownSampleIsUsed)
{
    CTabSimple& p = Page();
    ASSERT_GE(h->AddStroke("a", 60), 0);
    CPnlWavePlot* plot = p.GetGraph()->GetPlot();
    ASSERT_NE(plot, nullptr);
    // The graph goes by the real pointer here, not the scripted one, so the frame is raised to
    // keep other windows from covering the plot. The wait is needed because a simulated move may
    // take effect only after events have been processed.
    h->Frame()->Raise();
    const wxPoint inside = plot->GetScreenRect().GetPosition() + wxPoint(20, 20);
    wxUIActionSimulator().MouseMove(inside);
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return wxFindWindowAtPoint(wxGetMousePosition()) == plot; }));
    EXPECT_EQ(p.OnKey('M', true), 1);
    // A sample shorter than the magnified span: nothing to give back on the release.
    EXPECT_EQ(p.OnKey('M', false), 0);
    EXPECT_TRUE(VaskTest::ParkPointer());
    EXPECT_EQ(p.OnKey('M', true), 0) << "away from the plot";
}

TEST_F(RecordingPage, HoverPollRunsOnlyWhileThePageIsActive)
{
    CTabSimple& p = Page();
    EXPECT_TRUE(Probe(p).GetHoverTimer()->IsRunning());
    // Deactivating must stop the rest timer as well as the poll, or help could still pop up for a
    // page that is no longer in use.
    p.SetActive(false);
    EXPECT_FALSE(Probe(p).GetHoverTimer()->IsRunning());
    EXPECT_FALSE(Probe(p).GetTooltipTimer()->IsRunning());
    p.SetActive(true);
    EXPECT_TRUE(Probe(p).GetHoverTimer()->IsRunning());
}

// The poll follows the pointer only while there is something to follow: once it rests, the
// page runs no timer at all until the pointer moves, and the help then comes as before.
TEST_F(RecordingPage, TheHoverPollRestsWhileThePointerRests)
{
    CTabSimple& p = Page();
    m_clock.Advance(1000);
    EXPECT_FALSE(Probe(p).GetHoverTimer()->IsRunning());
    EXPECT_EQ(m_clock.RunningTimers(), 0u) << "an idle page wakes for nothing";
    m_pointer.Over(p.Controls().m_btnRecord);
    // Changing the scripted pointer alone would go unnoticed, since no timer is left to read it.
    // The motion event on the button is what starts the poll again.
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetEventObject(p.Controls().m_btnRecord);
    p.Controls().m_btnRecord->GetEventHandler()->ProcessEvent(motion);
    EXPECT_TRUE(Probe(p).GetHoverTimer()->IsRunning());
    // 150 ms until the poll finds the button and 250 ms of rest make 400 ms.
    m_clock.Advance(400);
    ASSERT_EQ(Popups(), 1u);
    EXPECT_EQ(Probe(p).GetTooltip()->GetTitle(), "Record (Ctrl + R)");
    m_clock.Advance(1000);
    EXPECT_FALSE(Probe(p).GetHoverTimer()->IsRunning()) << "the popup shows; the pointer rests";
    m_clock.Advance(20000);
    EXPECT_EQ(Popups(), 0u);
    EXPECT_EQ(m_clock.RunningTimers(), 0u);
    // An inactive page is not woken.
    p.SetActive(false);
    p.Controls().m_btnRecord->GetEventHandler()->ProcessEvent(motion);
    EXPECT_FALSE(Probe(p).GetHoverTimer()->IsRunning());
}

TEST_F(RecordingPage, HelpPopsUpAfterARestAndStaysTwentySeconds)
{
    CTabSimple& p = Page();
    m_pointer.Over(p.Controls().m_btnRecord);
    // Poll at 150 ms finds the button; the rest timer then runs 250 ms.
    m_clock.Advance(150);
    EXPECT_TRUE(Probe(p).GetTooltipTimer()->IsRunning());
    m_clock.Advance(100);
    EXPECT_EQ(Popups(), 0u);
    // A move within the button restarts the rest (seen by the poll at 300 ms).
    m_pointer.Over(p.Controls().m_btnRecord, wxPoint(6, 4));
    m_clock.Advance(50);
    EXPECT_EQ(Popups(), 0u);
    // The poll at 300 ms saw the move, so the rest now ends at 550 ms. This step reaches 549 and
    // the next one 550, which pins the delay to the millisecond.
    m_clock.Advance(249);
    EXPECT_EQ(Popups(), 0u);
    m_clock.Advance(1);
    ASSERT_EQ(Popups(), 1u);
    EXPECT_EQ(Probe(p).GetTooltip()->GetTitle(), "Record (Ctrl + R)");
    // The popup opened at 550 ms and has to close at 20550 ms; the clock stops one millisecond
    // short of that first.
    m_clock.Advance(19999);
    EXPECT_EQ(Popups(), 1u);
    m_clock.Advance(1);
    EXPECT_EQ(Popups(), 0u);
    // The same button does not pop up again while the pointer stays.
    m_clock.Advance(1000);
    EXPECT_EQ(Popups(), 0u);
}

TEST_F(RecordingPage, HelpIsHeldBack)
{
    struct Case {
        const char* what;
        std::function<void(RecordingPage&)> setUp;
        bool shown;
    };
    // The first case is the control: it shows that help does appear with this setup, without which
    // the zero counts of the others would mean nothing.
    const Case cases[] = {
        {"nothing in the way", [](RecordingPage&) {}, true},
        {"left button held", [](RecordingPage& t) { t.m_pointer.m_state.m_leftDown = true; }, false},
        {"help switched off", [](RecordingPage& t) { t.h->Host().m_toolTipEnable = false; }, false},
        {"a dialog open", [](RecordingPage& t) { t.m_prompt.m_modalOpen = true; }, false},
        {"application not active", [](RecordingPage& t) { t.m_prompt.m_appActive = false; }, false},
        {"a click was just released", [](RecordingPage& t) { Probe(t.Page()).OnChildMouse(true); }, false},
        {"a key was just released", [](RecordingPage& t) { t.Page().OnKey('A', false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        // Make does not touch the prompt, so the flags set by an earlier case are put back by
        // hand.
        m_prompt.m_modalOpen = false;
        m_prompt.m_appActive = true;
        m_pointer.Over(Page().Controls().m_btnRecord);
        // Runs after Make and after the pointer is placed, because some cases act on the new page
        // or on the pointer state, which Make resets.
        c.setUp(*this);
        // Well past the 400 ms that help needs when nothing is in the way. After a click or key
        // release no popup may come in this whole second, although the quiet time itself is only
        // 250 ms.
        m_clock.Advance(1000);
        EXPECT_EQ(Popups(), c.shown ? 1u : 0u);
    }
}

TEST_F(RecordingPage, TheMultiSampleAndConfigurationDialogsAllowHelp)
{
    // An open modal dialog normally holds the help back. The popup is expected here only because a
    // window with one of the two names exists.
    m_prompt.m_modalOpen = true;
    for (const char* name : {"ID_PANEL_MULTI_SAMPLE", "ID_PANEL_CONFIGURATION_DIALOG"}) {
        SCOPED_TRACE(name);
        Make();
        // The last argument is the window's name, which is what matters here; the title is
        // arbitrary and the frame is never shown.
        auto* dialog = new wxFrame(nullptr, wxID_ANY, wxS("dialog"), wxDefaultPosition, wxDefaultSize,
                                   wxDEFAULT_FRAME_STYLE, wxString::FromUTF8(name));
        m_pointer.Over(Page().Controls().m_btnRecord);
        m_clock.Advance(1000);
        EXPECT_EQ(Popups(), 1u);
        dialog->Destroy();
    }
}

TEST_F(RecordingPage, AButtonOrAKeyPressTakesThePopupAway)
{
    CTabSimple& p = Page();
    m_pointer.Over(p.Controls().m_btnRecord);
    m_clock.Advance(400);
    ASSERT_EQ(Popups(), 1u);
    p.OnKey('A', true);
    EXPECT_EQ(Popups(), 0u);
    // Another button is needed because the help of the same one does not return while the pointer
    // stays on it. The poll at 450 ms finds this button and the rest ends at 700 ms, within the
    // 800 ms reached below.
    m_pointer.Over(p.Controls().m_btnPlay);
    m_clock.Advance(400);
    ASSERT_EQ(Popups(), 1u);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    // The press lands on a different control from the one whose help is showing, so the popup must
    // close wherever on the page this click goes.
    down.SetEventObject(p.Controls().m_txtAudition);
    p.Controls().m_txtAudition->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(Popups(), 0u);
}
