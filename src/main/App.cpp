#include "src/main/App.h"

#include <wx/display.h>
#include <wx/msgdlg.h>

#include "VaskVersion.h"
#include "src/main/MainFrame.h"
#include "src/main/Services.h"

wxIMPLEMENT_APP(CApp);

CApp::CApp() : Kivo::CApplication(VaskApp::kAppName, VaskApp::kVersion, VaskApp::kBuild, VaskApp::kTagNumber) {}

CApp& CApp::Get()
{
    return wxGetApp();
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
    InstallServices(*this);
    SetFrameSizes();

    auto* frame = new CMainFrame();
    wxPoint pos;
    wxSize size;
    bool maximized = false;
    RestoreWindowGeometry(pos, size, &maximized);
    frame->SetMinSize(GetMinFrameSize());
    frame->SetSize(wxRect(pos, size));
    if (maximized)
        frame->Maximize();
    SetTopWindow(frame);
    RaiseWindow(frame);
    return true;
}

int CApp::OnExit()
{
    RemoveServices();
    return Kivo::CApplication::OnExit();
}

void CApp::OnMainFrameClosing(CMainFrame& frame)
{
    SaveWindowGeometry(frame.GetPosition(), frame.GetSize(), frame.IsMaximized());
}
