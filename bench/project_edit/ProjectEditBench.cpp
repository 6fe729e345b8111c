// Times the undo cost per edit (Clone + Diff of the largest project: 92 zones of 16
// strokes) and SelectAll delivered to five views. Usage: project_edit_bench [ROUNDS].
// Prints "name median_ms min_ms max_ms" lines. Checks: every clone's Diff against the
// project is empty, a Diff against a changed clone is not, and every SelectAll selects
// all 1,472 strokes and reaches all five views.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "bench/project/LargestProject.h"
#include "project/Project.h"

using namespace Project;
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
    bool empty = true;
    std::unique_ptr<CProject> copy;
    for (int i = 0; i < rounds; ++i) {
        CSyncInfo info;
        clone.push_back(TimeMs([&] { copy.reset(project->Clone()); }));
        diff.push_back(TimeMs([&] { project->Diff(*copy, info); }));
        both.push_back(clone.back() + diff.back());
        empty = empty && info.GetItems().empty();
    }
    // The Diff must see a change: one stroke's gain in the last clone.
    size_t changed = 0;
    {
        CStroke& stroke = **(**copy->GetZoneBegin()).StrokeBegin();
        copy->SetStrokeParam(stroke, kStrokeGain, CParamValue::Real(-6.5), EStrokeSet::kPlain);
        CSyncInfo info;
        project->Diff(*copy, info);
        changed = info.GetItems().size();
    }

    CCountingView views[5];
    for (CCountingView& view : views)
        project->AddView(&view);
    std::vector<double> select;
    bool selected = true, seen = true;
    for (int i = 0; i < rounds; ++i) {
        project->ClearSelection();
        if (app)
            app->ProcessPendingEvents();
        long before[5];
        for (int v = 0; v < 5; ++v)
            before[v] = views[v].m_seen;
        select.push_back(TimeMs([&] {
            project->SelectAll();
            if (app)
                app->ProcessPendingEvents();
        }));
        selected = selected && project->GetSelection(ESelection::kStrokes).size() == 1472;
        for (int v = 0; v < 5; ++v)
            seen = seen && views[v].m_seen > before[v];
    }
    for (CCountingView& view : views)
        project->RemoveView(&view);

    Bench::Check(project->GetStrokeCount() == 1472, "the project holds 1472 strokes");
    Bench::Check(empty, "every clone's Diff against the project is empty");
    Bench::Check(changed > 0, "a Diff against a changed clone reports the change");
    Bench::Check(selected && seen, "every SelectAll selected all 1472 strokes and reached all five views");
    for (const auto& [name, values] : {std::pair<const char*, const std::vector<double>*>{"clone_ms", &clone},
                                       {"diff_ms", &diff},
                                       {"clone_diff_ms", &both},
                                       {"select_all_5_views_ms", &select}}) {
        const Bench::SStats st = Bench::Stats(*values);
        std::printf("%s %.3f %.3f %.3f\n", name, st.median, st.min, st.max);
    }
    return 0;
}
