// Opens the largest project (92 zones of 16 strokes, one audio file per stroke) as a dropped
// or command-line file through the running program's main frame (the close step, the
// status texts and the progress panel's yields included), side by side with the project
// manager's own open of the same file, in alternating rounds.
// Usage: open_bench FOLDER ROUNDS (under a display). FOLDER receives the audio and project files.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/string.h>

#include "bench/project/LargestProject.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"

namespace {

// A 16-bit mono WAV file of 32 silent frames.
void WriteWav(const wxString& path)
{
    static const unsigned char header[44] = {'R', 'I', 'F', 'F', 36 + 64, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't',
                                             ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0,
                                             2, 0, 16, 0, 'd', 'a', 't', 'a', 64, 0, 0, 0};
    static const unsigned char zeros[64] = {};
    if (FILE* f = std::fopen(path.utf8_string().c_str(), "wb")) {
        std::fwrite(header, 1, sizeof header, f);
        std::fwrite(zeros, 1, sizeof zeros, f);
        std::fclose(f);
    }
}

bool Whole(const Project::CProject& project)
{
    return project.GetStrokeCount() == ProjectBench::kStrokes && project.GetMediaFileCount() == ProjectBench::kStrokes;
}

}  // namespace

// The program, started as usual; the benchmark runs once the frame is up, then closes it.
class COpenBenchApp : public CApp {
public:
    bool OnInit() override
    {
        // Two arguments: the program itself opens nothing.
        if (argc != 3) {
            std::fprintf(stderr, "usage: open_bench FOLDER ROUNDS\n");
            m_status = 2;
            return false;
        }
        const wxString folder = argv[1];
        const int rounds = std::max(1, std::atoi(argv[2].utf8_string().c_str()));
        if (!CApp::OnInit())
            return false;
        CMainFrame* frame = GetMainFrame();
        m_status = frame ? Run(*frame, folder, rounds) : 1;
        if (frame)
            frame->Close(true);
        return true;
    }
    int OnExit() override
    {
        CApp::OnExit();
        return m_status;
    }
    int OnRun() override
    {
        CApp::OnRun();
        return m_status;
    }

private:
    static int Run(CMainFrame& frame, const wxString& folder, int rounds)
    {
        Project::CProjectManager* manager = frame.GetProjectManager();
        if (!manager)
            return 1;
        const wxString path = folder + "/Largest.vsmpproj";
        ProjectBench::FillLargest(
            manager->GetProject(),
            [&folder](int key, int layer) {
                const wxString media = wxString::Format("%s/k%03d_l%02d.wav", folder, key, layer);
                WriteWav(media);
                return media;
            },
            [](Project::CStroke&, int) {});
        if (manager->SaveToPath(path, false, Project::CProjectManager::kModeSave) != 0) {
            std::fprintf(stderr, "FAILED: check failed: cannot write %s\n", path.utf8_string().c_str());
            return 1;
        }
        // From here on it is a stored project of the user's, which a close does not ask about.
        if (manager->OpenProject(path) != 0 || !manager->HasUserFileName()) {
            std::fprintf(stderr, "FAILED: check failed: %s does not open as the user's file\n", path.utf8_string().c_str());
            return 1;
        }
        std::vector<double> dropped;
        std::vector<double> direct;
        bool kept = true;
        for (int r = 0; r < rounds + 1; ++r) {
            // Alternating which goes first; the first pair warms the caches and is not counted.
            bool opened = false;
            double d = 0;
            double m = 0;
            // The open's checks may mark the project changed; the close step must not ask.
            const auto viaFrame = [&] {
                manager->GetProject().SetModified(false);
                d = ProjectBench::TimeMs([&] { opened = frame.OpenDroppedFile(path); });
            };
            const auto viaManager = [&] { m = ProjectBench::TimeMs([&] { manager->OpenProject(path); }); };
            if (r % 2) {
                viaManager();
                kept = kept && Whole(manager->GetProject());
                viaFrame();
            } else {
                viaFrame();
                kept = kept && opened && Whole(manager->GetProject());
                viaManager();
            }
            kept = kept && Whole(manager->GetProject());
            manager->GetProject().SetModified(false);
            if (r > 0) {
                dropped.push_back(d);
                direct.push_back(m);
            }
        }
        if (!kept) {
            std::fprintf(stderr, "FAILED: check failed: an open lost strokes or media files\n");
            return 1;
        }
        std::printf("  check every open kept the %d strokes and media files: ok\n", ProjectBench::kStrokes);
        const double d = ProjectBench::Median(dropped);
        const double m = ProjectBench::Median(direct);
        std::vector<double> ratios;
        for (size_t i = 0; i < dropped.size(); ++i)
            ratios.push_back(direct[i] > 0 ? dropped[i] / direct[i] : 0.0);
        const double ratio = ProjectBench::Median(ratios);
        std::printf("open largest project, %d rounds: main frame %.2f ms | project manager %.2f ms | ratio %.2fx "
                    "(aim <= 1.1x: %s)\n",
                    rounds, d, m, ratio, ratio <= 1.1 ? "met" : "NOT met");
        return 0;
    }

    int m_status = 0;
};

wxIMPLEMENT_APP(COpenBenchApp);
