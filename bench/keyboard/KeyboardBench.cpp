// Times, side by side in one run:
//  - DrawAll of a 92-zone project with a focused zone of 16 samples, hover and marks set,
//    into a 1400 x 200 back buffer, and the blit of that buffer to a window (the floor of
//    every paint); aim <= 5 ms per DrawAll; and DrawAll with a key pressed or released
//    before each, so the kept picture of the keys is drawn again every time;
//  - one preview step (a move of three selected zones, on a project of the most strokes it takes)
//    against CProject::Clone of the same project (aim <= 1.5x), both where the full
//    keyboard refuses the move (the step previews the removal) and onto free keys; and
//    the keyboard's own share of a step (clone and layout rebuild, no edit). The steps
//    edit the engine's kept copy of the project, made equal to it again at every step, as
//    in a drag; the first step after a project change makes a new clone.
//  - the hit test of one idle mouse move (budget 20 us);
//  - one header drag step onto a new key with three selected zones (one trial clone and one
//    preview) against two CProject::Clone (aim <= 1.2x), alternating with a key where the
//    move is refused and again between two free blocks; a repeated step on the same key
//    with the same modifiers makes no trial (counted).
// Checks: the picture is not empty and equals drawing every key, and the preview shows the
// moved zones.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
#include "keyboard/PanelController.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "src/framework/Limits.h"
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
    for (int key = CLimits::kLowKey; key <= CLimits::kHighKey; ++key) {
        for (int i = 0; i < CLimits::kMaxStrokesPerZone; ++i) {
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
    // The kept keys against drawing every key, both over the background.
    const auto picture = [&](bool kept) {
        panel.GetGeometry().SetKeyBedCache(kept);
        wxMemoryDC dc(buffer);
        dc.SetBackground(wxBrush(Widgets::CTheme::GetColour(7)));
        dc.Clear();
        panel.Draw(dc, kWidth, kHeight);
        dc.SelectObject(wxNullBitmap);
        return buffer.ConvertToImage();
    };
    const wxImage every = picture(false);
    const wxImage kept = picture(true);
    Bench::Check(std::equal(every.GetData(), every.GetData() + kWidth * kHeight * 3, kept.GetData()),
                 "the kept keys give the picture of drawing every key");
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

    // A key pressed or released before every draw: the kept keys are drawn again each time.
    bool down = false;
    const Bench::SPaired changed = Bench::Alternate(
        [&] {
            return Bench::Time([&] {
                for (int i = 0; i < kDraws; ++i) {
                    down = !down;
                    engine.SetKeyPressed(70, down);
                    draw();
                }
            });
        },
        [&] {
            return Bench::Time([&] {
                for (int i = 0; i < kDraws; ++i)
                    blit();
            });
        },
        kRounds);
    Bench::Line("DrawAll, a key pressed or released before each, x 50", changed, "blit of the buffer x 50", -1);
    std::printf("  DrawAll with one key drawn again %.3f ms each\n", Bench::Stats(changed.ours).median * 1e3 / kDraws);
    engine.SetKeyPressed(70, true);
    draw();
    const wxImage everyAfter = picture(false);
    const wxImage keptAfter = picture(true);
    Bench::Check(std::equal(everyAfter.GetData(), everyAfter.GetData() + kWidth * kHeight * 3, keptAfter.GetData()),
                 "after the presses the kept keys still give the picture of drawing every key");
    engine.SetKeyPressed(70, false);

    // Every key pressed or released before each draw: the whole key bed is drawn again.
    const Bench::SPaired all = Bench::Alternate(
        [&] {
            return Bench::Time([&] {
                for (int i = 0; i < kDraws; ++i) {
                    down = !down;
                    engine.SetAllKeysPressed(down);
                    draw();
                }
            });
        },
        [&] {
            return Bench::Time([&] {
                for (int i = 0; i < kDraws; ++i)
                    blit();
            });
        },
        kRounds);
    Bench::Line("DrawAll, all keys pressed or released before each, x 50", all, "blit of the buffer x 50", -1);
    std::printf("  DrawAll with every key drawn again %.3f ms each\n", Bench::Stats(all.ours).median * 1e3 / kDraws);
    engine.SetAllKeysPressed(false);
}

// One preview step against a clone of the same project, paired round by round.
void PreviewLine(const char* what, Kbd::CEngine& engine, Project::CProject& project, int target, double aim)
{
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            return Bench::Time([&] { engine.PreviewEdit(Kbd::EPreviewOp::kMove, Kbd::EPreviewSubject::kZoneHeader, target); });
        },
        [&] { return Bench::Time([&] { std::unique_ptr<Project::CProject> clone(project.Clone()); }); }, kRounds);
    Bench::Line(what, r, "CProject::Clone", aim, "ms", 1e3);
    engine.ClearPreview();
}

