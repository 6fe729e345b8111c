// The loop, start, second start and sample preset pages in the running program (the real
// CApp, null audio, a scripted prompt) over a project of sox-made notes. The pages belong to
// the advanced mode, switched on through the frame's command table as the menu would; the
// view keeps its page set hidden behind the one-page editor after start-up, so the test shows
// it in the editor's place, as "vask-harness shot" does. The user's steps are then made with
// wxUIActionSimulator on the display.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "audio/AudioHandler.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/siminstrument/SimRig.h"
#include "widgets/SpinCtrl.h"

namespace EditorPagesTests {

using namespace Project;

// Looped notes of 0.3 s at C4 and F#4 and a short one (0.1 s) at A4, imported by the tool as
// a user would; empty when it could not be made.
std::string MakeLoopedProject(const std::filesystem::path& folder)
{
    std::string wavs;
    for (const auto& [note, seconds] : {std::pair{"C4", "0.3"}, std::pair{"F#4", "0.3"}, std::pair{"A4", "0.1"}}) {
        const std::string wav = (folder / ("Piano " + std::string(note) + ".wav")).string();
        if (!VaskTest::RunSox("-n -r 44100 -b 16 -c 2 " + ToolTest::Quote(wav) + " synth " + seconds +
                              " sine 440 vol 0.5"))
            return {};
        wavs += " " + ToolTest::Quote(wav);
    }
    const std::string project = (folder / "Piano.vsmpproj").string();
    const ToolTest::SRun run =
        ToolTest::Tool("import " + ToolTest::Quote(project) + " --mode auto --root-from-name" + wavs);
    return run.exitCode == 0 ? project : std::string();
}

bool IdleUntil(const std::function<bool()>& done)
{
    return VaskTest::YieldUntil([&done] {
        wxTheApp->ProcessIdle();
        return done();
    });
}

// Clicks the notebook's tab of that title; true once its page is the current one.
bool ClickTab(CNoteBook& notebook, const wxString& title, int tabId)
{
    int index = -1;
    for (size_t i = 0; i < notebook.GetPageCount(); ++i)
        if (notebook.GetPageText(i) == title)
            index = int(i);
    if (index < 0)
        return false;
    const wxSize size = notebook.GetClientSize();
    for (int y = 2; y < std::min(60, size.y); y += 3)
        for (int x = 2; x < size.x; x += 3)
            if (notebook.HitTest(wxPoint(x, y)) == index) {
                const wxPoint centre(size.x / 2, size.y / 2);
                // A few pixels into the tab, clear of its edge.
                VaskTest::SimulateClick(&notebook, wxPoint(x + 6, y + 4) - centre);
                return IdleUntil([&notebook, tabId] { return notebook.GetCurrentTabId() == tabId; });
            }
    return false;
}

// Presses the left button at `from` on the window, moves to `to` and lets go.
void Drag(wxWindow* window, const wxPoint& from, const wxPoint& to)
{
    wxUIActionSimulator sim;
    const wxPoint origin = window->GetScreenPosition();
    VaskTest::MovePointer(origin + from);
    sim.MouseDown();
    for (int step = 1; step <= 8; ++step) {
        sim.MouseMove(origin + from + (to - from) * step / 8);
        VaskTest::YieldUntil([] { return false; }, 20);
    }
    sim.MouseUp();
    VaskTest::YieldUntil([] { return false; }, 50);
}

void PageScreenshot(CMainFrame* frame, wxWindow* page, const std::string& name)
{
    bool painted = false;
    auto onPaint = [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    };
    page->Bind(wxEVT_PAINT, onPaint);
    page->Refresh();
    IdleUntil([&painted] { return painted; });
    page->Unbind(wxEVT_PAINT, onPaint);
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(frame), name);
}

