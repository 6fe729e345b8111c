// The program's start-up and exit, run in process through the real CApp with the null
// audio backend, the simulated instrument on the simulated USB bus, a manual clock and a
// scripted prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <filesystem>
#include <stdexcept>
#include <atomic>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/cshelp.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listctrl.h>
#include <wx/fs_mem.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "audio/AudioHandler.h"
#include "audio/Pitch.h"
#include "audio/StrokeCache.h"
#include "audio/ThumbFileCache.h"
#include "kivo/app/AudioSettings.h"
#include "kivo/app/Clipboard.h"
#include "kivo/app/DisplayScale.h"
#include "kivo/app/DocumentOpener.h"
#include "kivo/filemanager/util/SourceExtensions.h"
#include "kivo/app/GuiHost.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Progress.h"
#include "kivo/app/ProjectSettings.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/feature/FeatureLocalFileServices.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/Services.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/TextMeasurer.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/soundlibrary/Endpoint.h"
#include "kivo/thread/ThreadBase.h"
#include "kivo/usb/Factory.h"
#include "kivo/thread/ThreadHandler.h"
#include "project/ManagerServices.h"
#include "project/ParamIds.h"
#include "project/ProjectManager.h"
#include "project/Project.h"
#include "project/CurrentProject.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"
#include "src/framework/globalprogress/AppState.h"
#include "kivo/product/ProductBase.h"
#include "src/framework/Limits.h"
#include "src/panel/dialogs/PnlConfigDialog.h"
#include "kivo/widget/ui/StaticText.h"
#include "widgets/Combo.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "resources/Resources.h"
#include "src/main/Accelerators.h"
#include "src/main/App.h"
#include "src/main/Environment.h"
#include "src/main/MainFrame.h"
#include "src/main/RecentFiles.h"
#include "src/main/logic/CommandTable.h"
#include "src/main/logic/ProjectCommands.h"
#include "src/main/Services.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "src/tab/logic/AppStateChanger.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "kivo/app/AppIdentity.h"
#include "kivo/app/ui/Application.h"
#include "widgets/CheckBox.h"
#include "widgets/VUMeter.h"
#include "src/panel/graph/core/TextMeasure.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tools/siminstrument/SimRig.h"
#include "tests/support/StrictPlaceholders.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpinCtrlCustom.h"
#include "src/main/logic/ZoneCommands.h"
#include "src/tab/logic/ImportPageLogic.h"
#include "src/tab/simple/GraphContextMenu.h"
#include "src/tab/simple/logic/PageCommands.h"
#include "import/ui/AudioFileList.h"
#include "tests/support/FakePopupMenu.h"
#include <wx/stockitem.h>
#include <wx/menu.h>
#include "widgets/logic/Layouts.h"
#include "widgets/Tooltip.h"
#include "widgets/logic/ModifierKeys.h"

namespace {

SimInstrument::SIdentity Model38()
{
    SimInstrument::SIdentity identity;
    identity.modelId = 38;
    identity.modelStore = true;
    return identity;
}

class AppRun : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

    // Idle time for the toolkit, so destroyed windows really go.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        return VaskTest::YieldUntil([&done] {
            wxTheApp->ProcessIdle();
            return done();
        });
    }

    static CProgressPnl* Panel()
    {
        Progress::CProgress* progress = Progress::CProgress::Get();
        return progress ? dynamic_cast<CProgressPnl*>(progress->GetPanel()) : nullptr;
    }
    static std::string StatusText()
    {
        CProgressPnl* panel = Panel();
        if (!panel || !panel->GetStatusText())
            return "(no panel)";
        return panel->GetStatusText()->GetLabel().utf8_string();
    }
    static std::string ConnectedText()
    {
        CProgressPnl* panel = Panel();
        if (!panel || !panel->GetConnectedText())
            return "(no panel)";
        return panel->GetConnectedText()->GetLabel().utf8_string();
    }

    // What a finished run must leave behind: no window, no slot the program filled, no
    // configuration store; the test's own services still in place.
    void ExpectNothingLeft()
    {
        EXPECT_EQ(nullptr, App().GetMainFrame());
        EXPECT_EQ(nullptr, App().GetSettings());
        EXPECT_TRUE(wxTopLevelWindows.empty()) << wxTopLevelWindows.size() << " top-level windows left";
        EXPECT_EQ(nullptr, wxConfigBase::Get(false));
        EXPECT_EQ(nullptr, Kivo::TService<Kivo::Product::CProductFactory>::Get());
        EXPECT_EQ(nullptr, Kivo::TService<Kivo::ProtocolManager::IFileManagerFactory>::Get());
        EXPECT_EQ(nullptr, Kivo::TService<NAudio::CStrokeCache>::Get());
        EXPECT_EQ(nullptr, Kivo::TService<IPitchEstimator>::Get());
        EXPECT_EQ(nullptr, Kivo::TService<Kivo::IDocumentOpener>::Get());
        EXPECT_EQ(nullptr, Kivo::TService<Kivo::Product::ILocalFileServices>::Get());
        EXPECT_EQ(nullptr, Kivo::TService<Kivo::FileManager::Util::ISourceExtensions>::Get());
        EXPECT_EQ(&m_clock, Kivo::TService<Kivo::IClock>::Get());
        EXPECT_EQ(&m_prompt, Kivo::TService<Kivo::IUserPrompt>::Get());
        EXPECT_EQ(&m_rig.GetBus(), Kivo::TService<Kivo::USB::IBackendProvider>::Get());
        EXPECT_EQ(&m_audio, Kivo::TService<Kivo::Audio::IAudioBackend>::Get());
    }

    // Starts the program; the frame is shown, the greeting on the status line.
    CMainFrame* Start()
    {
        EXPECT_TRUE(App().CApp::OnInit());  // the program's own, not the test application's
        CMainFrame* frame = App().GetMainFrame();
        EXPECT_TRUE(frame);
        return frame;
    }

    // Closes the window as a user does, lets the farewell run and exits.
    void CloseAndExit(CMainFrame* frame)
    {
        if (frame)
            frame->Close();
        SimTest::Settle(m_rig.GetBus());
        EXPECT_TRUE(WaitUntil([] { return App().GetMainFrame() == nullptr; }));
        App().CApp::OnExit();
    }

    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig{Model38()};
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
};

// Start-up, connection to the simulated instrument, the farewell on a window close, exit.
TEST_F(AppRun, StartsConnectsAndExits)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ("Instrument - Vask Sample Editor", frame->GetTitle().utf8_string());
    EXPECT_EQ(frame, App().GetTopWindow());
    EXPECT_EQ(nullptr, frame->GetMenuBar()) << "the menu bar is detached";
    // The program's icon, from 16 to 128 pixels.
    const wxIconBundle& icons = frame->GetIcons();
    EXPECT_EQ(5u, icons.GetIconCount());
    EXPECT_EQ(wxSize(32, 32), icons.GetIcon(wxSize(32, 32), wxIconBundle::FALLBACK_NONE).GetSize());
    EXPECT_EQ("Vask Sample Editor, at your service.", StatusText());
    // The services installed before start-up win over the program's own.
    EXPECT_EQ(&m_clock, Kivo::TService<Kivo::IClock>::Get());
    EXPECT_EQ(&m_prompt, Kivo::TService<Kivo::IUserPrompt>::Get());
    EXPECT_EQ(&m_rig.GetBus(), Kivo::TService<Kivo::USB::IBackendProvider>::Get());
    EXPECT_EQ(&m_audio, &Kivo::Audio::CAudioSystem::Get().GetBackend());
    // ... and the program fills the rest.
    EXPECT_NE(nullptr, Kivo::TService<Kivo::Product::CProductFactory>::Get());
    EXPECT_NE(nullptr, Kivo::TService<Kivo::ProtocolManager::IFileManagerFactory>::Get());
    EXPECT_NE(nullptr, dynamic_cast<Kivo::CXdgDocumentOpener*>(Kivo::TService<Kivo::IDocumentOpener>::Get()));
    // The local-file services that read backup meta documents.
    EXPECT_NE(nullptr, dynamic_cast<Kivo::FileManager::Feature::CFeatureLocalFileServices*>(
                           Kivo::TService<Kivo::Product::ILocalFileServices>::Get()));
    // The download chooser offers what the program converter takes.
    wxArrayString sources;
    Kivo::FileManager::Util::GetSourceExtensions().GetSourceExtensions("vm6p", 57, sources);
    EXPECT_EQ((std::vector<wxString>{"vu2p", "vm5p"}), std::vector<wxString>(sources.begin(), sources.end()));
    ASSERT_NE(nullptr, frame->GetProtocolManager());
    CView* view = App().GetView();
    ASSERT_TRUE(view);
    // The simple mode was set: the one-page editor hears the progress; the view took its drop target.
    EXPECT_EQ(view->GetNoteBook()->GetSimpleTab(), Progress::CProgress::Get()->GetListener());
    EXPECT_NE(nullptr, view->GetDropTarget());

    // The instrument connects at the next device rescan and synchronises.
    std::vector<std::pair<int, wxString>> synchronised;
    auto onSynchronised = [&synchronised](wxCommandEvent& event) {
        synchronised.emplace_back(event.GetInt(), event.GetString());
        event.Skip();
    };
    App().Bind(EVT_MAINFRAME_SYNCHRONISED, onSynchronised);
    m_rig.GetInstrument().Plug();
    m_clock.Advance(250);
    SimTest::Settle(m_rig.GetBus());
    App().Unbind(EVT_MAINFRAME_SYNCHRONISED, onSynchronised);
    ASSERT_EQ(1u, synchronised.size());
    EXPECT_EQ(0, synchronised[0].first);
    EXPECT_EQ("Vask Tovin 3", synchronised[0].second.utf8_string());
    EXPECT_EQ("Vask Tovin 3 connected.", StatusText());
    EXPECT_EQ(0u, ConnectedText().rfind("Connected to", 0)) << ConnectedText();
    EXPECT_TRUE(frame->IsConnected());
    EXPECT_FALSE(view->GetNoteBook()->GetSynthTab()->GetPanels().empty()) << "the manager page built its panels";
    // The connection gave the project the instrument's key range.
    const Project::CProject* project = Project::GetCurrentProject();
    ASSERT_TRUE(project);
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    EXPECT_EQ(product->GetLowestKey(), project->GetSystemParam(Project::kSystemInstLoNote).AsInt());
    EXPECT_EQ(product->GetHighestKey(), project->GetSystemParam(Project::kSystemInstHiNote).AsInt());
    EXPECT_TRUE(m_prompt.m_boxes.empty());

    // A window close runs the farewell; the frame goes when the link has closed.
    frame->Close();
    EXPECT_TRUE(frame->IsShutdownRequested());
    SimTest::Settle(m_rig.GetBus());
    EXPECT_TRUE(WaitUntil([] { return App().GetMainFrame() == nullptr; }));
    App().CApp::OnExit();
    ExpectNothingLeft();
}

