#pragma once
// The editor's application object: start-up and shutdown, the settings, the program's
// temporary folder, the GUI scale factor, the main frame and the accessors through which
// the rest of the program reaches them. GUI thread only.

#include <memory>

#include <wx/event.h>

#include "kivo/app/ui/Application.h"
#include "src/main/Services.h"

class CMainFrame;
class CSettings;
class CView;

namespace Kivo {
class ITimer;
}
namespace Widgets {
class CTheme;
}
namespace Kivo::FileSystem {
class CTempFolder;
}

class CApp : public Kivo::CApplication {
public:
    static constexpr int kRelayoutDelayMs = 100;

    CApp();
    ~CApp() override;
    // The application object made last (the program's, the harness's or a test's); null
    // before one is made and after it is gone.
    static CApp* Get();

    bool OnInit() override;
    int OnExit() override;

    // The main frame from start-up until it is destroyed; null outside.
    CMainFrame* GetMainFrame() const { return m_mainFrame; }
    void OnMainFrameDestroyed() { m_mainFrame = nullptr; }
    // Null before OnInit made it and after OnExit.
    CSettings* GetSettings() const { return m_settings.get(); }
    double GetScaleFactor() const { return m_scaleFactor; }
    bool IsExiting() const { return m_exiting; }
    // The frame's view; null without a frame.
    CView* GetView() const;
    // The program's temporary folder; the "WorkingDir" setting when there is none.
    wxString GetTempFolder() const;
    bool HasTempFolder() const { return m_tempFolder != nullptr; }
    // Whether path lies in the program's temporary folder; false when there is none.
    bool IsInTempFolder(const wxString& path) const;
    void FocusCurrentTab();
    void SetCursorIdle(bool idle);
    // True without a frame.
    bool IsCursorIdle() const;
    void SetRecordingLock(bool lock);
    bool IsRecordingLocked() const;
    bool CheckMenuItem(const wxString& menu, const wxString& label, bool check);
    bool EnableMenuItem(const wxString& menu, const wxString& label, bool enable);
    void RaiseMainFrame();
    // Opens a dropped file; false (nothing opened) until the frame can open files.
    bool OpenFile(const wxString& path);
    // Lays the frame out again 100 ms after the last call.
    void StartRelayoutTimer();
    // The relayout run itself (the timer's handler).
    void RelayoutFrame();

protected:
    // The settings file without the nameless entries the toolkit's store asserts on.
    wxConfigBase* OpenConfig(const wxString& path) override;
    void OnLeftDown(wxMouseEvent& event);
    void OnActivateApp(wxActivateEvent& event);

private:
    CMainFrame* m_mainFrame = nullptr;
    std::unique_ptr<CSettings> m_settings;
    double m_scaleFactor = 1.0;
    // The relayout timer (a one-shot through the clock seam), made on first use.
    std::unique_ptr<Kivo::ITimer> m_timer;
    wxSize m_lastRelayoutSize{0, 0};
    std::unique_ptr<Kivo::FileSystem::CTempFolder> m_tempFolder;
    std::unique_ptr<Widgets::CTheme> m_theme;
    bool m_exiting = false;
    TProgramServices m_services;  // from start-up until exit

    wxDECLARE_EVENT_TABLE();
};
