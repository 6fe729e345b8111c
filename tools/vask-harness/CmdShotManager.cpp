// "vask-harness shot manager [--sim=DIR] [--sim-model ID] PROJECT OUT.png": the program with
// the simulated instrument and PROJECT open. Once the instrument is synchronised and the
// program idle it prints whether the page had made a panel window when the main frame
// announced the synchronisation ("manager-windows-at-synchronised: 0|1"), the manager page's
// hidden panels ("manager: N panels", then "manager-panel: PARTITION NAME FILES" each), shows the page in the view's page set, writes
// the main window with it to OUT.png ("shot: OUT.png") and closes the program.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include "kivo/filemanager/view/ui/FileListCtrl.h"
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/protocolmanager/Manager.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

using VaskHarness::CHarnessApp;

std::string g_managerShotOut;
// Whether the project had changes before the page set was shown; restored before closing,
// so that switching the page set asks no question at the end.
bool g_managerModified = false;

CTabSynth* ManagerPage()
{
    CMainFrame* frame = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    CView* view = frame ? frame->GetView() : nullptr;
    return view && view->GetNoteBook() ? view->GetNoteBook()->GetSynthTab() : nullptr;
}

// Looks at the page when the main frame announces the first synchronisation.
class CSynchronisedWatch : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == EVT_MAINFRAME_SYNCHRONISED && !m_seen) {
            m_seen = true;
            CTabSynth* page = ManagerPage();
            m_panelWindow = page && page->FindFirstPanel();
        }
        return Event_Skip;
    }
    bool m_seen = false;
    bool m_panelWindow = false;
};
CSynchronisedWatch g_managerWatch;

void ShowManager()
{
    CMainFrame* frame = CApp::Get()->GetMainFrame();
    CView* view = frame ? frame->GetView() : nullptr;
    CTabSynth* page = view && view->GetNoteBook() ? view->GetNoteBook()->GetSynthTab() : nullptr;
    if (!page) {
        std::fprintf(stderr, "vask-harness shot manager: the program has no manager page\n");
        CHarnessApp::Result() = 1;
        CHarnessApp::CloseKeeping(frame, g_managerModified);
        return;
    }
    Kivo::ProtocolManager::CManager* manager = frame->GetProtocolManager();
    if (g_managerWatch.m_seen)
        std::printf("manager-windows-at-synchronised: %d\n", g_managerWatch.m_panelWindow ? 1 : 0);
    std::printf("manager: %zu panels\n", page->GetPanels().size());
    for (Kivo::FileManager::View::CPartitionCtrl* panel : page->GetPanels()) {
        const int32_t index = panel->GetList(0)->GetPartitionIndex();
        std::printf("manager-panel: %d %s %zu\n", index,
                    manager ? manager->GetPartitionName(index).utf8_str().data() : "?",
                    panel->GetList(0)->GetFiles().GetCount());
    }
    wxToolBar* tools = page->GetToolBar();
    std::printf("manager-tools:");
    for (const char* tool : {"ID_BUTTON_ORGANIZE", "ID_BUTTON_UPLOAD", "ID_BUTTON_DOWNLOAD", "ID_BUTTON_DELETE"})
        std::printf(" %s=%d", tool, tools->GetToolEnabled(wxXmlResource::GetXRCID(tool)) ? 1 : 0);
    std::printf("\n");
    std::fflush(stdout);

    if (Project::CProject* project = Project::GetCurrentProject())
        g_managerModified = project->IsModified();
    // The page is never shown by the program: the view's page set shows it for the picture,
    // in place of the one-page editor.
    view->SetAdvancedMode(true);
    if (CTabSimple* simple = view->GetNoteBook()->GetSimpleTab())
        simple->Hide();
    view->GetNoteBook()->Show();
    view->GetNoteBook()->SelectTab(kTabSynth);
    view->Layout();
    frame->Layout();
    page->UpdateSelectionTools();
    page->Refresh();
    // The picture once the page shows with every panel's lists holding the instrument's files;
    // a close while the instrument works would only be refused with a box.
    CHarnessApp::ShotWhenFilled(
        frame, g_managerShotOut,
        [] {
            CTabSynth* shown = ManagerPage();
            if (shown == nullptr || !shown->IsShownOnScreen())
                return false;
            std::vector<Kivo::FileManager::View::CLibrarianCtrl*> lists;
            for (Kivo::FileManager::View::CPartitionCtrl* panel : shown->GetPanels()) {
                lists.push_back(panel->GetList(0));
                if (panel->IsDualView())
                    lists.push_back(panel->GetList(1));
            }
            return CHarnessApp::ListsHoldPartitions(lists);
        },
        [] {
            std::vector<wxWindow*> rows;
            if (CTabSynth* shown = ManagerPage()) {
                for (Kivo::FileManager::View::CPartitionCtrl* panel : shown->GetPanels()) {
                    for (int index : {0, 1}) {
                        Kivo::FileManager::View::CLibrarianCtrl* list = panel->GetList(index);
                        if (list && list->IsShownOnScreen())
                            rows.push_back(list->GetFileList()->GetRowWindow());
                    }
                }
            }
            return rows;
        },
        [frame](bool) { CHarnessApp::CloseKeeping(frame, g_managerModified); });
}

int RunShotManager(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = CHarnessApp::Options();
    o.sim = true;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--sim=", 0) == 0) {
            o.simDir = a.substr(6);
        } else if (a == "--sim-model" && i + 1 < args.size()) {
            try {
                size_t used = 0;
                o.simModel = std::stoi(args[++i], &used, 0);
                if (used != args[i].size())
                    throw std::invalid_argument("trailing");
            } catch (const std::exception&) {
                std::fprintf(stderr, "vask-harness shot manager: bad model id '%s'\n", args[i].c_str());
                return 2;
            }
        } else if (!a.empty() && a[0] != '-') {
            positional.push_back(a);
        } else {
            std::fprintf(stderr, "vask-harness shot manager: unknown or incomplete argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "vask-harness shot manager: needs PROJECT and OUT.png\n");
        return 2;
    }
    o.project = positional[0];
    g_managerShotOut = positional[1];
    CHarnessApp::AfterConnect() = &ShowManager;
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), o.project.data(), nullptr};
    int argc = 2;
    wxEvtHandler::AddFilter(&g_managerWatch);
    const int status = wxEntry(argc, argv.data());
    wxEvtHandler::RemoveFilter(&g_managerWatch);
    return status != 0 ? status : CHarnessApp::Result();
}

VaskHarness::CRegister shotManager("shot manager", "[--sim=DIR] [--sim-model ID] PROJECT OUT.png", RunShotManager);

}  // namespace
