#include <gtest/gtest.h>

#include <wx/app.h>

#include <wx/memconf.h>

#include "PlayerFixture.h"
#include "StrokeProject.h"
#include "audio/AudioHandler.h"
#include "audio/MonitorEvents.h"
#include "audio/PlayerStroke.h"
#include "kivo/app/AudioSettings.h"
#include "kivo/app/UserPrompt.h"
#include "project/ProjectManager.h"
#include "project/SyncInfo.h"

using namespace NAudio;
using Kivo::Audio::CNullBackend;
using Kivo::Audio::CRecorder;
using VaskTest::SAudioRig;

namespace {

struct SMessage {
    wxString text, title;
    long style;
};

class CMessageLog : public Kivo::CNullUserPrompt {
public:
    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        m_messages.push_back({text, title, style});
        return wxOK;
    }
    std::vector<SMessage> m_messages;
};

// The view's part: records both kinds of notification.
class CViewLog : public VaskTest::CPlayLog, public Kivo::Audio::IRecordClient {
public:
    void OnRecordStopped() override { m_calls.push_back("rec stopped"); }
    void OnRecordArmed() override { m_calls.push_back("rec armed"); }
    void OnRecordStarted() override { m_calls.push_back("rec started"); }
    void OnRecordAborted() override { m_calls.push_back("rec aborted"); }
    void OnRecordLevels(const CRecorder::SLevels* levels) override { m_record.push_back(*levels); }
    std::vector<CRecorder::SLevels> m_record;
};

struct SHandlerCase : ::testing::Test {
    SAudioRig rig;
    VaskTest::SStrokeProject proj;
    CMessageLog prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> installPrompt{prompt};
    Kivo::CMemoryAudioSettings settings;
    Kivo::TScopedService<Kivo::IAudioSettings> installSettings{settings};
    wxMemoryConfig config;
    CViewLog view;
    std::unique_ptr<CAudioHandler> handler;

    void SetUp() override { handler = std::make_unique<CAudioHandler>(&view, &view, config); }
    void TearDown() override
    {
        handler.reset();
        auto& project = proj.Get();
        project.SetSystemParam(Project::kSystemVolume, Project::CParamValue(Project::EParamType::kFloat, 0.75));
        project.SetSystemParam(Project::kSystemTabFocus, Project::CParamValue(Project::EParamType::kInt, 0.0));
    }
    double System(int param) { return proj.Get().GetSystemParam(param).GetNumber(); }
    void TabFocus(double value)
    {
        proj.Get().SetSystemParam(Project::kSystemTabFocus, Project::CParamValue(Project::EParamType::kInt, value));
    }
};

}  // namespace

// The scan lists every device with the halves that pass the tests: one input channel is
// enough, an output needs two, an input needs 24-bit; the first scan selects the first
// qualifying device of the default host API, a rescan keeps the selection.
TEST_F(SHandlerCase, ScanListsQualifyingHalvesAndKeepsTheSelection)
{
    handler->CloseDevices();
    const auto& devices = handler->GetDevices();
    ASSERT_EQ(devices.size(), 5u);
    ASSERT_EQ(handler->GetHostApis().size(), 1u);
    EXPECT_EQ(handler->GetHostApis()[0].m_name, "Null");
    struct SRow {
        int inChannels, inMax, outChannels, outMax;
    } rows[] = {{2, 2, 2, 2}, {1, 1, 0, 2}, {0, 2, 2, 8}, {0, 2, 0, 2}, {0, 2, 0, 2}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(devices[i].m_input.m_channels, rows[i].inChannels) << i;
        EXPECT_EQ(devices[i].m_input.m_maxChannels, rows[i].inMax) << i;
        EXPECT_EQ(devices[i].m_output.m_channels, rows[i].outChannels) << i;
        EXPECT_EQ(devices[i].m_output.m_maxChannels, rows[i].outMax) << i;
    }
    EXPECT_EQ(devices[3].m_output.m_name, "<no device>");
    EXPECT_EQ(devices[4].m_input.m_device, -1) << "16-bit only is no input";
    EXPECT_EQ(handler->GetSelectedDevices().m_input.m_device, 0);
    EXPECT_EQ(handler->GetSelectedDevices().m_output.m_device, 0);

    CAudioDevice::SDeviceInfo pair;
    pair.m_input = devices[1].m_input;
    pair.m_output = devices[2].m_output;
    handler->OpenDevice(pair);
    ASSERT_TRUE(handler->HasStream());
    handler->CloseDevices();
    EXPECT_EQ(handler->GetSelectedDevices().m_input.m_name, "Null Mono In");
    EXPECT_EQ(handler->GetSelectedDevices().m_output.m_name, "Null Eight Out");
    EXPECT_EQ(handler->GetDevice().FindMaxChannels(2, 1), 8);
    EXPECT_EQ(handler->GetDevice().FindMaxChannels(9, 1), 2);
}

