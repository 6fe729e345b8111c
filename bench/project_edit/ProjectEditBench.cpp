// Times the undo cost per edit (Clone + Diff of the largest project: 92 zones of 16
// strokes) and SelectAll delivered to five views. Usage: project_edit_bench [ROUNDS].
// Prints "name median_ms" lines.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/project/LargestProject.h"
#include "project/Project.h"

using namespace Project;
using ProjectBench::Median;
using ProjectBench::TimeMs;

namespace {

std::unique_ptr<CProject> MakeLargest()
{
    auto project = std::make_unique<CProject>();
    ProjectBench::FillLargest(*project, ProjectBench::SamplePath, [](CStroke& stroke, int s) {
        stroke.SetParamRaw(kStrokeIsEnabled, CParamValue::Flag(s == 0));
    });
    project->FocusNote(60, false);
    return project;
}

// A view that reads what a real one would: the selection and the change items.
class CCountingView : public IView {
public:
    void OnSync(CProject& project, const CSyncInfo& info) override
    {
        m_seen += static_cast<long>(info.GetItems().size() + project.GetSelection(ESelection::kStrokes).size());
    }
    void OnProjectOpen(CProject&) override {}
    void OnProjectClose(CProject&) override {}
    long m_seen = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::unique_ptr<CProject> project = MakeLargest();
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (app)
        app->ProcessPendingEvents();

    std::vector<double> clone, diff, both;
    size_t items = 1;
    for (int i = 0; i < rounds; ++i) {
        std::unique_ptr<CProject> copy;
        CSyncInfo info;
        clone.push_back(TimeMs([&] { copy.reset(project->Clone()); }));
        diff.push_back(TimeMs([&] { project->Diff(*copy, info); }));
        both.push_back(clone.back() + diff.back());
        items = info.GetItems().size();
    }

    CCountingView views[5];
    for (CCountingView& view : views)
        project->AddView(&view);
    std::vector<double> select;
    for (int i = 0; i < rounds; ++i) {
        project->ClearSelection();
        if (app)
            app->ProcessPendingEvents();
        select.push_back(TimeMs([&] {
            project->SelectAll();
            if (app)
                app->ProcessPendingEvents();
        }));
    }
    for (CCountingView& view : views)
        project->RemoveView(&view);

    if (items != 0 || project->GetStrokeCount() != 1472 || views[4].m_seen == 0) {
        std::fprintf(stderr, "unexpected state: %zu diff items, %d strokes\n", items, project->GetStrokeCount());
        return 1;
    }
    std::printf("clone_ms %.3f\n", Median(clone));
    std::printf("diff_ms %.3f\n", Median(diff));
    std::printf("clone_diff_ms %.3f\n", Median(both));
    std::printf("select_all_5_views_ms %.3f\n", Median(select));
    return 0;
}
