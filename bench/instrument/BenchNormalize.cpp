// Times "Normalize All" over the largest project (92 zones of 16 strokes, every stroke in
// the stroke cache): the peaks read through the cache, every gain and the instrument gain
// written in one change scope. The change reaches the cache's view after the timing (the
// program posts it; the cache then renders the strokes again, which is no part of the
// command). The peer reads the same 1472 peaks from the cache alone, through its lookup of
// each stroke. Normalise takes the cache's renderings in one pass instead, so a second,
// plain figure sets it against reading the peaks that same way. Rounds alternate in one
// process; before each round of ours the gains are put back (untimed), so that every gain
// is written again.
// Usage: bench_instrument_normalize DIR [ROUNDS]; DIR receives one short WAV per layer.
// Aim: at most 1.2x the peer.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/init.h>

#include "audio/AStroke.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "bench/BenchTiming.h"
#include "bench/project/LargestProject.h"
#include "kivo/app/Services.h"
#include "kivo/riff/WaveFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/tab/logic/InstrumentEdits.h"

using namespace Project;

namespace {

wxString LayerPath(const wxString& dir, int layer) { return wxString::Format("%s/layer%02d.wav", dir, layer); }

// A tenth of a second per layer, each layer at its own level.
bool WriteLayers(const wxString& dir)
{
    std::vector<int16_t> frames(4410);
    for (int layer = 0; layer < ProjectBench::kLayers; ++layer) {
        const double level = 1000.0 + 1800.0 * layer;
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = int16_t(level * std::sin(2.0 * M_PI * 220.0 * double(i) / 44100.0));
        Kivo::RIFF::CWaveFile out(LayerPath(dir, layer), 1, 2, 44100, 1);
        if (out.WriteFrames(frames.data(), int32_t(frames.size())) <= 0)
            return false;
    }
    return true;
}

class CCacheView : public IView {
public:
    explicit CCacheView(NAudio::CStrokeCache& cache) : m_cache(cache) {}
    void OnSync(CProject& project, const CSyncInfo& info) override
    {
        NAudio::OnProjectChange(m_cache, project, info);
        ++m_changes;
    }
    void OnProjectOpen(CProject&) override {}
    void OnProjectClose(CProject&) override {}
    NAudio::CStrokeCache& m_cache;
    int m_changes = 0;
};

template <class Visit>
void ForEachStroke(CProject& project, Visit visit)
{
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (auto it = (**zone).StrokeBegin(); it != (**zone).StrokeEnd(); ++it)
            visit(**it);
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_instrument_normalize DIR [ROUNDS]\n");
        return 2;
    }
    const wxString dir = wxString::FromUTF8(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    if (!WriteLayers(dir))
        Bench::Fail("the layer files were written");
    CProject project;
    ProjectBench::FillLargest(project, [&](int, int layer) { return LayerPath(dir, layer); },
                              [](CStroke& stroke, int) {
                                  stroke.SetParamRaw(kStrokeIsEnabled, CParamValue::Flag(true));
                                  stroke.SetParamRaw(kStrokeEnd, CParamValue::Real(4410));
                              });
    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    Kivo::TScopedService<NAudio::CStrokeCache> useCache(cache);
    ForEachStroke(project, [&](CStroke& stroke) { NAudio::LookupStroke(cache, project, stroke); });
    CCacheView view(cache);
    project.AddView(&view);
    // The expected result, from the layers' peaks.
    std::vector<float> peaks;
    const TabLogic::SNormalizeLevels levels =
        TabLogic::MeasureNormalizeLevels(project, TabLogic::CachedStrokePeaks(project), &peaks);
    Bench::Check(levels.count == 1472 && levels.IsUsable(), "1472 strokes with audio");

    double sink = 0.0;
    int normalised = 0;
    const auto peer = [&] {
        return Bench::Time([&] {
            float sum = 0.0f;
            ForEachStroke(project,
                          [&](CStroke& stroke) { sum += NAudio::GetAudioStroke(project, stroke)->GetPeakLevel(); });
            sink += sum;
        });
    };
    const auto onePass = [&] {
        return Bench::Time([&] {
            const TabLogic::StrokePeak peakOf = TabLogic::CachedStrokePeaks(project);
            float sum = 0.0f;
            ForEachStroke(project, [&](CStroke& stroke) { sum += peakOf(stroke); });
            sink += sum;
        });
    };
    const auto ours = [&] {
        {
            CSyncScope reset(project, 1);
            ForEachStroke(project, [&](CStroke& stroke) {
                project.SetStrokeParam(stroke, kStrokeGain, CParamValue::Real(1.0), EStrokeSet::kPlain);
            });
            project.SetInstrumentParam(kInstGain, CParamValue::Real(1.0));
        }
        const int before = view.m_changes;
        double seconds = 0.0;
        {
            // The view is told when this outer scope ends, after the timing.
            CSyncScope after(project, 1);
            seconds = Bench::Time(
                [&] { TabLogic::NormalizeStrokeGains(project, TabLogic::CachedStrokePeaks(project)); });
        }
        normalised += view.m_changes - before;
        return seconds;
    };
    const Bench::SPaired r = Bench::Alternate(ours, peer, rounds);
    Bench::Check(normalised == rounds + 1, "each normalise is one change to the cache's view");
    const Bench::SPaired same = Bench::Alternate(ours, onePass, rounds);

    size_t i = 0;
    bool gainsRight = true;
    ForEachStroke(project, [&](CStroke& stroke) {
        const double expected = TabLogic::NormalizedGain(levels.average, peaks[i++]);
        gainsRight = gainsRight && std::fabs(stroke.GetParam(kStrokeGain).GetNumber() - expected) < 1e-9;
    });
    Bench::Check(gainsRight, "every gain is the mean peak over its own within +-9 dB");
    Bench::Check(std::fabs(project.GetGain() - double(levels.loudest / levels.average)) < 1e-6,
                 "the instrument gain is the loudest peak over the mean");
    Bench::Check(cache.GetEntries().size() == 1472, "all 1472 strokes stay in the cache");
    std::printf("  (peak sum %.1f)\n", sink);
    Bench::Line("normalise 1472 cached strokes", r, "peaks read", 1.2, "ms", 1e3);
    Bench::Line("normalise against its own peak reading", same, "one-pass read", 0, "ms", 1e3);
    return 0;
}
