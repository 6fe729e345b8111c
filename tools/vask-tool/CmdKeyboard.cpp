// "vask-tool keyboard PROJECT [--width W] [--hit X,Y]": the keyboard's geometry for a project: the
// metrics (fitted to a width when given), the key counts, each zone box with its header
// bar, and the focused zone's sample-button row. Nothing is drawn.
#include <cstdio>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "keyboard/Engine.h"
#include "keyboard/KeyboardPanelBase.h"
#include "keyboard/PanelController.h"
#include "keyboard/PnlKbdEvent.h"
#include "project/ProjectManager.h"
#include "project/FileResult.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tools/vask-tool/Command.h"

namespace {

// Ends without a line break, so the caller can add to the line or close it. A rectangle at 3,4
// that is 10 wide and 20 high prints as "bar 3,4 10x20".
void PrintRect(const char* label, const Kbd::SRect& r)
{
    std::printf("%s %d,%d %dx%d", label, r.x, r.y, r.width, r.height);
}

// A panel without a window, of the size the geometry was given, to answer hit tests.
class CToolPanel : public Kbd::CPanelController {
public:
    using CPanelController::CPanelController;
    // The size is read from this panel's own geometry, which is why Keyboard calls SetPanelSize on
    // it before Hover.
    Kbd::SSize PnlGetSize() const override { return GetGeometry().GetPanelSize(); }
    // Reports no pointer; the point under test reaches the panel only as an argument of Hover and
    // GetHelpTextId.
    bool PnlGetMousePosition(Kbd::SPoint&) const override { return false; }
    void PnlCaptureMouse() override {}
    void PnlReleaseMouse() override {}
    bool PnlHasCapture() const override { return false; }
    void PnlSetCursor(int) override {}
    void PnlInvalidate() override {}
    void PnlSendEvent(CPnlKbdEvent&, bool) override {}
};

// Reads the arguments, loads the project, lays the keyboard out and prints it. Returns 2 for bad
// arguments, 1 when the project can't be read and 0 otherwise.
int Keyboard(const VaskTool::Args& args)
{
    std::string path;
    int width = 0;
    bool hitGiven = false;
    Kbd::SPoint hitPoint;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--hit" && i + 1 < args.size()) {
            // sscanf returns how many numbers it converted: "12,5" gives 2, while "12" or "12;5"
            // gives 1 and is refused.
            if (std::sscanf(args[++i].c_str(), "%d,%d", &hitPoint.x, &hitPoint.y) != 2) {
                std::fprintf(stderr, "keyboard: --hit needs X,Y\n");
                return 2;
            }
            hitGiven = true;
        } else if (args[i] == "--width" && i + 1 < args.size()) {
            // atoi returns 0 for text without a leading number, so such text is refused by the
            // same test as zero and negative widths. A width of 0 therefore keeps its meaning of
            // "not given" further down.
            width = std::atoi(args[++i].c_str());
            if (width <= 0) {
                std::fprintf(stderr, "keyboard: --width needs a positive number\n");
                return 2;
            }
        } else if (path.empty() && args[i].rfind("--", 0) != 0) {
            path = args[i];
        } else {
            // Reached by a second path, an unknown option, or an option that needs a value but is
            // the last word. Clearing the path sends all of these to the usage message below.
            path.clear();
            break;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: vask-tool keyboard PROJECT [--width W] [--hit X,Y]\n");
        return 2;
    }
    // Made absolute while the start folder is still current; after the change of folder below, a
    // relative path would point somewhere else.
    wxFileName in(wxString::FromUTF8(path));
    in.MakeAbsolute();
    // The hit test reads the current project: the manager's.
    Project::CProjectManager manager(nullptr);
    Project::CProject& project = manager.GetProject();
    const wxString cwd = wxGetCwd();
    // During the read, the project's own folder is the working folder, so relative file names
    // resolve against it. The old folder is restored before the result is looked at, so a failed
    // read puts it back too.
    wxSetWorkingDirectory(in.GetPath());
    const int rc = Project::ReadProjectFile(in.GetFullPath(), project);
    wxSetWorkingDirectory(cwd);
    if (rc != Project::kFileOk) {
        std::fprintf(stderr, "keyboard: %s: %s\n", path.c_str(),
                     static_cast<const char*>(Project::GetFileResultText(rc).utf8_str()));
        return 1;
    }

