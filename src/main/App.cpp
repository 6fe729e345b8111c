#include "src/main/App.h"

#include <wx/bookctrl.h>
#include <wx/control.h>
#include <wx/stattext.h>

#include "VaskVersion.h"
#include "kivo/app/Clock.h"
#include "kivo/app/ProcessHeap.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/app/ui/ContentScale.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/thread/ThreadBase.h"
#include "project/FilePaths.h"
#include "src/main/Environment.h"
#include "src/main/MainFrame.h"
#include "src/main/Services.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/View.h"
#include "widgets/LayoutRegistration.h"
#include "widgets/Theme.h"

namespace {

// How long exit waits for worker jobs that are still ending.
constexpr int kWorkerExitWaitMs = 10000;
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 720;

CApp* g_app = nullptr;

bool g_layoutsRegistered = false;

}  // namespace

wxBEGIN_EVENT_TABLE(CApp, Kivo::CApplication)
    EVT_LEFT_DOWN(CApp::OnLeftDown)
    EVT_ACTIVATE_APP(CApp::OnActivateApp)
wxEND_EVENT_TABLE()

CApp::CApp() : Kivo::CApplication(VaskApp::kAppName, VaskApp::kVersion, VaskApp::kBuild, VaskApp::kTagNumber)
{
    g_app = this;
}

CApp::~CApp()
{
    m_timer.reset();
    if (g_app == this)
        g_app = nullptr;
}

CApp* CApp::Get() { return g_app; }

bool CApp::OnInit()
{
    // One argument is a file named from the folder the program was started in; start-up
    // moves the working folder before it is opened.
    const wxString argument = argc == 2 ? Project::AbsolutePathOf(argv[1]) : wxString();
    m_exiting = false;
    m_lastRelayoutSize = wxSize(0, 0);
    Kivo::CApplication::OnInit();
    // Before the encode jobs or a large read first allocate: large blocks are reused.
    Kivo::KeepLargeBlocksOnHeap();
    // The prompt (and the rest of the services) must exist before the first box.
    m_services = InstallServices(*this, ReadEnvironment());
    if (IsAnotherInstanceRunning()) {
        Kivo::GetUserPrompt().MessageBox("Vask Sample Editor is already running.", "Vask Sample Editor",
                                         wxOK | wxICON_INFORMATION);
        OnExit();
        return false;
    }
    // The layout documents and their handlers are registered once per process.
    if (!g_layoutsRegistered) {
        Widgets::RegisterLayouts();
        g_layoutsRegistered = true;
    }

    m_settings = std::make_unique<CSettings>(GetConfig());
    m_settings->LoadSettings();
    InstallSettings(*m_services, m_settings.get());

    m_tempFolder = std::make_unique<Kivo::FileSystem::CTempFolder>(0);

    {
        // A window that is never shown answers the display's content scale.
        wxWindow probe;
        m_scaleFactor = Kivo::GetContentScale(&probe);
    }
    // A theme installed before start-up (a test's) is kept.
    if (!Widgets::CTheme::Get())
        m_theme = std::make_unique<Widgets::CTheme>();

    m_mainFrame = new CMainFrame(nullptr);
    m_mainFrame->Hide();
    SetTopWindow(m_mainFrame);

    const wxSize size(static_cast<int>(kDesignWidth * m_scaleFactor), static_cast<int>(kDesignHeight * m_scaleFactor));
    SetMinFrameSize(size);
    SetDefaultFrameSize(size);
    m_mainFrame->SetMinSize(GetMinFrameSize());
    m_mainFrame->SetMaxSize(GetMaxFrameSize());

    // One argument is opened as a dropped file.
    if (!argument.empty())
        OpenFile(argument);

    m_mainFrame->FinishStartup();
    m_mainFrame->Show();
    RaiseWindow(m_mainFrame);
    // A configuration file that cannot be written is told once, over the shown window.
    if (const wxString problem = GetConfigProblem(); !problem.empty()) {
        m_mainFrame->CallAfter([problem] {
            Kivo::GetUserPrompt().MessageBox(problem, "Vask Sample Editor", wxOK | wxICON_WARNING);
        });
    }
    return true;
}

wxConfigBase* CApp::OpenConfig(const wxString& path)
{
    return OpenSettingsFile(GetAppName(), kVendorName, path).release();
}

