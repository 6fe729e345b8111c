/*
 * Sets up and tears down what the whole program shares: the global configuration store, image
 * formats, layout handlers, the instance lock and the window geometry limits. The constructors
 * make the object reachable through Get, and OnInit opens the store; before that m_config is null,
 * and the geometry calls use defaults or do nothing. The geometry methods convert between toolkit
 * and plain types and leave the work to m_geometry, with the displays from Displays(). OnExit ends
 * the store's life, after the hooks have run.
 */
#include "kivo/app/ui/Application.h"

#include <unistd.h>

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/snglinst.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "kivo/app/AppExit.h"
#include "kivo/app/ui/DisplayList.h"

namespace Kivo {

wxIMPLEMENT_CLASS(CApplication, wxApp);

namespace {
CApplication* g_application = nullptr;

SPoint ToPoint(const wxPoint& p) { return {p.x, p.y}; }
SSize ToSize(const wxSize& s) { return {s.GetWidth(), s.GetHeight()}; }
wxPoint FromPoint(SPoint p) { return wxPoint(p.x, p.y); }
wxSize FromSize(SSize s) { return wxSize(s.width, s.height); }

void AddImageHandler(wxImageHandler* handler)
{
    // wxImage owns the handlers it is given, so one whose type is already registered has to be
    // deleted here.
    if (wxImage::FindHandler(handler->GetType()))
        delete handler;
    else
        wxImage::AddHandler(handler);
}
}  // namespace

CApplication::CApplication() { Register(); }

CApplication::CApplication(const wxString& name) : CAppIdentity(name) { Register(); }

CApplication::CApplication(const wxString& name, uint32_t version, int32_t build, int32_t tagNumber)
    : CAppIdentity(name, version, build, tagNumber)
{
    Register();
}

CApplication::CApplication(const wxString& name, uint32_t version, int32_t build,
                           const wxString& buildText, const wxString& buildTag)
    : CAppIdentity(name, version, build, buildText, buildTag)
{
    Register();
}

CApplication::CApplication(const wxString& name, uint32_t version, const wxString& buildTagText)
    : CAppIdentity(name, version, buildTagText)
{
    Register();
}

CApplication::~CApplication()
{
    // A later object may have taken the slot; clearing it then would make Get answer null while
    // that object still lives.
    if (g_application == this)
        g_application = nullptr;
}

void CApplication::Register()
{
    // The object constructed last wins; the pointer does not own it.
    g_application = this;
}

CApplication* CApplication::Get()
{
    return g_application;
}

wxString CApplication::GetConfigFilePath(const wxString& appName)
{
    wxString base;
    // An unset, empty or relative XDG_CONFIG_HOME means the .config folder in the home folder.
    // With /cfg and the name demo, the file is demo.conf in the kVendorName folder under /cfg.
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || base.empty() || !wxIsAbsolutePath(base))
        base = wxFileName::GetHomeDir() + "/.config";
    wxFileName file(base + "/" + kVendorName, appName + ".conf");
    return file.GetFullPath();
}

bool CApplication::OnInit()
{
    // Overwrites limits set before OnInit, so a program that wants other values sets them after
    // this call.
    m_geometry.SetMinFrameSize({100, 50});
    m_geometry.SetMaxFrameSize({-1, -1});
    m_geometry.SetDefaultFrameSize({800, 600});
    m_geometry.SetDefaultPosition({0, 0});

    SetVendorName(kVendorName);
    SetAppName(CAppIdentity::GetAppName());

    // The store is a file under the XDG config folder, made the toolkit's global one.
    if (!wxConfigBase::Get(false)) {
        // Get(false) asks for the global store without creating one, so this part is skipped when
        // a store was installed earlier.
        const wxString path = GetConfigFilePath(CAppIdentity::GetAppName());
        const wxString folder = wxFileName(path).GetPath();
        // The toolkit's own messages about the file would be raw dialogs: the problem is said once here.
        wxLogNull quiet;
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // The file may not exist yet, so the folder has to be writable; a file that is already
        // there has to be writable too.
        const bool writable = wxFileName::DirExists(folder) && ::access(folder.fn_str(), W_OK) == 0 &&
                              (!wxFileName::FileExists(path) || ::access(path.fn_str(), W_OK) == 0);
        if (!writable)
            m_configProblem = "Settings cannot be saved: the folder \"" + folder +
                              "\" cannot be written. The program starts with its default settings.";
        // The store is opened even when it cannot be written, so existing settings can still be
        // read and m_config is set as usual.
        wxConfigBase::Set(OpenConfig(path));
    }
    // A store that was installed before OnInit is taken over here as well, and OnExit deletes it.
    m_config = wxConfigBase::Get();

    AddImageHandler(new wxXPMHandler);
    AddImageHandler(new wxPNGHandler);
    AddImageHandler(new wxJPEGHandler);
    AddImageHandler(new wxGIFHandler);
    wxXmlResource::Get()->InitAllHandlers();
    return true;
}

