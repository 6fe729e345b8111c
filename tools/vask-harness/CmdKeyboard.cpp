// "vask-harness keyboard PROJECT --out FILE": the program with the project open and a
// frame "Vask Keyboard" (owned by the main frame) showing the keyboard panel over it, the
// lowest zone focused. Prints "keyboard: ready header X Y key2 X Y" (screen points of that
// zone's header and of the same row two keys to the right) once the panel is shown and has
// painted that layout, and "keyboard: released" once the panel has handled a button release
// (the drop included); in the keyboard frame Ctrl+S writes the project to FILE and prints
// "saved: ROOTS" (the zones' root keys), Ctrl+Z undoes and prints "undone", Ctrl+Q closes
// the program.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "keyboard/Engine.h"
#include "keyboard/PnlKbdEvent.h"
#include "keyboard/ui/PnlKeyboard.h"
#include "project/CurrentProject.h"
#include "project/FileResult.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/UndoManager.h"
#include "project/Zone.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"
#include "tools/vask-harness/ZoneRoots.h"

namespace {

std::string g_keyboardOut;

// Waits for the opened project, then focuses its lowest zone; once the panel has painted
// that layout on screen, tells where to drag. Before that a press could reach a panel that
// still shows (and hit-tests) another layout.
class CKeyboardWatch : public wxTimer {
public:
    explicit CKeyboardWatch(CPnlKeyboard* panel) : m_panel(panel) {}
    void Notify() override
    {
        if (m_lowest < 0) {
            Focus();
            return;
        }
        if (!m_panel->IsShownOnScreen() || !m_panel->GetBackBuffer() || m_panel->IsRedrawNeeded())
            return;
        Stop();
        Report();
    }

private:
    void Focus()
    {
        Project::CProject* project = Project::GetCurrentProject();
        if (!project || project->GetZoneCount() < 1)
            return;
        int lowest = 127;
        for (auto it = project->GetZoneBegin(); it != project->GetZoneEnd(); ++it)
            lowest = std::min(lowest, Kbd::ZoneRootKey(**it));
        project->FocusNote(lowest, false);
        Kbd::CEngine::Get()->BuildLayout(*project);
        if (Project::CUndoManager* undo = Project::CUndoManager::Get())
            undo->Reset();
        m_lowest = lowest;
    }

    void Report()
    {
        Project::CProject* project = Project::GetCurrentProject();
        const int lowest = m_lowest;
        const Project::CZone* zone = project ? project->GetZoneByRootKey(lowest) : nullptr;
        if (!zone) {
            std::printf("keyboard: no zone at %d\n", lowest);
            std::fflush(stdout);
            return;
        }
        const Kbd::SRect bar = m_panel->GetGeometry().GetZoneBar(zone->GetInt(Project::kZoneBtmNote),
                                                                 zone->GetInt(Project::kZoneTopNote));
        const int y = bar.y + bar.height / 2;
        const wxPoint header = m_panel->ClientToScreen(wxPoint(m_panel->GetKeyCenterX(lowest), y));
        const wxPoint two = m_panel->ClientToScreen(wxPoint(m_panel->GetKeyCenterX(lowest + 2), y));
        std::printf("keyboard: ready header %d %d key2 %d %d\n", header.x, header.y, two.x, two.y);
        std::fflush(stdout);
    }

    CPnlKeyboard* m_panel;
    int m_lowest = -1;
};

CKeyboardWatch* g_keyboardWatch = nullptr;

void AddKeyboard()
{
    CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    if (!main)
        return;
    auto* frame = new wxFrame(main, wxID_ANY, "Vask Keyboard", wxPoint(0, 0), wxSize(1000, 200));
    auto* host = new wxPanel(frame);
    auto* panel = new CPnlKeyboard(host, wxID_ANY);
    Kbd::SKeyMetrics metrics;
    Kbd::InitKeyMetrics(metrics);
    Kbd::SSize size;
    for (int i = 0; i < 4 && panel->FitToWidth(Kbd::SSize{980, 0}, metrics, size); ++i)
        panel->ApplyMetrics(metrics);
    const Kbd::SKeyMetrics& m = panel->GetGeometry().GetMetrics();
    panel->SetSize(0, 0, 980, m.headerHeight + m.zoneBarHeight + m.whiteKeyHeight + 8);
    frame->SetClientSize(panel->GetSize());
    frame->Bind(wxEVT_CHAR_HOOK, [frame](wxKeyEvent& event) {
        if (event.GetModifiers() != wxMOD_CONTROL) {
            event.Skip();
            return;
        }
        Project::CProject* project = Project::GetCurrentProject();
        switch (event.GetKeyCode()) {
        case 'S':
            if (project && Project::WriteProjectFile(wxString::FromUTF8(g_keyboardOut), *project) == Project::kFileOk)
                std::printf("saved: %s\n", VaskHarness::ZoneRoots(*project).c_str());
            else
                std::printf("saved: failed\n");
            break;
        case 'Z':
            if (Project::CUndoManager* undo = Project::CUndoManager::Get())
                undo->Undo();
            std::printf("undone\n");
            break;
        case 'Q':
            frame->GetParent()->Close();
            break;
        default:
            event.Skip();
        }
        std::fflush(stdout);
    });
    // The release is queued by the panel after its drop; the script waits for this line
    // before it presses keys, because the panel reads the modifier keys held at the time it
    // handles each motion, not at the time the motion was made.
    panel->Bind(EVT_PNL_KBD, [](CPnlKbdEvent& event) {
        event.Skip();
        if (event.m_kind == CPnlKbdEvent::kRelease) {
            std::printf("keyboard: released\n");
            std::fflush(stdout);
        }
    });
    frame->Show();
    g_keyboardWatch = new CKeyboardWatch(panel);
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == frame && g_keyboardWatch) {
            g_keyboardWatch->Stop();
            delete g_keyboardWatch;
            g_keyboardWatch = nullptr;
        }
    });
    g_keyboardWatch->Start(50);
}

int RunKeyboard(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = VaskHarness::CHarnessApp::Options();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            g_keyboardOut = args[++i];
        } else if (!args[i].empty() && args[i][0] != '-' && o.project.empty()) {
            o.project = args[i];
        } else {
            std::fprintf(stderr, "vask-harness keyboard: unknown or incomplete argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (o.project.empty() || g_keyboardOut.empty()) {
        std::fprintf(stderr, "vask-harness keyboard: needs PROJECT and --out FILE\n");
        return 2;
    }
    VaskHarness::CHarnessApp::AfterStart() = &AddKeyboard;
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), o.project.data(), nullptr};
    int argc = 2;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

VaskHarness::CRegister keyboard("keyboard", "PROJECT --out FILE", RunKeyboard);

}  // namespace
