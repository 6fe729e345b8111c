// Generate and transfer in the running program: a project over note-named recordings goes
// through the encode page's engine and the instrument actions to the simulated instrument on
// the simulated USB bus (the real protocol and file managers), while the status line's state
// machine follows the application states and the project as the one-page editor feeds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/CurrentProject.h"
#include "project/ManagerServices.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/SyncInfo.h"
#include "project/SyncScope.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/Tabs.h"
#include "src/tab/logic/AppStateChanger.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HeldWriteOutput.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/siminstrument/SimRig.h"

namespace {

using ToolTest::Quote;
using ToolTest::Tool;

class GenerateEndToEnd : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

    void SetUp() override
    {
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
        for (const char* note : {"C4", "F#4", "A4"}) {
            const std::string wav = (m_dir / ("Piano " + std::string(note) + ".wav")).string();
            ASSERT_TRUE(VaskTest::RunSox("-n -r 44100 -b 16 -c 2 " + Quote(wav) + " synth 0.3 sine 440 vol 0.5"));
            m_wavs += " " + Quote(wav);
        }
        m_project = (m_dir / "Piano.vsmpproj").string();
        const ToolTest::SRun run = Tool("import " + Quote(m_project) + " --mode auto --root-from-name" + m_wavs);
        ASSERT_EQ(0, run.exitCode) << run.output;

        m_frame = App().CApp::OnInit() ? App().GetMainFrame() : nullptr;
        ASSERT_NE(nullptr, m_frame);
        m_view = m_frame->GetView();
        m_encode = m_view->GetNoteBook()->GetEncodeTab();
        ASSERT_NE(nullptr, m_encode);
        m_rig.GetInstrument().Plug();
        m_clock.Advance(250);
        SimTest::Settle(m_rig.GetBus());
        m_manager = m_frame->GetProtocolManager();
        ASSERT_TRUE(m_manager && m_manager->IsAvailable());
        // As the manager page would, the sample library is read once.
        for (int32_t p = 0; p < m_manager->GetPartitionCount(); ++p)
            if (m_manager->GetPartitionName(p) == "Samp Lib" && m_manager->GetPartitionState(p) == 0)
                Settle();
        ASSERT_TRUE(m_frame->OpenProjectFile(wxString::FromUTF8(m_project)));
        // The one-page editor's part: the state machine listens and follows the instrument.
        Progress::CProgress::Get()->SetListener(true, m_status.GetEvtHandler());
        m_status.Hold();
        m_status.SetInstrument(m_manager);
        m_status.SetSynchronized(true);
        m_status.Release();
        Follow();
    }

    void TearDown() override
    {
        if (Progress::CProgress* progress = Progress::CProgress::Get())
            progress->SetListener(false, nullptr);
        if (CMainFrame* frame = App().GetMainFrame()) {
            m_prompt.m_answers = {wxNO, wxNO, wxNO};
            Project::GetCurrentProject()->SetModified(false);
            frame->Close();
        }
        SimTest::Settle(m_rig.GetBus());
        EXPECT_TRUE(VaskTest::YieldUntil([] {
            wxTheApp->ProcessIdle();
            return App().GetMainFrame() == nullptr;
        }));
        App().CApp::OnExit();
    }

    std::string Boxes() const
    {
        std::string out = "boxes:";
        for (const auto& box : m_prompt.m_boxes)
            out += " [" + box.m_title.utf8_string() + ": " + box.m_text.utf8_string() + "]";
        return out;
    }
    // The bus and the protocol manager until it is idle, the clock stepping.
    void Settle()
    {
        for (int step = 0; step < 600; ++step) {
            SimTest::Settle(m_rig.GetBus());
            if (m_manager->IsIdle())
                return;
            m_clock.Advance(100);
        }
    }
    // The project as the one-page editor's change handler hands it on.
    void Follow()
    {
        m_status.OnProjectChanged(*Project::GetCurrentProject(), Project::CSyncInfo(Project::ESync::kAll));
    }
    // Generates with transfer and runs the encoder and the transfer to their ends.
    void GenerateAndTransfer()
    {
        ASSERT_TRUE(m_view->TransferInstrument(true)) << Boxes();
        ASSERT_TRUE(VaskTest::YieldUntil([this] { return m_encode->GetState() != 1 && m_encode->GetState() != 2; }));
        for (int round = 0; round < 20 && m_encode->GetState() == 3; ++round) {
            Settle();
            wxTheApp->ProcessPendingEvents();
        }
        EXPECT_EQ(0, m_encode->GetState());
        Follow();
    }

    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScratchDir m_dir;
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig{[] {
        SimInstrument::SIdentity identity;
        identity.modelId = 38;  // its sample library takes the generated files
        identity.modelStore = true;
        return identity;
    }()};
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    Status::CAppStateChanger m_status;
    std::string m_wavs;
    std::string m_project;
    CMainFrame* m_frame = nullptr;
    CView* m_view = nullptr;
    CTabEncode* m_encode = nullptr;
    Kivo::ProtocolManager::CManager* m_manager = nullptr;
};

