// Times the import page's run by name (AddFiles: filter, sort, one change scope, progress,
// texts, application state) against the bare import list of the same settings over the same
// 1472 short WAV files, one per key and sample slot, named by note. Alternating rounds (median
// and spread); both must make the same number of samples. Also reports the share of the run's
// time spent in its progress updates (where the program yields to the event loop).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/init.h>

#include "import/ImportList.h"
#include "project/Project.h"
#include "src/framework/Limits.h"
#include "project/ProjectManager.h"
#include "project/SyncHandler.h"
#include "project/SyncScope.h"
#include "src/framework/NoteNames.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/logic/ImportRun.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

class CNoView : public Project::IView {
public:
    void OnSync(Project::CProject&, const Project::CSyncInfo&) override {}
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
};

// The run with its progress updates timed.
class CTimedRun : public ImportRun::CImportRun {
public:
    bool OnImportProgress(int32_t percent) override
    {
        const auto t0 = Clock::now();
        const bool go = ImportRun::CImportRun::OnImportProgress(percent);
        m_progressMs += Ms(t0, Clock::now());
        return go;
    }
    double m_progressMs = 0.0;
};

int StrokeCount(const Project::CProject& project) { return int(project.GetStrokeCount()); }

double TimePage(const wxArrayString& files, int& strokes, double& progressShare)
{
    CNoView view;
    Project::CProjectManager manager(&view);
    CTimedRun run;
    const auto t0 = Clock::now();
    run.AddFiles(files, false);
    const double ms = Ms(t0, Clock::now());
    strokes = StrokeCount(manager.GetProject());
    progressShare = ms > 0 ? run.m_progressMs / ms : 0.0;
    return ms;
}

double TimeList(const wxArrayString& files, int& strokes)
{
    Project::CProject project;
    const auto t0 = Clock::now();
    wxArrayString sorted = ImportRun::FilterAudioFiles(files);
    std::sort(sorted.begin(), sorted.end());
    {
        Project::CSyncScope scope(project, 0);
        ImportList(ImportRun::ByNameSettings(false)).AddFiles(sorted, project);
    }
    const double ms = Ms(t0, Clock::now());
    strokes = StrokeCount(project);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    Progress::CProgress::Create();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vask-bench-import-page";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path one = dir / "one.wav";
    if (std::system(("sox -q -n -r 44100 -b 16 -c 1 \"" + one.string() + "\" synth 0.05 sine 440").c_str()) != 0) {
        std::fprintf(stderr, "sox could not make the note\n");
        return 1;
    }
    // A full zone of takes on each key from F0 to C8: the most strokes a project takes.
    wxArrayString files;
    for (int key = CLimits::kLowKey; key <= CLimits::kHighKey; ++key) {
        for (int take = 0; take < CLimits::kMaxStrokesPerZone; ++take) {
            wxString name = wxString::Format("Take%02d ", take);
            name += NoteNameFromNumber(key);
            name += ".wav";
            const std::filesystem::path copy = dir / name.ToStdString();
            std::filesystem::create_hard_link(one, copy);
            files.Add(wxString::FromUTF8(copy.string()));
        }
    }
    std::vector<double> page, list, shares;
    int pageStrokes = 0, listStrokes = 0;
    for (int round = 0; round < kRounds; ++round) {
        double share = 0.0;
        if (round % 2 == 0) {
            page.push_back(TimePage(files, pageStrokes, share));
            list.push_back(TimeList(files, listStrokes));
        } else {
            list.push_back(TimeList(files, listStrokes));
            page.push_back(TimePage(files, pageStrokes, share));
        }
        shares.push_back(share);
    }
    std::filesystem::remove_all(dir);
    if (pageStrokes != listStrokes || pageStrokes == 0) {
        std::fprintf(stderr, "check failed: the page made %d samples, the list %d\n", pageStrokes, listStrokes);
        return 1;
    }
    const double p = Median(page), l = Median(list);
    std::printf("import page run by name, %zu files: %.1f ms [%.1f..%.1f]; bare import list %.1f ms [%.1f..%.1f]; "
                "ratio %.3f (aim <= 1.05); progress updates %.1f%% of the run\n",
                files.size(), p, *std::min_element(page.begin(), page.end()), *std::max_element(page.begin(), page.end()),
                l, *std::min_element(list.begin(), list.end()), *std::max_element(list.begin(), list.end()), p / l,
                100.0 * Median(shares));
    return 0;
}
