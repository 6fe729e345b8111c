// The manager page in the running program: the view creates it and never shows it, but its
// hidden panels are built on every connection, and a connection to an instrument without a
// sample library (no panel, nobody listening) still ends its synchronisation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/stattext.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/protocolmanager/Manager.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/Tabs.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimUsbTestUtil.h"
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

TEST(ManagerPageInTheProgram, ConnectsWithAndWithoutASampleLibrary)
{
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
        if (!c.sampleLibrary)
            for (auto& partition : rig.GetInstrument().GetFileTransfer()->GetStorage().Partitions())
                if (partition.name == "Samp Lib")
                    partition.name = "Samples";

        ASSERT_TRUE(CApp::Get()->CApp::OnInit());
        CMainFrame* frame = CApp::Get()->GetMainFrame();
        ASSERT_NE(nullptr, frame);
        std::vector<std::string> synchronised;  // result and model name
        auto onSynchronised = [&synchronised](wxCommandEvent& event) {
            synchronised.push_back(std::to_string(event.GetInt()) + " " + event.GetString().utf8_string());
            event.Skip();
        };
        CApp::Get()->Bind(EVT_MAINFRAME_SYNCHRONISED, onSynchronised);
        rig.GetInstrument().Plug();
        clock.Advance(250);
        SimTest::Settle(rig.GetBus());
        CApp::Get()->Unbind(EVT_MAINFRAME_SYNCHRONISED, onSynchronised);

        EXPECT_EQ(std::vector<std::string>{"0 Vask Tovin 3"}, synchronised);
        EXPECT_TRUE(frame->IsConnected());
        // The main frame's connection line (the one-page editor's own comes with that page).
        EXPECT_EQ(0u, ConnectionLine().rfind("Connected to Simulated Instrument", 0)) << ConnectionLine();
        CTabSynth* synth = frame->GetView()->GetNoteBook()->GetSynthTab();
        ASSERT_NE(nullptr, synth);
        EXPECT_FALSE(synth->IsShownOnScreen());
        Kivo::FileManager::View::CPartitionCtrl* panel = synth->GetFirstPanel();
        EXPECT_EQ(c.sampleLibrary, panel != nullptr);
        EXPECT_TRUE(prompt.m_boxes.empty());

        // The main window once its view has been painted.
        bool painted = false;
        wxWindow* view = frame->GetView();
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
}

}  // namespace