// The open: 48000 Hz, 24-bit input and 16-bit output at the devices' high latencies, the
// library's buffer size; the volume from the settings, "playerOpen" and the configuration.
TEST_F(SHandlerCase, ReopenFromConfigOpensTheConfiguredPair)
{
    auto devices = CNullBackend::DefaultScript();
    devices[0].info.defaultHighInputLatency = 0.25;
    devices[0].info.defaultHighOutputLatency = 0.3;
    rig.backend.SetScript({"Null"}, devices);
    handler->ReopenFromConfig();
    ASSERT_TRUE(handler->HasStream());
    EXPECT_TRUE(prompt.m_messages.empty());
    const auto& spec = *handler->GetDevice().GetStreamSpec();
    EXPECT_EQ(spec.GetSampleRate(), 48000.0);
    EXPECT_EQ(spec.GetFramesPerBuffer(), 0);
    EXPECT_EQ(spec.GetDirection(0).GetSampleFormat(), Kivo::Audio::kFormatInt24);
    EXPECT_EQ(spec.GetDirection(1).GetSampleFormat(), Kivo::Audio::kFormatInt16);
    EXPECT_EQ(spec.GetDirection(0).GetLatency(), 0.25);
    EXPECT_EQ(spec.GetDirection(1).GetLatency(), 0.3);
    EXPECT_EQ(System(Project::kSystemVolume), double(0.8f));
    EXPECT_EQ(wxString::Format("%.15g", System(Project::kSystemVolume)), "0.800000011920929");
    EXPECT_EQ(System(Project::kSystemPlayerOpen), 1.0);
    EXPECT_EQ(handler->GetPlayerMode(), 2);
    EXPECT_TRUE(config.HasGroup("/Audio/Out"));

    // A second handler over the same configuration opens the pair this one chose.
    CAudioDevice::SDeviceInfo pair = handler->GetDevices()[1];
    pair.m_output = handler->GetDevices()[2].m_output;
    handler->OpenDevice(pair);
    handler.reset();
    CAudioHandler again(&view, &view, config);
    again.ReopenFromConfig();
    EXPECT_EQ(again.GetSelectedDevices().m_input.m_name, "Null Mono In");
    EXPECT_EQ(again.GetSelectedDevices().m_output.m_name, "Null Eight Out");
    EXPECT_EQ(again.GetSelectedDevices().m_output.m_maxChannels, 8);

    // Without a current project the reopen still opens, and no system value is touched.
    proj.Get().SetSystemParam(Project::kSystemVolume, Project::CParamValue(Project::EParamType::kFloat, 0.25));
    proj.Get().SetSystemParam(Project::kSystemPlayerOpen, Project::CParamValue::Flag(false));
    Kivo::TScopedService<Project::CProjectManager> noProject(nullptr);
    again.ReopenFromConfig();
    EXPECT_TRUE(again.HasStream());
    EXPECT_EQ(System(Project::kSystemVolume), 0.25);
    EXPECT_EQ(System(Project::kSystemPlayerOpen), 0.0);
}