wxConfigBase* CApplication::OpenConfig(const wxString& path)
{
    // Only the local file is asked for, so no system-wide file is mixed into the settings.
    return new wxFileConfig(CAppIdentity::GetAppName(), kVendorName, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

int CApplication::OnExit()
{
    // The hooks run first because they may still need the store, which is deleted below.
    RunExitHooks();
    if (m_config) {
        // The global pointer is cleared before the delete, or wxConfigBase::Get would hand out a
        // dead object. A different store installed meanwhile is left in place.
        if (wxConfigBase::Get(false) == m_config)
            wxConfigBase::Set(nullptr);
        // A configuration that cannot be written was reported at start.
        wxLogNull quiet;
        m_config->Flush();
        delete m_config;
        m_config = nullptr;
    }
    m_instanceChecker.reset();
    return wxApp::OnExit();
}

bool CApplication::IsAnotherInstanceRunning()
{
    // The runtime folder first, so that a read-only home still finds the other instance.
    // A checker that cannot create its lock anywhere answers false, so the program starts.
    const wxString name = CAppIdentity::GetAppName() + "-" + wxGetUserId();
    wxArrayString folders;
    wxString runtime;
    if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && !runtime.empty() && wxFileName::DirExists(runtime))
        folders.Add(runtime);
    folders.Add(wxGetHomeDir());
    folders.Add(wxFileName::GetTempDir());
    // Releases the lock of an earlier call first; otherwise this process could meet its own lock
    // and take it for another instance.
    m_instanceChecker.reset();
    wxLogNull quiet;
    for (const wxString& folder : folders) {
        auto checker = std::make_unique<wxSingleInstanceChecker>();
        // When the lock cannot be created in one folder, the next is tried. The first success
        // decides the answer, and its checker is kept because the lock lasts only as long as the
        // checker does.
        if (checker->Create(name, folder)) {
            m_instanceChecker = std::move(checker);
            return m_instanceChecker->IsAnotherRunning();
        }
    }
    return false;
}

const IDisplayList& CApplication::Displays() const
{
    // Created on first use and kept; the replacement is checked on each call, so SetDisplayList
    // takes effect at once.
    static const CDisplayList real;
    return m_displays ? *m_displays : real;
}

wxSize CApplication::GetMinFrameSize() const { return FromSize(m_geometry.GetMinFrameSize()); }
wxSize CApplication::GetMaxFrameSize() const { return FromSize(m_geometry.GetMaxFrameSize()); }
void CApplication::SetDefaultFrameSize(const wxSize& size) { m_geometry.SetDefaultFrameSize(ToSize(size)); }
void CApplication::SetMinFrameSize(const wxSize& size) { m_geometry.SetMinFrameSize(ToSize(size)); }
void CApplication::SetMaxFrameSize(const wxSize& size) { m_geometry.SetMaxFrameSize(ToSize(size)); }
void CApplication::SetDefaultPosition(const wxPoint& pos) { m_geometry.SetDefaultPosition(ToPoint(pos)); }

bool CApplication::HasWindowGeometry() const
{
    return m_config && CWindowGeometry::HasWindowGeometry(*m_config);
}

void CApplication::RestoreWindowGeometry(wxPoint& pos, wxSize& size, bool* maximized) const
{
    SPoint p;
    SSize s;
    if (m_config) {
        m_geometry.RestoreWindowGeometry(*m_config, Displays(), p, s, maximized);
    } else {
        // Without a store the defaults are centred on their display and maximized is left
        // untouched, so a caller should give it a value beforehand.
        p = m_geometry.GetDefaultPosition();
        s = m_geometry.GetDefaultFrameSize();
        m_geometry.CentreOnDisplay(Displays(), p, s);
    }
    pos = FromPoint(p);
    size = FromSize(s);
}

void CApplication::SaveWindowGeometry(const wxPoint& pos, const wxSize& size, bool maximized) const
{
    if (m_config)
        m_geometry.SaveWindowGeometry(*m_config, Displays(), ToPoint(pos), ToSize(size), maximized);
}

void CApplication::ClampToDisplay(const wxPoint& pos, wxSize& size) const
{
    SSize s = ToSize(size);
    m_geometry.ClampToDisplay(Displays(), ToPoint(pos), s);
    size = FromSize(s);
}

void CApplication::CentreOnDisplay(wxPoint& pos, const wxSize& size) const
{
    SPoint p = ToPoint(pos);
    m_geometry.CentreOnDisplay(Displays(), p, ToSize(size));
    pos = FromPoint(p);
}

void CApplication::KeepOnDisplay(wxPoint& pos) const
{
    SPoint p = ToPoint(pos);
    CWindowGeometry::KeepOnDisplay(Displays(), p);
    pos = FromPoint(p);
}

void CApplication::RaiseWindow(wxFrame* frame)
{
    if (!frame)
        return;
    // A minimized frame is restored and shown before it is raised, since raising only changes the
    // order of windows.
    if (frame->IsIconized())
        frame->Iconize(false);
    frame->Show();
    frame->Raise();
}

void CApplication::RunExitHooks()
{
    CAppExit::RunAll();
}

}  // namespace Kivo
