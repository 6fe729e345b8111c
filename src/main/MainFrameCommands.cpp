// The main frame's side of its command table: what each of its rows' handlers does. The
// project-file commands run here; the rest go on to the view.
#include <wx/xrc/xmlres.h>

#include "project/ProjectManager.h"
#include "project/UndoManager.h"
#include "src/framework/AppIdentity.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/main/AboutDialog.h"
#include "src/main/MainFrame.h"
#include "src/main/view/View.h"

// ---- Project files -------------------------------------------------------------------------

void CMainFrame::OnNewProject(int id)
{
    // Zero means the close went through; with another result the progress text stays as it was.
    if (CloseProject(1, id) == 0)
        m_progress->SetText("New project created successfully.");
}

void CMainFrame::OnOpenProject(int id)
{
    // A nonzero result ends the command before BeginOpen, so nothing is opened or reported.
    if (CloseProject(0, id) != 0)
        return;
    BeginOpen();
    // A missing manager counts as kFailed, so BeginOpen is still followed by a report.
    ReportOpenResult(m_projectManager ? m_projectManager->OpenProjectDialog(ProjectFileDir())
                                      : Project::CProjectManager::kFailed);
}

void CMainFrame::OnOpenDropped(int id)
{
    // A close that does not go through also drops the pending path; otherwise it would stay behind
    // for a later run of this handler.
    if (CloseProject(0, id) != 0) {
        m_pendingDropPath.clear();
        return;
    }
    // The path is copied and the member cleared before the open starts, so the member is already
    // free for another drop while OpenProjectFile runs.
    const wxString path = m_pendingDropPath;
    m_pendingDropPath.clear();
    if (!path.empty())
        OpenProjectFile(path);
}

void CMainFrame::OnSaveProject()
{
    // The save is handed over as a lambda, and the manager is tested when that runs. The int
    // conversion gives both return statements the one type a lambda without a declared result
    // needs.
    RunSaveSequence("Saving project...", 50, [this] {
        if (!m_projectManager)
            return int(Project::CProjectManager::kFailed);
        // A project without a file name of its own goes through SaveProjectAs, so its first plain
        // save takes the same path as OnSaveProjectAs.
        return m_projectManager->HasUserFileName()
                   ? m_projectManager->SaveProject(ProjectFileDir(), Project::CProjectManager::kModeSave)
                   : m_projectManager->SaveProjectAs(ProjectFileDir(), Project::CProjectManager::kModeSave);
    });
}

void CMainFrame::OnSaveProjectAs()
{
    RunSaveSequence("Saving project as...", 0, [this] {
        return m_projectManager ? m_projectManager->SaveProjectAs(ProjectFileDir(), Project::CProjectManager::kModeSave)
                                : int(Project::CProjectManager::kFailed);
    });
}

void CMainFrame::OnCloseProject(int id)
{
    m_progress->SetText("Closing project...");
    // A deferred close passes 0, as the open commands do; otherwise it passes 1, as OnNewProject
    // does.
    if (CloseProject(m_close.IsCloseDeferred() ? 0 : 1, id) == 0)
        m_progress->SetText("Project closed.");
}

void CMainFrame::OnConsolidate()
{
    // Consolidate runs first, while the argument is worked out; TransferAfterSave then gets its
    // result, or kFailed without a manager.
    TransferAfterSave(m_projectManager ? m_projectManager->Consolidate() : int(Project::CProjectManager::kFailed));
}

// The same handler as a window close, with a close event that can be refused.
void CMainFrame::OnExit() { Close(false); }

void CMainFrame::OnAbout()
{
    wxString caption = "About ";
    caption += GetAppIdentity().GetAppName();
    CDlgAbout dialog(this, caption, MakeAboutTable());
    dialog.ShowModal();
}

void CMainFrame::OnUndo()
{
    if (Project::CUndoManager* undo = Project::CUndoManager::Get())
        undo->Undo();
}

void CMainFrame::OnRedo()
{
    if (Project::CUndoManager* undo = Project::CUndoManager::Get())
        undo->Redo();
}

// ---- The view's commands -------------------------------------------------------------------

void CMainFrame::OnSelectAll()
{
    // Besides a view, this command needs the cursor to be idle; the other view commands here do
    // not test that.
    if (m_cursorIdle && m_view)
        m_view->SelectAll();
}

void CMainFrame::OnPlay(bool noLoop)
{
    if (m_view)
        m_view->Play(noLoop, 0);
}

void CMainFrame::OnTransferInstrument()
{
    if (m_view)
        m_view->TransferInstrument(true);
}

void CMainFrame::OnAdvancedMode(bool on)
{
    if (m_view)
        m_view->SetAdvancedMode(on);
}

// Calls a CView method without arguments, or does nothing while there is no view. Commands that
// pass arguments, such as OnPlay, test m_view themselves.
void CMainFrame::ToView(void (CView::*method)())
{
    if (m_view)
        (m_view->*method)();
}

void CMainFrame::OnImportAuto() { ToView(&CView::ImportAuto); }
void CMainFrame::OnImportManual() { ToView(&CView::ImportManual); }
void CMainFrame::OnImportSingle() { ToView(&CView::ImportSingle); }
void CMainFrame::OnImportFolder() { ToView(&CView::ImportFolder); }
void CMainFrame::OnImportSelection() { ToView(&CView::ImportSelection); }
void CMainFrame::OnEncodeAndTransfer() { ToView(&CView::EncodeAndTransfer); }
void CMainFrame::OnEncodeOnly() { ToView(&CView::EncodeOnly); }
void CMainFrame::OnShowSettings() { ToView(&CView::ShowSettings); }
void CMainFrame::OnRemoveSample() { ToView(&CView::RemoveSample); }
void CMainFrame::OnCopyZone() { ToView(&CView::CopyZone); }
void CMainFrame::OnPasteZone() { ToView(&CView::PasteZone); }
void CMainFrame::OnToggleRecord() { ToView(&CView::ToggleRecord); }
void CMainFrame::OnStopPlay() { ToView(&CView::StopPlay); }
