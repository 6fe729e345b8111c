#include "src/main/App.h"

#include <wx/display.h>
#include <wx/msgdlg.h>

#include "VaskVersion.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/thread/ThreadBase.h"
#include "src/main/Environment.h"
#include "src/main/MainFrame.h"
#include "src/main/Services.h"

namespace {
// How long exit waits for worker jobs that are still ending.
constexpr int kWorkerExitWaitMs = 10000;
}  // namespace

CApp::CApp() : Kivo::CApplication(VaskApp::kAppName, VaskApp::kVersion, VaskApp::kBuild, VaskApp::kTagNumber) {}

CApp& CApp::Get()
{
    // The program, vask-harness and the GUI tests each make a CApp (or a class derived
    // from it) the toolkit's application.
    return *static_cast<CApp*>(wxApp::GetInstance());
}

void CApp::SetFrameSizes()
{
    // 1024 x 720 at 96 dpi, scaled to the display.
    double scale = 1.0;
    if (wxDisplay::GetCount() > 0)
        scale = wxDisplay(0u).GetScaleFactor();
    const wxSize size(static_cast<int>(1024 * scale), static_cast<int>(720 * scale));
    SetDefaultFrameSize(size);
    SetMinFrameSize(size);
}

bool CApp::OnInit()
{
    Kivo::CApplication::OnInit();
    if (IsAnotherInstanceRunning()) {
        wxMessageBox("Vask Sample Editor is already running.", "Vask Sample Editor", wxOK | wxICON_INFORMATION);
        OnExit();
        return false;
    }
    InstallServices(*this, ReadEnvironment());
    SetFrameSizes();

    m_startFile = argc > 1 ? argv[1] : wxString();
    m_frame = new CMainFrame();
    wxPoint pos;
    wxSize size;
    bool maximized = false;
    RestoreWindowGeometry(pos, size, &maximized);
    m_frame->SetMinSize(GetMinFrameSize());
    m_frame->SetSize(wxRect(pos, size));
    if (maximized)
        m_frame->Maximize();
    SetTopWindow(m_frame);
    RaiseWindow(m_frame);
    // The post-start step runs once the event loop has started.
    CMainFrame* frame = m_frame;
    const wxString configProblem = GetConfigProblem();
    frame->CallAfter([frame, configProblem] {
        frame->FinishStartup();
        if (!configProblem.empty())
            wxMessageBox(configProblem, "Vask Sample Editor", wxOK | wxICON_WARNING, frame);
    });
    return true;
}

int CApp::OnExit()
{
    // A frame still open at exit (the loop ended without closing it) goes before the services.
    if (m_frame) {
        delete m_frame;
        m_frame = nullptr;
    }
    // The library's worker goes before the services it uses, then every worker job has left.
    Kivo::SoundLibrary::CSoundLibrary::FreeInstance();
    Kivo::Thread::CThreadBase::WaitUntilAllLeft(kWorkerExitWaitMs);
    // Removes nothing when start-up stopped before installing.
    RemoveServices();
    m_startFile.clear();
    return Kivo::CApplication::OnExit();
}

void CApp::OnMainFrameClosing(CMainFrame& frame)
{
    SaveWindowGeometry(frame.GetPosition(), frame.GetSize(), frame.IsMaximized());
}
