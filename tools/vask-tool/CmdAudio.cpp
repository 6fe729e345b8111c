// Sound-card commands: the devices a backend lists, and a zone's stroke played through an
// audio element and the stroke fader at a device rate into a WAV file (no device needed).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "audio/AudioDevice.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeFader.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/riff/SafeWaveFile.h"
#include "project/FileReader.h"
#include "project/FileResult.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tools/vask-tool/ActiveStroke.h"
#include "tools/vask-tool/Command.h"

namespace {

using namespace Kivo::Audio;

// The text lives in one static string that the next call overwrites. Use at most one call per
// printf; lines with two such texts are therefore printed in two parts.
const char* TempUtf8(const wxString& s)
{
    static std::string keep;
    keep = s.utf8_string();
    return keep.c_str();
}

// The audio handler's view: the halves each device qualifies for, and the selected pair.
void PrintScan()
{
    // Scans with the device class the program's audio code uses, so the result can differ from the
    // plain backend list printed before it.
    NAudio::CAudioDevice device;
    device.ScanDevices();
    const auto half = [](const char* what, const NAudio::CAudioDevice::SDeviceInfo::SHalf& h) {
        // A negative device number means that this entry has no such half, shown as "-".
        if (h.m_device < 0)
            std::printf(" %s -", what);
        else
            std::printf(" %s %d (max %d)", what, h.m_channels, h.m_maxChannels);
    };
    int index = 0;
    for (const auto& entry : device.GetDevices()) {
        std::printf("scan %d:", index);
        half("in", entry.m_input);
        half("out", entry.m_output);
        // index has to advance in step with the loop, because SDeviceRef looks the name up by
        // position.
        std::printf(" | %s\n", TempUtf8(SDeviceRef(index++).GetName()));
    }
    const auto selected = device.GetSelected();
    std::printf("selected: in %s", TempUtf8(selected.m_input.m_name));
    std::printf(" | out %s\n", TempUtf8(selected.m_output.m_name));
}

// Exit code 2 stands for wrong arguments or an unknown backend, 1 for a backend that did not
// initialise.
int Devices(const VaskTool::Args& args)
{
    std::string name = "portaudio";
    if (args.size() == 2 && args[0] == "--backend") {
        name = args[1];
    } else if (!args.empty()) {
        std::fprintf(stderr, "usage: vask-tool audio devices [--backend portaudio|null]\n");
        return 2;
    }
    auto backend = CAudioSystem::MakeBackend(wxString::FromUTF8(name));
    if (!backend) {
        std::fprintf(stderr, "unknown backend %s\n", name.c_str());
        return 2;
    }
    // The scope makes the chosen backend the current one before CAudioSystem is asked for
    // anything. It is declared after backend, so it ends before the backend is destroyed.
    CScopedAudioBackend scope(*backend);
    CAudioSystem& sys = CAudioSystem::Get();
    if (!sys.IsInitialized()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), TempUtf8(sys.GetLastErrorText()));
        return 1;
    }
    const IAudioBackend& b = sys.GetBackend();
    const int def = b.GetDefaultHostApi();
    for (int i = 0; i < b.GetHostApiCount(); ++i)
        std::printf("host API %d: %s%s\n", i, b.GetHostApiInfo(i)->name.c_str(), i == def ? " (default)" : "");
    for (int i = 0; i < b.GetDeviceCount(); ++i) {
        // In the calls below the first argument picks the direction, 0 for the "in" columns and 1
        // for the "out" ones; the last one picks the lower or upper end of the printed latency
        // range.
        const SDeviceRef d(i);
        std::printf("device %d: %s", i, TempUtf8(d.GetName()));
        std::printf(" | %s | in %d out %d | rate %.0f | latency in %.4f-%.4f out %.4f-%.4f\n",
                    TempUtf8(d.GetHostApiName()), d.GetMaxChannels(0), d.GetMaxChannels(1),
                    d.GetDefaultSampleRate(), d.GetDefaultLatency(0, false), d.GetDefaultLatency(0, true),
                    d.GetDefaultLatency(1, false), d.GetDefaultLatency(1, true));
    }
    PrintScan();
    return 0;
}

// The rate of 0.0 lies outside the range ParseRenderArgs accepts, which makes --rate compulsory;
// the other options have usable defaults.
struct SRenderArgs {
    std::string project, zone, out;
    double rate = 0.0, seconds = 1.0;
    int cents = 0, semitones = 0;
};

