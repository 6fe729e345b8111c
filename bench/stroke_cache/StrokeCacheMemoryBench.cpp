// Resident memory of the stroke cache over the largest project (92 zones of 16 strokes, one
// stereo WAV file per stroke): with every stroke only opened (looked up, nothing rendered),
// then with every stroke rendered by the cache's background renderer, against the PCM the
// renderings hold (frames x channels x 4 bytes: the float samples the renderer delivers).
// Checked: opening takes no render memory, every stroke is rendered to its end, and a
// sample of the cached renderings equals, byte for byte, the same stroke rendered on its own.
// Usage: stroke_cache_memory_bench DIR [SECONDS]; DIR receives the WAV files.
// Aim: resident memory <= 1.5x the rendered PCM + 100 MB, both when only open and rendered.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/init.h>

#include "audio/AStroke.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "bench/BenchTiming.h"
#include "bench/project/LargestProject.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/riff/WaveFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"

using namespace Project;

namespace {

constexpr double kMB = 1024.0 * 1024.0;

wxString StrokePath(const wxString& dir, int key, int layer)
{
    return wxString::Format("%s/k%03d_l%02d.wav", dir, key, layer);
}

// Stereo 16-bit 44.1 kHz, a tone of its own per file.
bool WriteStroke(const wxString& path, int key, int layer, int32_t frames)
{
    std::vector<int16_t> samples(size_t(frames) * 2);
    const double f = 55.0 * std::pow(2.0, (key - 33) / 12.0);
    const double level = 2000.0 + 1500.0 * layer;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100.0;
        samples[2 * size_t(i)] = int16_t(level * std::sin(2.0 * M_PI * f * t));
        samples[2 * size_t(i) + 1] = int16_t(level * std::sin(2.0 * M_PI * 1.5 * f * t));
    }
    Kivo::RIFF::CWaveFile out(path, 2, 2, 44100, 1);
    return out.WriteFrames(samples.data(), frames) > 0;
}

// The process's resident bytes (VmRSS).
double ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    Bench::Fail("/proc/self/status gives VmRSS");
}

std::vector<float> RenderAll(NAudio::CAStroke& s, int32_t frames)
{
    std::vector<float> out(size_t(frames) * 2);
    s.Seek(-1, 0);
    s.Read(frames, out.data());
    s.EndRead();
    return out;
}

template <class Visit>
void ForEachStroke(CProject& project, Visit visit)
{
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (auto it = (**zone).StrokeBegin(); it != (**zone).StrokeEnd(); ++it)
            visit(**it);
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: stroke_cache_memory_bench DIR [SECONDS]\n");
        return 2;
    }
    const wxString dir = wxString::FromUTF8(argv[1]);
    const double seconds = argc > 2 ? std::max(0.05, std::atof(argv[2])) : 0.5;
    const int32_t frames = int32_t(seconds * 44100.0);
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock(clock);

    CProject project;
    bool written = true;
    ProjectBench::FillLargest(
        project,
        [&](int key, int layer) {
            const wxString path = StrokePath(dir, key, layer);
            written = written && WriteStroke(path, key, layer, frames);
            return path;
        },
        [&](CStroke& stroke, int) {
            stroke.SetParamRaw(kStrokeIsEnabled, CParamValue::Flag(true));
            stroke.SetParamRaw(kStrokeEnd, CParamValue::Real(frames));
            stroke.SetParamRaw(kStrokeStop, CParamValue::Real(frames - 128));
        });
    Bench::Check(written && project.GetStrokeCount() == ProjectBench::kStrokes,
                 std::to_string(ProjectBench::kStrokes) + " stroke files written");

    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    Kivo::TScopedService<NAudio::CStrokeCache> useCache(cache);
    const double before = ResidentBytes();
    std::vector<std::shared_ptr<NAudio::CAStroke>> strokes;
    ForEachStroke(project, [&](CStroke& stroke) { strokes.push_back(NAudio::LookupStroke(cache, project, stroke)); });
    const double open = ResidentBytes();
    bool media = true;
    for (const auto& s : strokes)
        media = media && s && s->HasMedia() && s->GetChannelCount() == 2;
    Bench::Check(media && cache.GetEntries().size() == strokes.size(), "every stroke opened with its stereo media");
    cache.Trim();
    Bench::Check(cache.GetMemoryTotal() == 0, "the opened strokes hold no render memory");

    // The background renderer's steps, one after the other, until every job is done.
    auto& renderer = cache.GetRenderer();
    const auto allDone = [&] {
        return std::all_of(renderer.GetJobs().begin(), renderer.GetJobs().end(),
                           [](const NAudio::SRenderJob& j) { return j.IsFinished(); });
    };
    uint64_t pcmBytes = 0;
    for (const auto& j : renderer.GetJobs())
        pcmBytes += uint64_t(j.target) * uint64_t(j.stroke->GetChannelCount()) * sizeof(float);
    const double renderSeconds = Bench::Time([&] {
        for (long step = 0; !allDone() && step < 100000000L; ++step)
            renderer.RenderStep();
    });
    const double rendered = ResidentBytes();
    Bench::Check(allDone() && renderer.GetJobs().size() == strokes.size(), "every stroke rendered to its end");
    bool held = true;
    for (const auto& j : renderer.GetJobs())
        held = held && j.stroke->GetMemorySize() >= uint64_t(j.target) * 8;
    Bench::Check(held && cache.GetEntries().size() == strokes.size(), "the cache holds every rendering");

    // Every 61st stroke against a stroke of its own, rendered through the same reads.
    bool same = true;
    int compared = 0;
    for (size_t i = 0; i < renderer.GetJobs().size(); i += 61) {
        const NAudio::SRenderJob& j = renderer.GetJobs()[i];
        NAudio::CProjectAccess access(project);
        NAudio::CAStroke alone(access, uint32_t(j.strokeId));
        const std::vector<float> want = RenderAll(alone, j.target);
        const std::vector<float> got = RenderAll(*j.stroke->Clone(), j.target);
        const bool audible = std::any_of(want.begin(), want.end(), [](float v) { return std::fabs(v) > 0.01f; });
        same = same && audible && want.size() == got.size() &&
               std::memcmp(want.data(), got.data(), want.size() * sizeof(float)) == 0;
        ++compared;
    }
    Bench::Check(same && compared > 20, std::to_string(compared) + " cached renderings equal their strokes rendered alone");

    const double pcm = double(pcmBytes);
    const double aim = 1.5 * pcm + 100.0 * kMB;
    std::printf("stroke cache, %d strokes x %.2f s stereo: rendered PCM %.1f MB (float), render %.2f s (rough)\n",
                ProjectBench::kStrokes, seconds, pcm / kMB, renderSeconds);
    std::printf("  resident before the strokes %.1f MB\n", before / kMB);
    std::printf("  resident, strokes open and idle: %.1f MB (+%.1f MB, %.1f KB a stroke)  aim <= 1.5x PCM + 100 MB "
                "(%.1f MB): %s\n",
                open / kMB, (open - before) / kMB, (open - before) / 1024.0 / double(strokes.size()), aim / kMB,
                Verdict(open <= aim));
    std::printf("  resident, every stroke rendered: %.1f MB = %.2fx the PCM (%+.1f MB over open; render buffers %.1f MB)"
                "  aim <= 1.5x PCM + 100 MB (%.1f MB): %s\n",
                rendered / kMB, rendered / pcm, (rendered - open) / kMB, double(cache.GetMemoryTotal()) / kMB,
                aim / kMB, Verdict(rendered <= aim));
    return 0;
}
