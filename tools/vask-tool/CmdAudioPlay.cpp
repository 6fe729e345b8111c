// Plays a zone's stroke and records input through the audio handler, on the sound card or
// on the null backend (output captured into a WAV file, input from a WAV file). Time runs
// on a manual clock: with the null backend it only moves with the buffers, so nothing waits.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/memconf.h>

#include "audio/AudioHandler.h"
#include "kivo/app/AudioSettings.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Sleep.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/riff/SafeWaveFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "tools/vask-tool/ActiveStroke.h"
#include "tools/vask-tool/Command.h"

namespace {

using namespace Kivo::Audio;

// It has to match the 480 frames pumped per step: at 48000 Hz, 480 frames last exactly 10 ms.
// Changing one without the other makes the manual clock drift from the audio on the null backend.
constexpr int kStepMillis = 10;

// Play and Record share these options, and each reads only the fields it needs. thresholdSet is
// separate from threshold because 0.0 is a usable level, so the value alone cannot tell whether
// the option was given.
struct SPlayOptions {
    std::vector<std::string> plain;
    std::string backend = "portaudio", out, in;
    double seconds = 1.0, threshold = 0.0;
    int semitones = 0;
    bool noLoop = false, thresholdSet = false;
};

// Accepts the options of both commands, so one that belongs to the other command is parsed and has
// no effect. Plain arguments are collected in order, and each caller checks how many there are.
bool ParsePlayOptions(const VaskTool::Args& args, SPlayOptions& o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but stands last fails its own test, falls through to the
        // "--" check and makes the parse fail.
        const bool value = i + 1 < args.size();
        if (a == "--seconds" && value)
            o.seconds = std::atof(args[++i].c_str());
        else if (a == "--semitones" && value)
            o.semitones = std::atoi(args[++i].c_str());
        else if (a == "--threshold" && value) {
            o.threshold = std::atof(args[++i].c_str());
            o.thresholdSet = true;
        } else if (a == "--backend" && value)
            o.backend = args[++i];
        else if (a == "--out" && value)
            o.out = args[++i];
        else if (a == "--in" && value)
            o.in = args[++i];
        else if (a == "--no-loop")
            o.noLoop = true;
        else if (a.rfind("--", 0) == 0)
            return false;
        else
            o.plain.push_back(a);
    }
    // Text that is no number becomes 0.0 through atof, so "--seconds abc" is refused here as well.
    // The upper limit of one hour is 360000 steps.
    return o.seconds > 0.0 && o.seconds <= 3600.0 && (o.backend == "null" || o.backend == "portaudio");
}

// The waits of the players: with the null backend one buffer runs per wait.
class CToolSleeper : public Kivo::ISleeper {
public:
    // The backend is borrowed and must outlive the sleeper; a null pointer selects real sleeping.
    explicit CToolSleeper(CNullBackend* backend) : m_backend(backend) {}
    // On the null backend the requested length is ignored: each call runs one buffer of 480
    // frames, so code that waits for the stream sees it move on. The manual clock is not advanced
    // here, only in SAudioRun::Step.
    void SleepMillis(int milliseconds) override
    {
        if (m_backend)
            m_backend->Pump(480);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

private:
    CNullBackend* m_backend;
};

// The sound card, the clock and the wait seam of one command.
struct SAudioRun {
    // Member order matters, since destruction runs backwards: the sleeper is uninstalled before it
    // is destroyed, and the backend goes only after the scope that refers to it. The clock
    // likewise has to precede installClock, which binds to it.
    std::unique_ptr<IAudioBackend> backend;
    CNullBackend* null = nullptr;
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock{clock};
    std::unique_ptr<CScopedAudioBackend> scope;
    std::unique_ptr<CToolSleeper> sleeper;
    std::unique_ptr<Kivo::TScopedService<Kivo::ISleeper>> installSleeper;

    explicit SAudioRun(const std::string& name)
    {
        backend = CAudioSystem::MakeBackend(wxString::FromUTF8(name));
        // Stays null for any other backend, and that is how the rest of the file tells the two
        // modes apart.
        null = dynamic_cast<CNullBackend*>(backend.get());
        scope = std::make_unique<CScopedAudioBackend>(*backend);
        sleeper = std::make_unique<CToolSleeper>(null);
        installSleeper = std::make_unique<Kivo::TScopedService<Kivo::ISleeper>>(*sleeper);
    }
    // One step of 10 ms: a buffer on the null backend, real time on the sound card.
    void Step(NAudio::CAudioHandler& handler)
    {
        if (null)
            null->Pump(480);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kStepMillis));
        // The clock moves by the nominal 10 ms on both backends, even if the real sleep took
        // longer. It advances after the buffer has run and before the pending events are handled.
        clock.Advance(kStepMillis);
        // The command's own loop occupies this thread, so events queued for the application are
        // delivered here, once per step.
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
    }
};

