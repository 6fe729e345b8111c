// The main frame's normalise, reset-gain and transpose commands in the running program (the
// real CApp, null audio, a manual clock, a scripted prompt): they reach the instrument page,
// which the notebook never shows, and change the project.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/xrc/xmlres.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/usb/Factory.h"
#include "project/CurrentProject.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/Tabs.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimTestUtil.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tools/siminstrument/SimRig.h"
#include "tests/support/SimUsbTestUtil.h"

namespace {

// Starts the application's main window for each test over simulated services and a project holding
// two sine notes of different loudness, then closes it again. Tests send a menu command by its
// resource name straight to the view, let the event loop catch up, and read the result from the
// project rather than from any window. The two stroke ids found during set-up stay in use through
// the whole test, so commands must change those strokes in place.
class InstrumentCommands : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

    void SetUp() override
    {
        // The qualified call runs CApp's own OnInit even if the application object is of a derived
        // class that overrides it.
        m_frame = App().CApp::OnInit() ? App().GetMainFrame() : nullptr;
        ASSERT_NE(nullptr, m_frame);
        m_view = App().GetView();
        ASSERT_NE(nullptr, m_view);
        m_project = Project::GetCurrentProject();
        ASSERT_NE(nullptr, m_project);
        // A loud note on 60 and one at a quarter of its level on 64.
        m_loud = AddNote("loud", 60, 16000.0);
        m_quiet = AddNote("quiet", 64, 4000.0);
        ASSERT_GE(m_loud, 0);
        ASSERT_GE(m_quiet, 0);
        Settle();
    }
    // Runs even when an assertion stopped SetUp, so the frame may be null here.
    void TearDown() override
    {
        if (CMainFrame* frame = App().GetMainFrame()) {
            m_prompt.m_answers = {wxNO, wxNO, wxNO};
            // Clearing the flag, like the scripted No answers, keeps unsaved changes from holding
            // up the close.
            Project::GetCurrentProject()->SetModified(false);
            frame->Close();
        }
        SimTest::Settle(m_rig.GetBus());
        // wxWidgets deletes a closed frame during idle processing, so idle is driven by hand until
        // the pointer clears; only then may OnExit run.
        EXPECT_TRUE(VaskTest::YieldUntil([] {
            wxTheApp->ProcessIdle();
            return App().GetMainFrame() == nullptr;
        }));
        App().CApp::OnExit();
    }
    int AddNote(const std::string& name, int key, double amplitude)
    {
        // 4410 samples are 0.1 s, about 26 cycles at 261.6 Hz, enough for the peak to come very
        // close to the amplitude.
        std::vector<int32_t> samples(4410);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int32_t(amplitude * std::sin(2.0 * M_PI * 261.6 * double(i) / 44100.0));
        const auto wav = m_dir / (name + ".wav");
        VaskTest::WriteWav(wav, samples, 1, 16, 44100);
        const int media = m_project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        if (media < 0)
            return -1;
        const double n = double(samples.size());
        return m_project->CreateStroke(media, 0.5, key, 0, 0.0, n, 0.0, n, true, n / 2.0, n / 4.0, true,
                                       Project::ESearch::kUp, true);
    }
    void Settle()
    {
        wxTheApp->ProcessPendingEvents();
        // The condition is never true, so only the limit of 20 ends the wait.
        VaskTest::YieldUntil([] { return false; }, 20);
    }
    void Menu(const char* name)
    {
        // GetXRCID makes a new id for an unknown name, so a misspelt command raises no error and
        // simply does nothing.
        wxCommandEvent command(wxEVT_MENU, wxXmlResource::GetXRCID(name));
        m_view->ProcessWindowEvent(command);
        Settle();
    }
    double Gain(int id) { return m_project->GetStroke(id)->GetParam(Project::kStrokeGain).GetNumber(); }

    // Members are destroyed in reverse order, so each guard must follow the object it refers to.
    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig{SimInstrument::SIdentity{}};
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    VaskTest::CScratchDir m_dir;
    CMainFrame* m_frame = nullptr;
    CView* m_view = nullptr;
    Project::CProject* m_project = nullptr;
    int m_loud = -1;
    int m_quiet = -1;
};

TEST_F(InstrumentCommands, ReachTheHiddenInstrumentPage)
{
    CTabInstrument* page = m_view->GetNoteBook()->GetInstrumentTab();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsShownOnScreen());

    Menu("ID_MENUITEM_TRANS_SEM_UP");
    EXPECT_NE(m_project->GetZoneByRootKey(61), nullptr);
    EXPECT_NE(m_project->GetZoneByRootKey(65), nullptr);
    // An octave down from 61 is 49.
    Menu("ID_MENUITEM_TRANS_OCT_DOWN");
    EXPECT_NE(m_project->GetZoneByRootKey(49), nullptr);

    // The mean peak over each one's own: the quiet note is raised, the loud one lowered.
    Menu("ID_MENUITEM_STROKE_GAIN_NORMALIZE");
    // The mean peak is (16000 + 4000) / 2 = 10000, giving 10000 / 4000 = 2.5 and 10000 / 16000 =
    // 0.625; the project gain becomes 16000 / 10000 = 1.6.
    EXPECT_NEAR(Gain(m_quiet), 2.5, 0.01);
    EXPECT_NEAR(Gain(m_loud), 0.625, 0.01);
    EXPECT_NEAR(m_project->GetGain(), 1.6, 0.01);

    Menu("ID_MENUITEM_STROKE_GAIN_RESET");
    EXPECT_EQ(Gain(m_quiet), 1.0);
    EXPECT_EQ(Gain(m_loud), 1.0);
    EXPECT_EQ(m_project->GetGain(), 1.0);
}

}  // namespace