void BenchPreview(Kbd::CEngine& engine, Project::CProject& project)
{
    for (int root : {60, 61, 62})
        project.Select(Project::ESelection::kZones, project.GetZoneByRootKey(root)->GetId());
    Bench::Check(project.GetStrokeCount() == CLimits::kMaxStrokes, "the project holds the most strokes it takes");
    // Every key holds a full zone: the move is refused and the step previews the removal
    // of the three zones (a second clone and three zone removals).
    engine.PreviewEdit(Kbd::EPreviewOp::kMove, Kbd::EPreviewSubject::kZoneHeader, 45);
    Bench::Check(engine.GetActiveLayoutIndex() == 1 && !engine.GetActiveLayout().GetKeyZone(60).inZone,
                 "the refused move previews the zones removed");
    const std::string refused = "preview step, " + std::to_string(CLimits::kMaxStrokes) + " strokes, 3 zones, refused move";
    PreviewLine(refused.c_str(), engine, project, 45, 1.5);

    // With the three top keys free the move goes through: one clone, the move, one rebuild.
    // Their zones go below the lowest zone, so the project keeps all its strokes.
    bool moved = true;
    for (int root : {106, 107, 108})
        moved = project.MoveZone(root, root - 92, Project::EZoneMove::kTranspose, false, false) && moved;
    Bench::Check(moved && !project.GetZoneByRootKey(106) && !project.GetZoneByRootKey(108) &&
                     project.GetZoneByRootKey(14) && project.GetZoneByRootKey(16),
                 "the three top keys are free");
    Bench::Check(project.GetStrokeCount() == CLimits::kMaxStrokes, "the project still holds the most strokes it takes");
    project.FocusNote(60, false);
    for (int root : {60, 61, 62})
        project.Select(Project::ESelection::kZones, project.GetZoneByRootKey(root)->GetId());
    engine.PreviewEdit(Kbd::EPreviewOp::kMove, Kbd::EPreviewSubject::kZoneHeader, 106);
    Bench::Check(engine.GetActiveLayout().GetKeyZone(106).inZone && engine.GetActiveLayout().GetKeyZone(106).isRoot,
                 "the move onto free keys is previewed");
    PreviewLine("preview step, 3 zones onto free keys", engine, project, 106, 1.5);

    // The keyboard's own share of a step, without the project's edit: the clone and the
    // layout rebuild.
    const Bench::SPaired own = Bench::Alternate(
        [&] {
            return Bench::Time([&] {
                std::unique_ptr<Project::CProject> clone(project.Clone());
                engine.BuildLayout(*clone);
            });
        },
        [&] { return Bench::Time([&] { std::unique_ptr<Project::CProject> clone(project.Clone()); }); }, kRounds);
    Bench::Line("clone + layout rebuild (no edit)", own, "CProject::Clone", -1, "ms", 1e3);
}

// A panel without a window that counts the drop trials.
class CBenchPanel : public Kbd::CPanelController {
public:
    using CPanelController::CPanelController;
    Kbd::SSize PnlGetSize() const override { return Kbd::SSize{kWidth, kHeight}; }
    bool PnlGetMousePosition(Kbd::SPoint&) const override { return false; }
    void PnlCaptureMouse() override {}
    void PnlReleaseMouse() override {}
    bool PnlHasCapture() const override { return false; }
    void PnlSetCursor(int) override {}
    void PnlInvalidate() override {}
    void PnlSendEvent(CPnlKbdEvent&, bool) override {}
    bool CanApplyDrop(bool copy, int object, int key) override
    {
        ++trials;
        return CPanelController::CanApplyDrop(copy, object, key);
    }
    int trials = 0;
};