// Runs after the test above in the same process: nothing of the first run remains, and
// the program starts and ends as cleanly again.
TEST_F(AppRun, StartsAgainWithNothingLeftOver)
{
    ExpectNothingLeft();
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    // Unplugged while the farewell waits: the frame goes all the same.
    m_rig.GetInstrument().Plug();
    m_clock.Advance(250);
    SimTest::Settle(m_rig.GetBus());
    ASSERT_TRUE(frame->IsConnected());
    frame->Close();
    ASSERT_TRUE(frame->IsShutdownRequested());
    m_rig.GetInstrument().Unplug();
    m_clock.Advance(250);
    SimTest::Settle(m_rig.GetBus());
    EXPECT_TRUE(WaitUntil([] { return App().GetMainFrame() == nullptr; }));
    App().CApp::OnExit();
    ExpectNothingLeft();
}

// After start-up every slot is filled by the program's implementation (or the test's
// override); after exit each is empty again.
TEST_F(AppRun, ServicesFilledAfterStartAndEmptyAfterExit)
{
    struct SSlot {
        const char* name;
        std::function<const void*()> get;
    };
    const SSlot slots[] = {
        {"project settings", [] { return static_cast<const void*>(Kivo::TService<Kivo::IProjectSettings>::Get()); }},
        {"audio settings", [] { return static_cast<const void*>(Kivo::TService<Kivo::IAudioSettings>::Get()); }},
        {"progress", [] { return static_cast<const void*>(Kivo::TService<Kivo::IProgress>::Get()); }},
        {"shell", [] { return static_cast<const void*>(Kivo::TService<Project::IAppShell>::Get()); }},
        {"gui host", [] { return static_cast<const void*>(Kivo::TService<Kivo::IGuiHost>::Get()); }},
        {"key state", [] { return static_cast<const void*>(Kivo::TService<Widgets::IKeyState>::Get()); }},
        {"popup menu", [] { return static_cast<const void*>(Kivo::TService<Widgets::IPopupMenu>::Get()); }},
        {"pointer", [] { return static_cast<const void*>(Kivo::TService<Tooltip::IPointer>::Get()); }},
        {"clipboard", [] { return static_cast<const void*>(Kivo::TService<Kivo::IClipboard>::Get()); }},
        {"text measurer",
         [] { return static_cast<const void*>(Kivo::TService<Kivo::ProtocolManager::ITextMeasurer>::Get()); }},
        {"plot text measure", [] { return static_cast<const void*>(Kivo::TService<Plot::ITextMeasure>::Get()); }},
        {"limits", [] { return static_cast<const void*>(Kivo::TService<CLimits>::Get()); }},
        {"stroke cache", [] { return static_cast<const void*>(Kivo::TService<NAudio::CStrokeCache>::Get()); }},
        {"thumb files", [] { return static_cast<const void*>(Kivo::TService<NAudio::CThumbFileCache>::Get()); }},
        {"help provider", [] { return static_cast<const void*>(wxHelpProvider::Get()); }},
    };
    for (const SSlot& slot : slots)
        EXPECT_EQ(nullptr, slot.get()) << slot.name << " before start-up";
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    for (const SSlot& slot : slots)
        EXPECT_NE(nullptr, slot.get()) << slot.name;
    // The settings object is the application's, in both slots; the host answers from it.
    EXPECT_EQ(static_cast<Kivo::IProjectSettings*>(App().GetSettings()), Kivo::TService<Kivo::IProjectSettings>::Get());
    EXPECT_EQ(static_cast<Kivo::IAudioSettings*>(App().GetSettings()), Kivo::TService<Kivo::IAudioSettings>::Get());
    EXPECT_EQ(Progress::CProgress::Get(), Kivo::TService<Kivo::IProgress>::Get());
    App().GetSettings()->SetRecordThreshold(-37.5f);
    EXPECT_EQ(-37.5f, Kivo::GetGuiHost().GetRecordThreshold());
    EXPECT_EQ(static_cast<wxWindow*>(App().GetView()), Kivo::GetGuiHost().GetMainView());
    // The shell's temporary-folder test is the application's.
    EXPECT_TRUE(Project::GetAppShell().IsInTempFolder(App().GetTempFolder() + "/rec.wav"));
    CloseAndExit(frame);
    for (const SSlot& slot : slots)
        EXPECT_EQ(nullptr, slot.get()) << slot.name << " after exit";
}

// The one-page editor writes "RecordTrig", "RecordThreshold" and "ToolTipEnable" through the
// program's host: the host and the audio settings answer the new values at once, and the
// configuration file holds them after exit.
TEST_F(AppRun, RecordingSettingsWrittenByThePageAreAnsweredAtOnce)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    CView* view = App().GetView();
    ASSERT_TRUE(view && view->GetNoteBook() && view->GetNoteBook()->GetSimpleTab());
    CTabSimple* page = view->GetNoteBook()->GetSimpleTab();
    ASSERT_EQ(0, Kivo::GetGuiHost().GetRecordTrig());
    page->Controls().m_chkMonitor->SetValue(true);
    wxCommandEvent click(wxEVT_BUTTON, page->Controls().m_chkMonitor->GetId());
    click.SetEventObject(page->Controls().m_chkMonitor);
    page->Controls().m_chkMonitor->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(1, Kivo::GetGuiHost().GetRecordTrig());
    EXPECT_EQ(1, Kivo::GetAudioSettings().GetRecordTrig());
    wxCommandEvent drag(wxEVT_SLIDER, page->Controls().m_vuMeter->GetId());
    drag.SetInt(-235);
    page->Controls().m_vuMeter->GetEventHandler()->ProcessEvent(drag);
    EXPECT_FLOAT_EQ(-23.5f, Kivo::GetGuiHost().GetRecordThreshold());
    EXPECT_FLOAT_EQ(-23.5f, Kivo::GetAudioSettings().GetRecordThreshold());
    Kivo::GetGuiHost().SetToolTipEnable(false);
    EXPECT_FALSE(Kivo::GetGuiHost().GetToolTipEnable());
    CloseAndExit(frame);
    wxFileConfig stored(wxEmptyString, wxEmptyString, Kivo::CApplication::GetConfigFilePath(App().GetAppName()),
                        wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(1, stored.ReadLong("/Global/RecordTrig", 0));
    EXPECT_DOUBLE_EQ(-23.5, stored.ReadDouble("/Global/RecordThreshold", 0.0));
    EXPECT_FALSE(stored.ReadBool("/Global/ToolTipEnable", true));
}

// A settings file with nameless lines ("=5"): the program starts without the toolkit's assert,
// with the file's other entries, and every other entry is still in the file after exit.
TEST_F(AppRun, ASettingsFileWithANamelessLineStartsWithItsOtherEntries)
{
    const wxString path = Kivo::CApplication::GetConfigFilePath(App().GetAppName());
    ASSERT_TRUE(wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const std::filesystem::path file(path.utf8_string());
    std::filesystem::remove(file);
    VaskTest::WriteText(file, "=5\n[Global]\n=\nOutputCodec=2\nRecordCountIn=7\n[Extra]\nkept=yes\n");
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    EXPECT_EQ(2, App().GetSettings()->GetOutputCodec());
    EXPECT_EQ(7, App().GetSettings()->GetRecordCountIn());
    CloseAndExit(frame);
    ExpectNothingLeft();
    const std::string text = VaskTest::ReadText(file);
    EXPECT_NE(text.find("OutputCodec=2"), std::string::npos) << text;
    EXPECT_NE(text.find("RecordCountIn=7"), std::string::npos) << text;
    EXPECT_NE(text.find("kept=yes"), std::string::npos) << text;
    std::filesystem::remove(file);
}

// The minimum and default frame sizes follow the display scale, truncated.
TEST_F(AppRun, FrameSizesFollowTheScale)
{
    const struct {
        double scale;
        wxSize size;
    } cases[] = {{1.0, {1024, 720}}, {1.25, {1280, 900}}, {1.1, {1126, 792}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        Kivo::CFixedDisplayScale scale(c.scale);
        Kivo::TScopedService<Kivo::IDisplayScale> scaleGuard(scale);
        CMainFrame* frame = Start();
        ASSERT_TRUE(frame);
        EXPECT_EQ(c.scale, App().GetScaleFactor());
        EXPECT_EQ(c.scale, Kivo::GetGuiScale());
        EXPECT_EQ(c.size, App().GetMinFrameSize());
        EXPECT_EQ(c.size, frame->GetMinSize());
        CloseAndExit(frame);
    }
}

// Relayout: two starts within 100 ms give one run (a size change and back); a run with the
// size unchanged since the last one changes nothing.
TEST_F(AppRun, RelayoutTimerRunsOncePerSize)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    std::vector<wxSize> sizes;
    auto onSize = [&sizes](wxSizeEvent& event) {
        sizes.push_back(event.GetSize());
        event.Skip();
    };
    frame->Bind(wxEVT_SIZE, onSize);
    const wxSize size = frame->GetSize();
    App().StartRelayoutTimer();
    m_clock.Advance(60);
    App().StartRelayoutTimer();
    m_clock.Advance(60);
    EXPECT_TRUE(sizes.empty()) << "the second start moved the deadline";
    m_clock.Advance(40);
    WaitUntil([] { return true; });
    EXPECT_FALSE(sizes.empty());
    EXPECT_EQ(size, frame->GetSize());
    sizes.clear();
    App().StartRelayoutTimer();
    m_clock.Advance(100);
    WaitUntil([] { return true; });
    EXPECT_TRUE(sizes.empty());
    frame->Unbind(wxEVT_SIZE, onSize);
    CloseAndExit(frame);
}

// Once start-up has settled (the status bar has climbed to full, held and faded out), the
// idle window runs no timer of its own: nothing wakes it until the user or a device does,
// and a device plugged in then is still seen.
TEST_F(AppRun, TheIdleWindowRunsNoTimer)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    // Ten seconds in steps of 100 ms with the toolkit's events handled between them: the
    // status bar's fade takes one step per paint.
    for (int i = 0; i < 100; ++i) {
        m_clock.Advance(100);
        WaitUntil([] { return true; });
    }
    EXPECT_EQ(m_clock.RunningTimers(), 0u) << "an idle window wakes for nothing";
    m_rig.GetInstrument().Plug();
    m_clock.Advance(250);
    SimTest::Settle(m_rig.GetBus());
    EXPECT_TRUE(frame->IsConnected()) << "a device plugged in while idle is seen";
    CloseAndExit(frame);
}

// The focus requests are seen with the keyboard focus outside the page: on a field of the
// frame's own (it goes with the frame), with the frame the active window (the focus moves
// only while it is).
class FocusOutside {
public:
    FocusOutside(CMainFrame* frame, wxWindow* page) : m_page(page)
    {
        m_field = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(0, 0), wxSize(40, 20));
        frame->Raise();
        m_active = VaskTest::YieldUntil([frame] { return frame->IsActive(); });
    }
    bool Active() const { return m_active; }
    // Puts the focus back on the field.
    bool Reset()
    {
        m_field->SetFocus();
        return VaskTest::YieldUntil([this] { return wxWindow::FindFocus() == m_field; });
    }
    // Whether the focus is on window or inside it.
    static bool Within(wxWindow* window)
    {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == window || window->IsDescendant(focus));
    }
    bool InPage() const { return Within(m_page); }

private:
    wxWindow* m_page;
    wxTextCtrl* m_field;
    bool m_active = false;
};

