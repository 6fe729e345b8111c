// Times an instrument-wide edit (an instrument EQ gain change) on the largest project (92
// zones of 16 strokes) with every stroke in the stroke cache: from the edit until every
// cached stroke has re-read its parameters. Usage: instrument_edit_bench DIR [ROUNDS];
// DIR receives one short WAV file per layer. Prints "name median_ms min_ms max_ms" lines.
// Checks: every edit reached the cache's view, and every stroke stays in the cache. A second
// series repeats the edits with the instrument band switched on (every stroke then changes).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/init.h>

#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "bench/BenchTiming.h"
#include "bench/project/LargestProject.h"
#include "kivo/riff/WaveFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"

using namespace Project;
using ProjectBench::TimeMs;

namespace {

// Half a second of a mono 16-bit tone per layer, shared by the strokes of that layer.
wxString LayerPath(const wxString& dir, int layer)
{
    return wxString::Format("%s/layer%02d.wav", dir, layer);
}

bool WriteLayers(const wxString& dir)
{
    std::vector<int16_t> frames(22050);
    for (int layer = 0; layer < ProjectBench::kLayers; ++layer) {
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * (220.0 + 20.0 * layer) * double(i) / 44100.0));
        Kivo::RIFF::CWaveFile out(LayerPath(dir, layer), 1, 2, 44100, 1);
        if (out.WriteFrames(frames.data(), int32_t(frames.size())) <= 0)
            return false;
    }
    return true;
}

// The view the engine hangs on the project: hands every change to the stroke cache.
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

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: instrument_edit_bench DIR [ROUNDS]\n");
        return 2;
    }
    const wxString dir = wxString::FromUTF8(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    if (!WriteLayers(dir))
        Bench::Fail("the layer files were written");
    CProject project;
    ProjectBench::FillLargest(project, [&](int, int layer) { return LayerPath(dir, layer); },
                              [](CStroke& stroke, int s) {
                                  stroke.SetParamRaw(kStrokeIsEnabled, CParamValue::Flag(s == 0));
                                  stroke.SetParamRaw(kStrokeEnd, CParamValue::Real(22050));
                              });
    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    for (auto zit = project.GetZoneBegin(); zit != project.GetZoneEnd(); ++zit)
        for (auto it = (**zit).StrokeBegin(); it != (**zit).StrokeEnd(); ++it)
            NAudio::LookupStroke(cache, project, **it);
    CCacheView view(cache);
    project.AddView(&view);

    // Edits first .. first + rounds - 1 of a gain that alternates between -3 and 3 dB.
    auto timeEdits = [&](int first) {
        std::vector<double> edit;
        for (int i = first; i < first + rounds; ++i) {
            const double gain = (i % 2) ? 3.0 : -3.0;
            edit.push_back(TimeMs([&] {
                CSyncScope now(project, 1);  // the views are told before the scope ends
                project.SetInstrumentParam(kInstEqMidGain0, CParamValue::Real(gain));
            }));
        }
        return edit;
    };
    // The band is off: every stroke re-reads its equaliser and keeps its rendering.
    const std::vector<double> edit = timeEdits(0);
    Bench::Check(view.m_changes == rounds, "every edit reached the cache's view");
    // (A restart makes the stroke's job the renderer's current one.)
    Bench::Check(cache.GetRenderer().GetCurrent() == -1, "an edit with the band off restarts no stroke");
    // The band on: every edit rebuilds every stroke's equaliser and restarts its rendering.
    Bench::Check(project.GetInstrument().SetParam(kInstEqMidEnable0, CParamValue::Flag(true)),
                 "the instrument band is switched on");
    const std::vector<double> bandOn = timeEdits(rounds);  // goes on from the last gain
    Bench::Check(view.m_changes == 2 * rounds, "every edit with the band on reached the cache's view");
    Bench::Check(cache.GetRenderer().GetCurrent() == int(cache.GetRenderer().GetJobs().size()) - 1,
                 "an edit with the band on restarts the strokes");
    Bench::Check(cache.GetEntries().size() == size_t(project.GetStrokeCount()) && project.GetStrokeCount() == 1472,
                 "all 1472 strokes stay in the cache");
    std::printf("strokes %d\n", project.GetStrokeCount());
    const Bench::SStats st = Bench::Stats(edit);
    std::printf("instrument_eq_edit_ms %.3f %.3f %.3f\n", st.median, st.min, st.max);
    const Bench::SStats on = Bench::Stats(bandOn);
    std::printf("instrument_eq_band_on_edit_ms %.3f %.3f %.3f\n", on.median, on.min, on.max);
    return 0;
}
