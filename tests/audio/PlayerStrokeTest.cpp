#include <gtest/gtest.h>

#include <cmath>

#include <wx/app.h>

#include "ElementFixture.h"
#include "PlayerFixture.h"
#include "StrokeProject.h"
#include "audio/PlayerStroke.h"
#include "kivo/app/Services.h"
#include "project/ProjectManager.h"
#include "project/SyncInfo.h"

using namespace NAudio;
using VaskTest::CPlayLog;
using VaskTest::SAudioRig;
using VaskTest::SStrokeProject;

namespace {

struct SStrokePlayerCase : ::testing::Test {
    SAudioRig rig;
    SStrokeProject proj;
    CPlayLog log;
    std::unique_ptr<Kivo::Audio::CStreamDuplex> stream;

    std::unique_ptr<CPlayerStroke> Make(int channels)
    {
        stream = rig.Open(48000.0, channels);
        EXPECT_TRUE(stream);
        return std::make_unique<CPlayerStroke>(stream.get(), &log);
    }
    // `seconds` of output from now on, channel 0, as floats.
    std::vector<float> Run(double seconds, int channels)
    {
        rig.backend.ClearCapturedOutput();
        rig.Pump(480, int(seconds * 100));
        std::vector<float> v;
        const auto all = rig.backend.GetCapturedOutput();
        for (size_t i = 0; i < all.size(); i += size_t(channels))
            v.push_back(all[i]);
        return v;
    }
    // The change set as the handler hands it on: narrowed to the focused objects.
    Project::CSyncInfo Narrowed(const Project::CSyncInfo& info)
    {
        Project::CSyncInfo copy(info);
        copy.SetFocusIds(proj.Get().GetFocusState());
        return copy;
    }
    static double Rms(const std::vector<float>& v, size_t first, size_t count)
    {
        double sum = 0.0;
        for (size_t i = first; i < first + count; ++i)
            sum += double(v[i]) * v[i];
        return std::sqrt(sum / double(count));
    }
};

}  // namespace

// The stroke sounds at its own pitch at the device rate, for one and two output channels,
// and an octave up at +12 semitones.
TEST_F(SStrokePlayerCase, PlaysTheFocusedStrokeAtItsPitch)
{
    proj.Focus(proj.AddSine(1000.0, 60, 1.0));
    for (const int channels : {1, 2})
        for (const int semitones : {0, 12}) {
            auto player = Make(channels);
            player->Play(1, 0, -1, semitones);
            ASSERT_TRUE(player->IsPlaying());
            const auto v = Run(0.3, channels);
            const double hz = VaskTest::MeasureFrequency(std::vector<float>(v.begin() + 2400, v.end()), 1, 48000.0);
            EXPECT_NEAR(hz, 1000.0 * std::pow(2.0, semitones / 12.0), 0.5) << channels << " ch, " << semitones;
            player->Stop();
        }
}

// Without a graph that follows the position the play still ends by itself at the stroke's
// stop, through the poll.
TEST_F(SStrokePlayerCase, NoLoopPlayEndsByItselfWithoutAGraph)
{
    proj.Focus(proj.AddSine(1000.0, 60, 0.25));
    auto player = Make(2);
    player->Play(1, 0, -1, 0);
    Run(0.5, 2);
    EXPECT_TRUE(player->IsEndOfData());
    rig.clock.Advance(Kivo::Audio::CStreamBase::kPollMillis);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"starting", "started", "stopped"}));
}

TEST_F(SStrokePlayerCase, WithoutAValidFocusOrAProjectPlayDoesNothing)
{
    proj.AddSine(1000.0, 60);
    auto player = Make(2);
    {
        Kivo::TScopedService<Project::CProjectManager> noProject(nullptr);
        player->Play(0, 0, -1, 0);
        EXPECT_FALSE(player->IsPlaying());
    }
    proj.Get().ClearFocus();
    player->Play(0, 0, -1, 0);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(log.Take().empty());
}

// A new focused stroke is followed while playing with keep flag 1 only.
TEST_F(SStrokePlayerCase, FocusChangeSwitchesOnlyWithTheKeepFlag)
{
    const int a = proj.AddSine(1000.0, 60, 2.0);
    const int b = proj.AddSine(1500.0, 62, 2.0);
    for (const int keep : {1, 0}) {
        proj.Focus(a);
        auto player = Make(2);
        player->Play(1, 0, -1, 0);
        Run(0.05, 2);
        proj.Focus(b);
        player->Update(proj.Get(), Project::CSyncInfo(Project::ESync::kAll), keep, nullptr);
        const auto v = Run(0.4, 2);
        const double hz = VaskTest::MeasureFrequency(std::vector<float>(v.begin() + 9600, v.end()), 1, 48000.0);
        EXPECT_NEAR(hz, keep == 1 ? 1500.0 : 1000.0, 0.5) << keep;
        player->Stop();
    }
}

