// Timing program for generating an instrument, run by bench/codec_jobs/run.sh next to
// flac and sox:
//   codec_jobs_bench OUTDIR THREADS IN.wav...
//   codec_jobs_bench --write-project PROJECT IN.wav...   (the same project, saved for
//   timing `vask-tool codec generate` from outside)
// builds a project with one stroke per WAV, renders it into encoder input (serial, as the
// GUI thread does) and runs the encode jobs on THREADS workers (0: every core), then
// again on one worker. Prints "render S", "jobs S", "jobs1 S" (start to report) and
// "strokejobs S", "strokejobs1 S" (start to the last stroke's end, before the serial file
// write) in seconds.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <algorithm>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "audio/StrokeCache.h"
#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"
#include "codec/Project2Struct.h"
#include "kivo/codec/util/EncodeBundle.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Stroke.h"

namespace {

using Clock = std::chrono::steady_clock;

using Bench::Seconds;

// Notes when the last stroke job has ended (100 percent), before the file is written.
class CListener : public Kivo::Codec::Util::INotifyEncode, public Kivo::Codec::Util::IProgress {
public:
    explicit CListener(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnEncodeFinished(int32_t result) override
    {
        m_result = result;
        m_loop.Exit(0);
    }
    void OnPercent(uint32_t percent) override
    {
        if (percent == 100)
            m_strokesDone = Clock::now();
    }
    void OnText(const std::string&) override {}
    void OnDetail(const std::string&) override {}
    int32_t m_result = -100;
    Clock::time_point m_strokesDone;

private:
    wxEventLoopBase& m_loop;
};

struct STimes {
    double whole = 1e9;    // Start to the report
    double strokes = 1e9;  // Start to the last stroke job's end
};

// The encode jobs on `threads` workers; false when the encode failed.
bool RunJobs(const Codec::CodecVersion& version, const wxString& target, Codec::CProject2Struct& input, int threads,
             STimes& best)
{
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    CListener listener(*loop);
    Kivo::Codec::Util::CEncodeBundle bundle(version, target, &listener, &listener);
    bundle.SetMaxThreads(threads);
    const auto t0 = Clock::now();
    if (bundle.Start(input.GetSmpFile(), input.GetItems()) != 0)
        return false;
    loop->Run();
    best.whole = std::min(best.whole, Seconds(t0));
    best.strokes = std::min(best.strokes, std::chrono::duration<double>(listener.m_strokesDone - t0).count());
    return listener.m_result == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: codec_jobs_bench OUTDIR THREADS IN.wav...\n");
        return 2;
    }
    wxInitializer init(argc, argv);
    const wxString out = wxString::FromUTF8(argv[1]);
    const bool writeProject = std::string(argv[1]) == "--write-project";
    const int threads = std::atoi(argv[2]);
    Project::CProject project;
    int key = 30;
    for (int i = 3; i < argc; ++i) {
        const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(argv[i])));
        const double frames = 44100.0 * 5;
        if (project.CreateStroke(media, 0.5, key++, 0, 0.0, frames, -1.0, -1.0, false, -1.0, -1.0, true,
                                 Project::ESearch::kUp, true) < 0) {
            std::fprintf(stderr, "cannot add %s\n", argv[i]);
            return 1;
        }
    }
    if (writeProject)
        return Project::WriteProjectFile(wxString::FromUTF8(argv[2]), project) == 0 ? 0 : 1;
    const Codec::CodecVersion& version = Codec::GetCodecVersion(Codec::GetCodecVersionList(), 4);
    const Codec::EncodeOutputNames names(version, out + "/Bench_Inst_Jobs");
    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    Codec::CProject2Struct input(version, project, nullptr, &cache);
    auto t0 = Clock::now();
    if (input.Convert(names) != 0)
        return 1;
    std::printf("render %.4f\n", Seconds(t0));
    // Best of three for each pool size: the machine may be shared.
    STimes all, one;
    for (int run = 0; run < 3; ++run) {
        if (!RunJobs(version, names.GetFileName(), input, threads, all) ||
            !RunJobs(version, names.GetFileName(), input, 1, one)) {
            std::fprintf(stderr, "encode failed\n");
            return 1;
        }
    }
    std::printf("jobs %.4f\njobs1 %.4f\nstrokejobs %.4f\nstrokejobs1 %.4f\nstrokes %zu\n", all.whole, one.whole,
                all.strokes, one.strokes, input.GetItems().size());
    input.GetItems().clear();
    return 0;
}
