/*
 * Handles files dropped on a window. A single openable file goes to the program's OpenFile; other
 * drops go to the import function, whose answer becomes the drop's result. Drops are refused while
 * recording is locked.
 */
#include "src/main/view/FileDropTarget.h"

#include <vector>

#include <wx/filename.h>

#include "kivo/filesystem/FileCollection.h"
#include "project/ProjectManager.h"
#include "src/main/App.h"
#include "src/main/logic/ProjectCommands.h"
#include "src/main/settings/Settings.h"
#include "src/tab/Tabs.h"

CFileDropTarget::CFileDropTarget(CTabImport* importPage) : m_importPage(importPage)
{
    // Without an import page the answer is false, so the drop counts as not accepted.
    m_import = [this](const wxArrayString& paths) { return m_importPage && m_importPage->AddFiles(paths, false); };
}

bool CFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    CApp* app = CApp::Get();
    // Ignored while recording, and said so: the source keeps its files.
    if (app && app->IsRecordingLocked())
        return false;
    if (app)
        app->RaiseMainFrame();
    Kivo::FileSystem::CFileCollection files;
    files.Add(names);
    if (OpenSingleFile(files))
        return true;
    wxArrayString paths;
    files.GetPaths(paths);
    const bool accepted = m_import && m_import(paths);
    // The media folder follows only an accepted import, taken from the first dropped name; the
    // volume flag keeps its drive letter.
    if (!names.empty() && accepted && app && app->GetSettings()) {
        const wxFileName first(names[0]);
        app->GetSettings()->SetMediaFilesDir(first.GetPath(wxPATH_GET_VOLUME));
    }
    return accepted;
}

bool CFileDropTarget::OpenSingleFile(const Kivo::FileSystem::CFileCollection& files)
{
    CApp* app = CApp::Get();
    // Checked again here because this method is public and can be called without OnDropFiles.
    if (!app || app->IsRecordingLocked())
        return false;
    wxArrayString paths;
    files.GetPaths(paths);
    const std::vector<wxString> list(paths.begin(), paths.end());
    if (!ShellLogic::IsSingleOpenableDrop(
            list, [](const wxString& extension) { return Project::CProjectManager::IsProjectFile(extension); }))
        return false;
    app->OpenFile(list.front());
    return true;
}

wxDragResult CFileDropTarget::OnEnter(wxCoord, wxCoord, wxDragResult) { return wxDragCopy; }

wxDragResult CFileDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult) { return wxDragCopy; }

wxDragResult CFileDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult)
{
    // The suggested result is replaced by copy, so the drag source is not told that its files were
    // moved.
    return wxFileDropTarget::OnData(x, y, wxDragCopy);
}
