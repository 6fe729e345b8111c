// Times the recorder writing one hour of 24-bit stereo 48 kHz input in 50 ms ticks (about
// 1 GB) through the null backend against libsndfile's sf_writef_int writing the same data
// in 50 ms blocks; one recorder tick against its 50 ms period; and one player callback of
// 4096 frames at 48 kHz during a switch against the 85.3 ms the buffer lasts. Alternating
// rounds (median and spread). Checks: both files read back through libsndfile as one hour of
// 24-bit stereo holding the 0.5-amplitude sine, the recording was not aborted, and every
// player callback gave sound.
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "audio/Player.h"
#include "kivo/app/ManualClock.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/audio/Recorder.h"
#include "kivo/audio/Stream.h"

using namespace Kivo::Audio;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTickFrames = 2400;  // 50 ms at 48 kHz

double Since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

class CNoClient : public IRecordClient {
public:
    void OnRecordStopped() override {}
    void OnRecordArmed() override {}
    void OnRecordStarted() override {}
    void OnRecordAborted() override { aborted = true; }
    void OnRecordLevels(const CRecorder::SLevels*) override {}
    bool aborted = false;
};

CStreamDuplexSpec Spec(int inDevice)
{
    SDirectionSpec in(0), out(1);
    in.SetDevice(inDevice);
    in.SetChannels(2);
    in.SetSampleFormat(kFormatInt24);
    out.SetDevice(0);
    out.SetChannels(2);
    out.SetSampleFormat(kFormatInt16);
    return CStreamDuplexSpec(in, out, 48000.0, kTickFrames);
}

// Records `ticks` ticks with metering on; answers the seconds the ticks took (input
// generation by the backend not counted) and the longest tick.
std::pair<double, double> RecordTicks(const std::string& path, int ticks)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock(clock);
    CNullBackend backend;
    backend.SetCaptureOutput(false);
    backend.SetInputGenerator([](int64_t f, int c) { return float(0.5 * std::sin(0.01 * double(f) + c)); });
    CScopedAudioBackend scope(backend);
    auto stream = CAudioSystem::Get().CreateStream(Spec(0), nullptr, -1);
    stream->Start();
    CNoClient client;
    CRecorder recorder(stream.get(), &client);
    recorder.SetMetering(true);
    recorder.Arm(wxString::FromUTF8(path), 0.0f);
    recorder.Start();
    double total = 0.0, longest = 0.0;
    for (int i = 0; i < ticks + 2; ++i) {
        backend.Pump(kTickFrames);
        stream->Poll();
        const auto t0 = Clock::now();
        recorder.ProcessPendingEvents();
        recorder.OnTimer();
        const double s = Since(t0);
        if (i >= 2) {
            total += s;
            longest = std::max(longest, s);
        }
    }
    recorder.Stop(false);
    if (client.aborted)
        Bench::Fail("the recording was not aborted");
    return {total, longest};
}

double SndfileTicks(const std::string& path, int ticks)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    std::vector<int> block(size_t(kTickFrames) * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = int(std::sin(0.01 * double(i / 2)) * 1073741823.0);  // 0.5 of full scale
    const auto t0 = Clock::now();
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return -1.0;
    for (int i = 0; i < ticks; ++i)
        sf_writef_int(file, block.data(), kTickFrames);
    sf_close(file);
    return Since(t0);
}

// Empty when the file reads back as `frames` frames (up to `extra` more) of 24-bit stereo at
// 48 kHz whose peak is the sine's 0.5, else what is wrong.
std::string FileFault(const std::string& path, sf_count_t frames, sf_count_t extra)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return path + " does not open";
    std::string fault;
    if (info.frames < frames || info.frames > frames + extra || info.channels != 2 || info.samplerate != 48000 ||
        (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_24)
        fault = path + ": " + std::to_string(info.frames) + " frames of " + std::to_string(frames) + ", " +
                std::to_string(info.channels) + " channels";
    std::vector<float> block(size_t(kTickFrames) * 2 * 100);
    float peak = 0.0f;
    for (sf_count_t got; fault.empty() && (got = sf_readf_float(file, block.data(), kTickFrames * 100)) > 0;)
        for (sf_count_t i = 0; i < got * 2; ++i)
            peak = std::max(peak, std::fabs(block[size_t(i)]));
    sf_close(file);
    if (fault.empty() && std::fabs(peak - 0.5f) > 0.01f)
        fault = path + ": peak " + std::to_string(peak) + ", not the sine's 0.5";
    return fault;
}