// A transposition, gain or rendering change while sounding cross-fades into the new rendering.
TEST_F(SStrokePlayerCase, ParameterChangesCrossFadeIntoTheNewRendering)
{
    const int id = proj.AddSine(1000.0, 60, 0.5, true);  // looped: the level holds
    proj.Focus(id);
    auto player = Make(2);
    player->Play(0, 0, -1, 0);
    Run(0.2, 2);
    for (const auto& info : proj.SetStrokeParam(id, Project::kStrokeDetune, 1200.0))
        player->Update(proj.Get(), Narrowed(info), 1, nullptr);
    EXPECT_TRUE(player->GetFader().IsFading());
    auto v = Run(0.3, 2);
    EXPECT_NEAR(VaskTest::MeasureFrequency(std::vector<float>(v.begin() + 9600, v.end()), 1, 48000.0), 2000.0, 1.0);

    for (const auto& info : proj.SetStrokeParam(id, Project::kStrokeGain, 0.5))
        player->Update(proj.Get(), Narrowed(info), 1, nullptr);
    EXPECT_TRUE(player->GetFader().IsFading());
    const auto transposed = v;
    v = Run(0.3, 2);
    EXPECT_NEAR(Rms(v, 9600, 4800) / Rms(transposed, 9600, 4800), 0.5, 0.02);
    player->Stop();
    EXPECT_FALSE(player->HasStandby());
}

// A looped stroke with the default loop decay (0: none) plays on at its level past its loop
// and its end, never silent and never growing.
TEST_F(SStrokePlayerCase, LoopedStrokeKeepsItsLevel)
{
    proj.Focus(proj.AddSine(1000.0, 60, 0.5, true));
    auto player = Make(2);
    player->Play(0, 0, -1, 0);
    const auto v = Run(2.0, 2);
    const double early = Rms(v, 4800, 4800);
    ASSERT_GT(early, 0.01);
    for (size_t at = 24000; at + 4800 <= v.size(); at += 24000)
        EXPECT_NEAR(Rms(v, at, 4800) / early, 1.0, 0.03) << at;
    EXPECT_TRUE(player->IsPlaying());
}

// Playing, switching, stopping and destroying allocate nothing on the audio thread; the
// graph hears the position there.
TEST_F(SStrokePlayerCase, TheAudioThreadNeverAllocates)
{
    const int a = proj.AddSine(1000.0, 60, 2.0);
    const int b = proj.AddSine(1500.0, 62, 2.0);
    proj.Focus(a);
    VaskTest::CPositionTarget target;
    auto player = Make(2);
    player->Update(proj.Get(), Project::CSyncInfo(Project::ESync::kAll), 1, &target);
    rig.Pump(480);  // the backend sizes its buffers once
    rig.CountAllocations();
    const uint64_t before = SAudioRig::Allocations();
    player->Play(0, 0, -1, 0);
    rig.Pump(480, 10);
    proj.Focus(b);
    player->Update(proj.Get(), Project::CSyncInfo(Project::ESync::kAll), 1, &target);
    rig.Pump(480, 30);
    rig.clock.Advance(100);
    player->Stop();
    player->Play(0, 0, -1, 0);
    rig.Pump(480, 5);
    player.reset();
    EXPECT_EQ(SAudioRig::Allocations(), before);
    EXPECT_GT(target.m_position.load(), 0);
}

namespace {

// Waits by letting the backend's own thread run one more buffer.
class CThreadSleeper : public Kivo::ISleeper {
public:
    explicit CThreadSleeper(Kivo::Audio::CNullBackend& backend) : m_backend(backend) {}
    void SleepMillis(int) override { m_backend.WaitForBuffers(m_backend.GetBufferCount() + 1); }
    Kivo::Audio::CNullBackend& m_backend;
};

}  // namespace

// The backend's thread runs the callback while this thread plays, switches strokes, changes
// the transposition, stops and destroys the player: nothing allocates there, and the
// ThreadSanitizer build finds no race in the handshake.
TEST_F(SStrokePlayerCase, ThreadedPlaySwitchStopAndDestroy)
{
    const int a = proj.AddSine(1000.0, 60, 2.0);
    const int b = proj.AddSine(1500.0, 62, 2.0);
    proj.Focus(a);
    CThreadSleeper waits(rig.backend);
    Kivo::TScopedService<Kivo::ISleeper> installWaits(waits);
    VaskTest::CPositionTarget target;
    auto player = Make(2);
    player->Update(proj.Get(), Project::CSyncInfo(Project::ESync::kAll), 1, &target);
    rig.backend.SetCaptureOutput(false);
    rig.Pump(512);  // the backend sizes its buffers once
    rig.backend.SetThreadHook([] { VaskTest::MarkAudioThread(true); });
    const uint64_t before = SAudioRig::Allocations();
    rig.backend.StartThread(50.0);
    for (int round = 0; round < 6; ++round) {
        player->Play(0, 0, -1, 0);
        rig.backend.WaitForBuffers(rig.backend.GetBufferCount() + 4);
        proj.Focus(round % 2 ? a : b);
        player->Update(proj.Get(), Project::CSyncInfo(Project::ESync::kAll), 1, &target);
        for (const auto& info : proj.SetStrokeParam(proj.Get().GetFocusStrokeId(), Project::kStrokeDetune,
                                                    100.0 * round))
            player->Update(proj.Get(), Narrowed(info), 1, &target);
        rig.backend.WaitForBuffers(rig.backend.GetBufferCount() + 4);
        rig.clock.Advance(Kivo::Audio::CStreamBase::kPollMillis);  // the fader's hand-backs
        if (round % 2)
            player->Stop();
    }
    player.reset();
    // Read before the thread ends: its exit frees the thread's own start-up record.
    const uint64_t after = SAudioRig::Allocations();
    rig.backend.StopThread();
    EXPECT_EQ(after, before);
}
