#pragma once
// The framework's application class: identity, configuration store, window geometry,
// single-instance check and exit hooks.

#include <memory>
#include <wx/app.h>
#include <wx/gdicmn.h>

#include "kivo/app/AppIdentity.h"
#include "kivo/app/WindowGeometry.h"

class wxConfigBase;
class wxFrame;
class wxSingleInstanceChecker;

namespace Kivo {

class CApplication : public wxApp, public CAppIdentity {
public:
    static constexpr const char* kVendorName = "Ostrel";

    CApplication();
    explicit CApplication(const wxString& name);
    CApplication(const wxString& name, uint32_t version, int32_t build, int32_t tagNumber);
    CApplication(const wxString& name, uint32_t version, int32_t build, const wxString& buildText,
                 const wxString& buildTag);
    CApplication(const wxString& name, uint32_t version, const wxString& buildTagText);
    ~CApplication() override;

    // The application object; set by every constructor.
    static CApplication* Get();

    using CAppIdentity::GetAppName;

    // Frame-size defaults, vendor and application names, configuration store, image
    // formats and layout handlers. Always true.
    bool OnInit() override;
    // Exit hooks, then the configuration store and the instance lock go.
    int OnExit() override;

    // True when another process of the same user runs the application. The lock is kept in
    // the runtime folder (XDG_RUNTIME_DIR), else the home folder, else the temporary folder.
    bool IsAnotherInstanceRunning();

    wxConfigBase* GetConfig() const { return m_config; }
    // Set by OnInit when the configuration file cannot be written (a read-only home): what to
    // tell the user, once. Empty when it can.
    const wxString& GetConfigProblem() const { return m_configProblem; }
    // Where the configuration file lives: <XDG config folder>/Ostrel/<name>.conf.
    static wxString GetConfigFilePath(const wxString& appName);

    wxSize GetMinFrameSize() const;
    wxSize GetMaxFrameSize() const;
    void SetDefaultFrameSize(const wxSize& size);
    void SetMinFrameSize(const wxSize& size);
    void SetMaxFrameSize(const wxSize& size);
    void SetDefaultPosition(const wxPoint& pos);

    bool HasWindowGeometry() const;
    void RestoreWindowGeometry(wxPoint& pos, wxSize& size, bool* maximized = nullptr) const;
    void SaveWindowGeometry(const wxPoint& pos, const wxSize& size, bool maximized) const;
    void ClampToDisplay(const wxPoint& pos, wxSize& size) const;
    void CentreOnDisplay(wxPoint& pos, const wxSize& size) const;
    void KeepOnDisplay(wxPoint& pos) const;
    // Brings the frame's window to the foreground of the desktop.
    static void RaiseWindow(wxFrame* frame);
    // Runs every exit hook and empties the list.
    void RunExitHooks();

    // Replaces the real displays (tests); null restores them. Not owned.
    void SetDisplayList(const IDisplayList* displays) { m_displays = displays; }

protected:
    // The store on the configuration file at path, made the toolkit's global one by OnInit;
    // the toolkit's file store unless a program reads the file its own way.
    virtual wxConfigBase* OpenConfig(const wxString& path);

private:
    void Register();
    const IDisplayList& Displays() const;

    std::unique_ptr<wxSingleInstanceChecker> m_instanceChecker;
    wxConfigBase* m_config = nullptr;  // owned from OnInit to OnExit
    wxString m_configProblem;
    CWindowGeometry m_geometry;
    const IDisplayList* m_displays = nullptr;

    wxDECLARE_CLASS(CApplication);
};

}  // namespace Kivo