// A click on an empty panel gives the keyboard focus to the current page; one on a button
// goes to the button.
TEST_F(AppRun, ClickOnBackgroundFocusesTheCurrentPage)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    CView* view = App().GetView();
    ASSERT_TRUE(view);
    // The one-page editor fills the view.
    ASSERT_TRUE(view->GetNoteBook() && view->GetNoteBook()->GetSimpleTab());
    wxWindow* page = view->GetNoteBook()->GetSimpleTab();
    auto* button = new wxButton(page, wxID_ANY, "Press", wxPoint(10, 10), wxSize(120, 40));
    int pressed = 0;
    button->Bind(wxEVT_BUTTON, [&pressed](wxCommandEvent&) { ++pressed; });
    FocusOutside focus(frame, page);
    ASSERT_TRUE(focus.Active());
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(focus.Reset());
    ASSERT_TRUE(VaskTest::SimulateClick(button));
    EXPECT_EQ(1, pressed) << "a button's click is the button's";
    EXPECT_EQ(button, wxWindow::FindFocus());
    // The page is full of its sections: the toolbar section's free left edge is its panel.
    wxWindow* toolbar = view->GetNoteBook()->GetSimpleTab()->Controls().m_pnlToolbar;
    ASSERT_TRUE(VaskTest::SimulateClick(toolbar, wxPoint(3 - toolbar->GetSize().x / 2, 0)));
    EXPECT_TRUE(focus.InPage());
    // The rows of a list are a window of their own inside the list: still the list's click.
    auto* list = new wxListView(page, wxID_ANY, wxPoint(300, 10), wxSize(200, 120));
    list->AppendColumn("Name");
    list->InsertItem(0, "Sample 1");
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(focus.Reset());
    wxWindow* rows = nullptr;  // the tallest child: the rows below the header
    for (wxWindow* child : list->GetChildren())
        if (!rows || child->GetSize().y > rows->GetSize().y)
            rows = child;
    ASSERT_TRUE(rows);
    ASSERT_TRUE(VaskTest::SimulateClick(rows, wxPoint(40, 10)));
    EXPECT_TRUE(FocusOutside::Within(list)) << "the list takes its click";
    CloseAndExit(frame);
}

// The application's forwarders reach the frame and the view; the shell's busy cursor is
// the frame's.
TEST_F(AppRun, ForwardersReachTheFrame)
{
    EXPECT_TRUE(App().IsCursorIdle()) << "no frame";
    EXPECT_FALSE(App().IsRecordingLocked());
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    CView* view = App().GetView();
    ASSERT_TRUE(view && view->GetNoteBook() && view->GetNoteBook()->GetSimpleTab());
    FocusOutside focus(frame, view->GetNoteBook()->GetSimpleTab());
    ASSERT_TRUE(focus.Active());
    ASSERT_TRUE(focus.Reset());
    Project::GetAppShell().SetCursorIdle(false);
    EXPECT_FALSE(frame->IsCursorIdle());
    EXPECT_FALSE(App().IsCursorIdle());
    EXPECT_FALSE(Project::GetAppShell().IsCursorIdle());
    EXPECT_TRUE(focus.InPage()) << "the busy cursor hands the keyboard to the page";
    App().SetCursorIdle(true);
    EXPECT_TRUE(Project::GetAppShell().IsCursorIdle());
    App().SetRecordingLock(true);
    EXPECT_TRUE(frame->IsRecordingLocked());
    App().SetRecordingLock(false);
    EXPECT_FALSE(App().IsRecordingLocked());
    ASSERT_TRUE(focus.Reset());
    wxActivateEvent deactivate(wxEVT_ACTIVATE_APP, false);
    App().ProcessEvent(deactivate);
    EXPECT_FALSE(focus.InPage()) << "only when the program becomes active";
    wxActivateEvent activate(wxEVT_ACTIVATE_APP, true);
    App().ProcessEvent(activate);
    EXPECT_TRUE(focus.InPage());
    CloseAndExit(frame);
}

// The temporary folder: its own paths are temporary; a "tmp" folder elsewhere is not. The
// folder is removed at exit.
TEST_F(AppRun, TemporaryFolder)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    const wxString temp = App().GetTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(wxDirExists(temp));
    EXPECT_TRUE(App().IsInTempFolder(temp + "/rec_1.wav"));
    EXPECT_FALSE(App().IsInTempFolder("/home/u/tmp/Piano/p.vsmpproj"));
    // The system's temporary folder around it is the user's to save in: a project saved there
    // is saved again in place, listed among the recent files and not asked about at the close.
    const wxString system = wxFileName(temp).GetPath();
    EXPECT_FALSE(App().IsInTempFolder(system + "/Piano/p.vsmpproj"));
    VaskTest::CScratchDir scratch;
    ASSERT_TRUE(App().IsInTempFolder(temp) && wxString::FromUTF8(scratch.Path().string()).StartsWith(system));
    const wxString file = wxString::FromUTF8((scratch / "Instrument.vsmpproj").string());
    Project::CProjectManager& manager = *frame->GetProjectManager();
    ASSERT_EQ(Project::CProjectManager::kDone, manager.SaveToPath(file, false, Project::CProjectManager::kModeSave));
    EXPECT_TRUE(manager.HasUserFileName());
    ASSERT_NE(nullptr, GetRecentFiles());
    EXPECT_EQ(file, GetRecentFiles()->GetFile(0));
    EXPECT_EQ(Project::CProjectManager::kDone, manager.SaveProject(system, Project::CProjectManager::kModeSave));
    EXPECT_TRUE(m_prompt.m_fileRequests.empty()) << "Save As was asked";
    EXPECT_EQ(Project::CProjectManager::kNothingSaved, manager.SaveIfChanged(system));
    EXPECT_TRUE(m_prompt.m_boxes.empty()) << m_prompt.m_boxes[0].m_text;
    CloseAndExit(frame);
    EXPECT_FALSE(wxDirExists(temp));
    EXPECT_FALSE(App().IsInTempFolder(temp + "/rec_1.wav")) << "no temporary folder after exit";
}

// The detached menu bar is the catalogue of commands, as the layout writes it.
TEST_F(AppRun, MenuCatalogue)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    wxMenuBar* bar = frame->GetMenuCatalogue();
    ASSERT_TRUE(bar);
    struct SItem {
        const char* menu;
        const char* name;
        const char* label;
        bool enabled;
        bool checkable;
        const char* help;
    };
    const SItem items[] = {
        {"File", "ID_MENUITEM_NEW_PROJECT", "&New\tCTRL+N", true, false, ""},
        {"File", "ID_MENUITEM_OPEN_PROJECT", "&Open...\tCTRL+O", true, false, ""},
        {"File", "ID_MENUITEM_SAVE_PROJECT", "&Save\tCTRL+S", true, false, ""},
        {"File", "ID_MENUITEM_SAVEAS_PROJECT", "Save As...\tSHIFT+CTRL+S", true, false, ""},
        {"File", "ID_CLOSE_PROJECT", "&Close\tCTRL+W", true, false, ""},
        {"File", "ID_MENUITEM_CONSOLIDATE_PROJECT", "Consolidate Project", true, false, ""},
        {"File", "ID_MENUITEM_IMPORT_SMART", "Import Auto...\tCTRL+I", true, false, ""},
        {"File", "ID_MENUITEM_IMPORT_MULTI", "Import Manual...", true, false, ""},
        {"File", "ID_MENUITEM_EXIT", "Exit\tCTRL+Q", true, false, ""},
        {"File", "ID_MENUITEM_DND_OPEN", "DND OPEN", false, false, ""},
        {"Edit", "ID_MENUITEM_UNDO", "&Undo\tCTRL+Z", true, false, ""},
        {"Edit", "ID_MENUITEM_REDO", "&Redo\tCTRL+Y", true, false, ""},
        {"Edit", "ID_MENUITEM_COPY_ZONE", "&Copy Zone/Sample Properties\tCTRL+C", true, false, ""},
        {"Edit", "ID_MENUITEM_PASTE_ZONE", "&Paste Zone/Sample Properties\tCTRL+V", true, false, ""},
        {"Edit", "ID_MENUITEM_REMOVE", "Remove Sample\tDelete", true, false, ""},
        {"Edit", "ID_SELECT_ALL", "&Select All\tCTRL+A", true, false, ""},
        {"Instrument", "ID_MENUITEM_ENCODE_AND_TRANSFER", "Save And Transfer\tCTRL+T", true, false, ""},
        {"Tools", "ID_MENUITEM_STROKE_GAIN_NORMALIZE", "Normalize", true, false, ""},
        {"Tools", "ID_MENUITEM_STROKE_GAIN_RESET", "Reset", true, false, ""},
        {"Tools", "ID_MENUITEM_ZOOM_IN", "&Zoom In\tCTRL++", true, false, ""},
        {"Tools", "ID_MENUITEM_ZOOM_OUT", "&Zoom Out\tCTRL+-", true, false, ""},
        {"Tools", "ID_MENUITEM_RECORD", "&Record\tCTRL+R", true, false, ""},
        {"Settings", "ID_MENUITEM_AUDIO_SETTINGS", "Audio...", true, false, ""},
        {"Settings", "ID_MENUITEM_SETTINGS", "Configuration...\tCTRL+,", true, false, ""},
        {"Settings", "ID_MENUITEM_ADVANCED", "Advanced Mode", true, true, "Toggle Advanced Mode"},
        {"Manager", "ID_MENUITEM_DO_UPLOAD", "Sound Upload...", false, false, "Upload sound(s) from instrument"},
        {"Manager", "ID_MENUITEM_DO_DOWNLOAD", "Sound Download...", false, false, "Download sound(s) to instrument"},
        {"Manager", "ID_MENUITEM_DO_DELETE", "Delete", false, false, "Delete selected sound(s) from instrument"},
        {"Manager", "ID_MENUITEM_DO_SHOWFREE", "Organize", false, true, "Toggle organize mode to move / swap sounds"},
        {"Manager", "ID_MENUITEM_DO_REFRESH", "Refresh\tF5", false, false, "Refresh file list"},
        {"Manager", "ID_MENUITEM_DO_CLEAN", "Clean Deleted Space", false, false, "Clean previously deleted space"},
        {"Manager", "ID_MENUITEM_DO_FORMAT", "Format", false, false, "Format partition"},
        {"Manager", "ID_OPEN_MANAGER", "Format", false, false, "Open Manager"},
        {"&Help", "wxID_ABOUT", "About...", true, false, nullptr},  // the toolkit adds its stock help
    };
    const char* menus[] = {"File", "Edit", "Instrument", "Tools", "Settings", "Manager", "&Help"};
    ASSERT_EQ(std::size(menus), bar->GetMenuCount());
    for (size_t i = 0; i < std::size(menus); ++i)
        EXPECT_EQ(menus[i], bar->GetMenuLabel(i).utf8_string());
    for (const SItem& it : items) {
        SCOPED_TRACE(it.name);
        const int id = std::string(it.name) == "wxID_ABOUT" ? wxID_ABOUT : wxXmlResource::GetXRCID(it.name);
        wxMenu* menu = nullptr;
        wxMenuItem* item = bar->FindItem(id, &menu);
        ASSERT_TRUE(item);
        EXPECT_EQ(it.label, item->GetItemLabel().utf8_string());
        EXPECT_EQ(it.enabled, item->IsEnabled());
        EXPECT_EQ(it.checkable, item->IsCheckable());
        if (it.help) {
            EXPECT_EQ(it.help, item->GetHelp().utf8_string());
        }
        EXPECT_EQ(bar->GetMenu(static_cast<size_t>(bar->FindMenu(it.menu))), menu->GetParent() ? menu->GetParent() : menu);
    }
    EXPECT_TRUE(bar->FindItem(wxXmlResource::GetXRCID("ID_MENUITEM_ADVANCED"))->IsChecked());
    // Separators: 2 in File, 2 in Edit, 2 in Tools, 3 in Manager.
    const struct {
        const char* menu;
        size_t count;
    } separators[] = {{"File", 2}, {"Edit", 2}, {"Tools", 2}, {"Manager", 3}, {"Settings", 0}};
    for (const auto& s : separators) {
        wxMenu* menu = bar->GetMenu(static_cast<size_t>(bar->FindMenu(s.menu)));
        const wxMenuItemList& list = menu->GetMenuItems();
        EXPECT_EQ(s.count, static_cast<size_t>(std::count_if(list.begin(), list.end(),
                                                             [](wxMenuItem* i) { return i->IsSeparator(); })))
            << s.menu;
    }

    // Detached, the menu operations find nothing.
    EXPECT_FALSE(frame->CheckMenuItem("Settings", "Advanced Mode", false));
    EXPECT_FALSE(frame->EnableMenuItem("Edit", "&Undo\tCTRL+Z", false));
    EXPECT_FALSE(App().EnableMenuItem("Edit", "&Undo\tCTRL+Z", false));
    // Attached, they compare the full label.
    frame->SetMenuBar(bar);
    EXPECT_TRUE(frame->EnableMenuItem("Edit", "&Undo\tCTRL+Z", false));
    EXPECT_FALSE(bar->FindItem(wxXmlResource::GetXRCID("ID_MENUITEM_UNDO"))->IsEnabled());
    EXPECT_FALSE(frame->EnableMenuItem("Edit", "Undo", true));
    EXPECT_FALSE(frame->EnableMenuItem("Edit", "&Undo", true));
    EXPECT_TRUE(App().CheckMenuItem("Manager", "Organize", true));
    EXPECT_TRUE(bar->FindItem(wxXmlResource::GetXRCID("ID_MENUITEM_DO_SHOWFREE"))->IsChecked());
    // The undo and clipboard notices reach the Edit items.
    frame->OnUndoStateChanged();
    EXPECT_FALSE(bar->FindItem(wxXmlResource::GetXRCID("ID_MENUITEM_UNDO"))->IsEnabled()) << "nothing to undo";
    EXPECT_FALSE(bar->FindItem(wxXmlResource::GetXRCID("ID_MENUITEM_REDO"))->IsEnabled());
    frame->OnClipboardChanged();
    EXPECT_FALSE(bar->FindItem(wxXmlResource::GetXRCID("ID_MENUITEM_PASTE_ZONE"))->IsEnabled()) << "no zone copied";
    frame->UpdateManagerMenu(true);
    EXPECT_TRUE(bar->FindItem(wxXmlResource::GetXRCID("ID_MENUITEM_DO_REFRESH"))->IsEnabled());
    frame->UpdateManagerMenu(false);
    EXPECT_FALSE(bar->FindItem(wxXmlResource::GetXRCID("ID_MENUITEM_DO_REFRESH"))->IsEnabled());
    frame->SetMenuBar(nullptr);
    CloseAndExit(frame);
}