// A failed open the user asked for shows the box (with the advice for a bad combination);
// the reopen at start-up shows none and keeps the same text for the status line. Either
// leaves dummies and "playerOpen" 0, and still writes the configuration.
TEST_F(SHandlerCase, FailedOpenShowsTheBoxAndStaysClosed)
{
    struct SCase {
        int code;
        bool advice;
        bool noDevices;
    } cases[] = {{Kivo::Audio::kBadIODeviceCombination, true, false},
                 {Kivo::Audio::kDeviceUnavailable, false, false},
                 {0, false, true}};
    for (const SCase& c : cases) {
        for (const bool asked : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.code << (asked ? " asked" : " at start-up"));
            prompt.m_messages.clear();
            config.DeleteAll();
            handler = std::make_unique<CAudioHandler>(&view, &view, config);  // no selection yet
            rig.backend.SetScript({"Null"}, c.noDevices ? std::vector<Kivo::Audio::SNullDevice>{} : CNullBackend::DefaultScript());
            rig.backend.SetFailure(CNullBackend::EOp::kOpen, c.code);
            handler->ReopenFromConfig();
            if (asked)
                handler->OpenDevice(handler->GetSelectedDevices());
            EXPECT_FALSE(handler->HasStream());
            const wxString text = handler->GetOpenError();
            EXPECT_TRUE(text.StartsWith("Unable to open audio device: ")) << text;
            EXPECT_EQ(text.EndsWith("\n\nPlease try again with same Audio API for both input and output "
                                    "(DirectSound/MME/ASIO)."),
                      c.advice)
                << text;
            ASSERT_EQ(prompt.m_messages.size(), asked ? 1u : 0u);
            if (asked) {
                const SMessage& m = prompt.m_messages[0];
                EXPECT_EQ(m.title, "Audio Device Error");
                EXPECT_EQ(m.style, wxOK | wxICON_ERROR);
                EXPECT_EQ(m.text, text);
            }
            EXPECT_EQ(System(Project::kSystemPlayerOpen), 0.0);
            EXPECT_EQ(handler->GetPlayerMode(), 2);
            EXPECT_TRUE(config.HasGroup("/Audio")) << "the attempt is saved";
            if (c.noDevices) {
                EXPECT_TRUE(handler->GetDevices().empty());
                EXPECT_TRUE(handler->GetHostApis().empty());
                EXPECT_EQ(handler->GetSelectedDevices().m_output.m_device, -1);
            }
            handler->Play(0, 0, -1, 0);
            EXPECT_FALSE(handler->IsPlaying());
            rig.backend.SetFailure(CNullBackend::EOp::kOpen, 0);
        }
    }
    rig.backend.SetScript({"Null"}, CNullBackend::DefaultScript());
}

// A sound card that cannot run at 48000 Hz (a JACK server at 44.1 kHz): the scan names it,
// the open says why in the program's words, and an open at a refused rate says the same.
TEST_F(SHandlerCase, DeviceWithoutTheRateIsNamed)
{
    std::vector<Kivo::Audio::SNullDevice> devices = CNullBackend::DefaultScript();
    devices.resize(1);
    devices[0].info.name = "system";
    devices[0].info.defaultSampleRate = 44100.0;
    devices[0].rates = {44100.0};
    rig.backend.SetScript({"JACK"}, devices);
    handler = std::make_unique<CAudioHandler>(&view, &view, config);
    handler->ReopenFromConfig();
    EXPECT_FALSE(handler->HasStream());
    EXPECT_TRUE(prompt.m_messages.empty()) << "no box at start-up";
    const wxString note = "The audio device does not support 48000 Hz (system). Set the sound card to 48000 Hz; "
                          "for JACK, start the server at 48000 Hz.";
    EXPECT_EQ(handler->GetRateNote(), note);
    EXPECT_EQ(handler->GetOpenError(), note);
    handler->OpenDevice(handler->GetSelectedDevices());
    ASSERT_EQ(prompt.m_messages.size(), 1u);
    EXPECT_EQ(prompt.m_messages[0].text, note);

    // A device the scan accepted but the open refuses for its rate.
    rig.backend.SetScript({"Null"}, CNullBackend::DefaultScript());
    handler = std::make_unique<CAudioHandler>(&view, &view, config);
    rig.backend.SetFailure(CNullBackend::EOp::kOpen, Kivo::Audio::kInvalidSampleRate);
    handler->ReopenFromConfig();
    rig.backend.SetFailure(CNullBackend::EOp::kOpen, 0);
    EXPECT_TRUE(handler->GetRateNote().empty());
    EXPECT_EQ(handler->GetOpenError(), "The audio device does not support 48000 Hz.");

    // Once a device opens, nothing is left to say.
    handler->ReopenFromConfig();
    EXPECT_TRUE(handler->HasStream());
    EXPECT_TRUE(handler->GetOpenError().empty());
}

// Without a stream monitoring and arming do nothing.
TEST_F(SHandlerCase, WithoutAStreamRecordingRequestsDoNothing)
{
    handler->SetMonitoring(true);
    handler->ArmRecording("/tmp/never.wav");
    EXPECT_EQ(handler->GetRecorder(), nullptr);
    EXPECT_FALSE(handler->IsRecording());
    EXPECT_FALSE(handler->GetMonitoringWish());
}