class EditorPagesInTheProgram : public testing::Test {
protected:
    void SetUp() override
    {
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
        m_project = MakeLoopedProject(m_dir.Path());
        ASSERT_FALSE(m_project.empty()) << "the project could not be made";
        ASSERT_TRUE(CApp::Get()->CApp::OnInit());
        m_frame = CApp::Get()->GetMainFrame();
        ASSERT_NE(nullptr, m_frame);
        // On the display whole, so that every control can be pointed at.
        m_frame->SetSize(0, 0, 1400, 1000);
        ASSERT_TRUE(m_frame->OpenProjectFile(wxString::FromUTF8(m_project)));
        CProject* project = GetCurrentProject();
        ASSERT_NE(nullptr, project);
        ASSERT_EQ(3, project->GetZoneCount());
        project->FocusNote(60, false);
        ASSERT_TRUE(project->IsFocusValid());

        // Advanced mode through the command table, as the menu item sends it.
        wxCommandEvent advanced(wxEVT_MENU, wxXmlResource::GetXRCID("ID_MENUITEM_ADVANCED"));
        advanced.SetInt(1);
        advanced.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(advanced);
        m_view = m_frame->GetView();
        ASSERT_TRUE(m_view && m_view->IsAdvancedMode());
        m_notebook = m_view->GetNoteBook();
        ASSERT_NE(nullptr, m_notebook);
        if (CTabSimple* simple = m_notebook->GetSimpleTab())
            simple->Hide();
        m_notebook->Show();
        m_view->Layout();
        m_frame->Layout();
        m_frame->Raise();
        ASSERT_TRUE(IdleUntil([this] { return m_notebook->IsShownOnScreen(); }));
        // The tabs have their places once the page set has been drawn.
        wxWindow* current = m_notebook->GetCurrentPage();
        ASSERT_NE(nullptr, current);
        bool painted = false;
        auto onPaint = [&painted](wxPaintEvent& event) {
            painted = true;
            event.Skip();
        };
        current->Bind(wxEVT_PAINT, onPaint);
        current->Refresh();
        EXPECT_TRUE(IdleUntil([&painted] { return painted; }));
        current->Unbind(wxEVT_PAINT, onPaint);
    }

    void TearDown() override
    {
        CMainFrame* frame = CApp::Get()->GetMainFrame();
        if (!frame)
            return;
        m_prompt.m_answers = {wxNO, wxNO, wxNO};
        if (CProject* project = GetCurrentProject())
            project->SetModified(false);
        frame->Close();
        SimTest::Settle(m_rig.GetBus());
        EXPECT_TRUE(IdleUntil([] { return CApp::Get()->GetMainFrame() == nullptr; }));
        CApp::Get()->CApp::OnExit();
    }

    CStroke& Focused() { return *GetCurrentProject()->GetFocusStroke(); }
    double FocusedValue(int32_t param) { return Focused().GetParam(param).GetNumber(); }

    VaskTest::CScratchDir m_dir;
    std::string m_project;
    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig;
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    CMainFrame* m_frame = nullptr;
    CView* m_view = nullptr;
    CNoteBook* m_notebook = nullptr;
};

// The loop page: a left click on the upper graph moves the loop start, "Apply Loop" copies
// the loop to the other notes and reports the short note whose loop had to move.
TEST_F(EditorPagesInTheProgram, LoopPageClickAndApplyLoop)
{
    ASSERT_TRUE(ClickTab(*m_notebook, "Sample Loop/Stop", kTabLoop));
    CTabLoop* page = m_notebook->GetLoopTab();
    ASSERT_TRUE(page && page->IsShownOnScreen());
    CPnlWaveGraph* graph = page->GetGraph();
    ASSERT_TRUE(graph && graph->GetPlot());
    ASSERT_TRUE(IdleUntil([graph] {
        return graph->GetPlot()->IsShownOnScreen() && graph->GetPlot()->GetClientSize().y > 20;
    })) << "the upper graph was never laid out";
    const double loopStart = FocusedValue(kStrokeLoopStart);
    ASSERT_GT(loopStart, 0.0);

    // A quarter into the plot lies before the loop start the view centres on.
    wxWindow* plot = graph->GetPlot();
    const wxSize plotSize = plot->GetClientSize();
    // The graph takes the press; the button's release is not the plot's to see.
    VaskTest::SimulateClick(plot, wxPoint(-plotSize.x / 4, 0));
    ASSERT_TRUE(IdleUntil([&] { return FocusedValue(kStrokeLoopStart) != loopStart; }))
        << "the loop start did not move";
    const double moved = FocusedValue(kStrokeLoopStart);
    EXPECT_LT(moved, loopStart);
    const double length = FocusedValue(kStrokeLoopLengthLong);

    // No variation: every other note takes the same loop.
    auto* variation =
        dynamic_cast<Widgets::CSpinCtrl*>(page->FindWindow(wxXmlResource::GetXRCID("ID_SPINCTRL_VAR_APPLY_ALL")));
    ASSERT_NE(nullptr, variation);
    variation->SetValue(0);
    page->SetRandomSource([] { return 0u; });
    auto* apply = dynamic_cast<wxButton*>(page->FindWindow(wxXmlResource::GetXRCID("ID_BUTTON_APPLY_ALL")));
    ASSERT_TRUE(apply && apply->IsEnabled());
    m_prompt.m_boxes.clear();
    ASSERT_TRUE(VaskTest::SimulateClick(apply));
    ASSERT_TRUE(IdleUntil([this] { return !m_prompt.m_boxes.empty(); })) << "no report";
    EXPECT_EQ("Message", m_prompt.m_boxes[0].m_title);
    EXPECT_NE(wxNOT_FOUND, m_prompt.m_boxes[0].m_text.Find("A4")) << m_prompt.m_boxes[0].m_text;

    CProject* project = GetCurrentProject();
    const CZone* fSharp = project->GetZoneByRootKey(66);
    ASSERT_TRUE(fSharp && !fSharp->GetStrokes().empty());
    const CStroke& copy = *fSharp->GetStrokes().front();
    EXPECT_EQ(1.0, copy.GetParam(kStrokeLoopEnabled).GetNumber());
    EXPECT_NEAR(moved, copy.GetParam(kStrokeLoopStart).GetNumber(), 1.0);
    EXPECT_NEAR(length, copy.GetParam(kStrokeLoopLengthLong).GetNumber(), 1.0);
    PageScreenshot(m_frame, page, "program-loop-page");
}

