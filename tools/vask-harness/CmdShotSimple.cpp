// "vask-harness shot simple --width W [--height H] [--sim=DIR] PROJECT OUT.png": the program with
// the simulated instrument and PROJECT open, its lowest zone focused, the main window W pixels
// wide (and H high; at least 900 without --height). Once the
// program is idle, the one-page editor has taken the size class of its width and its toolbar is
// painted to the new right end, it prints
// "class: N width: PAGEWIDTH", writes the main window to OUT.png ("shot: OUT.png") and closes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/init.h>

#include "kivo/app/GuiHost.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Zone.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/logic/SizeClass.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

using VaskHarness::CHarnessApp;

std::string g_simpleShotOut;
int g_width = 0;
int g_height = 0;  // 0: the window's own height, at least 900
bool g_simpleModified = false;
// The right end of what the toolbar painted since the resize: the toolkit gives the window its
// new size on the screen later than the page takes it.
int g_paintedRight = 0;

CTabSimple* SimplePage(CMainFrame* frame)
{
    CNoteBook* notebook = frame && frame->GetView() ? frame->GetView()->GetNoteBook() : nullptr;
    return notebook ? notebook->GetSimpleTab() : nullptr;
}

void OnSimpleShotIdle(wxIdleEvent& event)
{
    event.Skip();
    CMainFrame* frame = CApp::Get()->GetMainFrame();
    CTabSimple* page = SimplePage(frame);
    const bool settled = page && page->IsShownOnScreen() && g_paintedRight >= page->GetSize().GetWidth() - 20 &&
                         page->GetSizeClass() ==
                             TabSimple::SizeClassForWidth(page->GetSize().GetWidth(), Kivo::GetGuiScale());
    if (frame && page && (wxTheApp->HasPendingEvents() || !settled)) {
        event.RequestMore();
        return;
    }
    wxTheApp->Unbind(wxEVT_IDLE, &OnSimpleShotIdle);
    if (frame && page) {
        frame->Refresh();
        frame->Update();
        std::printf("class: %d width: %d\n", page->GetSizeClass(), page->GetSize().GetWidth());
        CHarnessApp::WriteFrameShot(frame, g_simpleShotOut);
    }
    CHarnessApp::CloseKeeping(frame, g_simpleModified);
}

void ShowSimplePage()
{
    CMainFrame* frame = CApp::Get()->GetMainFrame();
    if (!SimplePage(frame)) {
        std::fprintf(stderr, "vask-harness shot simple: the program has no simple page\n");
        CHarnessApp::Result() = 1;
        CHarnessApp::CloseKeeping(frame, g_simpleModified);
        return;
    }
    Project::CProject* project = Project::GetCurrentProject();
    if (project) {
        g_simpleModified = project->IsModified();
        if (!project->IsFocusValid() && project->GetZoneCount() > 0) {
            int lowest = 127;
            for (auto it = project->GetZoneBegin(); it != project->GetZoneEnd(); ++it)
                lowest = std::min(lowest, (*it)->GetParam(Project::kZoneRootKey).AsInt());
            project->FocusNote(lowest, false);
        }
    }
    if (wxWindow* toolbar = SimplePage(frame)->Controls().m_pnlToolbar)
        toolbar->Bind(wxEVT_PAINT, [toolbar](wxPaintEvent& event) {
            event.Skip();
            const wxRect box = toolbar->GetUpdateRegion().GetBox();
            g_paintedRight = std::max(g_paintedRight, toolbar->GetPosition().x + box.GetRight() + 1);
        });
    g_paintedRight = 0;
    frame->SetSize(wxSize(g_width, g_height > 0 ? g_height : std::max(frame->GetSize().GetHeight(), 900)));
    frame->Layout();
    if (project)
        project->RefreshAll();
    wxTheApp->Bind(wxEVT_IDLE, &OnSimpleShotIdle);
}

int RunShotSimple(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = CHarnessApp::Options();
    o.sim = true;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--sim=", 0) == 0) {
            o.simDir = a.substr(6);
        } else if (a == "--width" && i + 1 < args.size()) {
            try {
                g_width = std::stoi(args[++i]);
            } catch (const std::exception&) {
                g_width = 0;
            }
        } else if (a == "--height" && i + 1 < args.size()) {
            try {
                g_height = std::stoi(args[++i]);
            } catch (const std::exception&) {
                g_height = -1;
            }
        } else if (!a.empty() && a[0] != '-') {
            positional.push_back(a);
        } else {
            std::fprintf(stderr, "vask-harness shot simple: unknown argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (g_width < 400 || g_width > 8000) {
        std::fprintf(stderr, "vask-harness shot simple: needs --width between 400 and 8000\n");
        return 2;
    }
    if (g_height != 0 && (g_height < 300 || g_height > 8000)) {
        std::fprintf(stderr, "vask-harness shot simple: needs --height between 300 and 8000\n");
        return 2;
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "vask-harness shot simple: needs PROJECT and OUT.png\n");
        return 2;
    }
    o.project = positional[0];
    g_simpleShotOut = positional[1];
    CHarnessApp::AfterConnect() = &ShowSimplePage;
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), o.project.data(), nullptr};
    int argc = 2;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : CHarnessApp::Result();
}

VaskHarness::CRegister shotSimple("shot simple",
                                  "--width 1200|1300|1400 [--height H] [--sim=DIR] PROJECT OUT.png", RunShotSimple);

}  // namespace
