/*
 * Implements the shell services on wxWidgets and keeps one flag for the busy cursor, so that the
 * toolkit's begin and end calls stay paired.
 */
#include "project/ui/WxAppShell.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "kivo/filesystem/Folder.h"

namespace Project {

CWxAppShell::CWxAppShell(const wxString& tempFolder, RecentFn addRecent)
    : m_temp(tempFolder), m_addRecent(std::move(addRecent))
{
}

// Ends a busy cursor that is still on when the shell goes away.
CWxAppShell::~CWxAppShell()
{
    SetCursorIdle(true);
}

bool CWxAppShell::IsInTempFolder(const wxString& path) const
{
    return Kivo::FileSystem::IsInFolder(path, m_temp);
}

void CWxAppShell::SetCursorIdle(bool idle)
{
    // The toolkit counts nested busy cursors; acting only on a change makes repeated calls count
    // once.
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
    // The cast gives null for a missing top window as well as for one that is not a frame.
    auto* frame = wxDynamicCast(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr, wxFrame);
    if (frame == nullptr) {
        return false;
    }
    frame->SetTitle(title);
    return true;
}

}  // namespace Project
