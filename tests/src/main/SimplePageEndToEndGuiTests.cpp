// The one-page editor end to end in the running program with the simulated instrument on the
// simulated USB bus: two note-named recordings dropped on the keyboard, a loop dragged on the
// graph with the real pointer, the transfer button clicked, and the status line followed
// through generation and transfer to the synchronised instrument.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/uiaction.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/widget/ui/StaticText.h"
#include "keyboard/ui/DropTarget.h"
#include "keyboard/ui/PnlKeyboard.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/graph/core/PlotModel.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/GraphContextMenu.h"
#include "src/tab/logic/AppStateChanger.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "src/tab/simple/logic/WaveGraphOps.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tools/siminstrument/SimRig.h"
#include "widgets/Button.h"
#include "widgets/Toggles.h"

namespace SimplePageE2E {

// Drives the one-page editor in the live application against a simulated instrument. The fixture
// writes sine recordings with sox, starts the application, plugs the instrument in and steps a
// manual clock until the protocol manager is idle. The tests then drop the recordings on the
// keyboard, drag a loop or split a sample, and compare the project and the status line with what
// the action should leave. Audio, clock, prompt and USB bus are fixture members put in place by
// scoped guards, so they are there before the application starts and still there while TearDown
// closes it.
int StrokeCount(const Project::CProject& project)
{
    int count = 0;
    // Zones hold the strokes, so the total is summed over them: two recordings count as 2 whether
    // they share a zone or not, and a project without zones gives 0.
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        count += (*zone)->GetStrokeCount();
    return count;
}

// Takes the progress object's application states for the page and notes the status line's
// text after the page has shown each of them.
class CStatusRelay : public wxEvtHandler {
public:
    explicit CStatusRelay(CTabSimple& page) : m_page(page)
    {
        Bind(EVT_APP_STATE, [this](CEventAppState& event) {
            // ProcessEvent runs the page's handler before it returns, so Note reads the label
            // after the page has reacted; noting first would record the text of the state before.
            static_cast<wxEvtHandler&>(m_page).ProcessEvent(event);
            Note();
        });
    }
    void Note()
    {
        const std::string text = m_page.Controls().m_txtStatus->GetLabel().utf8_string();
        // Repeats in a row collapse while a text that comes back is kept: A, A, B, A is stored as
        // A, B, A. The last entry is therefore the latest text noted.
        if (m_texts.empty() || m_texts.back() != text)
            m_texts.push_back(text);
    }
    // Looks through the whole history and says nothing about the order in which the texts came.
    bool Saw(const std::string& text) const { return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end(); }

    // Held by reference, so the page has to outlive the relay; the tests keep the relay on the
    // stack, and the frame is closed later, in TearDown.
    CTabSimple& m_page;
    std::vector<std::string> m_texts;
};

class SimplePageEndToEnd : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

    void SetUp() override
    {
        // The skip leaves SetUp before the application is started, and gtest still calls TearDown,
        // so the null checks there matter on this path.
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
        // Each file name carries the note that its tone sounds: "Piano C4.wav" holds 261.63 Hz and
        // "Piano A4.wav" 440 Hz.
        const struct {
            const char* note;
            double hz;
        } notes[] = {{"C4", 261.63}, {"A4", 440.0}};
        for (const auto& n : notes) {
            const std::string wav = (m_dir / ("Piano " + std::string(n.note) + ".wav")).string();
            // The file name contains a space, so the path goes into the command line in quotes.
            ASSERT_TRUE(VaskTest::RunSox("-n -r 44100 -b 16 -c 1 \"" + wav + "\" synth 1.0 sine " +
                                         std::to_string(n.hz) + " vol 0.5"));
            m_wavs.push_back(wav);
        }
        // The qualified call runs CApp's own OnInit without virtual dispatch. If it returns false
        // the frame stays null and the next assertion ends SetUp.
        m_frame = App().CApp::OnInit() ? App().GetMainFrame() : nullptr;
        ASSERT_NE(nullptr, m_frame);
        m_view = m_frame->GetView();
        m_page = m_view->GetNoteBook()->GetSimpleTab();
        ASSERT_NE(nullptr, m_page);
        m_rig.GetInstrument().Plug();
        m_clock.Advance(250);
        // m_manager is still null here, so this call makes one pass over the bus and the pending
        // events and returns; the call after the manager is fetched goes on until it is idle.
        Settle();
        m_manager = m_frame->GetProtocolManager();
        ASSERT_TRUE(m_manager && m_manager->IsAvailable());
        Settle();
    }