    // Both panels below are built on this engine. The inner block ends their lives before Destroy
    // is called, so keep anything that refers to the engine inside it.
    Kbd::CEngine* engine = Kbd::CEngine::Create(nullptr);
    {
        Kbd::CKeyboardPanelBase panel(*engine);
        Kbd::CKeyGeometry& geometry = panel.GetGeometry();
        geometry.ComputeShapes();
        Kbd::SSize size{0, 0};
        if (width > 0) {
            Kbd::SKeyMetrics m;
            // The left margin follows the bar width of the outlines before: fit until settled.
            for (int i = 0; i < 4 && panel.FitToWidth(Kbd::SSize{width, 0}, m, size); ++i)
                panel.ApplyMetrics(m);
            // The height is the three bands added up: with a header of 20, a bar of 10 and white
            // keys of 100 the panel is 130 high. Without --width this step is skipped and the
            // panel size is not set here.
            geometry.SetPanelSize(Kbd::SSize{width, geometry.GetMetrics().headerHeight +
                                                        geometry.GetMetrics().zoneBarHeight +
                                                        geometry.GetMetrics().whiteKeyHeight});
        }
        // The zone boxes and the sample-button row printed below are read from the layout, so it
        // is built from the project first.
        engine->BuildLayout(project);
        const Kbd::SKeyMetrics& m = geometry.GetMetrics();
        std::printf("metrics: left %d header %d bar %d white %dx%d black %d label %d\n", m.leftMargin,
                    m.headerHeight, m.zoneBarHeight, m.whiteKeyWidth, m.whiteKeyHeight, m.blackKeyHeight,
                    m.labelHeight);
        int white = 0;
        int black = 0;
        // The bracketed choice yields one of the two counters itself, and the 1 is added to that
        // one. Kind 1 counts as black and every other kind as white. Both end notes are included,
        // so notes 48 to 72 make 25 keys.
        for (int key = panel.GetLowNote(); key <= panel.GetHighNote(); ++key)
            (engine->GetKeyInfo(key).kind == 1 ? black : white) += 1;
        std::printf("keys: %s to %s, %d white, %d black, x %d to %d\n", Kbd::KeyName(panel.GetLowNote()).c_str(),
                    Kbd::KeyName(panel.GetHighNote()).c_str(), white, black, panel.GetKeyLeft(panel.GetLowNote()),
                    panel.GetKeyRight(panel.GetHighNote()));
        const Kbd::CZoneLayout& layout = engine->GetActiveLayout();
        for (const Kbd::SZoneBox& box : layout.GetZoneBoxes()) {
            // A root key outside the layout's range is not looked up; the zone is then printed
            // with 0 samples.
            std::printf("zone %s root %d keys %d-%d samples %d ", box.name.c_str(), box.rootKey, box.lowKey,
                        box.highKey,
                        Kbd::CZoneLayout::InRange(box.rootKey) ? layout.GetKeyZone(box.rootKey).sampleCount : 0);
            PrintRect("bar", geometry.GetZoneBar(box.lowKey, box.highKey));
            // The focus mark is taken from the zone's lowest key, not from its root key, which may
            // be out of range.
            std::printf("%s\n", layout.GetKeyZone(box.lowKey).focusedZone ? " focused" : "");
        }
        for (const Kbd::SZoneBox& box : layout.GetDisabledBoxes())
            std::printf("disabled zone root %d samples %d\n", box.rootKey,
                        layout.GetKeyZone(box.rootKey).disabledSampleCount);
        Kbd::SSampleButtonRow row;
        // The row holds usable values only when this call returns true, so it is not read in the
        // "none" case.
        if (!geometry.GetSampleButtons(layout, row)) {
            std::printf("row: none\n");
        } else {
            std::printf("row: %d buttons ", row.count);
            PrintRect("group", row.group);
            std::printf("\n");
            for (int i = 0; i < row.count; ++i) {
                // Samples are shown counting from 1 but stored from 0: "Sample 1" is buttons[0].
                std::printf("  Sample %d ", i + 1);
                PrintRect("at", row.buttons[static_cast<size_t>(i)]);
                std::printf("\n");
            }
        }
        if (hitGiven) {
            // This second panel has a geometry of its own. It takes over the metrics and panel
            // size of the first and computes its shapes from them, so that the hit is tested
            // against the same keyboard that was printed above.
            CToolPanel hitPanel(*engine);
            hitPanel.GetGeometry().ApplyMetrics(geometry.GetMetrics());
            hitPanel.GetGeometry().ComputeShapes();
            hitPanel.GetGeometry().SetPanelSize(geometry.GetPanelSize());
            // Hover does the hit test and GetLastHit reads its result, so the order of the two
            // matters.
            hitPanel.Hover(hitPoint);
            const Kbd::SHitInfo& hit = hitPanel.GetLastHit();
            int y = 0;
            // Called on a line of its own because it fills y. Inside the printf the order in which
            // arguments are evaluated is not fixed, and y could be read before it was set.
            const int help = hitPanel.GetHelpTextId(hitPoint, y);
            std::printf("hit %d,%d: kind %d side %d stroke %d key %d offset %d area %d help %d y %d\n", hitPoint.x,
                        hitPoint.y, hit.kind, hit.side, hit.stroke, hit.key, hit.offset, Kbd::AreaOfHit(hit), help,
                        y);
        }
    }
    Kbd::CEngine::Destroy();
    return 0;
}

// An object at namespace scope: its constructor registers the command during start-up, without a
// call from elsewhere in this file.
VaskTool::CRegister keyboard("keyboard", "PROJECT [--width W] [--hit X,Y]", Keyboard);

}  // namespace