// The start page's slider dragged, the second start page's play, the preset page's filter.
TEST_F(EditorPagesInTheProgram, StartSecondStartAndPresetPages)
{
    ASSERT_TRUE(ClickTab(*m_notebook, "Sample Start", kTabStart));
    CTabStart* start = m_notebook->GetStartTab();
    ASSERT_TRUE(start && start->GetStartSlider());
    wxSlider* slider = start->GetStartSlider();
    ASSERT_TRUE(IdleUntil([slider] { return slider->IsShownOnScreen() && slider->IsEnabled(); }));
    const double before = FocusedValue(kStrokeStart);
    const wxSize size = slider->GetSize();
    Drag(slider, wxPoint(8, size.y / 2), wxPoint(size.x / 2, size.y / 2));
    ASSERT_TRUE(IdleUntil([&] { return FocusedValue(kStrokeStart) != before; })) << "the start did not follow";
    EXPECT_GT(FocusedValue(kStrokeStart), before);
    PageScreenshot(m_frame, start, "program-start-page");

    ASSERT_TRUE(ClickTab(*m_notebook, "Sample Second Start", kTabStart2nd));
    CTabStart2nd* second = m_notebook->GetStart2ndTab();
    ASSERT_TRUE(second && second->IsShownOnScreen());
    const int32_t playFrom = second->GetPlayStartFrame();
    EXPECT_GT(playFrom, 0);
    EXPECT_EQ(playFrom, m_view->GetPlayRequest(false, 0).m_start);
    // The player of the page's own top panel.
    wxWindow* play = second->FindWindow(wxXmlResource::GetXRCID("ID_BUTTON_PLAY_AUDIO"));
    ASSERT_TRUE(play && play->IsShownOnScreen());
    m_audio.ClearCapturedOutput();
    ASSERT_TRUE(VaskTest::SimulateClick(play));
    ASSERT_TRUE(IdleUntil([this] { return m_view->GetAudioHandler()->IsPlaying(); })) << "play did not start";
    m_audio.Pump(4800);
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(m_audio.GetCapturedOutput().empty());
    PageScreenshot(m_frame, second, "program-second-start-page");

    ASSERT_TRUE(ClickTab(*m_notebook, "Samp Preset", kTabSampPreset));
    CTabSampPreset* preset = m_notebook->GetSampPresetTab();
    ASSERT_NE(nullptr, preset);
    auto* lp24 = dynamic_cast<wxRadioButton*>(preset->FindWindow(wxXmlResource::GetXRCID("ID_RADIO_FLT_LP24DB")));
    ASSERT_TRUE(lp24 && IdleUntil([lp24] { return lp24->IsShownOnScreen(); }));
    ASSERT_EQ(0, GetCurrentProject()->GetPreset().GetParam(kPresetFltSlope).AsInt());
    ASSERT_TRUE(VaskTest::SimulateClick(lp24));
    ASSERT_TRUE(IdleUntil([] { return GetCurrentProject()->GetPreset().GetParam(kPresetFltSlope).AsInt() == 1; }));
    EXPECT_TRUE(lp24->GetValue());
    PageScreenshot(m_frame, preset, "program-preset-page");
}

}  // namespace EditorPagesTests