    void TearDown() override
    {
        // The relay a test may have registered lived on that test's stack and is gone by now, so
        // the listener is cleared before closing the frame can bring another state.
        if (Progress::CProgress* progress = Progress::CProgress::Get())
            progress->SetListener(false, nullptr);
        if (CMainFrame* frame = App().GetMainFrame()) {
            m_prompt.m_answers = {wxNO, wxNO, wxNO};
            if (Project::CProject* project = Project::GetCurrentProject())
                project->SetModified(false);
            frame->Close();
        }
        SimTest::Settle(m_rig.GetBus());
        // wx defers the destruction of a closed frame to idle time, so idle processing is run by
        // hand until the frame is gone. A timeout is an EXPECT and not an ASSERT, so OnExit still
        // runs.
        EXPECT_TRUE(VaskTest::YieldUntil([] {
            wxTheApp->ProcessIdle();
            return App().GetMainFrame() == nullptr;
        }));
        App().CApp::OnExit();
    }

    // The bus and the protocol manager until it is idle, the clock stepping.
    void Settle()
    {
        // At most 600 steps of 100 each. Running out of steps is not reported, so callers check
        // the state they need afterwards.
        for (int step = 0; step < 600; ++step) {
            SimTest::Settle(m_rig.GetBus());
            wxTheApp->ProcessPendingEvents();
            // Tested before the clock moves, so a manager that is already idle costs no simulated
            // time.
            if (!m_manager || m_manager->IsIdle())
                return;
            m_clock.Advance(100);
        }
    }
    // The recordings dropped on the keyboard at key 60, as a drag from a file browser hands
    // them over; waits for their samples.
    void DropRecordings()
    {
        CPnlKeyboard* keyboard = m_page->Controls().m_topPanel->GetKeyboardWindow();
        // A fatal assertion leaves this helper only, not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(nullptr, keyboard);
        Kbd::CDropTarget& target = *keyboard->GetKeyboardDropTarget();
        std::string uris;
        // In the uri-list format each entry ends with CR LF, so two recordings make two lines.
        for (const std::string& wav : m_wavs)
            uris += "file://" + wav + "\r\n";
        // The data enters through the composite under the file object's format, which selects the
        // file object as its receiver; the count below shows that the list was split into one name
        // for each recording.
        target.GetComposite().SetData(target.GetFileObject().GetFormat(), uris.size(), uris.c_str());
        ASSERT_EQ(m_wavs.size(), target.GetFileObject().GetFilenames().size());
        const Kbd::SPoint key = keyboard->GetGeometry().GetShape(60).pt[8];
        ASSERT_EQ(wxDragCopy, target.OnDataFetched(key.x, key.y));
        Project::CProject& project = *Project::GetCurrentProject();
        // The predicate also moves the clock by 50 at each poll, so imports that wait on simulated
        // time can go on while real events are handled.
        ASSERT_TRUE(VaskTest::YieldUntil([&] {
            m_clock.Advance(50);
            return StrokeCount(project) == int(m_wavs.size());
        })) << StrokeCount(project);
        // The strokes can exist before one has the focus and the page shows it; the tests
        // dereference the focus stroke, so both are awaited.
        ASSERT_TRUE(VaskTest::YieldUntil([&] { return project.IsFocusValid() && m_page->GetStroke() != nullptr; }));
    }
    // A point of the plot where the pointer takes that part of the element.
    bool FindGrip(CPnlWavePlot& plot, int type, int index, wxPoint& at)
    {
        // Scans every second pixel row by row from the top left and takes the first match. A
        // handle at least 2 by 2 pixels is always met, since of two neighbouring coordinates such
        // as 5 and 6 one is even. Without a match the point is left as it was.
        const wxSize size = plot.GetClientSize();
        for (int y = 0; y < size.y; y += 2)
            for (int x = 0; x < size.x; x += 2) {
                const Plot::SHandleHit hit = plot.Model().FindHandle({x, y, -1}, false);
                if (hit.part && hit.part->GetElement()->GetType() == type && hit.part->GetIndex() == index) {
                    at = wxPoint(x, y);
                    return true;
                }
            }
        return false;
    }