namespace MenuIds {

// One menu line as the audit sees it: where it is shown, its text, its id.
struct SLine {
    std::string m_where;
    std::string m_text;
    int m_id;
};

void Walk(const std::string& where, const wxMenu& menu, std::vector<SLine>& lines)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (item->IsSubMenu())
            Walk(where + " > " + item->GetItemLabelText().utf8_string(), *item->GetSubMenu(), lines);
        else
            lines.push_back({where, item->GetItemLabelText().utf8_string(), item->GetId()});
    }
}

void Walk(const std::string& where, const std::vector<Widgets::SMenuEntry>& entries, std::vector<SLine>& lines)
{
    for (const Widgets::SMenuEntry& entry : entries) {
        if (entry.m_separator)
            continue;
        if (entry.IsSubMenu())
            Walk(where + " > " + entry.m_text.utf8_string(), entry.m_subMenu, lines);
        else
            lines.push_back({where, entry.m_text.utf8_string(), entry.m_id});
    }
}

void Walk(const std::string& where, const std::vector<TabSimple::SMenuItem>& items, std::vector<SLine>& lines)
{
    for (const TabSimple::SMenuItem& item : items) {
        if (!item.sub.empty())
            Walk(where + " > " + item.label.utf8_string(), item.sub, lines);
        else
            lines.push_back({where, item.label.utf8_string(), item.id});
    }
}

// A drop-down whose pop-up menu the test can open without a mouse.
class CComboForMenu : public Widgets::CCombo {
public:
    using CCombo::CCombo;
    using CCombo::AcceptClick;
};

}  // namespace MenuIds

// No menu the program builds uses a toolkit stock id it did not mean: GTK gives such an
// item the stock accelerator (a drop-down's first entry showed "Ctrl+O" for wxID_OPEN).
// Only the About entry and the recent-project entries are stock on purpose.
TEST_F(AppRun, NoMenuUsesAStockIdByAccident)
{
    using MenuIds::SLine;
    using MenuIds::Walk;
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    std::vector<SLine> lines;

    wxMenuBar* bar = frame->GetMenuCatalogue();
    ASSERT_TRUE(bar);
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        Walk("menu bar > " + bar->GetMenuLabelText(i).utf8_string(), *bar->GetMenu(i), lines);
    const Kivo::IGuiHost* host = Kivo::TService<Kivo::IGuiHost>::Get();
    ASSERT_TRUE(host);
    if (const wxMenu* recent = host->GetRecentProjectsMenu())
        Walk("recent projects", *recent, lines);

    Project::CProject* project = Project::GetCurrentProject();
    ASSERT_TRUE(project);
    for (int area = ViewLogic::kAreaKey; area <= ViewLogic::kAreaSampleStrip; ++area) {
        for (const ViewLogic::SZoneMenuItem& item : ViewLogic::BuildZoneMenu(*project, area, 60, true))
            if (!item.m_separator)
                lines.push_back({"keyboard area " + std::to_string(area), item.m_label.utf8_string(), item.m_id});
    }
    Walk("one-page graph", TabSimple::BuildGraphContextMenu(TabSimple::SGraphMenuState{}), lines);
    Walk("save drop-down", TabSimple::SaveMenu(true, false), lines);
    Walk("import drop-down", TabSimple::ImportMenu(), lines);
    Walk("help drop-down", TabSimple::HelpMenu(), lines);
    Walk("tools drop-down", TabSimple::ToolsMenu(), lines);
    const std::vector<TabSimple::SRecentItem> recentItems{{wxID_FILE1, wxS("1 a.vsmpproj")}};
    if (const auto open = TabSimple::OpenMenu(&recentItems))
        Walk("open drop-down", *open, lines);
    for (const ImportPage::SGraphMenuState& state :
         {ImportPage::SGraphMenuState{true}, ImportPage::SGraphMenuState{false, 0, true, true},
          ImportPage::SGraphMenuState{}}) {
        for (const ImportPage::SMenuItem& item : ImportPage::GraphMenu(state))
            if (item.m_id != 0)
                lines.push_back({"import graph", item.m_text.utf8_string(), item.m_id});
    }
    for (bool enabled : {true, false})
        Walk("audio file list", AudioFileList::ContextMenu(enabled), lines);
    // The menus built where they are shown, by their ids.
    const std::pair<const char*, int> inline_[] = {
        {"one-page keyboard: activate", CTabSimple::kMenuActivateSample},
        {"one-page keyboard: remove", CTabSimple::kMenuRemoveSample},
        {"spin control: reset", Widgets::CSpinCtrlCustom::kMenuReset},
        {"spin control: first", Widgets::CSpinCtrlCustom::kMenuFirst},
        {"spin control: second", Widgets::CSpinCtrlCustom::kMenuSecond},
    };
    for (const auto& [where, id] : inline_)
        lines.push_back({where, "", id});

    // Every drop-down of the program pops its items up through the popup-menu seam.
    WidgetsTest::CFakePopupMenu popup;
    auto* combo = new MenuIds::CComboForMenu(frame, wxID_ANY);
    combo->Append(wxS("Piano"));
    combo->Append(wxS("Strings"));
    combo->AcceptClick();
    EXPECT_EQ(1, popup.m_shows);
    Walk("drop-down", popup.m_entries, lines);
    combo->Destroy();

    const auto meantAsStock = [](int id) { return id == wxID_ABOUT || (id >= wxID_FILE1 && id <= wxID_FILE9); };
    EXPECT_GT(lines.size(), 60u) << "the walk found the menus";
    for (const SLine& line : lines) {
        const bool reserved = line.m_id >= wxID_LOWEST && line.m_id <= wxID_HIGHEST;
        EXPECT_FALSE(reserved && !meantAsStock(line.m_id))
            << line.m_where << ": \"" << line.m_text << "\" has the toolkit's id " << line.m_id;
        EXPECT_FALSE(wxIsStockID(line.m_id) && !meantAsStock(line.m_id))
            << line.m_where << ": \"" << line.m_text << "\" has the stock id " << line.m_id;
    }
    CloseAndExit(frame);
}

// The layout's menu bar: each named item's top-level menu and its label.
struct SLayoutItem {
    std::string m_menu;
    std::string m_label;
};

void WalkMenu(const wxXmlNode* menu, const std::string& top, std::map<std::string, SLayoutItem>& items)
{
    for (const wxXmlNode* child = menu->GetChildren(); child; child = child->GetNext()) {
        const wxString cls = child->GetAttribute("class");
        if (cls == "wxMenu") {
            WalkMenu(child, top, items);
        } else if (cls == "wxMenuItem") {
            std::string label;
            for (const wxXmlNode* p = child->GetChildren(); p; p = p->GetNext())
                if (p->GetName() == "label")
                    label = p->GetNodeContent().utf8_string();
            items[child->GetAttribute("name").utf8_string()] = {top, label};
        }
    }
}

// Hands each node of an embedded layout to visit, which answers whether to go into its
// children; false when the layout does not load.
bool WalkLayout(const Resources::SResource& resource, const std::function<bool(const wxXmlNode&)>& visit)
{
    wxMemoryInputStream stream(resource.m_data, resource.m_size);
    wxXmlDocument document;
    if (!document.Load(stream))
        return false;
    std::vector<const wxXmlNode*> pending{document.GetRoot()};
    while (!pending.empty()) {
        const wxXmlNode* node = pending.back();
        pending.pop_back();
        if (!visit(*node))
            continue;
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            pending.push_back(child);
    }
    return true;
}

std::map<std::string, SLayoutItem> LayoutMenuItems()
{
    std::map<std::string, SLayoutItem> items;
    const Resources::SResource* resource = Resources::Find("layouts/resMainFrame.xrc");
    if (!resource)
        return items;
    WalkLayout(*resource, [&items](const wxXmlNode& node) {
        if (node.GetAttribute("class") != "wxMenuBar")
            return true;
        for (const wxXmlNode* menu = node.GetChildren(); menu; menu = menu->GetNext()) {
            if (menu->GetAttribute("class") != "wxMenu")
                continue;
            for (const wxXmlNode* p = menu->GetChildren(); p; p = p->GetNext())
                if (p->GetName() == "label")
                    WalkMenu(menu, p->GetNodeContent().utf8_string(), items);
        }
        return false;
    });
    return items;
}

