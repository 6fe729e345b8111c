// "vask-harness import-page PROJECT --shot FILE": the program with the project open and a
// frame "Vask Import Page" (owned by the main frame) showing the import page over it, the
// project's first audio file focused. Once the page has shown it and the program is idle,
// writes a PNG of that frame, prints "import-page: FILES SAMPLES" (the rows of the page's file
// list and the sample ranges drawn in its graph) and "shot: FILE", then closes the program.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include "import/ui/AudioFileList.h"
#include "project/CurrentProject.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "project/SyncInfo.h"
#include "src/tab/Tabs.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

std::string g_importPageShot;

// Waits for the opened project, then shows an import page in a frame of its own (the
// program's own page is never shown in the simple mode it runs in) with the first file
// focused, and writes the shot once the page has that file's waveform and nothing is pending.
class CPageWatch : public wxTimer {
public:
    void Notify() override
    {
        CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
        Project::CProject* project = Project::GetCurrentProject();
        if (!main || !project || project->MediaFileBegin() == project->MediaFileEnd())
            return;
        if (!m_page) {
            {
                Project::CSyncScope scope(*project);
                project->FocusMediaFile((*project->MediaFileBegin())->GetId());
            }
            m_frame = new wxFrame(main, wxID_ANY, "Vask Import Page", wxPoint(0, 0), wxSize(1200, 760));
            m_page = dynamic_cast<CTabImport*>(wxCreateDynamicObject("CTabImport"));
            m_page->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(m_page, 1, wxEXPAND);
            m_frame->SetSizer(sizer);
            m_page->SetActive(true);
            m_frame->Show();
            m_frame->Layout();
            m_page->OnProjectOpen(*project);
            m_page->OnSync(*project, Project::CSyncInfo(Project::ESync::kAll));
            return;
        }
        if (!m_page->IsShownOnScreen() || !m_page->GetFileData() || wxTheApp->HasPendingEvents())
            return;
        Stop();
        m_frame->Update();
        const wxRect rect = m_frame->GetScreenRect();
        wxBitmap bitmap(std::max(rect.width, 1), std::max(rect.height, 1));
        {
            wxScreenDC source;
            wxMemoryDC target(bitmap);
            target.Blit(0, 0, rect.width, rect.height, &source, rect.x, rect.y);
        }
        std::printf("import-page: %d %zu\n", m_page->GetFileList() ? m_page->GetFileList()->GetItemCount() : -1,
                    m_page->GetRangeColours().size());
        VaskHarness::CHarnessApp::SaveShot(bitmap.ConvertToImage(), g_importPageShot);
        main->Close();
    }

private:
    wxFrame* m_frame = nullptr;
    CTabImport* m_page = nullptr;
};

CPageWatch* g_importPageWatch = nullptr;

void ShowImportPage()
{
    CMainFrame* frame = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    if (!frame)
        return;
    g_importPageWatch = new CPageWatch;
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == frame && g_importPageWatch) {
            g_importPageWatch->Stop();
            delete g_importPageWatch;
            g_importPageWatch = nullptr;
        }
    });
    g_importPageWatch->Start(50);
}

int RunImportPage(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = VaskHarness::CHarnessApp::Options();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--shot" && i + 1 < args.size()) {
            g_importPageShot = args[++i];
        } else if (!args[i].empty() && args[i][0] != '-' && o.project.empty()) {
            wxFileName name(wxString::FromUTF8(args[i]));
            name.MakeAbsolute();
            o.project = name.GetFullPath().utf8_string();
        } else {
            std::fprintf(stderr, "vask-harness import-page: unknown or incomplete argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (o.project.empty() || g_importPageShot.empty()) {
        std::fprintf(stderr, "vask-harness import-page: needs PROJECT and --shot FILE\n");
        return 2;
    }
    VaskHarness::CHarnessApp::AfterStart() = &ShowImportPage;
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), o.project.data(), nullptr};
    int argc = 2;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

VaskHarness::CRegister importPage("import-page", "PROJECT --shot FILE", RunImportPage);

}  // namespace