    // Members are destroyed in reverse order, so each guard below is declared after the object it
    // installs and goes first; swapping a pair would leave the service pointing at a destroyed
    // object.
    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScratchDir m_dir;
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    // The rig takes its identity at construction, so a lambda called in place fills the fields
    // first.
    SimInstrument::CSimRig m_rig{[] {
        SimInstrument::SIdentity identity;
        identity.modelId = 38;  // its sample library takes the generated files
        identity.modelStore = true;
        return identity;
    }()};
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    // DropRecordings uses the size both for what it drops and for the number of strokes it waits
    // for, so a test can shorten the list beforehand.
    std::vector<std::string> m_wavs;
    CMainFrame* m_frame = nullptr;
    CView* m_view = nullptr;
    CTabSimple* m_page = nullptr;
    Kivo::ProtocolManager::CManager* m_manager = nullptr;
};

TEST_F(SimplePageEndToEnd, DropLoopDragAndTransferToTheInstrument)
{
    CTabSimple& page = *m_page;
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return page.IsShownOnScreen(); }));
    Project::CProject& project = *Project::GetCurrentProject();

    ASSERT_NO_FATAL_FAILURE(DropRecordings());

    // The focused sample loops; its loop region is dragged to the right with the real pointer.
    Project::CStroke& focused = *project.GetFocusStroke();
    if (focused.GetNumber(Project::kStrokeLoopEnabled) == 0.0) {
        Probe(page).OnBtnLoopEnable();
        wxTheApp->ProcessPendingEvents();
    }
    CPnlWavePlot& plot = *page.GetGraph()->GetPlot();
    wxPoint grip;
    // The search is repeated while events are handled, because the loop region may reach the plot
    // only after the page has caught up.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return FindGrip(plot, TabSimple::kElementLoopRegion, 0, grip); }))
        << "no grip on the loop region";
    const double loopStartBefore = focused.GetNumber(Project::kStrokeLoopStart);
    wxUIActionSimulator sim;
    const wxPoint from = plot.ClientToScreen(grip);
    ASSERT_TRUE(VaskTest::MovePointer(from));
    sim.MouseDown();
    // Real pointer input comes back through the display's event queue, so the moves wait until the
    // press has been taken as a marker drag.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return page.GetGraphHandler()->IsMarkerDrag(); }));
    for (int dx : {10, 20, 30})
        sim.MouseMove(from + wxPoint(dx, 0));
    // The release waits until the pointer has arrived 30 pixels to the right, so the drag cannot
    // end before its last move.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return plot.ScreenToClient(wxGetMousePosition()) == grip + wxPoint(30, 0); }));
    sim.MouseUp();
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return !page.GetGraphHandler()->IsMarkerDrag(); }));
    wxTheApp->ProcessPendingEvents();
    // Only the direction is checked, because the number of samples covered by 30 pixels depends on
    // the plot's scale.
    EXPECT_GT(project.GetFocusStroke()->GetNumber(Project::kStrokeLoopStart), loopStartBefore);
    VaskTest::ParkPointer();

    // The connection as the page's status machine learns it from the connection callbacks.
    if (!Probe(page).GetAppStateChanger()->IsConnected()) {
        Probe(page).GetAppStateChanger()->SetInstrument(m_manager);
        Probe(page).GetAppStateChanger()->SetSynchronized(true);
    }
    // The transfer button: the status line goes through generation and transfer.
    CStatusRelay relay(page);
    // Registered before the click, so that the first state of the run already passes through the
    // relay.
    Progress::CProgress::Get()->SetListener(true, &relay);
    ASSERT_TRUE(page.Controls().m_btnTransfer->IsEnabled());
    ASSERT_TRUE(VaskTest::SimulateClick(page.Controls().m_btnTransfer));
    CTabEncode* encode = m_view->GetNoteBook()->GetEncodeTab();
    ASSERT_NE(nullptr, encode);
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return encode->GetState() != 1 && encode->GetState() != 2; }));
    // From state 3 on, the work hangs on the simulated bus and clock, which Settle drives. The 20
    // rounds are a bound: a stuck transfer fails the check below instead of hanging.
    for (int round = 0; round < 20 && encode->GetState() == 3; ++round)
        Settle();
    EXPECT_EQ(0, encode->GetState());
    Settle();
    // Picks up a label that changed without an application state passing through the relay.
    relay.Note();
    EXPECT_TRUE(relay.Saw("Generating...")) << ::testing::PrintToString(relay.m_texts);
    EXPECT_TRUE(relay.Saw("Transferring...")) << ::testing::PrintToString(relay.m_texts);
    EXPECT_EQ("Vask Synchronized", relay.m_texts.back()) << ::testing::PrintToString(relay.m_texts);

    m_frame->Refresh();
    m_frame->Update();
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_frame), "simple-page-end-to-end");
}