// The key a menu label shows after its tab ("CTRL+N", "SHIFT+CTRL+S", "CTRL++"), or none.
std::optional<ShellLogic::SKey> LabelKey(const std::string& label)
{
    const size_t tab = label.find("\\t");
    if (tab == std::string::npos)
        return std::nullopt;
    std::string rest = label.substr(tab + 2);
    ShellLogic::SKey key;
    for (;;) {
        const size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 >= rest.size())
            break;
        const std::string modifier = rest.substr(0, plus);
        if (modifier == "CTRL")
            key.m_flags |= ShellLogic::KeyFlag::kCtrl;
        else if (modifier == "SHIFT")
            key.m_flags |= ShellLogic::KeyFlag::kShift;
        else if (modifier == "ALT")
            key.m_flags |= ShellLogic::KeyFlag::kAlt;
        else
            return std::nullopt;
        rest = rest.substr(plus + 1);
    }
    if (rest == "Delete") {
        key.m_code = WXK_DELETE;
    } else if (rest.size() > 1 && rest[0] == 'F') {
        const int number = std::stoi(rest.substr(1));
        if (number < 1 || number > 24)
            return std::nullopt;
        key.m_code = WXK_F1 + number - 1;
    } else if (rest.size() == 1) {
        key.m_code = static_cast<unsigned char>(rest[0]);
    } else {
        return std::nullopt;
    }
    return key;
}

// The menus the running frame's whole table derives (its rows and the pages') are the layout's
// menu bar: the same commands in the same menus, and a key a menu item shows is one of its
// command's accelerators, or one the key router gives to it (those stay out of the tables,
// so that a text field keeps them).
TEST_F(AppRun, CommandTableMenusAreTheLayoutsMenuBar)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    using namespace ShellLogic;
    const CCommandTable& table = frame->GetCommandTable();
    // The frame's rows and the pages': every name and key once.
    EXPECT_EQ(std::vector<std::string>{}, table.RepeatedNames());
    EXPECT_TRUE(table.RepeatedKeys().empty());
    EXPECT_EQ(52u, table.Rows().size());
    const std::map<std::string, SLayoutItem> layout = LayoutMenuItems();
    ASSERT_EQ(34u, layout.size()) << "the layout's menu bar was read";
    size_t inMenus = 0;
    for (const SMenuCommands& menu : table.Menus()) {
        for (const std::string& name : menu.m_commands) {
            SCOPED_TRACE(name);
            ++inMenus;
            const auto it = layout.find(name);
            ASSERT_NE(layout.end(), it) << "a menu command the layout lacks";
            EXPECT_EQ(menu.m_menu, it->second.m_menu);
        }
    }
    EXPECT_EQ(layout.size(), inMenus) << "every item of the layout's menu bar is a row with its menu";
    const std::map<std::string, EKeyAction> routed{{"ID_MENUITEM_COPY_ZONE", EKeyAction::kCopyZone},
                                                   {"ID_MENUITEM_PASTE_ZONE", EKeyAction::kPasteZone},
                                                   {"ID_MENUITEM_REMOVE", EKeyAction::kRemove}};
    size_t shownKeys = 0;
    for (const auto& [name, item] : layout) {
        SCOPED_TRACE(name);
        const SCommandRow* row = table.Find(name);
        ASSERT_NE(nullptr, row);
        const bool hasTab = item.m_label.find("\\t") != std::string::npos;
        const std::optional<SKey> shown = LabelKey(item.m_label);
        EXPECT_EQ(hasTab, shown.has_value()) << "a key the test cannot read: " << item.m_label;
        if (!shown)
            continue;
        ++shownKeys;
        const auto router = routed.find(name);
        if (router == routed.end()) {
            EXPECT_NE(row->m_keys.end(), std::find(row->m_keys.begin(), row->m_keys.end(), *shown)) << item.m_label;
            continue;
        }
        EXPECT_TRUE(row->m_keys.empty()) << item.m_label;
        SKeyState key;
        key.m_code = shown->m_code;
        key.m_ctrl = (shown->m_flags & KeyFlag::kCtrl) != 0;
        EXPECT_EQ(router->second, RouteKeyDown(key, nullptr).m_action) << item.m_label;
    }
    EXPECT_EQ(19u, shownKeys);
    EXPECT_EQ((SKey{KeyFlag::kCtrl, '+'}), LabelKey("&Zoom In\\tCTRL++"));
    EXPECT_EQ((SKey{KeyFlag::kCtrl | KeyFlag::kShift, 'S'}), LabelKey("Save As...\\tSHIFT+CTRL+S"));
    EXPECT_EQ((SKey{KeyFlag::kNormal, WXK_F5}), LabelKey("Refresh\\tF5"));
    EXPECT_EQ((SKey{KeyFlag::kNormal, WXK_DELETE}), LabelKey("Remove Sample\\tDelete"));
    EXPECT_EQ(std::nullopt, LabelKey("Open\\tHOME"));
    CloseAndExit(frame);
}

// The frame's 22 accelerators (the command table's in row order: the frame's rows, then the
// pages') and the child controls' 34, in order and no others.
TEST_F(AppRun, AcceleratorTables)
{
    struct SKey {
        int flags;
        int key;
        const char* command;
    };
    const int ctrl = wxACCEL_CTRL;
    const int ctrlShift = wxACCEL_CTRL | wxACCEL_SHIFT;
    const SKey frameKeys[] = {
        {ctrl, 'N', "ID_MENUITEM_NEW_PROJECT"},       {ctrl, 'O', "ID_MENUITEM_OPEN_PROJECT"},
        {ctrl, 'S', "ID_MENUITEM_SAVE_PROJECT"},      {ctrlShift, 'S', "ID_MENUITEM_SAVEAS_PROJECT"},
        {ctrl, 'W', "ID_CLOSE_PROJECT"},              {ctrl, 'F', "ID_MENUITEM_IMPORT_SMART"},
        {ctrl, 'I', "ID_MENUITEM_IMPORT_SMART"},      {ctrl, 'D', "ID_MENUITEM_IMPORT_FOLDER"},
        {ctrl, 'Q', "ID_MENUITEM_EXIT"},              {ctrl, 'T', "ID_MENUITEM_ENCODE_AND_TRANSFER"},
        {ctrl, 44, "ID_MENUITEM_SETTINGS"},           {ctrl, 'G', "ID_MENUITEM_ENCODE_ONLY"},
        {ctrl, 'A', "ID_SELECT_ALL"},                 {ctrl, 'Z', "ID_MENUITEM_UNDO"},
        {ctrl, 'Y', "ID_MENUITEM_REDO"},              {ctrlShift, 'Z', "ID_MENUITEM_REDO"},
        {ctrl, 'R', "ID_MENUITEM_RECORD"},
        // The pages' rows: the one-page editor's, then the manager page's.
        {ctrl, 43, "ID_MENUITEM_ZOOM_IN"},            {ctrl, WXK_NUMPAD_ADD, "ID_MENUITEM_ZOOM_IN"},
        {ctrl, 45, "ID_MENUITEM_ZOOM_OUT"},           {ctrl, WXK_NUMPAD_SUBTRACT, "ID_MENUITEM_ZOOM_OUT"},
        {wxACCEL_NORMAL, WXK_F5, "ID_MENUITEM_DO_REFRESH"},
    };
    const struct {
        int flags;
        int key;
        int id;
    } arrows[] = {
        {wxACCEL_NORMAL, WXK_UP, 54300},   {wxACCEL_NORMAL, WXK_DOWN, 54301}, {wxACCEL_NORMAL, WXK_LEFT, 54302},
        {wxACCEL_NORMAL, WXK_RIGHT, 54303}, {ctrl, WXK_UP, 54305},            {ctrl, WXK_DOWN, 54306},
        {ctrl, WXK_LEFT, 54307},            {ctrl, WXK_RIGHT, 54308},         {wxACCEL_SHIFT, WXK_UP, 54309},
        {wxACCEL_SHIFT, WXK_DOWN, 54310},   {wxACCEL_SHIFT, WXK_LEFT, 54311}, {wxACCEL_SHIFT, WXK_RIGHT, 54312},
    };
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    const std::vector<wxAcceleratorEntry> frameTable = MainFrameKeys::FrameAccelerators(frame->GetCommandTable());
    ASSERT_EQ(std::size(frameKeys), frameTable.size());
    for (size_t i = 0; i < frameTable.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frameKeys[i].flags, frameTable[i].GetFlags());
        EXPECT_EQ(frameKeys[i].key, frameTable[i].GetKeyCode());
        EXPECT_EQ(wxXmlResource::GetXRCID(frameKeys[i].command), frameTable[i].GetCommand());
    }
    const std::vector<wxAcceleratorEntry>& child = frame->GetChildAccelerators();
    ASSERT_EQ(std::size(arrows) + frameTable.size(), child.size());
    for (size_t i = 0; i < child.size(); ++i) {
        SCOPED_TRACE(i);
        const bool arrow = i < std::size(arrows);
        const wxAcceleratorEntry& want = arrow ? wxAcceleratorEntry(arrows[i].flags, arrows[i].key, arrows[i].id)
                                               : frameTable[i - std::size(arrows)];
        EXPECT_EQ(want.GetFlags(), child[i].GetFlags());
        EXPECT_EQ(want.GetKeyCode(), child[i].GetKeyCode());
        EXPECT_EQ(want.GetCommand(), child[i].GetCommand());
    }
    CloseAndExit(frame);
}

// Ctrl+numeric-pad plus and F5, sent through the display, arrive as their commands.
TEST_F(AppRun, AcceleratorsSentThroughTheDisplay)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    std::vector<int> commands;
    auto onMenu = [&commands](wxCommandEvent& event) { commands.push_back(event.GetId()); };
    frame->Bind(wxEVT_MENU, onMenu);
    frame->Raise();
    CView* view = App().GetView();
    view->SetFocus();
    if (!VaskTest::YieldUntil([frame] { return frame->IsActive() || wxWindow::FindFocus() != nullptr; }, 200)) {
        frame->Unbind(wxEVT_MENU, onMenu);
        CloseAndExit(frame);
        GTEST_SKIP() << "no keyboard focus under this display";
    }
    const struct {
        int key;
        int modifiers;
        const char* command;
    } cases[] = {
        {WXK_NUMPAD_ADD, wxMOD_CONTROL, "ID_MENUITEM_ZOOM_IN"},
        {WXK_F5, wxMOD_NONE, "ID_MENUITEM_DO_REFRESH"},  // shown in the Manager menu
    };
    wxUIActionSimulator sim;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        commands.clear();
        view->SetFocus();
        sim.Char(c.key, c.modifiers);
        EXPECT_TRUE(VaskTest::YieldUntil([&commands] { return !commands.empty(); }));
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(wxXmlResource::GetXRCID(c.command), commands.front());
    }
    frame->Unbind(wxEVT_MENU, onMenu);
    CloseAndExit(frame);
}