TEST_F(GenerateEndToEnd, SynchronisedUnsavedAndSynchronisedAgain)
{
    GenerateAndTransfer();
    EXPECT_EQ("Vask Synchronized", m_status.GetStatus().m_text.utf8_string());
    EXPECT_EQ(Status::kDone, m_status.GetStatus().m_kind);
    EXPECT_EQ(0, m_status.GetSyncState());

    // An edit: unsaved, with attention, and the stored checksum invalidated.
    Project::CProject& project = *Project::GetCurrentProject();
    project.SetInstrumentParamValue(Project::kInstGain, Project::CParamValue::Real(0.5));
    Follow();
    EXPECT_EQ("Unsaved Changes", m_status.GetStatus().m_text.utf8_string());
    EXPECT_TRUE(m_status.GetStatus().m_attention);
    EXPECT_EQ(4294967295.0, project.GetInstrumentParam(Project::kInstCrc));

    GenerateAndTransfer();
    EXPECT_EQ("Vask Synchronized", m_status.GetStatus().m_text.utf8_string());
    EXPECT_FALSE(m_status.GetStatus().m_attention);
}

// The manager page is never shown, yet its hidden panel follows the instrument: its status
// texts reach the global progress panel during the transfer, its list then holds the sent
// file, and none of its dialogs opens.
TEST_F(GenerateEndToEnd, HiddenManagerPanelFollowsTheTransfer)
{
    CTabSynth* synth = m_view->GetNoteBook()->GetSynthTab();
    ASSERT_NE(nullptr, synth);
    EXPECT_FALSE(synth->IsShownOnScreen());
    Kivo::FileManager::View::CPartitionCtrl* panel = synth->GetFirstPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ("Samp Lib", m_manager->GetPartitionName(panel->GetList(0)->GetPartitionIndex()));
    EXPECT_EQ(0u, panel->GetList(0)->GetFiles().GetCount());

    std::vector<std::string> texts;
    auto record = [&texts](CEventAppState& event) {
        if (event.HasText())
            texts.push_back(event.GetText().utf8_string());
        event.Skip();
    };
    m_status.GetEvtHandler()->Bind(EVT_APP_STATE, record);
    GenerateAndTransfer();
    wxTheApp->ProcessPendingEvents();
    m_status.GetEvtHandler()->Unbind(EVT_APP_STATE, record);

    EXPECT_EQ(1u, panel->GetList(0)->GetFiles().GetCount());
    // The file manager's start text reaches the progress panel only through a listening panel.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.rfind("Downloading ", 0) == 0; }))
        << ::testing::PrintToString(texts);
    EXPECT_TRUE(m_prompt.m_boxes.empty()) << Boxes();
    EXPECT_TRUE(m_prompt.m_fileRequests.empty());
}

// Ctrl+T names the file after the project file ("Piano.vsmp3"), not after the instrument
// ("Instrument"): the instrument's copy is "Piano", and the page's status line finds it there.
TEST_F(GenerateEndToEnd, SaveAndTransferKeyEndsSynchronised)
{
    CTabSimple& page = *m_view->GetNoteBook()->GetSimpleTab();
    Status::CAppStateChanger& changer = *Probe(page).GetAppStateChanger();
    // The page listens, as in the program.
    Progress::CProgress::Get()->SetListener(true, &page);
    ASSERT_TRUE(changer.IsConnected());
    if (!page.IsInstrumentConnected())
        page.OnInstrumentChanged();
    Project::CProject& project = *Project::GetCurrentProject();
    ASSERT_EQ("Instrument", project.GetInstrumentParamValue(Project::kInstName).GetText());
    {
        Project::CSyncScope scope(project);
        project.SetSystemParam(Project::kSystemDownload, Project::CParamValue::Flag(true));
    }
    wxCommandEvent key(wxEVT_MENU, wxXmlResource::GetXRCID("ID_MENUITEM_ENCODE_AND_TRANSFER"));
    m_frame->ProcessWindowEvent(key);
    ASSERT_TRUE(VaskTest::YieldUntil([this] { return m_encode->GetState() != 1 && m_encode->GetState() != 2; }));
    for (int round = 0; round < 20 && m_encode->GetState() == 3; ++round) {
        Settle();
        wxTheApp->ProcessPendingEvents();
    }
    ASSERT_EQ(0, m_encode->GetState());
    EXPECT_TRUE(std::filesystem::exists(m_dir / "Piano.vsmp3"));
    Kivo::FileManager::CPartition::CFile* copy = nullptr;
    EXPECT_EQ(0, changer.GetSamplePartition()->GetFile("Piano", copy, false)) << "sent under the file's name";
    EXPECT_EQ("Vask Synchronized", page.Controls().m_txtStatus->GetLabel().utf8_string()) << Boxes();
    EXPECT_EQ(0, changer.GetSyncState());
}

