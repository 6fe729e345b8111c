// Times an undo push (difference and copy), the open and the save of the largest project (92
// zones of 16 strokes, one audio file per stroke), and measures the heap held by 60 snapshots.
// Usage: project_manager_bench FOLDER [ROUNDS]. FOLDER receives the audio and project files.

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include "bench/project/LargestProject.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/UndoManager.h"

using namespace Project;
using ProjectBench::Median;
using ProjectBench::TimeMs;

namespace {

void WriteWav(const wxString& path)
{
    static const unsigned char header[44] = {'R', 'I', 'F', 'F', 36 + 64, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't',
                                             ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0,
                                             2, 0, 16, 0, 'd', 'a', 't', 'a', 64, 0, 0, 0};
    FILE* f = std::fopen(path.utf8_string().c_str(), "wb");
    if (f) {
        std::fwrite(header, 1, sizeof header, f);
        static const unsigned char zeros[64] = {};
        std::fwrite(zeros, 1, sizeof zeros, f);
        std::fclose(f);
    }
}

// The largest project, markers in order, audio files written into the folder.
void FillLargest(CProject& project, const wxString& folder)
{
    const auto pathOf = [&folder](int key, int s) {
        const wxString path = wxString::Format("%s/k%03d_l%02d.wav", folder, key, s);
        WriteWav(path);
        return path;
    };
    ProjectBench::FillLargest(project, pathOf, [](CStroke& stroke, int s) {
        const std::pair<int, double> values[] = {{kStrokeStart, 100},     {kStrokeStartSecondary, 1000},
                                                 {kStrokeLoopStart, 2000}, {kStrokeLoopLengthLong, 500},
                                                 {kStrokeStop, 3000},      {kStrokeEnd, 4000}};
        for (const auto& [id, v] : values) {
            stroke.SetParamRaw(id, CParamValue::Real(v));
        }
        stroke.SetParamRaw(kStrokeIsEnabled, CParamValue::Flag(s == 0));
    });
}

void Flush()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance()) {
        app->ProcessPendingEvents();
    }
}