// Options and plain arguments may be mixed in any order. Exactly three plain ones must remain,
// taken as project, zone key and output file.
bool ParseRenderArgs(const VaskTool::Args& args, SRenderArgs& r)
{
    std::vector<std::string> plain;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option in last place has no value, so it falls through to the "--" test and is
        // refused. A value is taken as it stands, so "--cents -20" works.
        const bool hasValue = i + 1 < args.size();
        if (a == "--rate" && hasValue)
            r.rate = std::atof(args[++i].c_str());
        else if (a == "--cents" && hasValue)
            r.cents = std::atoi(args[++i].c_str());
        else if (a == "--semitones" && hasValue)
            r.semitones = std::atoi(args[++i].c_str());
        else if (a == "--seconds" && hasValue)
            r.seconds = std::atof(args[++i].c_str());
        else if (a.rfind("--", 0) == 0)
            return false;
        else
            plain.push_back(a);
    }
    // Both rate limits are allowed values, and so is 600 seconds. Text that is no number reads as
    // 0, which fails here for rate and seconds but passes as 0 for cents and semitones.
    if (plain.size() != 3 || r.rate < 8000.0 || r.rate > 384000.0 || r.seconds <= 0.0 || r.seconds > 600.0)
        return false;
    r.project = plain[0];
    r.zone = plain[1];
    r.out = plain[2];
    return true;
}

// Mixes the element through a fader in device-sized buffers and writes float frames beside
// out, which is replaced only when complete; false with the reason in error.
bool WriteElement(NAudio::CAStroke& stroke, const SRenderArgs& r, const wxString& out, wxString& error)
{
    auto element = NAudio::CAudioElement::FromCached(stroke, nullptr, r.rate);
    element->SetTranspose(r.cents);
    element->SetPlayRange(false, 0, -1, r.semitones);
    NAudio::CStrokeFader fader(r.rate, 2);
    fader.Push(std::move(element));
    // Two channels of 4-byte floats, matching the fader's two channels and the buffer below.
    Kivo::RIFF::CSafeWaveFile file(out, 2, 4, uint32_t(r.rate), Kivo::RIFF::FormatCode_kIEEE_FLOAT);
    std::vector<float> buffer(2 * 8192);
    // The length is rounded to the nearest frame. One second at 44100 gives 44100 frames: five
    // blocks of 8192 make 40960, and a last one of 3140 follows. A write error ends the loop early
    // and is left for Commit to report.
    for (int64_t left = int64_t(r.seconds * r.rate + 0.5); left > 0 && file.IsOk();) {
        const int32_t n = int32_t(std::min<int64_t>(left, 8192));
        fader.Mix(n, buffer.data());
        file.WriteFrames(buffer.data(), n);
        left -= n;
    }
    if (file.Commit())
        return true;
    error = file.GetErrorText();
    return false;
}

int RenderElement(const VaskTool::Args& args)
{
    SRenderArgs r;
    if (!ParseRenderArgs(args, r)) {
        std::fprintf(stderr, "usage: vask-tool audio render-element PROJECT ZONEKEY --rate R [--cents C] "
                             "[--semitones S] [--seconds T] OUT.wav\n");
        return 2;
    }
    // Both paths are made absolute before the working directory changes; otherwise a relative
    // OUT.wav would end up in the project's folder.
    wxFileName in(wxString::FromUTF8(r.project)), out(wxString::FromUTF8(r.out));
    in.MakeAbsolute();
    out.MakeAbsolute();
    const wxString cwd = wxGetCwd();
    wxSetWorkingDirectory(in.GetPath());  // media paths are relative to the project
    Project::CProject project;
    const int rc = Project::ReadProjectFile(in.GetFullPath(), project);
    // Starts as failure; only the branch where the file was written sets it to 0.
    int result = 1;
    // The zone is looked up only in a project that was read without error. A key that is not a
    // number reads as 0.
    const Project::CZone* zone = rc == Project::kFileOk ? project.GetZoneByRootKey(std::atoi(r.zone.c_str())) : nullptr;
    const Project::CStroke* stroke = zone ? VaskTool::ActiveStroke(*zone) : nullptr;
    if (rc != Project::kFileOk) {
        std::fprintf(stderr, "audio render-element: %s: %s\n", r.project.c_str(),
                     TempUtf8(Project::GetFileResultText(rc)));
    } else if (!stroke) {
        std::fprintf(stderr, "no stroke at key %s\n", r.zone.c_str());
    } else {
        // Declared in this order because audio is built on access, and access on project; each
        // must outlive the next.
        NAudio::CProjectAccess access(project);
        NAudio::CAStroke audio(access, uint32_t(stroke->GetId()), "vask-tool");
        if (!audio.HasMedia())
            std::fprintf(stderr, "media not readable: %s\n", TempUtf8(access.GetStrokeMediaPath(stroke->GetId())));
        else if (wxString error; !WriteElement(audio, r, out.GetFullPath(), error))
            std::fprintf(stderr, "audio render-element: %s\n", TempUtf8(error));
        else
            result = 0;
    }
    // There is no early return after the directory change, so this restores it on success and
    // failure alike.
    wxSetWorkingDirectory(cwd);
    return result;
}

// These objects enter their commands in the table while the program's statics are initialised; no
// other code has to name the handlers.
VaskTool::CRegister audioDevices("audio devices", "[--backend portaudio|null]", Devices);
VaskTool::CRegister audioRenderElement("audio render-element",
                                       "PROJECT ZONEKEY --rate R [--cents C] [--semitones S] [--seconds T] OUT.wav",
                                       RenderElement);

}  // namespace
