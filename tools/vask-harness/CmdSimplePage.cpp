// "vask-harness simple PROJECT": the program with the project open on the one-page editor, the
// lowest zone focused and its sample looping. Prints "simple: ready header X Y key2 X Y loop
// X Y START" (screen points of that zone's header on the page's keyboard, of the same row two
// keys to the right and of the graph's loop-region handle, and the loop start in frames) once
// the keyboard has painted and the graph shows the loop, then "simple: focus CLASS" (the window
// holding the keyboard focus), "simple: fields name X Y xfade X Y tune X Y" (screen points
// of the instrument-name field and of the X-FADE and TUNE values) and "simple: category INDEX
// TEXT" (the category shown). Then, after each project change, "roots: ROOTS" when the zones'
// root keys changed and "loop: START" when the focused stroke's loop start changed;
// "keyboard: released" once the keyboard has handled a button release; "focus: WHAT" when the
// keyboard focus moved (the page's name, category, audio-file, X-FADE or TUNE field, its help
// button or the help menu's arrow by that name, else the window's class), "xfade: TEXT" or
// "tune: TEXT" when the X-FADE or TUNE field shows another value, "category: open" when the
// category's list has opened, "category: INDEX TEXT" when the category shows another one and
// "tooltips: on|off" when the help button switched them.
// Everything else is the program's own: Ctrl+Z undoes, Ctrl+Q quits.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/timer.h>

#include "keyboard/Engine.h"
#include "kivo/app/GuiHost.h"
#include "keyboard/PnlKbdEvent.h"
#include "keyboard/ui/PnlKeyboard.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/UndoManager.h"
#include "project/Zone.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/graph/core/PlotModel.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/logic/WaveGraphOps.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"
#include "tools/vask-harness/ZoneRoots.h"
#include "widgets/BitmapButtons.h"
#include "widgets/ButtonPanels.h"
#include "widgets/Combo.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/TextCtrl.h"

namespace {

CTabSimple* Page()
{
    CMainFrame* frame = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    CView* view = frame ? frame->GetView() : nullptr;
    return view && view->GetNoteBook() ? view->GetNoteBook()->GetSimpleTab() : nullptr;
}

long LoopStart(const Project::CProject& project)
{
    const Project::CStroke* focused = project.GetFocusStroke();
    return focused ? std::lround(focused->GetNumber(Project::kStrokeLoopStart)) : -1;
}

// Prints the zones' roots and the focused loop start whenever a change moved them.
class CChangePrinter : public Project::IView {
public:
    void Start(Project::CProject& project)
    {
        m_roots = VaskHarness::ZoneRoots(project);
        m_loop = LoopStart(project);
        m_on = true;
        m_project = &project;
        project.AddView(this);
    }
    void OnSync(Project::CProject& project, const Project::CSyncInfo&) override { Print(project); }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override { m_on = false; }
    // An undo or redo puts a new project in place, which knows nothing of this view: it is
    // added to the new one, and what the replacement changed is printed at once.
    void Follow()
    {
        Project::CProject* project = Project::GetCurrentProject();
        if (!m_on || !project || project == m_project)
            return;
        m_project = project;
        project->AddView(this);
        Print(*project);
    }
    void Detach()
    {
        if (Project::CProject* project = Project::GetCurrentProject(); project && project == m_project)
            project->RemoveView(this);
        m_project = nullptr;
        m_on = false;
    }

private:
    void Print(const Project::CProject& project)
    {
        if (!m_on)
            return;
        if (const std::string roots = VaskHarness::ZoneRoots(project); roots != m_roots) {
            m_roots = roots;
            std::printf("roots: %s\n", roots.c_str());
        }
        if (const long loop = LoopStart(project); loop != m_loop) {
            m_loop = loop;
            std::printf("loop: %ld\n", loop);
        }
        std::fflush(stdout);
    }

