// The program's start-up and exit, run in process through the real CApp with the null
// audio backend, the simulated instrument on the simulated USB bus, a manual clock and a
// prompt that fails the test on any message box.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/toplevel.h>

#include "audio/Pitch.h"
#include "audio/StrokeCache.h"
#include "kivo/app/DocumentOpener.h"
#include "kivo/filemanager/util/SourceExtensions.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/feature/FeatureLocalFileServices.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/Services.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/soundlibrary/Endpoint.h"
#include "src/main/App.h"
#include "src/main/Environment.h"
#include "src/main/MainFrame.h"
#include "src/main/Services.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tools/siminstrument/SimRig.h"

namespace {

class CNoPrompt : public Kivo::IUserPrompt {
public:
    int MessageBox(const wxString& text, const wxString& title, long) override
    {
        ADD_FAILURE() << "message box " << title.utf8_string() << ": " << text.utf8_string();
        return wxOK;
    }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
};

SimInstrument::SIdentity Model38()
{
    SimInstrument::SIdentity identity;
    identity.modelId = 38;
    identity.modelStore = true;
    return identity;
}

class AppRun : public testing::Test {
protected:
    static CApp& App() { return CApp::Get(); }

    // Idle time for the toolkit, so destroyed windows really go.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        return VaskTest::YieldUntil([&done] {
            wxTheApp->ProcessIdle();
            return done();
        });
    }

    // What a finished run must leave behind: no window, no slot the program filled, no
    // configuration store; the test's own services still in place.
    void ExpectNothingLeft()
    {
        EXPECT_EQ(nullptr, App().GetMainFrame());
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

    // Starts the program, connects the simulated instrument, closes the window and exits.
    void RunOnce()
    {
        ASSERT_TRUE(App().CApp::OnInit());  // the program's own, not the test application's
        CMainFrame* frame = App().GetMainFrame();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ("Vask Sample Editor", frame->GetTitle());
        EXPECT_EQ(frame, App().GetTopWindow());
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

        // The post-start step makes the protocol manager once the events run; the instrument
        // connects at the next device rescan and synchronises.
        EXPECT_TRUE(WaitUntil([frame] { return frame->GetProtocolManager() != nullptr; }));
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
        EXPECT_EQ(1u, synchronised.size());
        if (!synchronised.empty()) {
            EXPECT_EQ(0, synchronised[0].first);
            EXPECT_EQ("Vask Tovin 3", synchronised[0].second.utf8_string());
        }
        EXPECT_EQ("Vask Tovin 3", frame->GetStatusBar()->GetStatusText(4).utf8_string());

        // Whatever failed above, the run ends, so the next test starts clean.
        frame->Close();
        EXPECT_EQ(nullptr, frame->GetProtocolManager()) << "the manager goes with the window";
        EXPECT_TRUE(WaitUntil([] { return App().GetMainFrame() == nullptr; }));
        App().CApp::OnExit();
    }

    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CNoPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig{Model38()};
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
};

TEST_F(AppRun, StartsConnectsAndExits)
{
    RunOnce();
    ExpectNothingLeft();
}

// Runs after the test above in the same process: nothing of the first run remains, and the
// program starts and ends as cleanly again.
TEST_F(AppRun, StartsAgainWithNothingLeftOver)
{
    ExpectNothingLeft();
    RunOnce();
    ExpectNothingLeft();
}

// The two environment settings, through the services the program installs: set, the null
// audio backend fills its slot and the library endpoint moves; unset, neither happens.
TEST(AppEnvironment, SettingsReachTheServices)
{
    struct SCase {
        const char* audio;
        const char* url;
        bool nullAudio;
        std::string endpoint;
    };
    const std::string closed = Kivo::SoundLibrary::GetDefaultEndpoint();
    const SCase cases[] = {
        {"null", "http://127.0.0.1:9/lib/", true, "http://127.0.0.1:9/lib/"},
        {"portaudio", nullptr, false, closed},
        {nullptr, "", false, closed},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.audio ? c.audio : "(unset)");
        c.audio ? setenv("VASK_AUDIO_BACKEND", c.audio, 1) : unsetenv("VASK_AUDIO_BACKEND");
        c.url ? setenv("VASK_SOUND_LIBRARY_URL", c.url, 1) : unsetenv("VASK_SOUND_LIBRARY_URL");
        InstallServices(CApp::Get(), ReadEnvironment());
        Kivo::Audio::IAudioBackend* audio = Kivo::TService<Kivo::Audio::IAudioBackend>::Get();
        EXPECT_EQ(c.nullAudio, audio != nullptr);
        if (audio) {
            EXPECT_STREQ("null", audio->GetName());
        }
        EXPECT_EQ(c.endpoint, Kivo::SoundLibrary::GetDefaultEndpoint());
        RemoveServices();
        EXPECT_EQ(nullptr, Kivo::TService<Kivo::Audio::IAudioBackend>::Get());
        EXPECT_EQ(nullptr, Kivo::TService<Kivo::USB::IBackendProvider>::Get());
        Kivo::SoundLibrary::SetDefaultEndpoint("http://127.0.0.1:1/");
    }
    unsetenv("VASK_AUDIO_BACKEND");
    unsetenv("VASK_SOUND_LIBRARY_URL");
}

}  // namespace
