// "vask-harness shot loop|start|start2nd|preset [--sim=DIR] PROJECT OUT.png": the program with
// the simulated instrument and PROJECT open, its lowest zone focused. Once the program is idle it
// shows the loop, start, second start or sample preset page in the view's page set, writes the main
// window with it to OUT.png ("shot: OUT.png") and closes the program.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/init.h>

#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Zone.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

using VaskHarness::CHarnessApp;

std::string g_pagesShotOut;
int g_tab = kTabStart;
bool g_pagesModified = false;
bool g_refreshed = false;
bool g_painted = false;

CTabBase* ShownPage(CMainFrame* frame)
{
    CNoteBook* notebook = frame && frame->GetView() ? frame->GetView()->GetNoteBook() : nullptr;
    if (!notebook)
        return nullptr;
    if (g_tab == kTabLoop)
        return notebook->GetLoopTab();
    if (g_tab == kTabStart)
        return notebook->GetStartTab();
    if (g_tab == kTabStart2nd)
        return notebook->GetStart2ndTab();
    return notebook->GetSampPresetTab();
}

void OnPaint(wxPaintEvent& event)
{
    event.Skip();
    g_painted = true;
}

// The toolkit draws on its own clock, after the changes are made: a picture written before
// that shows controls as they were (disabled, radio buttons unset). The page is therefore
// refreshed once everything is processed, and written after that refresh has been drawn.
void OnPagesShotIdle(wxIdleEvent& event)
{
    event.Skip();
    CMainFrame* frame = CApp::Get()->GetMainFrame();
    CTabBase* page = ShownPage(frame);
    if (frame && page && (wxTheApp->HasPendingEvents() || !page->IsShownOnScreen())) {
        event.RequestMore();
        return;
    }
    if (frame && page && !g_painted) {
        if (!g_refreshed) {
            g_refreshed = true;
            page->Bind(wxEVT_PAINT, &OnPaint);
            page->Refresh();
        }
        event.RequestMore();
        return;
    }
    wxTheApp->Unbind(wxEVT_IDLE, &OnPagesShotIdle);
    if (frame && page) {
        page->Unbind(wxEVT_PAINT, &OnPaint);
        CHarnessApp::WriteFrameShot(frame, g_pagesShotOut);
    }
    CHarnessApp::CloseKeeping(frame, g_pagesModified);
}

void ShowPage()
{
    CMainFrame* frame = CApp::Get()->GetMainFrame();
    CView* view = frame ? frame->GetView() : nullptr;
    CTabBase* page = ShownPage(frame);
    if (!page) {
        std::fprintf(stderr, "vask-harness shot: the program has no such page\n");
        CHarnessApp::Result() = 1;
        CHarnessApp::CloseKeeping(frame, g_pagesModified);
        return;
    }
    Project::CProject* project = Project::GetCurrentProject();
    if (project) {
        g_pagesModified = project->IsModified();
        if (!project->IsFocusValid() && project->GetZoneCount() > 0) {
            int lowest = 127;
            for (auto it = project->GetZoneBegin(); it != project->GetZoneEnd(); ++it)
                lowest = std::min(lowest, (*it)->GetParam(Project::kZoneRootKey).AsInt());
            project->FocusNote(lowest, false);
        }
    }
    // The page is never shown by the program: the view's page set shows it for the picture,
    // in place of the one-page editor.
    view->SetAdvancedMode(true);
    if (CTabSimple* simple = view->GetNoteBook()->GetSimpleTab())
        simple->Hide();
    view->GetNoteBook()->Show();
    view->GetNoteBook()->SelectTab(g_tab);
    view->Layout();
    frame->Layout();
    if (project)
        project->RefreshAll();
    page->Refresh();
    wxTheApp->Bind(wxEVT_IDLE, &OnPagesShotIdle);
}

int RunShot(const VaskHarness::Args& args, int tab, const char* name)
{
    VaskHarness::SAppOptions& o = CHarnessApp::Options();
    o.sim = true;
    std::vector<std::string> positional;
    for (const std::string& a : args) {
        if (a.rfind("--sim=", 0) == 0) {
            o.simDir = a.substr(6);
        } else if (!a.empty() && a[0] != '-') {
            positional.push_back(a);
        } else {
            std::fprintf(stderr, "vask-harness shot %s: unknown argument '%s'\n", name, a.c_str());
            return 2;
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "vask-harness shot %s: needs PROJECT and OUT.png\n", name);
        return 2;
    }
    o.project = positional[0];
    g_pagesShotOut = positional[1];
    g_tab = tab;
    CHarnessApp::AfterConnect() = &ShowPage;
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), o.project.data(), nullptr};
    int argc = 2;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : CHarnessApp::Result();
}

VaskHarness::CRegister shotLoop("shot loop", "[--sim=DIR] PROJECT OUT.png",
                                [](const VaskHarness::Args& args) { return RunShot(args, kTabLoop, "loop"); });
VaskHarness::CRegister shotStart("shot start", "[--sim=DIR] PROJECT OUT.png",
                                 [](const VaskHarness::Args& args) { return RunShot(args, kTabStart, "start"); });
VaskHarness::CRegister shotStart2nd("shot start2nd", "[--sim=DIR] PROJECT OUT.png",
                                    [](const VaskHarness::Args& args) { return RunShot(args, kTabStart2nd, "start2nd"); });
VaskHarness::CRegister shotPreset("shot preset", "[--sim=DIR] PROJECT OUT.png",
                                  [](const VaskHarness::Args& args) { return RunShot(args, kTabSampPreset, "preset"); });

}  // namespace