// A saved project's text without its date lines (a save stamps the time).
std::string WithoutDates(const wxString& path)
{
    std::ifstream in(path.utf8_string());
    std::string text, line;
    while (std::getline(in, line)) {
        if (line.find("Date = ") == std::string::npos) {
            text += line;
            text += '\n';
        }
    }
    return text;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: project_manager_bench FOLDER [ROUNDS]\n");
        return 2;
    }
    const wxString folder = wxString::FromUTF8(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const wxString path = folder + "/Largest.vsmpproj";

    CUndoManager::Create();
    CProjectManager manager(nullptr);
    FillLargest(manager.GetProject(), folder);
    if (manager.SaveToPath(path, false, CProjectManager::kModeSave) != 0) {
        std::fprintf(stderr, "project_manager_bench: cannot write %s\n", path.utf8_string().c_str());
        return 1;
    }

    // Every timed open is checked: the project it opened holds every stroke and media file,
    // and the media files are found beside the project.
    std::vector<double> opens;
    int whole = 0;
    for (int i = 0; i < rounds; ++i) {
        int rc = -1;
        opens.push_back(TimeMs([&] { rc = manager.OpenProject(path); }));
        Flush();
        const CProject& opened = manager.GetProject();
        const bool found = std::all_of(opened.MediaFileBegin(), opened.MediaFileEnd(),
                                       [](const auto& media) { return wxFileExists(media->GetFullName()); });
        whole += rc == 0 && opened.GetName() == path && opened.GetStrokeCount() == ProjectBench::kStrokes &&
                 opened.GetMediaFileCount() == ProjectBench::kStrokes && found;
    }
    CProject& project = manager.GetProject();

    // The save the program runs on its GUI thread (Ctrl+S, and after a generate): each timed save
    // must succeed and write the same project as the first, dates aside.
    std::vector<double> saves;
    int savesSame = 0;
    const wxString copyPath = folder + "/Saved.vsmpproj";
    const std::string firstBytes = WithoutDates(path);
    for (int i = 0; i < rounds; ++i) {
        int rc = -1;
        saves.push_back(TimeMs([&] { rc = manager.SaveToPath(copyPath, false, CProjectManager::kModeSave); }));
        Flush();
        savesSame += rc == 0 && WithoutDates(copyPath) == firstBytes;
    }

    // One undo push: the difference from the newest snapshot, then a copy.
    CUndoManager& undo = *CUndoManager::Get();
    project.FocusStroke((*(*project.GetZoneBegin())->StrokeBegin())->GetId(), false);
    Flush();
    undo.Clear();
    undo.Reset();
    // The first 30 pushes fill the stack (fresh memory); the timed ones run on a full stack,
    // each dropping the oldest snapshot, as in a long editing session.
    std::vector<double> fills, pushes;
    CStroke& stroke = **(*project.GetZoneBegin())->StrokeBegin();
    for (int i = 0; i < CUndoStack::kLimit + std::max(rounds, 15); ++i) {
        project.SetStrokeParam(stroke, kStrokeGain, CParamValue::Real(0.5 + 0.01 * (i % 40)), EStrokeSet::kPlain);
        CSyncInfo info;
        info.Add(CSyncItem::Stroke(stroke.GetId(), kStrokeGain));
        const double ms = TimeMs([&] { undo.OnProjectSync(project, info); });
        (i < CUndoStack::kLimit ? fills : pushes).push_back(ms);
        Flush();
    }
    const bool stored = undo.GetUndoCount() == CUndoStack::kLimit;
    undo.Clear();

    // The two halves of a push on their own.
    std::unique_ptr<CProject> other(project.Clone());
    std::vector<double> diffs, clones;
    for (int i = 0; i < rounds; ++i) {
        CSyncInfo info;
        diffs.push_back(TimeMs([&] { other->Diff(project, info); }));
        clones.push_back(TimeMs([&] { std::unique_ptr<CProject> copy(project.Clone()); }));
    }
    other.reset();

    // The heap held by 60 snapshots (both stacks full).
    const size_t before = HeapInUse();
    std::vector<std::unique_ptr<CProject>> snapshots;
    for (int i = 0; i < 60; ++i) {
        snapshots.emplace_back(project.Clone());
    }
    const double snapshotMb = double(HeapInUse() - before) / (1024.0 * 1024.0);
    snapshots.clear();
    CUndoManager::Destroy();

    std::printf("open_ms %.2f\nundo_push_ms %.3f\nundo_fill_ms %.3f\ndiff_ms %.3f\nclone_ms %.3f\n"
                "snapshots60_mb %.1f\nstack_full %d\n",
                Median(opens), Median(pushes), Median(fills), Median(diffs), Median(clones), snapshotMb, stored ? 1 : 0);
    std::printf("opens %zu\nopens_whole %d\nstrokes_expected %d\nstrokes_opened %d\nmedia_opened %d\n", opens.size(), whole,
                ProjectBench::kStrokes, int(project.GetStrokeCount()), int(project.GetMediaFileCount()));
    std::printf("save_ms %.2f\nsave_spread %.2f %.2f %zu\nsaves_same %d\n", Median(saves),
                *std::min_element(saves.begin(), saves.end()), *std::max_element(saves.begin(), saves.end()),
                saves.size(), savesSame);
    std::printf("undo_push_spread %.3f %.3f %zu\nopen_spread %.2f %.2f %zu\n",
                *std::min_element(pushes.begin(), pushes.end()), *std::max_element(pushes.begin(), pushes.end()),
                pushes.size(), *std::min_element(opens.begin(), opens.end()),
                *std::max_element(opens.begin(), opens.end()), opens.size());
    return 0;
}