// Turns the callbacks into flags that Record polls between steps. Nothing resets them, so one
// client serves one take.
class CQuietClient : public NAudio::IPlayClient, public IRecordClient {
public:
    void OnPlayStarting() override {}
    void OnPlayStarted() override {}
    void OnPlayStopped() override { m_stopped = true; }
    void OnPlayLevels(const float*) override {}
    void OnRecordStopped() override {}
    void OnRecordArmed() override {}
    void OnRecordStarted() override { m_recording = true; }
    // The reason is copied at the moment of the abort, so it can still be printed after the stream
    // is closed. The pointer check is needed because the handler is constructed with the client
    // and can only be assigned to it afterwards; Play leaves it null.
    void OnRecordAborted() override
    {
        m_aborted = true;
        if (m_handler && m_handler->GetRecorder())
            m_reason = m_handler->GetRecorder()->GetAbortReason();
    }
    void OnRecordLevels(const CRecorder::SLevels*) override {}
    bool m_stopped = false, m_recording = false, m_aborted = false;
    const NAudio::CAudioHandler* m_handler = nullptr;  // asked why a take ended
    wxString m_reason;
};

// Written beside the target, which is replaced only when complete; false with the file and
// the system's reason in error when it could not be written.
bool WriteCaptured(const CNullBackend& null, int channels, const std::string& path, wxString& error)
{
    const std::vector<float> v = null.GetCapturedOutput();
    std::vector<int16_t> pcm(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        pcm[i] = int16_t(std::lround(double(v[i]) * 32768.0));
    Kivo::RIFF::CSafeWaveFile file(wxString::FromUTF8(path), channels, 2, 48000, 1);
    // The vector holds interleaved samples, so the frame count is its size divided by the
    // channels: 96000 samples in stereo are 48000 frames. Commit runs only if all went well with
    // the write, and either failure leads to the error text below.
    if (file.WriteFrames(pcm.data(), int32_t(pcm.size() / size_t(channels))) && file.Commit())
        return true;
    error = file.GetErrorText();
    return false;
}

int Play(const VaskTool::Args& args)
{
    SPlayOptions o;
    // The last test demands that "--backend null" and "--out" come together or not at all. With
    // null but no output file it compares true with false, which are unequal, and the usage is
    // shown.
    if (!ParsePlayOptions(args, o) || o.plain.size() != 2 || (o.backend == "null") != !o.out.empty()) {
        std::fprintf(stderr, "usage: vask-tool audio play PROJECT ZONEKEY [--seconds S] [--semitones N] "
                             "[--no-loop] [--backend null --out OUT.wav]\n");
        return 2;
    }
    wxFileName in(wxString::FromUTF8(o.plain[0]));
    in.MakeAbsolute();
    // An empty name stays empty, because making it absolute would turn it into the current folder.
    const std::string out = o.out.empty() ? o.out : std::string(wxFileName(wxString::FromUTF8(o.out)).GetAbsolutePath().utf8_string());
    // Created before the handler, so that the backend, clock and sleeper are in place when the
    // stream opens and are still there when the handler is destroyed.
    SAudioRun run(o.backend);
    Project::CProjectManager manager(nullptr);
    if (manager.OpenProject(in.GetFullPath()) != Project::CProjectManager::kDone) {
        std::fprintf(stderr, "cannot open %s\n", o.plain[0].c_str());
        return 1;
    }
    Project::CProject& project = manager.GetProject();
    // A missing zone leaves stroke null, and the check below then stops before the focus is asked
    // for.
    const Project::CZone* zone = project.GetZoneByRootKey(std::atoi(o.plain[1].c_str()));
    const Project::CStroke* stroke = zone ? VaskTool::ActiveStroke(*zone) : nullptr;
    if (stroke)
        project.FocusStroke(stroke->GetId(), true);  // false when it had the focus already
    if (!stroke || !project.IsFocusValid()) {
        std::fprintf(stderr, "no stroke at key %s\n", o.plain[1].c_str());
        return 1;
    }
    project.SetSystemParam(Project::kSystemTabFocus, Project::CParamValue(Project::EParamType::kInt, 1.0));
    // The configuration starts empty and lives in memory, so the handler finds no stored entries
    // in it and leaves nothing on disk through it.
    wxMemoryConfig config;
    CQuietClient client;
    NAudio::CAudioHandler handler(&client, &client, config);
    handler.ReopenFromConfig();
    if (!handler.HasStream()) {
        std::fprintf(stderr, "audio play: no output stream could be opened\n");
        return 1;
    }
    const int channels = handler.GetDevice().GetStream()->GetChannels(1);
    // Drops whatever was captured while the stream was being opened, so the WAV file begins with
    // the playback.
    if (run.null)
        run.null->ClearCapturedOutput();
    handler.Play(o.noLoop ? 1 : 0, 0, -1, o.semitones);
    if (!handler.IsPlaying()) {
        std::fprintf(stderr, "nothing to play\n");
        return 1;
    }
    int64_t elapsed = 0;
    // Time is counted in whole steps, so a length is rounded up: 0.025 s gives a limit of 25 ms
    // and runs three steps, reported as 0.03 s.
    while (elapsed < int64_t(o.seconds * 1000.0) && handler.IsPlaying()) {
        run.Step(handler);
        elapsed += kStepMillis;
    }
    // Has to be read before Stop, after which a player that ran out could not be told from one
    // that was cut off.
    const bool endedByItself = !handler.IsPlaying();
    handler.Stop();
    std::printf("played %.2f s at 48000 Hz, %d channel(s); %s\n", double(elapsed) / 1000.0, channels,
                endedByItself ? "the player stopped by itself" : "stopped after the time");
    wxString error;
    if (run.null && !WriteCaptured(*run.null, channels, out, error)) {
        std::fprintf(stderr, "audio play: %s\n", error.utf8_str().data());
        return 1;
    }
    return 0;
}

// The null backend's input from a WAV file, as floats (repeated when it runs out).
bool LoadInput(CNullBackend& null, const std::string& path)
{
    Kivo::RIFF::CWaveFile file(wxString::FromUTF8(path), "rb");
    if (!file.IsOk() || !file.GetWave())
        return false;
    const int channels = file.GetWave()->GetChannels();
    const int bits = file.GetWave()->GetBitsPerSample();
    const int32_t frames = file.GetFrameCount();
    if (bits != 16 && bits != 24)
        return false;
    std::vector<uint8_t> bytes(size_t(frames) * size_t(file.GetBlockAlign()));
    file.ReadFrames(bytes.data(), frames);
    std::vector<float> samples;
    const size_t size = size_t(bits / 8);
    // The bound leaves out an incomplete sample at the end of the buffer.
    for (size_t i = 0; i + size <= bytes.size(); i += size) {
        uint32_t u = 0;
        // Places the little-endian bytes at the top of the 32-bit word, so the sign bit lands in
        // bit 31 and both widths share one divisor. For 16 bits the shifts are 16 and 24: the
        // bytes 00 40 become 0x40000000, which is 0.5. For 24 bits they are 8, 16 and 24.
        for (size_t k = 0; k < size; ++k)
            u |= uint32_t(bytes[i + k]) << (8 * (k + 4 - size));
        samples.push_back(float(double(int32_t(u)) / 2147483648.0));
    }
    null.SetInputSamples(std::move(samples), channels);
    return true;
}

int Record(const VaskTool::Args& args)
{
    SPlayOptions o;
    if (!ParsePlayOptions(args, o) || o.plain.size() != 1 || (o.backend == "null") != !o.in.empty()) {
        std::fprintf(stderr, "usage: vask-tool audio record OUT.wav [--threshold DB] [--seconds S] "
                             "[--backend null --in IN.wav]\n");
        return 2;
    }
    SAudioRun run(o.backend);
    // The input is loaded before the stream opens, so the first buffers already carry it.
    if (run.null && !LoadInput(*run.null, o.in)) {
        std::fprintf(stderr, "cannot read %s\n", o.in.c_str());
        return 1;
    }
    Project::CProjectManager manager(nullptr);
    Kivo::CMemoryAudioSettings settings;
    // Giving "--threshold 0" still turns the trigger on, since the flag decides and not the value.
    settings.m_recordTrig = o.thresholdSet ? 1 : 0;
    settings.m_recordThreshold = float(o.threshold);
    Kivo::TScopedService<Kivo::IAudioSettings> installSettings(settings);
    wxMemoryConfig config;
    CQuietClient client;
    NAudio::CAudioHandler handler(&client, &client, config);
    client.m_handler = &handler;
    handler.ReopenFromConfig();
    if (!handler.HasStream()) {
        std::fprintf(stderr, "audio record: no input stream could be opened\n");
        return 1;
    }
    wxFileName out(wxString::FromUTF8(o.plain[0]));
    out.MakeAbsolute();
    handler.ArmRecording(out.GetFullPath());
    // Without a threshold the take starts at once. With one it stays armed, and m_recording tells
    // whether it ever started.
    if (!o.thresholdSet)
        handler.StartRecording();
    // The time includes the wait for the threshold: with 3 seconds and a crossing after 2, about 1
    // second is recorded.
    for (int64_t t = 0; t < int64_t(o.seconds * 1000.0) && !client.m_aborted; t += kStepMillis)
        run.Step(handler);
    // Taken before the stop, while m_aborted is read again below, so an abort reported during the
    // stop or the close still changes the message and the exit code.
    const bool recorded = client.m_recording && !client.m_aborted;
    handler.StopRecording(true);
    handler.CloseStream();
    std::printf("%s\n", client.m_aborted ? "the recording was aborted"
                        : recorded        ? "recorded"
                                          : "armed, the threshold was never crossed");
    if (client.m_aborted)
        std::fprintf(stderr, "audio record: %s\n",
                     (client.m_reason.empty() ? wxString("the recording was aborted") : client.m_reason)
                         .utf8_str()
                         .data());
    // A take that was armed but never started is no failure and returns 0.
    return client.m_aborted ? 1 : 0;
}

VaskTool::CRegister audioPlay("audio play", "PROJECT ZONEKEY [--seconds S] [--semitones N] [--no-loop] "
                              "[--backend null --out OUT.wav]",
                              Play);
VaskTool::CRegister audioRecord("audio record", "OUT.wav [--threshold DB] [--seconds S] [--backend null --in IN.wav]",
                                Record);

}  // namespace
