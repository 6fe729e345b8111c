// "vask-harness instrument PROJECT --out FILE": the program with the project open and, in a
// frame "Vask Instrument" (owned by the main frame), the instrument page, which the program
// itself never shows, over the current project. Prints "instrument: ready normalize X Y up
// X Y" (screen points of "Normalize All" and ">") once the page is shown with the project's
// samples, and "instrument: changed" after each change notification the page receives; in
// the frame Ctrl+S writes the project to FILE and prints "saved: ROOTS" (the zones' root
// keys), Ctrl+Q closes the program.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "project/CurrentProject.h"
#include "project/FileResult.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/SyncHandler.h"
#include "project/Zone.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/tab/Tabs.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

std::string g_instrumentPageOut;

std::string RootKeys(const Project::CProject& project)
{
    std::vector<int> roots;
    for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it)
        roots.push_back((*it)->GetParam(Project::kZoneRootKey).AsInt());
    std::sort(roots.begin(), roots.end());
    std::string text;
    for (int r : roots) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(r);
    }
    return text;
}

// Hands the project's change notifications to the page, as the view does for its active
// page, and reports each.
class CPageView : public Project::IView {
public:
    explicit CPageView(CTabInstrument* page) : m_page(page) {}
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
    {
        m_page->OnSync(project, info);
        std::printf("instrument: changed\n");
        std::fflush(stdout);
    }
    void OnProjectOpen(Project::CProject& project) override { m_page->OnProjectOpen(project); }
    void OnProjectClose(Project::CProject& project) override { m_page->OnProjectClose(project); }

private:
    CTabInstrument* m_page;
};

// Waits until the page shows the opened project, then tells where its buttons are.
class CInstrumentPageWatch : public wxTimer {
public:
    CInstrumentPageWatch(CTabInstrument* page, CPageView* view) : m_page(page), m_view(view) {}
    void Notify() override
    {
        Project::CProject* project = Project::GetCurrentProject();
        if (!project || project->GetZoneCount() < 1)
            return;
        if (!m_attached) {
            project->AddView(m_view);
            m_view->OnProjectOpen(*project);
            // The lowest zone focused, as the keyboard would after a click on it.
            if (!project->IsFocusValid())
                project->FocusNote(Lowest(*project), false);
            project->RefreshAll();
            m_attached = true;
            return;
        }
        auto* normalize = dynamic_cast<wxButton*>(
            m_page->FindWindow(wxXmlResource::GetXRCID("ID_BUTTON_MAP_NORMALIZE_STROKE_GAIN")));
        auto* up = dynamic_cast<wxButton*>(m_page->FindWindow(wxXmlResource::GetXRCID("ID_BUTTON_TRANSPOSE_UP")));
        if (!normalize || !up || !normalize->IsShownOnScreen() || !normalize->IsEnabled() || !up->IsEnabled())
            return;
        Stop();
        const wxPoint n = normalize->ClientToScreen(wxPoint(normalize->GetSize().x / 2, normalize->GetSize().y / 2));
        const wxPoint u = up->ClientToScreen(wxPoint(up->GetSize().x / 2, up->GetSize().y / 2));
        std::printf("instrument: ready normalize %d %d up %d %d\n", n.x, n.y, u.x, u.y);
        std::fflush(stdout);
    }

private:
    static int Lowest(const Project::CProject& project)
    {
        int lowest = 127;
        for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it)
            lowest = std::min(lowest, (*it)->GetParam(Project::kZoneRootKey).AsInt());
        return lowest;
    }

    CTabInstrument* m_page;
    CPageView* m_view;
    bool m_attached = false;
};

CInstrumentPageWatch* g_instrumentPageWatch = nullptr;
CPageView* g_view = nullptr;

void AddInstrumentPage()
{
    CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    if (!main)
        return;
    auto* frame = new wxFrame(main, wxID_ANY, "Vask Instrument", wxPoint(0, 0), wxDefaultSize);
    auto* page = new CTabInstrument;
    page->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    page->SetActive(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(page, 1, wxEXPAND);
    frame->SetSizerAndFit(sizer);
    g_view = new CPageView(page);
    frame->Bind(wxEVT_CHAR_HOOK, [frame](wxKeyEvent& event) {
        if (event.GetModifiers() != wxMOD_CONTROL) {
            event.Skip();
            return;
        }
        Project::CProject* project = Project::GetCurrentProject();
        if (event.GetKeyCode() == 'S') {
            if (project &&
                Project::WriteProjectFile(wxString::FromUTF8(g_instrumentPageOut), *project) == Project::kFileOk)
                std::printf("saved: %s\n", RootKeys(*project).c_str());
            else
                std::printf("saved: failed\n");
        } else if (event.GetKeyCode() == 'Q') {
            frame->GetParent()->Close();
        } else {
            event.Skip();
        }
        std::fflush(stdout);
    });
    frame->Show();
    g_instrumentPageWatch = new CInstrumentPageWatch(page, g_view);
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != frame)
            return;
        if (g_instrumentPageWatch) {
            g_instrumentPageWatch->Stop();
            delete g_instrumentPageWatch;
            g_instrumentPageWatch = nullptr;
        }
        if (Project::CProject* project = Project::GetCurrentProject())
            project->RemoveView(g_view);
        delete g_view;
        g_view = nullptr;
    });
    g_instrumentPageWatch->Start(50);
}

int RunInstrumentPage(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = VaskHarness::CHarnessApp::Options();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            g_instrumentPageOut = args[++i];
        } else if (!args[i].empty() && args[i][0] != '-' && o.project.empty()) {
            o.project = args[i];
        } else {
            std::fprintf(stderr, "vask-harness instrument: unknown or incomplete argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (o.project.empty() || g_instrumentPageOut.empty()) {
        std::fprintf(stderr, "vask-harness instrument: needs PROJECT and --out FILE\n");
        return 2;
    }
    VaskHarness::CHarnessApp::AfterStart() = &AddInstrumentPage;
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), o.project.data(), nullptr};
    int argc = 2;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

VaskHarness::CRegister instrument("instrument", "PROJECT --out FILE", RunInstrumentPage);

}  // namespace