// Escape while the sample file is being written presses the page's CANCEL, as the mouse
// does: the generation ends cancelled and leaves no file.
TEST_F(GenerateEndToEnd, EscapeCancelsARunningGeneration)
{
    CTabSimple& page = *m_view->GetNoteBook()->GetSimpleTab();
    Progress::CProgress::Get()->SetListener(true, &page);
    m_frame->Raise();
    page.SetFocus();
    ASSERT_TRUE(VaskTest::YieldUntil([] { return wxWindow::FindFocus() != nullptr; }, 4000))
        << "no keyboard focus under this display";
    // The texts the page hears (held by the binding: the page outlives a failed test).
    auto texts = std::make_shared<std::vector<std::string>>();
    page.Bind(EVT_APP_STATE, [texts](CEventAppState& event) {
        if (event.HasText())
            texts->push_back(event.GetText().utf8_string());
        event.Skip();
    });
    // The encoder's first write from a coding thread waits at the gate: the generation runs
    // until the test opens it.
    VaskTest::CGate gate;
    VaskTest::CScopedHeldWrites held(gate);

    wxCommandEvent generate(wxEVT_MENU, wxXmlResource::GetXRCID("ID_MENUITEM_ENCODE_ONLY"));
    m_frame->ProcessWindowEvent(generate);
    const bool writing = VaskTest::YieldUntil([&held] { return held.IsHeld(); });
    const bool running = m_frame->IsGenerationRunning() && page.Controls().m_btnCancel->IsShown();
    const bool pressed = writing && VaskTest::PressKey(WXK_ESCAPE);
    const bool cancelled = Progress::CProgress::Get()->IsCancelled();
    const bool buttonPressed = !page.Controls().m_btnCancel->IsEnabled();
    gate.Open();
    ASSERT_TRUE(writing) << "the encoder never wrote";
    ASSERT_TRUE(running) << "no generation with its CANCEL button";
    ASSERT_TRUE(pressed) << "no keyboard focus under this display";
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(buttonPressed) << "the CANCEL button takes no second press";
    // The stopped workers end on the encoder's abort timer.
    ASSERT_TRUE(VaskTest::YieldUntil([this] {
        m_clock.Advance(100);
        return m_encode->GetState() == 0;
    }));
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(std::find(texts->begin(), texts->end(), "Generate cancelled.") != texts->end())
        << ::testing::PrintToString(*texts);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Piano.vsmp3"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Piano.vsmp3.tmp"));
    EXPECT_TRUE(m_prompt.m_boxes.empty()) << Boxes();
}

TEST_F(GenerateEndToEnd, DisconnectionDuringTheTransferEndsIt)
{
    // The instrument stops answering, so the transfer is still running when it is unplugged
    // (otherwise the events the generation waits on may carry the transfer to its end).
    m_rig.GetInstrument().Arm({SimInstrument::EFault::kStall, -1, -1, 1, -1});
    ASSERT_TRUE(m_view->TransferInstrument(true));
    ASSERT_TRUE(VaskTest::YieldUntil([this] { return m_encode->GetState() != 1 && m_encode->GetState() != 2; }));
    ASSERT_EQ(3, m_encode->GetState());
    m_rig.GetInstrument().Unplug();
    SimTest::Settle(m_rig.GetBus());
    m_clock.Advance(1000);
    SimTest::Settle(m_rig.GetBus());
    EXPECT_TRUE(VaskTest::YieldUntil([this] { return m_encode->GetState() == 0; }));
    EXPECT_TRUE(Project::GetAppShell().IsCursorIdle());
}

}  // namespace

namespace {

// Nothing to generate: the view hears a failure, so it writes no checksum of a vanished file
// (2863311530) and the status reads why.
TEST_F(GenerateEndToEnd, NothingToGenerateLeavesTheChecksums)
{
    Project::CProject& project = *Project::GetCurrentProject();
    project.SelectAll();
    project.SetSelectedZonesParam(Project::kZoneIsEnabled, Project::CParamValue::Flag(false));
    ASSERT_EQ(0, project.GetEnabledZoneCount());
    const double crc = project.GetInstrumentParam(Project::kInstCrc);
    const double crcProj = project.GetInstrumentParam(Project::kInstCrcProj);
    EXPECT_FALSE(m_view->TransferInstrument(false));
    EXPECT_EQ(0, m_encode->GetState());
    EXPECT_EQ(crc, project.GetInstrumentParam(Project::kInstCrc));
    EXPECT_EQ(crcProj, project.GetInstrumentParam(Project::kInstCrcProj));
    EXPECT_NE(2863311530.0, project.GetInstrumentParam(Project::kInstCrc));
    EXPECT_EQ(Status::kError, m_status.GetStatus().m_kind);
    EXPECT_EQ("No Zones Enabled", m_status.GetStatus().m_text.utf8_string());
}

}  // namespace