// The mode follows the focus: a focused media file with "tabFocus" 0 plays through a
// dummy, with "tabFocus" set through the stroke player; a mode change stops the old player.
TEST_F(SHandlerCase, PlayerModeFollowsTheFocusedMediaFileAndTabFocus)
{
    proj.Focus(proj.AddSine(1000.0, 60, 1.0));
    handler->ReopenFromConfig();
    ASSERT_TRUE(proj.Get().HasFocusMediaFile());
    const Project::CSyncInfo all(Project::ESync::kAll);
    handler->UpdatePlayer(proj.Get(), all, nullptr);
    EXPECT_EQ(handler->GetPlayerMode(), 0);
    handler->Play(0, 0, -1, 0);
    EXPECT_FALSE(handler->IsPlaying()) << "mode 0 sounds nothing";

    TabFocus(1.0);
    handler->UpdatePlayer(proj.Get(), all, nullptr);
    EXPECT_EQ(handler->GetPlayerMode(), 1);
    EXPECT_NE(dynamic_cast<CPlayerStroke*>(handler->GetActivePlayer()), nullptr);
    handler->Play(0, 0, -1, 0);
    EXPECT_TRUE(handler->IsPlaying());
    view.Take();

    TabFocus(0.0);
    handler->UpdatePlayer(proj.Get(), all, nullptr);
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"stopped"})) << "a mode change stops the old player";
    EXPECT_EQ(handler->GetPlayerMode(), 0);
}

// In mode 1 before and after, a new focused stroke is followed while playing (keep flag 1);
// the graph shows the position while playing, and a new graph takes the shown state over.
TEST_F(SHandlerCase, StrokeModeKeepsFollowingTheFocusAndTheGraph)
{
    const int a = proj.AddSine(1000.0, 60, 2.0);
    const int b = proj.AddSine(1500.0, 62, 2.0);
    proj.Focus(a);
    TabFocus(1.0);
    handler->ReopenFromConfig();
    VaskTest::CPositionTarget graph, other;
    handler->UpdatePlayer(proj.Get(), Project::CSyncInfo(Project::ESync::kAll), &graph);
    handler->Play(0, 0, -1, 0);
    EXPECT_TRUE(graph.m_shown.load());
    rig.Pump(480, 5);
    proj.Focus(b);
    Project::CSyncInfo focus(Project::ESync::kAll);
    handler->UpdatePlayer(proj.Get(), focus, &other);
    auto* player = dynamic_cast<CPlayerStroke*>(handler->GetActivePlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->GetFader().IsFading()) << "keep flag 1 follows the new stroke";
    EXPECT_FALSE(graph.m_shown.load());
    EXPECT_TRUE(other.m_shown.load());
    handler->Stop();
    EXPECT_FALSE(other.m_shown.load());
}

// Monitoring survives a device change; switching it off while armed keeps the recorder; an
// active recorder is reported aborted before the handler closes it.
TEST_F(SHandlerCase, MonitoringAndArmingAcrossDeviceChanges)
{
    handler->ReopenFromConfig();
    handler->SetMonitoring(true);
    ASSERT_NE(handler->GetRecorder(), nullptr);
    CAudioDevice::SDeviceInfo pair = handler->GetDevices()[1];
    pair.m_output = handler->GetDevices()[0].m_output;
    handler->OpenDevice(pair);
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"rec aborted"}));
    ASSERT_NE(handler->GetRecorder(), nullptr) << "metering resumes on the new stream";
    EXPECT_TRUE(handler->GetRecorder()->IsMetering());

    settings.m_recordTrig = 1;
    settings.m_recordThreshold = -25.0f;
    handler->ArmRecording("/tmp/take.wav");
    EXPECT_EQ(handler->GetRecorder()->GetThreshold(), -25.0f);
    handler->SetMonitoring(false);
    ASSERT_NE(handler->GetRecorder(), nullptr) << "armed keeps the recorder";
    EXPECT_TRUE(handler->IsRecordArmed());
    EXPECT_EQ(handler->GetRecordFileName(), "/tmp/take.wav");
    settings.m_recordThreshold = -12.0f;
    handler->UpdateRecordThreshold();
    EXPECT_EQ(handler->GetRecorder()->GetThreshold(), -12.0f);
    view.Take();
    handler->StopRecording(true);
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"rec stopped"}));
    EXPECT_EQ(handler->GetRecorder(), nullptr) << "an idle recorder goes";

    handler->SetMonitoring(true);
    handler->CloseDevices();
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"rec aborted"}));
    EXPECT_EQ(handler->GetRecorder(), nullptr);
    EXPECT_TRUE(handler->GetMonitoringWish());
}