void AppendPath(const std::string& dir)
{
    const int ticks = 72000;  // one hour
    const std::string ours = dir + "/vask_recorder_bench.wav", peer = dir + "/vask_recorder_peer.wav";
    // A gigabyte a run: three alternating rounds, without the warm-up. Each side starts with
    // the other's gigabyte gone and the page cache written back, so neither writes while the
    // other's data is being flushed.
    constexpr int kRounds = 3;
    Bench::SPaired r;
    std::vector<double> ticksMean, longest;
    std::string oursFault, peerFault;
    const auto runOurs = [&] {
        ::sync();
        const auto [total, most] = RecordTicks(ours, ticks);
        ticksMean.push_back(total / ticks);
        longest.push_back(most);
        if (oursFault.empty())
            // The two unmeasured first ticks may be recorded too.
            oursFault = FileFault(ours, sf_count_t(ticks) * kTickFrames, 2 * kTickFrames);
        std::filesystem::remove(ours);
        return total;
    };
    const auto runPeer = [&] {
        ::sync();
        const double t = SndfileTicks(peer, ticks);
        if (t < 0)
            Bench::Fail("libsndfile opened the file for writing");
        // The peer's sine is scaled to 0.5 of full scale too.
        if (peerFault.empty())
            peerFault = FileFault(peer, sf_count_t(ticks) * kTickFrames, 0);
        std::filesystem::remove(peer);
        return t;
    };
    for (int i = 0; i < kRounds; ++i) {
        double a = 0, b = 0;
        if (i % 2) {
            b = runPeer();
            a = runOurs();
        } else {
            a = runOurs();
            b = runPeer();
        }
        r.ours.push_back(a);
        r.peer.push_back(b);
        r.ratio.push_back(a / b);
    }
    Bench::Check(oursFault.empty(), "the recording reads back as one hour of 24-bit stereo holding the sine" +
                                        (oursFault.empty() ? std::string() : " (" + oursFault + ")"));
    Bench::Check(peerFault.empty(), "libsndfile's file reads back as one hour of 24-bit stereo holding the sine" +
                                        (peerFault.empty() ? std::string() : " (" + peerFault + ")"));
    Bench::Line("recorder append, 1 h 24-bit stereo", r, "libsndfile sf_writef_int", 2.0);
    const Bench::SStats mean = Bench::Stats(ticksMean), most = Bench::Stats(longest);
    std::printf("recorder tick (levels, append) of 50 ms: mean %.3f ms [%.3f..%.3f], longest %.3f ms, %.2f %% of the "
                "period (aim < 2 %%: %s)\n",
                1e3 * mean.median, 1e3 * mean.min, 1e3 * mean.max, 1e3 * most.max, 100.0 * mean.median / 0.05,
                mean.median / 0.05 < 0.02 ? "met" : "NOT met");
}

// The player's callback alone (pieces of the fader's mix during a cross-fade, scaling,
// fade-out bookkeeping): a player over two long sines that switches every callback.
void PlayerCallback()
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock(clock);
    CNullBackend backend;
    backend.SetCaptureOutput(false);
    CScopedAudioBackend scope(backend);
    auto stream = CAudioSystem::Get().CreateStream(Spec(-1), nullptr, -1);
    struct SMixPlayer : NAudio::CPlayerBase {
        using CPlayerBase::CPlayerBase;
        ~SMixPlayer() override { ReleaseStream(); }
        int ReadFrames(int n, float* buffer) override
        {
            for (int i = 0; i < 2 * n; ++i)
                buffer[i] = float(std::sin(m_phase += 0.0571));
            return 0;
        }
        bool Prepare(int, int, int, int) override { return true; }
        void OnStopped() override {}
        void Reset() override {}
        double m_phase = 0.0;
    } player(stream.get(), nullptr);
    player.SetMetering(true);
    player.Play(0, 0, -1, 0);
    const int runs = 400;
    std::vector<double> rounds;
    bool sound = true;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        for (int i = 0; i < runs; ++i)
            backend.Pump(4096);
        rounds.push_back(Since(t0) / runs);
        // One more callback, kept, outside the timing.
        backend.SetCaptureOutput(true);
        backend.ClearCapturedOutput();
        backend.Pump(4096);
        const std::vector<float> out = backend.GetCapturedOutput();
        backend.SetCaptureOutput(false);
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        sound = sound && out.size() >= 4096 && peak > 0.1f && std::isfinite(peak);
    }
    Bench::Check(sound, "a callback after every round gave sound");
    const Bench::SStats each = Bench::Stats(rounds);
    std::printf("player callback of 4096 frames at 48 kHz (scripted source, scale, meter; the fader's cross-fade mix "
                "is in element_bench): %.3f ms [%.3f..%.3f] (5 rounds), %.3f %% of 85.3 ms (aim < 5 %%: %s)\n",
                1e3 * each.median, 1e3 * each.min, 1e3 * each.max, 100.0 * each.median / (4096.0 / 48000.0),
                each.median / (4096.0 / 48000.0) < 0.05 ? "met" : "NOT met");
    player.Stop();
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);  // the recorder's and stream's events need the toolkit
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    AppendPath(dir);
    PlayerCallback();
    return 0;
}