// Runs after BenchPreview: zones 60..62 selected (focus 60), keys 106..108 free, every stroke the project takes.
void BenchGestures(Kbd::CEngine& engine, Project::CProject& project)
{
    CBenchPanel panel(engine);
    panel.GetGeometry().ComputeShapes();
    engine.BuildLayout(project);

    // Idle hover over points across the whole panel.
    std::vector<Kbd::SPoint> points;
    for (int x = 0; x < kWidth; x += 7)
        points.push_back(Kbd::SPoint{x, (x * 13) % kHeight});
    const Bench::SPaired hover = Bench::Alternate(
        [&] {
            return Bench::Time([&] {
                for (const Kbd::SPoint& p : points)
                    panel.Hover(p);
            });
        },
        [&] { return Bench::Time([] {}); }, kRounds);
    const double perMove = Bench::Stats(hover.ours).median * 1e6 / static_cast<double>(points.size());
    std::printf("  hit test and hover of one mouse move: %.2f us (budget 20 us: %s)\n", perMove,
                perMove <= 20.0 ? "met" : "NOT met");

    // A header drag of the three selected zones, alternating between two keys that each
    // make one trial and one preview.
    const Kbd::SRect bar = panel.GetGeometry().GetZoneBar(60, 60);
    const int y = bar.y + bar.height / 2;
    const Kbd::SPoint start{panel.GetKeyCenterX(60), y};
    panel.Hover(start);
    Bench::Check(panel.GetLastHit().kind == Kbd::kHitHeader, "the drag starts on a header");
    panel.OnLeftDown(start);
    const Kbd::SPoint a{panel.GetKeyCenterX(106), y};
    const Kbd::SPoint b{panel.GetKeyCenterX(61), y};
    const Bench::SPaired step = Bench::Alternate(
        [&] {
            return Bench::Time([&] {
                panel.OnMotion(a);
                panel.OnMotion(b);
            });
        },
        [&] {
            return Bench::Time([&] {
                for (int i = 0; i < 4; ++i)
                    std::unique_ptr<Project::CProject> clone(project.Clone());
            });
        },
        kRounds);
    const std::string what = "header drag step, 3 zones, " + std::to_string(CLimits::kMaxStrokes) + " strokes";
    Bench::Line(what.c_str(), step, "2x CProject::Clone per step", 1.2, "ms", 1e3);
    const int before = panel.trials;
    panel.OnMotion(a);
    const int afterNew = panel.trials;
    for (int i = 0; i < 10; ++i)
        panel.OnMotion(Kbd::SPoint{a.x + (i % 3) - 1, y});
    Bench::Check(afterNew == before + 1, "a new key makes one trial");
    Bench::Check(panel.trials == afterNew, "repeated steps on the same key make no trial");
    std::printf("  trials: new key %d, ten repeated steps %d\n", afterNew - before, panel.trials - afterNew);
    panel.OnCaptureLost();

    // The step above alternates with key 61, where the move is refused and the preview shows
    // the removal (a third clone). Here both keys take the block: with keys 103..105 freed
    // too (their zones go below the keyboard), every step is one trial and one preview.
    bool moved = true;
    for (int root : {103, 104, 105})
        moved = project.MoveZone(root, root - 92, Project::EZoneMove::kTranspose, false, false) && moved;
    project.FocusNote(60, false);
    for (int root : {60, 61, 62})
        project.Select(Project::ESelection::kZones, project.GetZoneByRootKey(root)->GetId());
    Bench::Check(moved && project.GetStrokeCount() == CLimits::kMaxStrokes && !project.GetZoneByRootKey(103) &&
                     !project.GetZoneByRootKey(105),
                 "keys 103..105 are free and the project keeps all its strokes");
    engine.BuildLayout(project);
    panel.Hover(start);
    panel.OnLeftDown(start);
    const Kbd::SPoint c{panel.GetKeyCenterX(103), y};
    const int trialsBefore = panel.trials;
    panel.OnMotion(a);
    panel.OnMotion(c);
    Bench::Check(panel.trials == trialsBefore + 2 && engine.GetActiveLayout().GetKeyZone(103).isRoot,
                 "each free block is tried once and previewed");
    const Bench::SPaired blocks = Bench::Alternate(
        [&] {
            return Bench::Time([&] {
                panel.OnMotion(a);
                panel.OnMotion(c);
            });
        },
        [&] {
            return Bench::Time([&] {
                for (int i = 0; i < 4; ++i)
                    std::unique_ptr<Project::CProject> clone(project.Clone());
            });
        },
        kRounds);
    Bench::Line("header drag step between free blocks", blocks, "2x CProject::Clone per step", 1.2, "ms", 1e3);
    panel.OnCaptureLost();
}

}  // namespace

class CBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxImage::AddHandler(new wxPNGHandler);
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
            BenchGestures(*engine, manager.GetProject());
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
