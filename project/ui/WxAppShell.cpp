#include "project/ui/WxAppShell.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/utils.h>

namespace Project {

namespace {

wxString Normalised(const wxString& path)
{
    wxFileName name = wxFileName::DirName(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    return name.GetPath(wxPATH_GET_VOLUME);
}

}  // namespace

CWxAppShell::CWxAppShell(const wxString& tempFolder, RecentFn addRecent)
    : m_temp(tempFolder), m_addRecent(std::move(addRecent))
{
}

CWxAppShell::~CWxAppShell()
{
    SetCursorIdle(true);
}

bool CWxAppShell::IsInTempFolder(const wxString& path) const
{
    if (m_temp.empty() || path.empty()) {
        return false;
    }
    const wxString temp = Normalised(m_temp);
    const wxString p = Normalised(path);
    return p == temp || p.StartsWith(temp + wxFILE_SEP_PATH);
}

void CWxAppShell::SetCursorIdle(bool idle)
{
    if (!idle && !m_busy) {
        m_busy = true;
        wxBeginBusyCursor();
    } else if (idle && m_busy) {
        m_busy = false;
        wxEndBusyCursor();
    }
}

void CWxAppShell::AddRecentFile(const wxString& path)
{
    if (m_addRecent) {
        m_addRecent(path);
    }
}

bool CWxAppShell::SetWindowTitle(const wxString& title)
{
    auto* frame = wxDynamicCast(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr, wxFrame);
    if (frame == nullptr) {
        return false;
    }
    frame->SetTitle(title);
    return true;
}

}  // namespace Project
