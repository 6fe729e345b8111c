#include <gtest/gtest.h>

#include <wx/app.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "PlayerFixture.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/SyncInfo.h"

using namespace NAudio;
using VaskTest::CPlayLog;
using VaskTest::SAudioRig;

namespace {

// A player over a scripted source: value(frame, channel) for every frame it is asked for,
// the end of data after `endAfter` frames (-1 never).
class CScriptedPlayer : public CPlayerBase {
public:
    using Source = std::function<float(int64_t frame, int channel)>;
    CScriptedPlayer(Kivo::Audio::CStreamBase* stream, IPlayClient* client, Source source)
        : CPlayerBase(stream, client), m_source(std::move(source))
    {
    }
    ~CScriptedPlayer() override { ReleaseStream(); }
    void Reset() override { Stop(); }

    bool m_accept = true;
    int64_t m_endAfter = -1;
    int m_stoppedCalls = 0;

protected:
    int ReadFrames(int n, float* buffer) override
    {
        const int channels = GetOutputChannels();
        for (int i = 0; i < n; ++i, ++m_frame)
            for (int c = 0; c < channels; ++c)
                buffer[i * channels + c] = m_source(m_frame, c);
        return m_endAfter >= 0 && m_frame >= m_endAfter ? 1 : 0;
    }
    bool Prepare(int, int, int, int) override
    {
        m_frame = 0;
        return m_accept;
    }
    void OnStopped() override { ++m_stoppedCalls; }

private:
    Source m_source;
    int64_t m_frame = 0;
};

CScriptedPlayer::Source Constant(float v)
{
    return [v](int64_t, int) { return v; };
}

// Sets the process-wide volume that Update reads.
void SetVolume(Project::CProject& project, double volume)
{
    project.SetSystemParam(Project::kSystemVolume, Project::CParamValue(Project::EParamType::kFloat, volume));
}

struct SPlayerCase : ::testing::Test {
    SAudioRig rig;
    CPlayLog log;
    Project::CProject project;

    void TearDown() override { SetVolume(project, 0.75); }
    std::unique_ptr<CScriptedPlayer> Make(double rate, int channels, CScriptedPlayer::Source source)
    {
        m_stream = rig.Open(rate, channels);
        EXPECT_TRUE(m_stream);
        return std::make_unique<CScriptedPlayer>(m_stream.get(), &log, std::move(source));
    }
    void Volume(CPlayerBase& player, double volume)
    {
        SetVolume(project, volume);
        player.Update(project, Project::CSyncInfo(Project::ESync::kAll), 0, nullptr);
    }
    std::unique_ptr<Kivo::Audio::CStreamDuplex> m_stream;
};

}  // namespace

// Float samples become 16-bit output at half the range times the volume, clamped first.
TEST_F(SPlayerCase, ScalesClampedSamplesByTheVolume)
{
    struct SCase {
        float sample;
        double volume;
        int expected;
    } cases[] = {
        {1.0f, 1.0, 16384}, {-1.0f, 1.0, -16384}, {1.7f, 1.0, 16384}, {-3.0f, 1.0, -16384},
        {0.5f, 1.0, 8192},  {1.0f, double(0.8f), 13107}, {0.25f, 0.0, 0},
    };
    for (const SCase& c : cases) {
        auto player = Make(48000.0, 2, Constant(c.sample));
        Volume(*player, c.volume);
        player->Play(0, 0, -1, 0);
        rig.backend.ClearCapturedOutput();
        rig.Pump(32);
        const auto out = rig.Output();
        ASSERT_EQ(out.size(), 64u);
        EXPECT_EQ(out.front(), c.expected) << c.sample << " at " << c.volume;
        EXPECT_EQ(out.back(), c.expected) << c.sample << " at " << c.volume;
        player->Stop();
    }
}

// Stop fades over 10 ms with the cubic curve, then the callback writes silence.
TEST_F(SPlayerCase, StopFadesOutOverTenMillisecondsWithTheCubicCurve)
{
    for (const double rate : {44100.0, 48000.0}) {
        auto player = Make(rate, 1, Constant(1.0f));
        Volume(*player, 1.0);
        player->Play(0, 0, -1, 0);
        rig.Pump(64);
        rig.backend.ClearCapturedOutput();
        player->Stop();
        const int length = int(rate * 0.01);
        const auto out = rig.Output();
        ASSERT_GE(int(out.size()), length) << rate;
        for (int k = 0; k < length; ++k) {
            const float ratio = float(k + 1) / float(length);
            const float scale = float(std::pow(1.0 - double(ratio), 3.0) * 16384.0);
            ASSERT_EQ(out[size_t(k)], int(1.0f * scale)) << rate << " frame " << k;
        }
        EXPECT_EQ(out[size_t(length) - 1], 0);
        for (size_t k = size_t(length); k < out.size(); ++k)
            ASSERT_EQ(out[k], 0) << k;
        EXPECT_GT(out[0], int(16384 * 0.99)) << "the first frame keeps (1 - 1/L)^3";
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_FALSE(player->IsFading());
        EXPECT_EQ(log.Take(), (std::vector<std::string>{"starting", "started", "stopped"}));
        EXPECT_EQ(player->m_stoppedCalls, 1);
    }
}

