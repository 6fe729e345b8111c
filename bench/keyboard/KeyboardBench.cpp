// Times, side by side in one run:
//  - DrawAll of a 92-zone project with a focused zone of 16 samples, hover and marks set,
//    into a 1400 x 200 back buffer, and the blit of that buffer to a window (the floor of
//    every paint); aim <= 5 ms per DrawAll;
//  - one preview step (a move of three selected zones, on a project of 1472 strokes)
//    against CProject::Clone of the same project (aim <= 1.5x: the step is one clone and
//    one layout rebuild).
// Checks: the picture is not empty and the preview shows the moved zones.
#include <cstdio>
#include <memory>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>

#include "bench/BenchTiming.h"
#include "keyboard/Engine.h"
#include "keyboard/KeyboardPanelBase.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "widgets/Theme.h"

namespace {

constexpr int kRounds = 9;
constexpr int kDraws = 50;
constexpr int kWidth = 1400;
constexpr int kHeight = 200;

// One zone per key from F0 to C8, 16 strokes each.
void FillProject(Project::CProject& project)
{
    const int media = project.AddMediaFile(Project::CMediaFile("/nonexistent/bench.wav", 48000));
    for (int key = 17; key <= 108; ++key) {
        for (int i = 0; i < 16; ++i) {
            Project::CStroke stroke;
            stroke.SetParam(Project::kStrokeFileID, Project::CParamValue::Int(media));
            stroke.SetParam(Project::kStrokeIsEnabled, Project::CParamValue::Flag(true));
            stroke.SetParam(Project::kStrokeStrength, Project::CParamValue::Int(i));
            project.AddStrokeAndUpdate(key, stroke, true);
        }
    }
    for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it) {
        const int root = Kbd::ZoneRootKey(**it);
        (*it)->SetParam(Project::kZoneBtmNote, Project::CParamValue::Int(root));
        (*it)->SetParam(Project::kZoneTopNote, Project::CParamValue::Int(root));
    }
    project.FocusNote(60, false);
}

void BenchDraw(wxWindow* window, Kbd::CEngine& engine, Project::CProject& project)
{
    Kbd::CKeyboardPanelBase panel(engine);
    Kbd::SKeyMetrics m;
    Kbd::SSize size;
    for (int i = 0; i < 3 && panel.FitToWidth(Kbd::SSize{kWidth, kHeight}, m, size); ++i)
        panel.ApplyMetrics(m);
    engine.BuildLayout(project);
    panel.SetHoverKey(64);
    panel.SetMarkKey(62);
    panel.SetHoverStroke(3, true);
    panel.SetModifierMark(2, Kbd::SPoint{700, 60});
    engine.SetKeyPressed(65, true);
    engine.SetKeyMarked(67, true);
    wxBitmap buffer(kWidth, kHeight, 24);
    auto draw = [&] {
        wxMemoryDC dc(buffer);
        panel.Draw(dc, kWidth, kHeight);
    };
    auto blit = [&] {
        wxMemoryDC source(buffer);
        wxClientDC target(window);
        target.Blit(0, 0, kWidth, kHeight, &source, 0, 0);
    };
    draw();
    const wxImage image = buffer.ConvertToImage();
    Bench::Check(image.GetRed(kWidth / 2, kHeight / 2) != image.GetRed(0, 0) ||
                     image.GetGreen(kWidth / 2, kHeight / 2) != image.GetGreen(0, 0),
                 "the picture holds keys");
    Kbd::SSampleButtonRow row;
    Bench::Check(panel.GetGeometry().GetSampleButtons(engine.GetActiveLayout(), row) && row.count == 16,
                 "the focused zone shows 16 sample buttons");
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            return Bench::Time([&] {
                for (int i = 0; i < kDraws; ++i)
                    draw();
            });
        },
        [&] {
            return Bench::Time([&] {
                for (int i = 0; i < kDraws; ++i)
                    blit();
            });
        },
        kRounds);
    Bench::Line("DrawAll 1400x200, 92 zones x 50", r, "blit of the buffer x 50", -1);
    const double each = Bench::Stats(r.ours).median * 1e3 / kDraws;
    std::printf("  DrawAll %.3f ms each (aim <= 5 ms: %s), blit %.3f ms each\n", each, each <= 5.0 ? "met" : "NOT met",
                Bench::Stats(r.peer).median * 1e3 / kDraws);
}

void BenchPreview(Kbd::CEngine& engine, Project::CProject& project)
{
    for (int root : {60, 61, 62})
        project.Select(Project::ESelection::kZones, project.GetZoneByRootKey(root)->GetId());
    Bench::Check(project.GetStrokeCount() == 1472, "the project holds 1472 strokes");
    engine.PreviewEdit(Kbd::EPreviewOp::kMove, Kbd::EPreviewSubject::kZoneHeader, 45);
    Bench::Check(engine.GetActiveLayoutIndex() == 1 && engine.GetActiveLayout().GetHighlightKey() == 45,
                 "the preview shows the move");
    const Bench::SPaired r = Bench::Alternate(
        [&] { return Bench::Time([&] { engine.PreviewEdit(Kbd::EPreviewOp::kMove, Kbd::EPreviewSubject::kZoneHeader, 45); }); },
        [&] { return Bench::Time([&] { std::unique_ptr<Project::CProject> clone(project.Clone()); }); }, kRounds);
    Bench::Line("preview step, 1472 strokes, 3 selected zones", r, "CProject::Clone", 1.5);
    engine.ClearPreview();
}

}  // namespace

class CBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        auto* theme = new Widgets::CTheme;
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(kWidth + 40, kHeight + 60));
        auto* panel = new wxPanel(frame);
        frame->Show();
        {
            Project::CProjectManager manager(nullptr);
            Kbd::CEngine* engine = Kbd::CEngine::Create(nullptr);
            FillProject(manager.GetProject());
            BenchDraw(panel, *engine, manager.GetProject());
            BenchPreview(*engine, manager.GetProject());
            Kbd::CEngine::Destroy();
        }
        frame->Destroy();
        delete theme;
        return false;
    }
};

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    // OnInit runs the benchmarks and answers false: there is no main loop to enter.
    wxEntry(argc, argv);
    return 0;
}