// A mono input reaches the view as a record event with one channel and channel 0 repeated.
TEST_F(SHandlerCase, MonoRecordingLevelsGiveAOneChannelEvent)
{
    rig.backend.SetInputGenerator([](int64_t, int) { return 0.5f; });
    handler->ReopenFromConfig();
    CAudioDevice::SDeviceInfo pair = handler->GetDevices()[1];
    pair.m_output = handler->GetDevices()[0].m_output;
    handler->OpenDevice(pair);
    handler->SetMonitoring(true);
    for (int t = 0; t < 30; ++t) {
        rig.backend.Pump(480);
        rig.clock.Advance(10);
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    ASSERT_FALSE(view.m_record.empty());
    const CRecorder::SLevels& l = view.m_record.back();
    CRecordMonitorDataEvent event(EVT_RECORD_MONITOR_DATA, 0);
    event.SetChannels(l.m_count);
    event.SetRms0(l.m_rms0);
    event.SetRms1(l.m_rms1);
    event.SetPeak0(l.m_peak0);
    event.SetPeak1(l.m_peak1);
    int channels = 0;
    float peaks[2] = {};
    wxEvtHandler page;
    page.Bind(EVT_RECORD_MONITOR_DATA, [&](CRecordMonitorDataEvent& e) {
        channels = e.GetChannels();
        peaks[0] = e.GetPeak0();
        peaks[1] = e.GetPeak1();
    });
    page.ProcessEvent(event);
    EXPECT_EQ(channels, 1);
    EXPECT_NEAR(peaks[0], -6.02f, 0.01f);
    EXPECT_EQ(peaks[1], peaks[0]);
}

// A handler going away while its player plays and its recorder meters input that is still to
// be measured tells its clients nothing: they are the owner that is deleting it.
TEST_F(SHandlerCase, GoingAwayTellsTheClientsNothing)
{
    rig.backend.SetInputGenerator([](int64_t, int) { return 0.5f; });
    proj.Focus(proj.AddSine(1000.0, 60, 1.0));
    TabFocus(1.0);
    handler->ReopenFromConfig();
    handler->UpdatePlayer(proj.Get(), Project::CSyncInfo(Project::ESync::kAll), nullptr);
    handler->SetMonitoring(true);
    handler->Play(0, 0, -1, 0);
    ASSERT_TRUE(handler->IsPlaying());
    // Input captured and handed to the recorder, but not yet measured by its timer.
    for (int t = 0; t < 3; ++t) {
        rig.backend.Pump(480);
        rig.clock.Advance(Kivo::Audio::CStreamBase::kPollMillis);
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    view.Take();
    view.m_record.clear();
    handler.reset();
    EXPECT_TRUE(view.Take().empty());
    EXPECT_TRUE(view.m_record.empty());
}

TEST(MonitorEvents, StartAtMinus120AndClonesKeepEveryField)
{
    CPlayerMonitorDataEvent player(EVT_PLAYER_MONITOR_DATA, 7);
    CRecordMonitorDataEvent record(EVT_RECORD_MONITOR_DATA, 9);
    for (float v : {player.GetRms0(), player.GetRms1(), player.GetPeak0(), player.GetPeak1(), record.GetRms0(),
                    record.GetRms1(), record.GetPeak0(), record.GetPeak1()})
        EXPECT_EQ(v, -120.0f);
    EXPECT_EQ(record.GetChannels(), 2);

    const float levels[4] = {-1.0f, -2.0f, -3.0f, -4.0f};
    player.SetLevels(levels);
    std::unique_ptr<wxEvent> p(player.Clone());
    auto& pc = dynamic_cast<CPlayerMonitorDataEvent&>(*p);
    EXPECT_EQ(pc.GetEventType(), EVT_PLAYER_MONITOR_DATA);
    EXPECT_EQ(pc.GetId(), 7);
    EXPECT_EQ((std::vector<float>{pc.GetRms0(), pc.GetRms1(), pc.GetPeak0(), pc.GetPeak1()}),
              (std::vector<float>{-1.0f, -2.0f, -3.0f, -4.0f}));

    record.SetChannels(1);
    record.SetRms0(-5.0f);
    record.SetRms1(-6.0f);
    record.SetPeak0(-7.0f);
    record.SetPeak1(-8.0f);
    std::unique_ptr<wxEvent> r(record.Clone());
    auto& rc = dynamic_cast<CRecordMonitorDataEvent&>(*r);
    EXPECT_EQ(rc.GetEventType(), EVT_RECORD_MONITOR_DATA);
    EXPECT_EQ(rc.GetId(), 9);
    EXPECT_EQ(rc.GetChannels(), 1);
    EXPECT_EQ((std::vector<float>{rc.GetRms0(), rc.GetRms1(), rc.GetPeak0(), rc.GetPeak1()}),
              (std::vector<float>{-5.0f, -6.0f, -7.0f, -8.0f}));
}