TEST_F(SPlayerCase, StopWhenIdleTouchesNothing)
{
    auto player = Make(48000.0, 2, Constant(0.5f));
    player->Stop();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(rig.sleeper.m_slept, 0);
    EXPECT_EQ(player->m_stoppedCalls, 0);
}

// The end of data reaches the GUI thread through the stream's poll and stops the player
// without a fade; the frames read in the last call still play.
TEST_F(SPlayerCase, EndOfDataStopsThroughThePollWithoutAFade)
{
    auto player = Make(48000.0, 1, Constant(0.5f));
    Volume(*player, 1.0);
    player->m_endAfter = 100;
    player->Play(1, 0, -1, 0);
    rig.backend.ClearCapturedOutput();
    rig.Pump(64, 3);
    const auto out = rig.Output();
    ASSERT_EQ(out.size(), 192u);
    EXPECT_EQ(out[127], 8192) << "the call that ends still plays";
    EXPECT_EQ(out[128], 0);
    EXPECT_TRUE(player->IsEndOfData());
    EXPECT_TRUE(player->IsPlaying());
    rig.clock.Advance(Kivo::Audio::CStreamBase::kPollMillis);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsEndOfData());
    EXPECT_EQ(rig.sleeper.m_slept, 0) << "no fade-out after the end of data";
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"starting", "started", "stopped"}));
}

// A notice of the end that arrives after the player was restarted stops nothing.
TEST_F(SPlayerCase, StaleEndOfDataNoticeKeepsANewPlay)
{
    auto player = Make(48000.0, 1, Constant(0.5f));
    player->m_endAfter = 10;
    player->Play(1, 0, -1, 0);
    rig.Pump(64);
    rig.clock.Advance(Kivo::Audio::CStreamBase::kPollMillis);  // the notice is queued
    player->m_endAfter = -1;
    player->Play(0, 0, -1, 0);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(SPlayerCase, StalledStreamGivesUpTheFadeAfter250Milliseconds)
{
    auto player = Make(48000.0, 2, Constant(0.5f));
    player->Play(0, 0, -1, 0);
    rig.sleeper.SetStalled(true);
    const int64_t before = rig.clock.MonotonicMillis();
    player->Stop();
    EXPECT_EQ(rig.clock.MonotonicMillis() - before, 250);
    EXPECT_FALSE(player->IsFading());
    EXPECT_FALSE(player->IsPlaying());
    auto calls = log.Take();  // the level timer runs on while the clock moves
    calls.erase(std::remove(calls.begin(), calls.end(), "levels"), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"starting", "started", "stopped"}));
}

TEST_F(SPlayerCase, PlayWhilePlayingStopsAndStartsAgain)
{
    auto player = Make(48000.0, 2, Constant(0.5f));
    player->Play(0, 0, -1, 0);
    player->Play(0, 0, -1, 0);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"starting", "started", "stopped", "starting", "started"}));
}

TEST_F(SPlayerCase, RefusedPrepareReportsNothing)
{
    auto player = Make(48000.0, 2, Constant(0.5f));
    player->m_accept = false;
    player->Play(0, 0, -1, 0);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(log.Take().empty());
}

// Levels 100 ms after the start, then every 50 ms; all -120 while metering is off.
TEST_F(SPlayerCase, LevelsComeAfter100ThenEvery50Milliseconds)
{
    auto player = Make(48000.0, 2, Constant(0.5f));
    player->Play(0, 0, -1, 0);
    log.Take();
    rig.Pump(480);
    rig.clock.Advance(99);
    EXPECT_TRUE(log.m_levels.empty());
    rig.clock.Advance(1);
    ASSERT_EQ(log.m_levels.size(), 1u);
    rig.clock.Advance(49);
    EXPECT_EQ(log.m_levels.size(), 1u);
    rig.clock.Advance(1);
    ASSERT_EQ(log.m_levels.size(), 2u);
    for (const auto& levels : log.m_levels)
        EXPECT_EQ(levels, (std::vector<float>{-120.0f, -120.0f, -120.0f, -120.0f}));
    player->Stop();
    const size_t reports = log.m_levels.size();
    rig.clock.Advance(500);
    EXPECT_EQ(log.m_levels.size(), reports) << "Stop stops the reports";
}

