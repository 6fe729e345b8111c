#pragma once
// The editor's application object.

#include "kivo/app/ui/Application.h"

class CMainFrame;

class CApp : public Kivo::CApplication {
public:
    CApp();
    static CApp& Get();

    bool OnInit() override;
    int OnExit() override;

    // Called by the main frame when it closes.
    void OnMainFrameClosing(CMainFrame& frame);

private:
    void SetFrameSizes();
};

wxDECLARE_APP(CApp);
