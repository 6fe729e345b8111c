// The manager page in the running program: the view creates it and never shows it, but its
// hidden panels are built on every connection, and a connection to an instrument without a
// sample library (no panel, nobody listening) still ends its synchronisation. The user meets
// its work on the one-page editor: its transfer button, clicked on the display, sends the
// generated sample, which the hidden panel's list then holds.
#include <gtest/gtest.h>

#include <wx/menu.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/protocolmanager/Manager.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/siminstrument/FileTransferResponder.h"
#include "tools/siminstrument/SimRig.h"

namespace {

SimInstrument::SIdentity SampleLibraryModel()
{
    SimInstrument::SIdentity identity;
    identity.modelId = 38;
    identity.modelStore = true;
    return identity;
}

std::string ConnectionLine()
{
    Progress::CProgress* progress = Progress::CProgress::Get();
    auto* panel = progress ? dynamic_cast<CProgressPnl*>(progress->GetPanel()) : nullptr;
    return panel && panel->GetConnectedText() ? panel->GetConnectedText()->GetLabel().utf8_string() : "(no panel)";
}

// The one-page editor's connection text on its status line.
std::string SimpleConnectionText(CView& view)
{
    CTabSimple* simple = view.GetNoteBook()->GetSimpleTab();
    wxWindow* text = simple ? simple->FindWindow(wxXmlResource::GetXRCID("ID_TEXT_CONNECTED")) : nullptr;
    return text ? text->GetLabel().utf8_string() : "(no text)";
}

// A project over three note-named recordings, made by the tool as a user would; empty when
// it could not be made.
std::string MakeProject(const std::filesystem::path& folder)
{
    std::string wavs;
    for (const char* note : {"C4", "F#4", "A4"}) {
        const std::string wav = (folder / ("Piano " + std::string(note) + ".wav")).string();
        if (!VaskTest::RunSox("-n -r 44100 -b 16 -c 2 " + ToolTest::Quote(wav) + " synth 0.3 sine 440 vol 0.5"))
            return {};
        wavs += " " + ToolTest::Quote(wav);
    }
    const std::string project = (folder / "Piano.vsmpproj").string();
    const ToolTest::SRun run =
        ToolTest::Tool("import " + ToolTest::Quote(project) + " --mode auto --root-from-name" + wavs);
    return run.exitCode == 0 ? project : std::string();
}

// Clicks the one-page editor's transfer button on the display, as a user does, and runs the
// generation and the transfer to their ends; false when the click never arrived.
bool ClickTransfer(CView& view, SimInstrument::CSimRig& rig, Kivo::CManualClock& clock)
{
    CTabSimple* simple = view.GetNoteBook()->GetSimpleTab();
    wxWindow* button = simple ? simple->FindWindow(wxXmlResource::GetXRCID("ID_BUTTON_SAMPLE_TRANSFER")) : nullptr;
    CTabEncode* encode = view.GetNoteBook()->GetEncodeTab();
    if (!button || !encode)
        return false;
    if (!VaskTest::YieldUntil([button] { return button->IsShownOnScreen() && button->IsEnabled(); }))
        return false;
    bool entered = false;
    bool clicked = false;
    auto onMotion = [&entered](wxMouseEvent& event) {
        entered = true;
        event.Skip();
    };
    auto onClick = [&clicked](wxCommandEvent& event) {
        clicked = true;
        event.Skip();
    };
    button->Bind(wxEVT_MOTION, onMotion);
    button->Bind(wxEVT_ENTER_WINDOW, onMotion);
    button->Bind(wxEVT_BUTTON, onClick);
    const wxRect rect = button->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    const bool hovered = VaskTest::YieldUntil([&entered] { return entered; });
    if (hovered)
        sim.MouseClick();
    const bool arrived = hovered && VaskTest::YieldUntil([&clicked] { return clicked; });
    button->Unbind(wxEVT_MOTION, onMotion);
    button->Unbind(wxEVT_ENTER_WINDOW, onMotion);
    button->Unbind(wxEVT_BUTTON, onClick);
    if (!arrived)
        return false;
    VaskTest::YieldUntil([encode] { return encode->GetState() != 1 && encode->GetState() != 2; });
    Kivo::ProtocolManager::CManager* manager = CApp::Get()->GetMainFrame()->GetProtocolManager();
    for (int round = 0; round < 20 && encode->GetState() == 3; ++round) {
        for (int step = 0; step < 600; ++step) {
            SimTest::Settle(rig.GetBus());
            if (manager->IsIdle())
                break;
            clock.Advance(100);
        }
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

TEST(ManagerPageInTheProgram, ConnectsWithAndWithoutASampleLibrary)
{
    // Without sox the connections are still checked, the transfer is not.
    const bool haveSox = VaskTest::HaveSox();
    VaskTest::CScratchDir dir;
    const std::string project = haveSox ? MakeProject(dir.Path()) : std::string();
    ASSERT_EQ(haveSox, !project.empty()) << "the project could not be made";
    struct SCase {
        const char* name;
        bool sampleLibrary;
    };
    for (const SCase& c : {SCase{"program-manager-samp-lib", true}, SCase{"program-manager-no-samp-lib", false}}) {
        SCOPED_TRACE(c.name);
        Kivo::Audio::CNullBackend audio;
        Kivo::Audio::CScopedAudioBackend audioGuard{audio};
        Kivo::CManualClock clock;
        Kivo::TScopedService<Kivo::IClock> clockGuard{clock};
        VaskTest::CScriptedPrompt prompt;
        Kivo::TScopedService<Kivo::IUserPrompt> promptGuard{prompt};
        SimInstrument::CSimRig rig{SampleLibraryModel()};
        Kivo::TScopedService<Kivo::USB::IBackendProvider> usbGuard{rig.GetBus()};
        for (auto& partition : rig.GetInstrument().GetFileTransfer()->GetStorage().Partitions())
            if (partition.name == "Samp Lib")
                for (int32_t location = 0; location < 2; ++location) {
                    SimInstrument::SSimFile file;
                    file.name = std::string("Sound ").append(std::to_string(location + 1));
                    file.type = 0x76736D70;  // vsmp
                    file.version = 300;
                    file.bytes.assign(100, uint8_t(location));
                    partition.files[{0, location}] = file;
                }
        if (!c.sampleLibrary)
            for (auto& partition : rig.GetInstrument().GetFileTransfer()->GetStorage().Partitions())
                if (partition.name == "Samp Lib")
                    partition.name = "Samples";

        ASSERT_TRUE(CApp::Get()->CApp::OnInit());
        CMainFrame* frame = CApp::Get()->GetMainFrame();
        ASSERT_NE(nullptr, frame);
        CTabSynth* synth = frame->GetView()->GetNoteBook()->GetSynthTab();
        ASSERT_NE(nullptr, synth);
        std::vector<std::string> synchronised;  // result and model name
        bool panelWindowAtSync = false;         // the hidden panel's window made while the user waited
        auto onSynchronised = [&synchronised, &panelWindowAtSync, synth, frame](wxCommandEvent& event) {
            synchronised.push_back(std::to_string(event.GetInt()) + " " + event.GetString().utf8_string());
            panelWindowAtSync = synth->FindFirstPanel() || frame->GetView()->GetPartitionCtrl();
            event.Skip();
        };
        CApp::Get()->Bind(EVT_MAINFRAME_SYNCHRONISED, onSynchronised);
        EXPECT_EQ("No Vask Connected", SimpleConnectionText(*frame->GetView()));
        rig.GetInstrument().Plug();
        clock.Advance(250);
        SimTest::Settle(rig.GetBus());
        CApp::Get()->Unbind(EVT_MAINFRAME_SYNCHRONISED, onSynchronised);

        EXPECT_EQ(std::vector<std::string>{"0 Vask Tovin 3"}, synchronised);
        EXPECT_TRUE(frame->IsConnected());
        // The main frame's connection line, and the one-page editor's status line, which
        // names the model only because the synchronisation ended.
        EXPECT_EQ(0u, ConnectionLine().rfind("Connected to Simulated Instrument", 0)) << ConnectionLine();
        EXPECT_EQ("Connected to Vask Tovin 3", SimpleConnectionText(*frame->GetView()));
        EXPECT_FALSE(panelWindowAtSync);
        EXPECT_FALSE(synth->IsShownOnScreen());
        Kivo::FileManager::View::CPartitionCtrl* panel = synth->GetFirstPanel();
        EXPECT_EQ(c.sampleLibrary, panel != nullptr);
        EXPECT_TRUE(prompt.m_boxes.empty());

        // Ctrl+A reaches the page only while it is the current page.
        auto selectAll = [frame] {
            wxCommandEvent event(wxEVT_MENU, wxXmlResource::GetXRCID("ID_SELECT_ALL"));
            event.SetEventObject(frame);
            frame->ProcessWindowEvent(event);
        };
        auto selected = [panel] {
            std::vector<Kivo::Protocol::FileTransfer::SFileLocation> out;
            if (panel)
                panel->GetSelection(out);
            return out.size();
        };
        CView* view = frame->GetView();
        selectAll();
        EXPECT_EQ(0u, selected());
        if (panel) {
            view->SetAdvancedMode(true);
            view->GetNoteBook()->SelectTab(kTabSynth);
            ASSERT_EQ(kTabSynth, view->GetNoteBook()->GetCurrentTabId());
            selectAll();
            EXPECT_EQ(2u, selected());
            view->GetNoteBook()->SelectTab(kTabImport);
            panel->SelectAll(false);
            selectAll();
            EXPECT_EQ(0u, selected());
            view->SetAdvancedMode(false);

            // The Manager menu follows the list's selection, deleted space and organize mode
            // (the menu bar is detached in the program: attached here to read its items).
            wxMenuBar* bar = frame->GetMenuCatalogue();
            ASSERT_TRUE(bar);
            frame->SetMenuBar(bar);
            auto item = [bar](const char* name) { return bar->FindItem(wxXmlResource::GetXRCID(name)); };
            for (const bool all : {true, false}) {
                for (const bool organize : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "selected " << all << ", organize " << organize);
                    panel->SelectAll(all);
                    panel->SetOrganizeMode(organize);
                    frame->UpdateManagerMenu(true);
                    EXPECT_EQ(all, item("ID_MENUITEM_DO_UPLOAD")->IsEnabled());
                    EXPECT_EQ(all, item("ID_MENUITEM_DO_DELETE")->IsEnabled());
                    EXPECT_EQ(panel->HasDeletedSpace(), item("ID_MENUITEM_DO_CLEAN")->IsEnabled());
                    EXPECT_EQ(organize, item("ID_MENUITEM_DO_SHOWFREE")->IsChecked());
                    EXPECT_TRUE(item("ID_MENUITEM_DO_REFRESH")->IsEnabled());
                }
            }
            frame->UpdateManagerMenu(false);
            EXPECT_FALSE(item("ID_MENUITEM_DO_UPLOAD")->IsEnabled());
            EXPECT_FALSE(item("ID_MENUITEM_DO_SHOWFREE")->IsEnabled());
            frame->SetMenuBar(nullptr);
            panel->SelectAll(false);
        }
        if (panel && !project.empty()) {
            // The one-page editor's transfer button sends the generated sample; the hidden
            // panel's list then holds it beside the two it had.
            ASSERT_TRUE(frame->OpenProjectFile(wxString::FromUTF8(project)));
            frame->Raise();
            EXPECT_TRUE(ClickTransfer(*view, rig, clock)) << "the transfer button's click never arrived";
            EXPECT_EQ(0, view->GetNoteBook()->GetEncodeTab()->GetState());
            ASSERT_EQ(panel, synth->GetFirstPanel());
            EXPECT_EQ(3u, panel->GetList(0)->GetFiles().GetCount());
            EXPECT_EQ(3u, rig.GetInstrument().GetFileTransfer()->GetStorage().Get(
                              panel->GetList(0)->GetPartitionIndex())->files.size());
            EXPECT_TRUE(prompt.m_boxes.empty()) << prompt.m_boxes.size() << " boxes";
            prompt.m_answers = {wxNO, wxNO, wxNO};
            Project::GetCurrentProject()->SetModified(false);
        }

        // The main window once its view has been painted.
        bool painted = false;
        auto onPaint = [&painted](wxPaintEvent& event) {
            painted = true;
            event.Skip();
        };
        view->Bind(wxEVT_PAINT, onPaint);
        view->Refresh();
        EXPECT_TRUE(VaskTest::YieldUntil([&painted] {
            wxTheApp->ProcessIdle();
            return painted;
        }));
        view->Unbind(wxEVT_PAINT, onPaint);
        const wxBitmap shot = VaskTest::RenderWindow(frame);
        VaskTest::WriteScreenshot(shot, c.name);

        frame->Close();
        SimTest::Settle(rig.GetBus());
        EXPECT_TRUE(VaskTest::YieldUntil([] {
            wxTheApp->ProcessIdle();
            return CApp::Get()->GetMainFrame() == nullptr;
        }));
        CApp::Get()->CApp::OnExit();
    }
    if (!haveSox)
        GTEST_SKIP() << "sox is not installed: the transfer button was not tried";
}

}  // namespace