// The meter switched on and off while the player plays: the reports keep coming every 50 ms,
// carrying the output's peak only while metered, and a peak is reported once.
TEST_F(SPlayerCase, MeterSwitchedWhilePlayingKeepsTheReports)
{
    auto player = Make(48000.0, 2, Constant(0.5f));
    player->Play(0, 0, -1, 0);
    rig.clock.Advance(100);
    const float half = 20.0f * std::log10(8192.0f / 16384.0f);
    struct SStep {
        bool metering;
        bool pump;
        float peak;
    };
    const SStep steps[] = {
        {true, true, half},       // switched on while playing
        {true, false, -120.0f},   // nothing played since: the peak was taken with the last report
        {false, true, -120.0f},   // off: the output is not measured
        {true, true, half},       // on again
    };
    for (const SStep& step : steps) {
        player->SetMetering(step.metering);
        if (step.pump)
            rig.Pump(480);
        log.m_levels.clear();
        rig.clock.Advance(50);
        ASSERT_EQ(1u, log.m_levels.size()) << step.metering << step.pump;
        EXPECT_FLOAT_EQ(step.peak, log.m_levels[0][2]) << step.metering << step.pump;
        EXPECT_FLOAT_EQ(step.peak, log.m_levels[0][3]) << step.metering << step.pump;
    }
    player->Stop();
}

// Peaks are measured before the volume: at volume 0 the meter still shows the signal. With
// one output channel the second peak repeats the first.
TEST_F(SPlayerCase, MonoMeteringRepeatsTheFirstPeakAtAnyVolume)
{
    for (const double volume : {1.0, 0.0}) {
        auto player = Make(48000.0, 1, Constant(0.5f));
        Volume(*player, volume);
        player->SetMetering(true);
        player->Play(0, 0, -1, 0);
        rig.Pump(480);
        float levels[4];
        player->GetLevels(levels);
        const float expected = 20.0f * std::log10(8192.0f / 16384.0f);
        EXPECT_FLOAT_EQ(levels[2], expected) << volume;
        EXPECT_FLOAT_EQ(levels[3], expected) << volume;
        player->Stop();
    }
}

// A callback longer than the player's buffer runs in pieces with nothing lost or repeated,
// for one and two output channels.
TEST_F(SPlayerCase, LongCallbacksRunInPiecesWithoutGapsOrRepeats)
{
    for (const int channels : {1, 2}) {
        auto player = Make(48000.0, channels,
                           [](int64_t frame, int channel) { return float((frame + channel) % 8000) / 16384.0f; });
        Volume(*player, 1.0);
        player->Play(0, 0, -1, 0);
        rig.backend.ClearCapturedOutput();
        rig.Pump(10000);
        const auto out = rig.Output();
        ASSERT_EQ(out.size(), size_t(10000 * channels));
        for (int i = 0; i < 10000; ++i)
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(out[size_t(i * channels + c)], int((i + c) % 8000)) << channels << ": " << i;
        player->Stop();
    }
}

// The dummy fills a slot that has no real player.
TEST(PlayerDummy, IsSilentAndNeverPlays)
{
    CPlayerDummy dummy;
    Project::CProject project;
    dummy.Play(0, 0, -1, 0);
    dummy.Update(project, Project::CSyncInfo(Project::ESync::kAll), 1, nullptr);
    dummy.SetMetering(true);
    EXPECT_FALSE(dummy.IsPlaying());
}

// The stream is polled while the player plays and not after, however the play ends: an
// idle program's open stream wakes nothing.
TEST_F(SPlayerCase, StreamIsPolledOnlyWhilePlaying)
{
    auto player = Make(48000.0, 2, Constant(0.5f));
    EXPECT_FALSE(m_stream->IsPolling());
    player->Play(0, 0, -1, 0);
    EXPECT_TRUE(m_stream->IsPolling());
    player->Stop();
    EXPECT_FALSE(m_stream->IsPolling()) << "stopped";

    player->m_endAfter = 10;
    player->Play(1, 0, -1, 0);
    rig.Pump(64);
    rig.clock.Advance(Kivo::Audio::CStreamBase::kPollMillis);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(m_stream->IsPolling()) << "ended by its data";

    player->m_endAfter = -1;
    player->Play(0, 0, -1, 0);
    player.reset();
    EXPECT_FALSE(m_stream->IsPolling()) << "deleted while playing";
}
