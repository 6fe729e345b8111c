#pragma once
// The main window.

#include <wx/frame.h>

class CMainFrame : public wxFrame {
public:
    CMainFrame();

private:
    void OnClose(wxCloseEvent& event);
};
