/*
 * Runs the audio handler against a real JACK device, once for playing and once for recording. The
 * clock service and the audio backend are installed first, then a sine stroke is set up and the
 * handler opens its stream from the configuration. RunFor drives both phases by keeping real time,
 * the manual clock and the pending events in step. The recording is judged by the abort flag of
 * the client and by the size of the WAV file.
 */
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/memconf.h>

#include "StrokeProject.h"
#include "audio/AudioHandler.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/JackServer.h"

namespace {

// One object serves as both the play and the record client. Only an abort is remembered, since it
// is the one callback the test checks.
class CQuiet : public NAudio::IPlayClient, public Kivo::Audio::IRecordClient {
public:
    void OnPlayStarting() override {}
    void OnPlayStarted() override {}
    void OnPlayStopped() override {}
    void OnPlayLevels(const float*) override {}
    void OnRecordStopped() override {}
    void OnRecordArmed() override {}
    void OnRecordStarted() override {}
    void OnRecordAborted() override { aborted = true; }
    void OnRecordLevels(const Kivo::Audio::CRecorder::SLevels*) override {}
    bool aborted = false;
};

// Real time in 10 ms steps; the timers run on the manual clock.
void RunFor(Kivo::CManualClock& clock, NAudio::CAudioHandler& handler, int milliseconds)
{
    // A call with 1000 makes 100 steps. No event loop runs here, so events queued by other threads
    // or timers are delivered by hand after each step.
    for (int t = 0; t < milliseconds; t += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        clock.Advance(10);
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
    }
}

}  // namespace

// Runs only as the `device` test (VASK_DEVICE_TESTS=1): the handler opens the JACK dummy
// server's device, plays a stroke for 1 s and records 1 s into a WAV file.
TEST(JackDevice, HandlerPlaysAndRecordsOneSecond)
{
    if (!std::getenv("VASK_DEVICE_TESTS"))
        GTEST_SKIP() << "device tests run only as the device test";
    if (!VaskTest::OnPath("jackd"))
        GTEST_SKIP() << "jackd not found: install jackd2 to run the JACK device test";
    // Keeps the JACK library from starting a server by itself, so it has to be set before any
    // client connects.
    setenv("JACK_NO_START_SERVER", "1", 1);
    VaskTest::CJackServer server;
    ASSERT_TRUE(server.IsStarted());
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock(clock);
    auto backend = Kivo::Audio::CAudioSystem::MakeBackend("portaudio");
    Kivo::Audio::CScopedAudioBackend scope(*backend);
    if (VaskTest::WaitForJack(Kivo::Audio::CAudioSystem::Get()) < 0)
        GTEST_SKIP() << "the JACK server did not come up within 10 s";

    VaskTest::SStrokeProject proj;
    proj.Focus(proj.AddSine(1000.0, 60, 2.0));
    proj.Get().SetSystemParam(Project::kSystemTabFocus, Project::CParamValue(Project::EParamType::kInt, 1.0));
    wxMemoryConfig config;
    CQuiet client;
    // The handler is given pointers to the client, so the client is declared earlier and is
    // destroyed after it.
    NAudio::CAudioHandler handler(&client, &client, config);
    handler.ReopenFromConfig();
    ASSERT_TRUE(handler.HasStream());
    handler.Play(0, 0, -1, 0);
    EXPECT_TRUE(handler.IsPlaying());
    RunFor(clock, handler, 1000);
    EXPECT_TRUE(handler.IsPlaying());
    handler.Stop();
    EXPECT_FALSE(handler.IsPlaying());

    const auto path = proj.dir / "take.wav";
    handler.ArmRecording(wxString::FromUTF8(path.string()));
    handler.StartRecording();
    RunFor(clock, handler, 1000);
    handler.StopRecording(false);
    handler.CloseStream();
    proj.Get().SetSystemParam(Project::kSystemTabFocus, Project::CParamValue(Project::EParamType::kInt, 0.0));
    EXPECT_FALSE(client.aborted);
    // The 44 is the size of a plain WAV header. The wide tolerance accepts 201644 to 374444 bytes,
    // because the length follows real sleeping time.
    const auto bytes = VaskTest::ReadBytes(path);
    // 24-bit stereo at 48 kHz: about 288000 bytes of samples in one second.
    EXPECT_NEAR(double(bytes.size()), 44.0 + 288000.0, 288000.0 * 0.3);
}