// Ctrl+Q (the Exit command) closes the window like a user's close.
TEST_F(AppRun, ExitCommandClosesTheWindow)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    // The window as it shows on the screen, once mapped and painted: the view stand-in above
    // the progress panel.
    ASSERT_TRUE(WaitUntil([frame] { return frame->IsShownOnScreen(); }));
    frame->Refresh();
    frame->Update();
    WaitUntil([] { return !wxTheApp->HasPendingEvents(); });
    const wxRect rect = frame->GetScreenRect();
    wxBitmap shot(rect.width, rect.height);
    {
        wxScreenDC screen;
        wxMemoryDC target(shot);
        target.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    VaskTest::WriteScreenshot(shot, "main-frame");
    EXPECT_FALSE(VaskTest::ColourNear(*wxBLACK, VaskTest::PixelAt(shot, rect.width / 2, rect.height / 2)))
        << "the window was not painted";
    wxCommandEvent exit(wxEVT_MENU, wxXmlResource::GetXRCID("ID_MENUITEM_EXIT"));
    frame->GetEventHandler()->ProcessEvent(exit);
    // Without an instrument the link closes at once.
    EXPECT_TRUE(WaitUntil([] { return App().GetMainFrame() == nullptr; }));
    App().CApp::OnExit();
    ExpectNothingLeft();
}

// A main-frame document without the view, or none at all: the frame still starts with
// hidden placeholders, runs and closes.
TEST_F(AppRun, MissingLayoutGivesPlaceholders)
{
    // The documents are registered by the first start.
    CloseAndExit(Start());
    const wxString original = wxString(Widgets::CLayoutNames::kMemoryPrefix) + Widgets::CLayoutNames::kFolder +
                              wxString::FromUTF8(Widgets::CLayoutNames::StoredDocument("resMainFrame"));
    const wxString alteredName = wxString(Widgets::CLayoutNames::kFolder) + "main_without_view.xrc";
    const char* const withoutView = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.3.0.1">
  <object class="wxFrame" name="ID_FRAME">
    <title>Vask Sample Editor</title>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem">
        <flag>wxGROW</flag>
        <object class="CPnlCustomBase" name="ID_PROGRESS_BASE" subclass="CProgressPnl"/>
      </object>
    </object>
  </object>
</resource>
)";
    wxMemoryFSHandler::AddFile(alteredName, wxString(withoutView));
    for (const bool withDocument : {true, false}) {
        SCOPED_TRACE(withDocument ? "without the view" : "without the document");
        ASSERT_TRUE(wxXmlResource::Get()->Unload(original));
        if (withDocument) {
            ASSERT_TRUE(wxXmlResource::Get()->Load(wxString(Widgets::CLayoutNames::kMemoryPrefix) + alteredName));
        }
        {
            VaskTest::CAllowPlaceholders quiet;
            wxLogNull noLayoutMessage;
            CMainFrame* frame = Start();
            ASSERT_TRUE(frame);
            CView* view = App().GetView();
            ASSERT_TRUE(view);
            EXPECT_FALSE(view->IsShown()) << "a hidden placeholder";
            EXPECT_TRUE(frame->IsShown());
            EXPECT_EQ(nullptr, frame->GetMenuCatalogue());
            EXPECT_FALSE(frame->EnableMenuItem("Edit", "&Undo\tCTRL+Z", true));
            EXPECT_NE(nullptr, Panel());
            if (withDocument) {
                EXPECT_EQ("Vask Sample Editor, at your service.", StatusText());
            }
            CloseAndExit(frame);
        }
        if (withDocument) {
            wxXmlResource::Get()->Unload(wxString(Widgets::CLayoutNames::kMemoryPrefix) + alteredName);
        }
        ASSERT_TRUE(wxXmlResource::Get()->Load(original));
    }
    wxMemoryFSHandler::RemoveFile(alteredName);
    ExpectNothingLeft();
}

// The instrument stops answering during the farewell: the link's time-outs end it, and
// the frame goes.
TEST_F(AppRun, SilentInstrumentDuringFarewell)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    m_rig.GetInstrument().Plug();
    m_clock.Advance(250);
    SimTest::Settle(m_rig.GetBus());
    ASSERT_TRUE(frame->IsConnected());
    m_rig.GetInstrument().Arm({SimInstrument::EFault::kDrop, -1, -1, 1000000, 0});
    frame->Close();
    EXPECT_TRUE(frame->IsShutdownRequested());
    SimTest::Settle(m_rig.GetBus());
    EXPECT_EQ(frame, App().GetMainFrame()) << "the farewell waits for answers";
    for (int second = 0; second < 120 && App().GetMainFrame(); ++second) {
        m_clock.Advance(1000);
        SimTest::Settle(m_rig.GetBus());
        wxTheApp->ProcessIdle();
    }
    EXPECT_EQ(nullptr, App().GetMainFrame());
    m_rig.GetInstrument().ClearFaults();
    App().CApp::OnExit();
    ExpectNothingLeft();
}

// Closes while the instrument is busy: two are refused with the manager's box, the third
// destroys the frame at once.
TEST_F(AppRun, ClosesWhileBusyAreRefusedTwice)
{
    CCloseSequence::ResetQuitRefusals();
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    Kivo::ProtocolManager::CManager* manager = frame->GetProtocolManager();
    ASSERT_TRUE(manager);
    // The instrument's first file-transfer answer comes late: the synchronisation stays under way.
    m_rig.GetInstrument().Arm({SimInstrument::EFault::kDelay, 12, -1, 1, 600000});
    m_rig.GetInstrument().Plug();
    m_clock.Advance(250);
    EXPECT_TRUE(VaskTest::YieldUntil(
        [manager] { return manager->GetState() == Kivo::ProtocolManager::CManager::kSynchronising; }));
    for (int refusal = 1; refusal <= 2; ++refusal) {
        SCOPED_TRACE(refusal);
        EXPECT_FALSE(frame->Close());
        EXPECT_EQ("Quit cancelled.", StatusText());
        EXPECT_EQ(refusal, CCloseSequence::GetQuitRefusals());
        EXPECT_EQ(static_cast<size_t>(refusal), m_prompt.m_boxes.size());
        if (!m_prompt.m_boxes.empty()) {
            EXPECT_EQ("Operation In Progress", m_prompt.m_boxes.back().m_title.utf8_string());
        }
        EXPECT_EQ(App().GetMainFrame(), frame);
    }
    frame->Close();
    EXPECT_TRUE(WaitUntil([] { return App().GetMainFrame() == nullptr; }));
    EXPECT_EQ(2u, m_prompt.m_boxes.size()) << "the third close asks nothing";
    m_rig.GetInstrument().ClearFaults();
    SimTest::Settle(m_rig.GetBus());
    App().CApp::OnExit();
    CCloseSequence::ResetQuitRefusals();
    ExpectNothingLeft();
}

// A protocol manager that cannot be made: the program starts without one, and a window
// close destroys the frame at once.
TEST_F(AppRun, StartsAndClosesWithoutAProtocolManager)
{
    class CThrowingProvider : public Kivo::USB::IBackendProvider {
    public:
        std::unique_ptr<Kivo::USB::IUsbBackend> CreateBackend() override
        {
            throw std::runtime_error("no USB here");
        }
    } provider;
    Kivo::TScopedService<Kivo::USB::IBackendProvider> usb(provider);
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    EXPECT_EQ(nullptr, frame->GetProtocolManager());
    EXPECT_EQ("Vask Sample Editor, at your service.", StatusText());
    EXPECT_TRUE(frame->Close());
    EXPECT_FALSE(frame->IsShutdownRequested());
    EXPECT_TRUE(WaitUntil([] { return App().GetMainFrame() == nullptr; }));
    App().CApp::OnExit();
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

// A worker job still running when the window closes: exit waits until its thread has left.
TEST_F(AppRun, ExitWaitsForARunningWorker)
{
    class CLatchedJob : public Kivo::Thread::CThreadBase {
    public:
        CLatchedJob(std::atomic<bool>& release, std::atomic<bool>& done) : m_release(release), m_done(done) {}
        int32_t Run() override
        {
            while (!m_release)
                std::this_thread::yield();
            m_done = true;
            return 0;
        }

    private:
        std::atomic<bool>& m_release;
        std::atomic<bool>& m_done;
    };
    class CNoListener : public Kivo::Thread::IThreadHandler {
    public:
        void OnJobFinished(int32_t, Kivo::Thread::CThreadBase*) override {}
        void OnAllStopped() override {}
    } listener;

    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    std::atomic<bool> exiting{false};
    auto handler = std::make_unique<Kivo::Thread::CThreadHandler>(1, &listener);
    ASSERT_EQ(0, handler->Start(new CLatchedJob(release, done)));
    // The job is let go only once exit has begun.
    std::thread releaser([&] {
        while (!exiting)
            std::this_thread::yield();
        release = true;
    });
    frame->Close();
    SimTest::Settle(m_rig.GetBus());
    EXPECT_TRUE(WaitUntil([] { return App().GetMainFrame() == nullptr; }));
    handler.reset();  // the job runs on without a handler
    EXPECT_EQ(1, Kivo::Thread::CThreadBase::GetLiveCount());
    exiting = true;
    App().CApp::OnExit();
    EXPECT_TRUE(done);
    EXPECT_EQ(0, Kivo::Thread::CThreadBase::GetLiveCount());
    releaser.join();
    ExpectNothingLeft();
}

// ---- The view and its notebook of pages ----

std::vector<std::string> PageTexts(const wxNotebook& notebook)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < notebook.GetPageCount(); ++i)
        texts.push_back(notebook.GetPageText(i).utf8_string());
    return texts;
}

// Sets "tabFocus" and delivers the change at once.
void SetTabFocus(Project::CProject& project, int tab)
{
    Project::CSyncScope scope(project, 1);
    project.SetSystemParam(Project::kSystemTabFocus, Project::CParamValue::Int(tab));
}

// After start-up only the one-page editor is shown and active; the notebook is hidden and
// empty; the page receives the application states.
TEST_F(AppRun, ViewAfterStartUpShowsTheOnePageEditor)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    CView* view = App().GetView();
    ASSERT_TRUE(view && view->GetNoteBook());
    CNoteBook* notebook = view->GetNoteBook();
    CTabSimple* simple = notebook->GetSimpleTab();
    ASSERT_TRUE(simple);
    Project::CProject* project = Project::GetCurrentProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(7, project->GetSystemParam(Project::kSystemTabFocus).AsInt());
    EXPECT_EQ(9u, view->GetTabs().size());
    for (CTabBase* page : view->GetTabs())
        EXPECT_EQ(page == simple, page->IsActive()) << page->GetTitle();
    std::vector<wxWindow*> shown;
    for (wxWindow* child : view->GetChildren())
        if (child->IsShown())
            shown.push_back(child);
    EXPECT_EQ(std::vector<wxWindow*>{simple}, shown);
    EXPECT_FALSE(notebook->IsShown());
    EXPECT_EQ(0u, notebook->GetPageCount());
    EXPECT_FALSE(view->IsAdvancedMode());
    EXPECT_EQ(simple, Progress::CProgress::Get()->GetListener());

    // A change reaches the active page only, with every kind let through on a page switch.
    std::vector<int> before;
    for (CTabBase* page : view->GetTabs())
        before.push_back(page->GetSyncCount());
    SetTabFocus(*project, 7);
    SetTabFocus(*project, 0);
    for (size_t i = 0; i < view->GetTabs().size(); ++i) {
        CTabBase* page = view->GetTabs()[i];
        EXPECT_EQ(before[i] + (page == simple ? 1 : 0), page->GetSyncCount()) << page->GetTitle();
    }
    ASSERT_TRUE(simple->GetLastSync().has_value());
    for (int kind = 0; kind < Project::kSyncKindCount; ++kind)
        EXPECT_EQ(Project::kSyncIdAll, simple->GetLastSync()->GetFilter(kind)) << kind;
    SetTabFocus(*project, 7);
    CloseAndExit(frame);
}

