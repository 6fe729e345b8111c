#pragma once
// The editor's application object.

#include "kivo/app/ui/Application.h"

class CMainFrame;

class CApp : public Kivo::CApplication {
public:
    CApp();
    // The running application object (the toolkit's, which is a CApp).
    static CApp& Get();

    bool OnInit() override;
    int OnExit() override;

    // Called by the main frame when it closes.
    void OnMainFrameClosing(CMainFrame& frame);
    // The main frame from start-up until it is destroyed; null outside.
    CMainFrame* GetMainFrame() const { return m_frame; }
    void OnMainFrameDestroyed() { m_frame = nullptr; }
    // The file given as the only command-line argument (empty when none).
    const wxString& GetStartFile() const { return m_startFile; }

private:
    void SetFrameSizes();

    CMainFrame* m_frame = nullptr;
    wxString m_startFile;
};
