#include "src/main/MainFrame.h"

#include "src/main/App.h"

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, "Vask Sample Editor")
{
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    CApp::Get().OnMainFrameClosing(*this);
    event.Skip();  // the default handler destroys the frame
}