    bool m_on = false;
    const Project::CProject* m_project = nullptr;
    std::string m_roots;
    long m_loop = -1;
};

CChangePrinter g_printer;

// A point of the plot where the pointer takes the loop region's start handle: of the points
// that take it, the one nearest their middle (not an edge pixel).
bool FindLoopGrip(CPnlWavePlot& plot, wxPoint& at)
{
    const wxSize size = plot.GetClientSize();
    std::vector<wxPoint> hits;
    for (int y = 0; y < size.y; y += 2)
        for (int x = 0; x < size.x; x += 2) {
            const Plot::SHandleHit hit = plot.Model().FindHandle({x, y, -1}, false);
            if (hit.part && hit.part->GetElement()->GetType() == TabSimple::kElementLoopRegion &&
                hit.part->GetIndex() == 0)
                hits.emplace_back(x, y);
        }
    if (hits.empty())
        return false;
    long sx = 0, sy = 0;
    for (const wxPoint& p : hits) {
        sx += p.x;
        sy += p.y;
    }
    const wxPoint middle(int(sx / long(hits.size())), int(sy / long(hits.size())));
    auto distance = [&middle](const wxPoint& p) {
        return (p.x - middle.x) * (p.x - middle.x) + (p.y - middle.y) * (p.y - middle.y);
    };
    at = *std::min_element(hits.begin(), hits.end(),
                           [&](const wxPoint& a, const wxPoint& b) { return distance(a) < distance(b); });
    return true;
}

// Waits for the opened project, focuses its lowest zone (its sample looping), then waits
// until the keyboard has painted and the graph shows the loop before it tells where to drag.
class CSimplePageWatch : public wxTimer {
public:
    void Notify() override
    {
        if (m_ready) {
            g_printer.Follow();
            PrintFieldChanges();
            return;
        }
        CTabSimple* page = Page();
        Project::CProject* project = Project::GetCurrentProject();
        if (!page || !project || project->GetZoneCount() < 1)
            return;
        if (m_lowest < 0) {
            Prepare(*page, *project);
            return;
        }
        CPnlKeyboard* keyboard = page->Controls().m_topPanel ? page->Controls().m_topPanel->GetKeyboardWindow() : nullptr;
        if (!keyboard || !keyboard->IsShownOnScreen() || !keyboard->GetBackBuffer() || keyboard->IsRedrawNeeded())
            return;
        wxPoint grip;
        if (!page->GetGraph() || !page->GetGraph()->GetPlot() || !FindLoopGrip(*page->GetGraph()->GetPlot(), grip))
            return;
        // The page lays itself out after it is shown: the handle must stay put for a while.
        const wxPoint onScreen = page->GetGraph()->GetPlot()->ClientToScreen(grip);
        if (onScreen != m_grip) {
            m_grip = onScreen;
            m_steady = 0;
            return;
        }
        if (++m_steady < 10)
            return;
        const Project::CZone* zone = project->GetZoneByRootKey(m_lowest);
        if (!zone) {
            Stop();
            std::printf("simple: no zone at %d\n", m_lowest);
            std::fflush(stdout);
            return;
        }
        const Kbd::SRect bar = keyboard->GetGeometry().GetZoneBar(zone->GetInt(Project::kZoneBtmNote),
                                                                  zone->GetInt(Project::kZoneTopNote));
        const int y = bar.y + bar.height / 2;
        const wxPoint header = keyboard->ClientToScreen(wxPoint(keyboard->GetKeyCenterX(m_lowest), y));
        const wxPoint two = keyboard->ClientToScreen(wxPoint(keyboard->GetKeyCenterX(m_lowest + 2), y));
        const wxPoint loop = m_grip;
        keyboard->Bind(EVT_PNL_KBD, [](CPnlKbdEvent& event) {
            event.Skip();
            if (event.m_kind == CPnlKbdEvent::kRelease) {
                std::printf("keyboard: released\n");
                std::fflush(stdout);
            }
        });
        if (Project::CUndoManager* undo = Project::CUndoManager::Get())
            undo->Reset();
        g_printer.Start(*project);
        // From now on the timer only keeps the printer on the current project.
        m_ready = true;
        std::printf("simple: ready header %d %d key2 %d %d loop %d %d %ld\n", header.x, header.y, two.x, two.y, loop.x,
                    loop.y, LoopStart(*project));
        if (const wxWindow* focus = wxWindow::FindFocus())
            std::printf("simple: focus %s\n", wxString(focus->GetClassInfo()->GetClassName()).utf8_str().data());
        const auto centre = [](const wxWindow* window) {
            const wxRect r = window->GetScreenRect();
            return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
        };
        const wxPoint name = centre(page->Controls().m_editName);
        const wxPoint xfade = centre(page->Controls().m_spinLoopXFade->GetMiddle());
        const wxPoint tune = centre(page->Controls().m_spinDetune->GetMiddle());
        std::printf("simple: fields name %d %d xfade %d %d tune %d %d\n", name.x, name.y, xfade.x, xfade.y, tune.x,
                    tune.y);
        m_focus = FocusName(*page);
        m_xfade = page->Controls().m_spinLoopXFade->FormatValue().utf8_string();
        m_tune = page->Controls().m_spinDetune->FormatValue().utf8_string();
        m_category = Category(*page);
        m_tooltips = Kivo::GetGuiHost().GetToolTipEnable();
        std::printf("simple: category %s\n", m_category.c_str());
        std::fflush(stdout);
        // Printed from inside the list's own event loop once it has taken the keys, which it
        // does after it showed.
        Widgets::CCombo* combo = page->Controls().m_comboCategory;
        combo->Bind(wxEVT_MENU_OPEN, [combo](wxMenuEvent& event) {
            event.Skip();
            combo->CallAfter([] {
                std::printf("category: open\n");
                std::fflush(stdout);
            });
        });
    }

private:
    // The focused window: a few of the page's fields by name, else its class.
    static std::string FocusName(const CTabSimple& page)
    {
        const wxWindow* focus = wxWindow::FindFocus();
        if (!focus)
            return "none";
        const TabSimple::SPageControls& c = page.Controls();
        const std::pair<const char*, const wxWindow*> fields[] = {
            {"name", c.m_editName}, {"category", c.m_comboCategory}, {"audio-file", c.m_comboWavFile},
            {"x-fade", c.m_spinLoopXFade->GetMiddle()}, {"tune", c.m_spinDetune->GetMiddle()},
            {"help", c.m_btnHelp}, {"help-menu", c.m_dropHelp}};
        for (const auto& [what, window] : fields)
            if (window == focus || window->IsDescendant(const_cast<wxWindow*>(focus)))
                return what;
        return wxString(focus->GetClassInfo()->GetClassName()).utf8_string();
    }

