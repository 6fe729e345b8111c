// Times the recorder writing one hour of 24-bit stereo 48 kHz input in 50 ms ticks (about
// 1 GB) through the null backend against libsndfile's sf_writef_int writing the same data
// in 50 ms blocks; one recorder tick against its 50 ms period; and one player callback of
// 4096 frames at 48 kHz during a switch against the 85.3 ms the buffer lasts.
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
        block[i] = int(std::sin(0.01 * double(i / 2)) * 1073741823.0);
    const auto t0 = Clock::now();
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return -1.0;
    for (int i = 0; i < ticks; ++i)
        sf_writef_int(file, block.data(), kTickFrames);
    sf_close(file);
    return Since(t0);
}

void AppendPath(const std::string& dir)
{
    const int ticks = 72000;  // one hour
    const std::string ours = dir + "/vask_recorder_bench.wav", peer = dir + "/vask_recorder_peer.wav";
    // Each side starts with the other's gigabyte gone and the page cache written back, so
    // neither writes while the other's data is being flushed.
    ::sync();
    const auto [recorder, longest] = RecordTicks(ours, ticks);
    const double size = double(std::filesystem::file_size(ours)) / 1e9;
    std::filesystem::remove(ours);
    ::sync();
    const double sndfile = SndfileTicks(peer, ticks);
    std::printf("recorder append, 1 h 24-bit stereo (%.2f GB): %.2f s vs libsndfile sf_writef_int %.2f s, "
                "ratio %.2f (aim <= 2)\n",
                size, recorder, sndfile, recorder / sndfile);
    std::printf("recorder tick (levels, append) of 50 ms: mean %.3f ms, longest %.3f ms, %.2f %% of the period "
                "(aim < 2 %%)\n",
                1e3 * recorder / ticks, 1e3 * longest, 100.0 * recorder / ticks / 0.05);
    std::filesystem::remove(peer);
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
    const auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i)
        backend.Pump(4096);
    const double each = Since(t0) / runs;
    std::printf("player callback of 4096 frames at 48 kHz (scripted source, scale, meter; the fader's cross-fade mix is in element_bench): %.3f ms, %.3f %% of 85.3 ms "
                "(aim < 5 %%)\n",
                1e3 * each, 100.0 * each / (4096.0 / 48000.0));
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