// "Split Sample At Cursor" through the graph's context menu: the cut is written, then the main
// frame imports the rest of the recording as a second sample.
TEST_F(SimplePageEndToEnd, SplitAtTheCursorMakesTwoSamples)
{
    // With one recording the project starts at one stroke, so a count of 2 after the split can
    // only include the new part.
    m_wavs.resize(1);
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return m_page->IsShownOnScreen(); }));
    ASSERT_NO_FATAL_FAILURE(DropRecordings());
    Project::CProject& project = *Project::GetCurrentProject();
    const Project::CStroke& first = *project.GetFocusStroke();
    const int32_t firstId = first.GetId();
    const int32_t media = first.GetInt(Project::kStrokeFileID);
    const double stop = first.GetNumber(Project::kStrokeStop);
    // Rounded down to a whole sample: a stop of 44099 gives 22049.
    const double at = std::floor(stop / 2.0);
    WidgetsTest::CFakePopupMenu menu;
    // The fake menu returns this command at once, where a real popup would wait for a choice.
    menu.m_answer = TabSimple::kMenuSplitSample;
    Probe(*m_page).OnGraphContextMenu(at);
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return StrokeCount(project) == 2; })) << StrokeCount(project);
    std::vector<const Project::CStroke*> samples;
    // Both parts refer to the same media file, so matching on its id finds them in whichever zone
    // they lie.
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (auto stroke = (*zone)->StrokeBegin(); stroke != (*zone)->StrokeEnd(); ++stroke)
            if ((*stroke)->GetInt(Project::kStrokeFileID) == media)
                samples.push_back(&**stroke);
    ASSERT_EQ(2u, samples.size());
    // The cut sample keeps its id, which tells the two apart without relying on the order of the
    // zones.
    const Project::CStroke* cut = samples[0]->GetId() == firstId ? samples[0] : samples[1];
    const Project::CStroke* rest = cut == samples[0] ? samples[1] : samples[0];
    // With a stop of 44099 the cut part ends at 22049 and the rest runs from 22050 to 44099, each
    // within one sample.
    EXPECT_NEAR(at, cut->GetNumber(Project::kStrokeStop), 1.0);
    EXPECT_NEAR(at + 1.0, rest->GetNumber(Project::kStrokeStart), 1.0);
    EXPECT_NEAR(stop, rest->GetNumber(Project::kStrokeStop), 1.0);
}

}  // namespace SimplePageE2E