    // "INDEX TEXT" of the category shown.
    static std::string Category(const CTabSimple& page)
    {
        const Widgets::CCombo* combo = page.Controls().m_comboCategory;
        return std::to_string(combo->GetSelection()) + " " + combo->GetSelectedText().utf8_string();
    }

    void PrintFieldChanges()
    {
        const CTabSimple* page = Page();
        if (!page)
            return;
        if (std::string focus = FocusName(*page); focus != m_focus) {
            m_focus = focus;
            std::printf("focus: %s\n", focus.c_str());
        }
        PrintShown("xfade", *page->Controls().m_spinLoopXFade, m_xfade);
        PrintShown("tune", *page->Controls().m_spinDetune, m_tune);
        if (std::string category = Category(*page); category != m_category) {
            m_category = category;
            std::printf("category: %s\n", category.c_str());
        }
        if (const bool tooltips = Kivo::GetGuiHost().GetToolTipEnable(); tooltips != m_tooltips) {
            m_tooltips = tooltips;
            std::printf("tooltips: %s\n", tooltips ? "on" : "off");
        }
        std::fflush(stdout);
    }

    // "LABEL: TEXT" when the field shows another text than last.
    static void PrintShown(const char* label, const Widgets::CSpinCtrlCustom& field, std::string& last)
    {
        if (std::string shown = field.FormatValue().utf8_string(); shown != last) {
            last = shown;
            std::printf("%s: %s\n", label, shown.c_str());
        }
    }

    void Prepare(CTabSimple& page, Project::CProject& project)
    {
        int lowest = 127;
        for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it)
            lowest = std::min(lowest, Kbd::ZoneRootKey(**it));
        project.FocusNote(lowest, false);
        const Project::CStroke* focused = project.GetFocusStroke();
        if (!focused || !page.GetStroke())
            return;
        if (focused->GetNumber(Project::kStrokeLoopEnabled) == 0.0) {
            std::printf("simple: the focused sample does not loop\n");
            std::fflush(stdout);
            Stop();
            return;
        }
        m_lowest = lowest;
    }

    bool m_ready = false;
    std::string m_focus;
    std::string m_xfade;
    std::string m_tune;
    std::string m_category;
    bool m_tooltips = true;
    int m_lowest = -1;
    wxPoint m_grip{-1, -1};
    int m_steady = 0;
};

CSimplePageWatch* g_simplePageWatch = nullptr;

void WatchThePage()
{
    g_simplePageWatch = new CSimplePageWatch;
    if (CMainFrame* frame = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr)
        frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() != frame)
                return;
            g_printer.Detach();
            if (g_simplePageWatch) {
                g_simplePageWatch->Stop();
                delete g_simplePageWatch;
                g_simplePageWatch = nullptr;
            }
        });
    g_simplePageWatch->Start(50);
}

int RunSimple(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = VaskHarness::CHarnessApp::Options();
    for (const std::string& a : args) {
        if (!a.empty() && a[0] != '-' && o.project.empty()) {
            o.project = a;
        } else {
            std::fprintf(stderr, "vask-harness simple: unknown or incomplete argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (o.project.empty()) {
        std::fprintf(stderr, "vask-harness simple: needs PROJECT\n");
        return 2;
    }
    VaskHarness::CHarnessApp::AfterStart() = &WatchThePage;
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), o.project.data(), nullptr};
    int argc = 2;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

VaskHarness::CRegister simple("simple", "PROJECT", RunSimple);

}  // namespace