int CApp::OnExit()
{
    m_timer.reset();
    // A frame still open at exit (the loop ended without closing it) goes before the services.
    if (m_mainFrame) {
        delete m_mainFrame;
        m_mainFrame = nullptr;
    }
    if (m_settings) {
        m_settings->SaveSettings();
        if (m_services)
            InstallSettings(*m_services, nullptr);
        m_settings.reset();
    }
    m_tempFolder.reset();
    // A theme that was replaced meanwhile was deleted by its replacement.
    if (m_theme && Widgets::CTheme::Get() != m_theme.get())
        static_cast<void>(m_theme.release());
    m_theme.reset();
    m_exiting = true;
    // The library's worker goes before the services it uses, then every worker job has left.
    Kivo::SoundLibrary::CSoundLibrary::FreeInstance();
    Kivo::Thread::CThreadBase::WaitUntilAllLeft(kWorkerExitWaitMs);
    RemoveServices(m_services);
    return Kivo::CApplication::OnExit();
}

CView* CApp::GetView() const { return m_mainFrame ? m_mainFrame->GetView() : nullptr; }

wxString CApp::GetTempFolder() const
{
    if (m_tempFolder)
        return m_tempFolder->GetPath();
    return m_settings ? m_settings->GetWorkingDir() : wxString();
}

bool CApp::IsInTempFolder(const wxString& path) const
{
    // The program's own folder, where recordings wait for a save: a project the user saves
    // elsewhere under the system's temporary folder is the user's.
    return m_tempFolder && Kivo::FileSystem::IsInFolder(path, m_tempFolder->GetPath());
}

void CApp::FocusCurrentTab()
{
    if (m_mainFrame)
        m_mainFrame->FocusCurrentTab();
}

void CApp::SetCursorIdle(bool idle)
{
    if (m_mainFrame)
        m_mainFrame->SetCursorIdle(idle);
}

bool CApp::IsCursorIdle() const { return m_mainFrame ? m_mainFrame->IsCursorIdle() : true; }

void CApp::SetRecordingLock(bool lock)
{
    if (m_mainFrame)
        m_mainFrame->SetRecordingLock(lock);
}

bool CApp::IsRecordingLocked() const { return m_mainFrame && m_mainFrame->IsRecordingLocked(); }

bool CApp::CheckMenuItem(const wxString& menu, const wxString& label, bool check)
{
    return m_mainFrame && m_mainFrame->CheckMenuItem(menu, label, check);
}

bool CApp::EnableMenuItem(const wxString& menu, const wxString& label, bool enable)
{
    return m_mainFrame && m_mainFrame->EnableMenuItem(menu, label, enable);
}

void CApp::RaiseMainFrame()
{
    if (m_mainFrame)
        RaiseWindow(m_mainFrame);
}

bool CApp::OpenFile(const wxString& path) { return m_mainFrame && m_mainFrame->OpenDroppedFile(path); }

void CApp::StartRelayoutTimer()
{
    if (!m_timer)
        m_timer = Kivo::GetClock().CreateTimer([this] { RelayoutFrame(); });
    m_timer->StartOnce(kRelayoutDelayMs);
}

void CApp::RelayoutFrame()
{
    if (!m_mainFrame)
        return;
    const wxSize size = m_mainFrame->GetSize();
    if (size == m_lastRelayoutSize)
        return;
    m_lastRelayoutSize = size;
    // A size change forces the frame's sizers to run; the size is then put back.
    const wxSize max = m_mainFrame->GetMaxSize();
    const int w = size.x == max.x ? size.x - 2 : size.x + 2;
    const int h = size.y == max.y ? size.y - 2 : size.y + 2;
    m_mainFrame->Freeze();
    m_mainFrame->SetSize(w, h);
    m_mainFrame->SetSize(size);
    m_mainFrame->Thaw();
    m_mainFrame->Refresh(true);
    m_mainFrame->Update();
}

namespace {
// A click that belongs to a control: on the control itself, or on a window of its own
// inside it (the rows of a list or a grid), but not on the page of a notebook.
bool IsControlClick(wxObject* object)
{
    auto* window = dynamic_cast<wxWindow*>(object);
    if (!window)
        return false;
    if (dynamic_cast<wxControl*>(window))
        return !dynamic_cast<wxStaticText*>(window);
    wxWindow* parent = window->IsTopLevel() ? nullptr : window->GetParent();
    return dynamic_cast<wxControl*>(parent) && !dynamic_cast<wxStaticText*>(parent) &&
           !dynamic_cast<wxBookCtrlBase*>(parent);
}
}  // namespace

void CApp::OnLeftDown(wxMouseEvent& event)
{
    if (!IsControlClick(event.GetEventObject())) {
        FocusCurrentTab();
        return;
    }
    event.Skip();
}

void CApp::OnActivateApp(wxActivateEvent& event)
{
    if (!m_exiting && event.GetActive() && m_mainFrame)
        FocusCurrentTab();
    event.Skip();
}