// On the menu bar: "Select All" follows the page, enabled on the import and manager pages.
TEST_F(AppRun, SelectAllFollowsThePage)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    Project::CProject* project = Project::GetCurrentProject();
    ASSERT_TRUE(project && frame->GetMenuCatalogue());
    frame->SetMenuBar(frame->GetMenuCatalogue());
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenu* edit = bar->GetMenu(static_cast<size_t>(bar->FindMenu("Edit")));
    wxMenuItem* selectAll = nullptr;
    for (wxMenuItem* item : edit->GetMenuItems())
        if (item->GetItemLabel() == "&Select All\tCTRL+A")
            selectAll = item;
    ASSERT_TRUE(selectAll);
    for (const int tab : {0, 1, 8, 7, 3, 0, 9}) {
        SCOPED_TRACE(tab);
        SetTabFocus(*project, tab);
        EXPECT_EQ(tab == 0 || tab == 8, selectAll->IsEnabled());
    }
    SetTabFocus(*project, 7);
    frame->SetMenuBar(nullptr);
    CloseAndExit(frame);
}

// Open and close: the pages hear of both (the instrument page shows the opened project's name),
// the application states 1 and 6 carry no text, the undo history starts afresh and the
// sample-file size is forgotten.
TEST_F(AppRun, ViewOpenAndClose)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    CView* view = App().GetView();
    ASSERT_TRUE(view && view->GetNoteBook());
    CTabSimple* simple = view->GetNoteBook()->GetSimpleTab();
    Project::CProject* project = Project::GetCurrentProject();
    Project::CUndoManager* undo = Project::CUndoManager::Get();
    ASSERT_TRUE(project && simple && undo);
    std::vector<std::pair<int, std::string>> states;
    auto onState = [&states](CEventAppState& event) { states.emplace_back(event.GetState(), event.GetText().utf8_string()); };
    simple->Bind(EVT_APP_STATE, onState);
    project->SetSystemParam(Project::kSystemVsmpSize, Project::CParamValue::UInt(4096));
    CTabInstrument* instrument = view->GetNoteBook()->GetInstrumentTab();
    ASSERT_TRUE(instrument);
    view->OnProjectClose(*project);
    EXPECT_EQ(0u, project->GetSystemParam(Project::kSystemVsmpSize).AsUInt());
    // The opened project's name reaches the instrument page's name fields.
    project->SetName("Warm_Pad_Soft.vsp");
    EXPECT_NE("Warm", instrument->GetNames().main);
    view->OnProjectOpen(*project);
    EXPECT_EQ("Warm", instrument->GetNames().main);
    simple->Unbind(EVT_APP_STATE, onState);
    ASSERT_EQ(2u, states.size());
    EXPECT_EQ(6, states[0].first);
    EXPECT_EQ(1, states[1].first);
    for (const auto& state : states)
        EXPECT_EQ("____undefined____", state.second) << "no text";
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(undo->CanRedo());
    CloseAndExit(frame);
}

// The connection: the instrument's key range reaches the project; the pages hear of it.
TEST_F(AppRun, ViewTakesTheInstrumentKeyRange)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    CView* view = App().GetView();
    ASSERT_TRUE(view && view->GetNoteBook());
    const Status::CAppStateChanger* status = Probe(*view->GetNoteBook()->GetSimpleTab()).GetAppStateChanger();
    EXPECT_FALSE(status->IsConnected());
    m_rig.GetInstrument().Plug();
    m_clock.Advance(250);
    SimTest::Settle(m_rig.GetBus());
    ASSERT_TRUE(frame->IsConnected());
    Project::CProject* project = Project::GetCurrentProject();
    ASSERT_TRUE(project);
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    EXPECT_EQ(product->GetLowestKey(), project->GetSystemParam(Project::kSystemInstLoNote).AsInt());
    EXPECT_EQ(product->GetHighestKey(), project->GetSystemParam(Project::kSystemInstHiNote).AsInt());
    EXPECT_NE(project->GetSystemParam(Project::kSystemInstLoNote).AsInt(),
              project->GetSystemParam(Project::kSystemInstHiNote).AsInt());
    EXPECT_FALSE(view->GetNoteBook()->GetSynthTab()->GetPanels().empty()) << "the manager page built its panels";
    EXPECT_TRUE(status->IsConnected()) << "the one-page editor's status follows the manager";
    CloseAndExit(frame);
}

// The audio settings close the devices, rescan them and show the configuration dialog over
// the new lists; Cancel reopens from the configuration: a new device list is seen and opened.
TEST_F(AppRun, ViewSettingsReopenTheDevices)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    CView* view = App().GetView();
    ASSERT_TRUE(view && view->GetAudioHandler());
    std::vector<Kivo::Audio::SNullDevice> devices = Kivo::Audio::CNullBackend::DefaultScript();
    for (Kivo::Audio::SNullDevice& device : devices)
        device.info.name = "Scripted " + device.info.name;
    m_audio.SetScript({"Null"}, devices);
    bool streamWhileShown = true;
    std::vector<wxString> apis;
    wxTEST_DIALOG(view->ShowSettings(), VaskTest::TRunInside<CPnlConfigDialog>(
                                            [&] { streamWhileShown = view->GetAudioHandler()->HasStream(); },
                                            wxID_CANCEL));
    EXPECT_FALSE(streamWhileShown) << "the devices are closed while the dialog is shown";
    ASSERT_FALSE(view->GetAudioHandler()->GetDevices().empty());
    for (const auto& device : view->GetAudioHandler()->GetDevices()) {
        for (const wxString& name : {device.m_input.m_name, device.m_output.m_name})
            EXPECT_TRUE(name == "<no device>" || name.StartsWith("Scripted ")) << name;
    }
    EXPECT_TRUE(view->GetAudioHandler()->HasStream()) << "reopened from the configuration";
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    CloseAndExit(frame);
}

// OK opens the dialog's selection (a device picked in it); a failed open shows the audio
// device error with the backend's text.
TEST_F(AppRun, ViewSettingsOkOpensTheSelection)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    CView* view = App().GetView();
    ASSERT_TRUE(view && view->GetAudioHandler());
    NAudio::CAudioHandler& audio = *view->GetAudioHandler();
    wxString picked;
    wxTEST_DIALOG(view->ShowSettings(), VaskTest::TRunInside<CPnlConfigDialog>(
                                            [&] {
                                                for (wxWindow* window : wxTopLevelWindows) {
                                                    auto* dialog = dynamic_cast<CPnlConfigDialog*>(window);
                                                    if (!dialog)
                                                        continue;
                                                    Widgets::CCombo* out = dialog->GetOutputCombo();
                                                    const int last = int(out->GetStrings().size()) - 1;
                                                    out->SetSelection(last);
                                                    wxCommandEvent event(wxEVT_CHOICE, out->GetId());
                                                    event.SetInt(last);
                                                    out->GetEventHandler()->ProcessEvent(event);
                                                    picked = out->GetSelectedText();
                                                }
                                            },
                                            wxID_OK));
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked, audio.GetSelectedDevices().m_output.m_name);
    EXPECT_TRUE(audio.HasStream());
    EXPECT_TRUE(m_prompt.m_boxes.empty());

    m_audio.SetFailure(Kivo::Audio::CNullBackend::EOp::kOpen, -9996);
    wxTEST_DIALOG(view->ShowSettings(), VaskTest::TRunInside<CPnlConfigDialog>([] {}, wxID_OK));
    m_audio.SetFailure(Kivo::Audio::CNullBackend::EOp::kOpen, 0);
    ASSERT_FALSE(m_prompt.m_boxes.empty());
    EXPECT_EQ("Audio Device Error", m_prompt.m_boxes.back().m_title);
    EXPECT_TRUE(m_prompt.m_boxes.back().m_text.StartsWith("Unable to open audio device: ")) << m_prompt.m_boxes.back().m_text;
    EXPECT_GT(m_prompt.m_boxes.back().m_text.size(), wxString("Unable to open audio device: ").size());
    CloseAndExit(frame);
}

// A sound card that cannot play at 48000 Hz (a JACK server at 44.1 kHz): no box at
// start-up; the status line says why, and the configuration dialog says it under its lists.
TEST_F(AppRun, AudioDeviceWithoutTheRateIsExplainedWithoutABox)
{
    std::vector<Kivo::Audio::SNullDevice> devices = Kivo::Audio::CNullBackend::DefaultScript();
    devices.resize(1);
    devices[0].info.name = "system";
    devices[0].info.defaultSampleRate = 44100.0;
    devices[0].rates = {44100.0};
    m_audio.SetScript({"JACK"}, devices);
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    const std::string note = "The audio device does not support 48000 Hz (system). Set the sound card to 48000 Hz; "
                             "for JACK, start the server at 48000 Hz.";
    EXPECT_TRUE(m_prompt.m_boxes.empty()) << "no box at start-up";
    EXPECT_EQ(note, StatusText());
    CView* view = App().GetView();
    ASSERT_TRUE(view && view->GetAudioHandler());
    EXPECT_FALSE(view->GetAudioHandler()->HasStream());

    wxString shown = wxS("(no note)");
    wxTEST_DIALOG(view->ShowSettings(), VaskTest::TRunInside<CPnlConfigDialog>(
                                            [&] {
                                                for (wxWindow* window : wxTopLevelWindows)
                                                    if (auto* dialog = dynamic_cast<CPnlConfigDialog*>(window))
                                                        if (dialog->GetDeviceNote())
                                                            shown = dialog->GetDeviceNote()->GetLabel();
                                            },
                                            wxID_CANCEL));
    shown.Replace(wxS("\n"), wxS(" "));  // the note is wrapped to the dialog's width
    EXPECT_EQ(note, shown.utf8_string());
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    EXPECT_EQ(note, StatusText());
    CloseAndExit(frame);
}

// A view of its own in a test frame: the two modes, which pages the notebook holds, the
// progress panel and its listener, and a screenshot of the advanced mode.
TEST_F(AppRun, HarnessViewModes)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    auto* harness = new wxFrame(nullptr, wxID_ANY, "View", wxPoint(0, 0), wxSize(1024, 720));
    auto* view = new CView;
    view->Create(harness, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    auto* panel = new CProgressPnl;
    panel->Create(harness);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    sizer->Add(panel, 0, wxEXPAND);
    harness->SetSizer(sizer);
    CNoteBook* notebook = view->GetNoteBook();
    ASSERT_TRUE(notebook);
    EXPECT_EQ(9u, notebook->GetPageCount()) << "the equaliser page is removed";
    EXPECT_FALSE(notebook->HasTab("Equalizer"));
    EXPECT_EQ(0, notebook->GetCurrentTabId());

    // Only the active page object sits in its panel's sizer.
    auto expectOnlyActiveInSizer = [notebook] {
        for (CTabBase* page : notebook->GetTabs()) {
            wxWindow* pagePanel = notebook->GetPagePanel(page->GetTabId());
            ASSERT_TRUE(pagePanel && pagePanel->GetSizer()) << page->GetTitle();
            EXPECT_EQ(page->IsActive(), pagePanel->GetSizer()->GetItem(page) != nullptr) << page->GetTitle();
        }
    };
    expectOnlyActiveInSizer();

    view->SetAdvancedMode(true);
    EXPECT_TRUE(view->IsAdvancedMode());
    EXPECT_EQ((std::vector<std::string>{"Audio File/Assign", "Sample Loop/Stop", "Sample Start", "Sample Second Start",
                                        "Instrument", "Samp Preset", "Manager", "Encode"}),
              PageTexts(*notebook));
    EXPECT_EQ(0, notebook->GetSelection());
    EXPECT_EQ(0, notebook->GetCurrentTabId());
    ASSERT_TRUE(Panel());
    EXPECT_TRUE(Panel()->IsShown());
    EXPECT_EQ(nullptr, Progress::CProgress::Get()->GetListener());
    expectOnlyActiveInSizer();

    // A page change through the tabs activates that page and publishes it.
    notebook->SetSelection(6);
    EXPECT_EQ(8, notebook->GetCurrentTabId());
    EXPECT_TRUE(notebook->GetSynthTab()->IsActive());
    EXPECT_EQ(8, Project::GetCurrentProject()->GetSystemParam(Project::kSystemTabFocus).AsInt());
    expectOnlyActiveInSizer();
    notebook->SetSelection(0);

    bool painted = false;
    auto onPaint = [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    };
    notebook->GetImportTab()->Bind(wxEVT_PAINT, onPaint);
    harness->Show();
    harness->Layout();
    harness->Raise();
    EXPECT_TRUE(VaskTest::YieldUntil([&painted] { return painted; }));
    notebook->GetImportTab()->Unbind(wxEVT_PAINT, onPaint);
    harness->Update();
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(harness), "view-advanced-mode");

    view->SetAdvancedMode(false);
    EXPECT_EQ(std::vector<std::string>{"Simple"}, PageTexts(*notebook));
    EXPECT_EQ(7, notebook->GetCurrentTabId());
    EXPECT_EQ(notebook->GetSimpleTab(), Progress::CProgress::Get()->GetListener());
    EXPECT_FALSE(Panel()->IsShown());
    expectOnlyActiveInSizer();

    // Showing and hiding a page are idempotent; a page returns at its place or at the end.
    notebook->ShowTab(7, true);
    EXPECT_EQ(std::vector<std::string>{"Simple"}, PageTexts(*notebook));
    notebook->ShowTab(9, false);
    EXPECT_EQ(std::vector<std::string>{"Simple"}, PageTexts(*notebook));
    notebook->ShowTab(0, true);
    notebook->ShowTab(2, true);
    EXPECT_EQ((std::vector<std::string>{"Audio File/Assign", "Simple", "Sample Start"}), PageTexts(*notebook));
    notebook->ShowTab(1, true);
    EXPECT_EQ((std::vector<std::string>{"Audio File/Assign", "Sample Loop/Stop", "Simple", "Sample Start"}),
              PageTexts(*notebook));
    notebook->ShowTab(5, true);
    EXPECT_EQ(4u, notebook->GetPageCount()) << "the equaliser has no page object";
    notebook->ShowTab(1, false);
    notebook->ShowTab(1, false);
    EXPECT_EQ((std::vector<std::string>{"Audio File/Assign", "Simple", "Sample Start"}), PageTexts(*notebook));

    // Play: page 0 plays once with its selection; page 3 from the second start.
    view->SetAdvancedMode(true);
    notebook->GetImportTab()->SetTestSelection(100, 400, true);
    const ViewLogic::SPlayRequest onImport = view->GetPlayRequest(false, 0);
    EXPECT_TRUE(onImport.m_noLoop);
    notebook->SelectTab(3);
    EXPECT_EQ(3, notebook->GetCurrentTabId());
    EXPECT_FALSE(view->GetPlayRequest(false, 0).m_noLoop);
    view->SetAdvancedMode(false);

    harness->Destroy();
    EXPECT_TRUE(WaitUntil([harness] { return !wxTopLevelWindows.Find(harness); }));
    Progress::CProgress::Get()->SetListener(true, App().GetView()->GetNoteBook()->GetSimpleTab());
    CloseAndExit(frame);
}

// A view layout without the notebook, and a notebook without a page object: hidden
// placeholders stand in and every call stays safe.
TEST_F(AppRun, ViewWithMissingParts)
{
    CloseAndExit(Start());
    const wxString original = wxString(Widgets::CLayoutNames::kMemoryPrefix) + Widgets::CLayoutNames::kFolder +
                              wxString::FromUTF8(Widgets::CLayoutNames::StoredDocument("resVRView"));
    struct SCase {
        const char* name;
        const char* document;
    };
    const SCase cases[] = {
        {"view_without_notebook.xrc", R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.3.0.1">
  <object class="wxPanel" name="ID_VIEW"/>
</resource>
)"},
        {"view_without_simple.xrc", R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.3.0.1">
  <object class="wxPanel" name="ID_VIEW">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem">
        <option>1</option>
        <flag>wxGROW</flag>
        <object class="wxNotebook" name="ID_NOTEBOOK" subclass="CNoteBook">
          <object class="notebookpage">
            <label>Audio File/Assign</label>
            <object class="wxPanel" name="ID_TAB_PANEL_IMPORT">
              <object class="wxBoxSizer">
                <orient>wxHORIZONTAL</orient>
                <object class="sizeritem">
                  <option>1</option>
                  <flag>wxGROW|wxALL</flag>
                  <object class="CPnlCustomBase" name="ID_TAB_STROKE_IMPORT" subclass="CTabImport"/>
                </object>
              </object>
            </object>
          </object>
          <object class="notebookpage">
            <label>Simple</label>
            <object class="wxPanel" name="ID_PANEL_SIMPLE">
              <object class="wxBoxSizer">
                <orient>wxHORIZONTAL</orient>
              </object>
            </object>
          </object>
        </object>
      </object>
    </object>
  </object>
</resource>
)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString altered = wxString(Widgets::CLayoutNames::kFolder) + c.name;
        wxMemoryFSHandler::AddFile(altered, wxString(c.document));
        ASSERT_TRUE(wxXmlResource::Get()->Unload(original));
        ASSERT_TRUE(wxXmlResource::Get()->Load(wxString(Widgets::CLayoutNames::kMemoryPrefix) + altered));
        {
            VaskTest::CAllowPlaceholders quiet;
            CMainFrame* frame = Start();
            ASSERT_TRUE(frame);
            CView* view = App().GetView();
            ASSERT_TRUE(view && view->GetNoteBook());
            EXPECT_FALSE(view->GetNoteBook()->IsShown());
            ASSERT_TRUE(view->GetNoteBook()->GetSimpleTab());
            EXPECT_EQ(9u, view->GetTabs().size()) << "every page object, found or stood in";
            view->SetAdvancedMode(true);
            view->SetAdvancedMode(false);
            view->PlayToggle();
            view->StopPlay();
            view->SelectAll();
            view->ZoomIn();
            EXPECT_EQ(nullptr, view->GetPartitionCtrl());
            CloseAndExit(frame);
        }
        ASSERT_TRUE(wxXmlResource::Get()->Unload(wxString(Widgets::CLayoutNames::kMemoryPrefix) + altered));
        ASSERT_TRUE(wxXmlResource::Get()->Load(original));
        wxMemoryFSHandler::RemoveFile(altered);
    }
    // The real document is back.
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(App().GetView()->GetNoteBook()->GetSimpleTab()->IsShown());
    CloseAndExit(frame);
}


// Every class a layout makes by its name is linked into the program. The linker keeps only
// the objects something refers to: a page that no code names would be missing from a build
// that compiles each source on its own, and the program would start with an error box.
TEST(AppLayouts, EveryClassALayoutNamesIsLinkedIn)
{
    std::set<std::string> missing;
    size_t layouts = 0;
    for (const Resources::SResource* resource = Resources::Begin(); resource != Resources::End(); ++resource) {
        const std::string_view name(resource->m_name);
        if (!name.starts_with("layouts/") || !name.ends_with(".xrc"))
            continue;
        ++layouts;
        EXPECT_TRUE(WalkLayout(*resource, [&missing](const wxXmlNode& node) {
            const wxString subclass = node.GetAttribute("subclass");
            if (!subclass.empty() && !wxClassInfo::FindClass(subclass))
                missing.insert(subclass.utf8_string());
            return true;
        })) << name;
    }
    EXPECT_GT(layouts, 10u);
    // The main frame's layout is loaded into the frame object itself, never made by name.
    missing.erase("CMainFrame");
    EXPECT_EQ(std::set<std::string>{}, missing);
}

// The two environment settings, through the services the program installs: set, the null
// audio backend fills its slot and the library endpoint moves; unset, neither happens. An
// endpoint installed before start-up (the harness's --library, this binary's closed port)
// wins over the environment's, and stays when the services go.
TEST(AppEnvironment, SettingsReachTheServices)
{
    using Kivo::SoundLibrary::SLibraryEndpoint;
    struct SCase {
        const char* audio;
        const char* url;
        bool installedBefore;
        bool nullAudio;
        std::string endpoint;
    };
    const std::string closed = Kivo::SoundLibrary::GetDefaultEndpoint();
    const std::string builtIn = Kivo::SoundLibrary::kLibraryEndpoint;
    ASSERT_NE(builtIn, closed);
    const SCase cases[] = {
        {"null", "http://127.0.0.1:9/lib/", false, true, "http://127.0.0.1:9/lib/"},
        {"portaudio", nullptr, false, false, builtIn},
        {nullptr, "", false, false, builtIn},
        {nullptr, "http://127.0.0.1:9/lib/", true, false, closed},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.audio ? c.audio : "(unset)") + (c.installedBefore ? ", installed before" : ""));
        std::optional<Kivo::TScopedService<const SLibraryEndpoint>> none;
        if (!c.installedBefore)
            none.emplace(nullptr);
        c.audio ? setenv("VASK_AUDIO_BACKEND", c.audio, 1) : unsetenv("VASK_AUDIO_BACKEND");
        c.url ? setenv("VASK_SOUND_LIBRARY_URL", c.url, 1) : unsetenv("VASK_SOUND_LIBRARY_URL");
        TProgramServices services = InstallServices(*CApp::Get(), ReadEnvironment());
        Kivo::Audio::IAudioBackend* audio = Kivo::TService<Kivo::Audio::IAudioBackend>::Get();
        EXPECT_EQ(c.nullAudio, audio != nullptr);
        if (audio) {
            EXPECT_STREQ("null", audio->GetName());
        }
        EXPECT_EQ(c.endpoint, Kivo::SoundLibrary::GetDefaultEndpoint());
        RemoveServices(services);
        EXPECT_EQ(nullptr, Kivo::TService<Kivo::Audio::IAudioBackend>::Get());
        EXPECT_EQ(nullptr, Kivo::TService<Kivo::USB::IBackendProvider>::Get());
        EXPECT_EQ(c.installedBefore ? closed : builtIn, Kivo::SoundLibrary::GetDefaultEndpoint());
    }
    EXPECT_EQ(closed, Kivo::SoundLibrary::GetDefaultEndpoint());
    unsetenv("VASK_AUDIO_BACKEND");
    unsetenv("VASK_SOUND_LIBRARY_URL");
}

}  // namespace
