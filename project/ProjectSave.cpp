// Saving: save, save as, consolidate, the save-before-close question, the save before
// encoding, and the writer that gathers the audio files into the "Media" folder.

#include <cerrno>

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "kivo/filesystem/File.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/SafeWrite.h"
#include "project/FilePaths.h"
#include "project/FileWriter.h"
#include "project/MediaCompare.h"
#include "project/Project.h"
#include "project/ProjectManager.h"

namespace Project {

wxString CProjectManager::TempFolder() const
{
    const wxString temp = Shell().GetTempFolder();
    return temp.empty() ? Settings().GetWorkingDir() : temp;
}

bool CProjectManager::ConfirmOverwriteProject(const wxString& path)
{
    // No is the default: a reflex Return keeps the other project.
    return Prompt().MessageBox(wxString::Format("The project %s already exist.\n\nDo you want to overwrite?", path),
                               "Overwrite project", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

bool CProjectManager::ConfirmOverwriteChanged(const wxString& path)
{
    // No is the default: a reflex Return keeps the other program's work.
    return Prompt().MessageBox(wxString::Format("The project %s was changed by another program after it was "
                                                "opened or saved here.\n\nDo you want to overwrite it and lose "
                                                "those changes?",
                                                path),
                               "Project changed on disk", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

bool CProjectManager::ChangedOnDisk(const wxString& path) const
{
    if (m_stampPath.empty() || path != m_stampPath) {
        return false;
    }
    // A removed file holds nothing to lose.
    const SFileStamp now = StampFile(path);
    return now.m_exists && !now.SameAs(m_stamp);
}

bool CProjectManager::IsChangedOnDisk() const
{
    return m_hasFile && ChangedOnDisk(m_project->GetName());
}

bool CProjectManager::ConfirmReplaceAfterLoss(const wxString& path)
{
    const int32_t lost = m_zonesRead - static_cast<int32_t>(m_project->GetZoneCount());
    const wxString zones = lost == 1 ? wxString("1 zone") : wxString::Format("%d zones", lost);
    return Prompt().MessageBox(
               wxString::Format("This project lost %s when it was opened, because their audio files were "
                                "missing.\n\nDo you want to replace %s with the project without them?\n\nNo keeps "
                                "the file as it is; Undo (Ctrl+Z) brings the zones back.",
                                zones, path),
               "Replace project file", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) == wxYES;
}

int CProjectManager::SaveProject(const wxString& hintFolder, int mode)
{
    if (!m_hasUserFile || !m_hasFile) {
        return SaveProjectAs(hintFolder, mode);
    }
    const wxString target = NamedProjectPath(Settings().GetProjectFileDir());
    // Another project's file is replaced only when the user agrees.
    if (target != m_project->GetName() && Kivo::FileSystem::FileExists(target) && !ConfirmOverwriteProject(target)) {
        return SaveProjectAs(hintFolder, mode);
    }
    return SaveToPath(target, false, mode);
}

wxString CProjectManager::AskSavePath(const wxString& proposal, int mode, bool& createFolder)
{
    const wxFileName proposed(proposal);
    SFileRequest request;
    request.m_folder = proposed.GetPath(wxPATH_GET_VOLUME);
    request.m_file = proposed.GetFullName();
    request.m_wildcard =
        wxString::Format("Vask Sample Project file (*.%s)|*.%s", GetProjectExtension(), GetProjectExtension());
    request.m_message = mode == kModeConsolidate ? "Consolidate Project.." : "Save As..";
    request.m_style = mode == kModeConsolidate ? (kFdSave | kFdOverwritePrompt) : kFdSave;
    request.m_saveExtra = true;
    SFileAnswer answer;
    if (!Prompt().ChooseFile(request, answer)) {
        return wxString();
    }
    createFolder = answer.m_createProjectFolder;
    return answer.m_path;
}

int CProjectManager::SaveProjectAs(const wxString& hintFolder, int mode)
{
    wxString folder = Settings().GetProjectFileDir();
    if (!m_hasUserFile) {
        folder = Settings().GetDefaultProjectDir();
        if (folder.empty()) {
            folder = hintFolder;
        }
    }
    bool createFolder = false;
    const wxString chosen = AskSavePath(NamedProjectPath(folder), mode, createFolder);
    if (chosen.empty()) {
        return kCancelled;
    }
    const wxFileName file(chosen);
    wxString targetFolder = file.GetPath(wxPATH_GET_VOLUME);
    if (createFolder) {
        targetFolder += wxFILE_SEP_PATH + CleanFileName(file.GetName());
        if (!Kivo::FileSystem::IsFolder(targetFolder)) {
            wxLogNull quiet;  // a folder that cannot be made fails the write with its own message
            wxMkdir(targetFolder);
        }
    }
    wxString target = targetFolder + wxFILE_SEP_PATH + CleanFileName(file.GetFullName());
    if (wxFileName(target).GetExt() != GetProjectExtension()) {
        target += "." + GetProjectExtension();
    }
    return SaveToPath(target, false, mode);
}

int CProjectManager::Consolidate()
{
    return SaveProject(Settings().GetProjectFileDir(), kModeConsolidate);
}

int CProjectManager::SaveIfChanged(const wxString& hintFolder)
{
    const bool tempOnly = m_hasFile && !m_hasUserFile;
    if (!m_project->IsModified() && !tempOnly) {
        return kNothingSaved;
    }
    wxString text;
    wxString title;
    if (m_hasUserFile) {
        text = wxString::Format("The project %s has changed.\n\nDo you want to save the changes?",
                                m_project->GetName());
        title = "Save Changes";
    } else {
        const wxString name = tempOnly ? wxFileName(m_project->GetName()).GetName() : InstrumentName();
        text = wxString::Format("The project %s has not been saved yet.\n\nDo you want to save?", name);
        title = "Save Project";
    }
    switch (Prompt().MessageBox(text, title, wxYES_NO | wxCANCEL | wxICON_QUESTION)) {
    case wxYES:
        return SaveProject(hintFolder, kModeSave);
    case wxNO:
        return kNothingSaved;
    default:
        return kCancelled;
    }
}

int CProjectManager::SaveForEncode()
{
    const wxString own = m_project->GetName();
    if (m_hasFile && IsNameFromFile()) {
        return SaveToPath(own, false, kModeSave);
    }
    const wxString folder = m_hasUserFile ? Settings().GetProjectFileDir() : TempFolder();
    const wxString target = NamedProjectPath(folder);
    if (Kivo::FileSystem::FileExists(target) && !Shell().IsInTempFolder(target)) {
        if (!ConfirmOverwriteProject(target)) {
            return SaveProjectAs(Settings().GetProjectFileDir(), kModeSave);
        }
    }
    return SaveToPath(target, false, kModeSave);
}

int CProjectManager::SaveToPath(const wxString& givenPath, bool keepExisting, int mode)
{
    wxFileName file(givenPath);
    if (file.GetExt() == kSecondExtension) {
        file.SetExt(GetProjectExtension());  // the older extension is written under the current one
    }
    const wxString path = file.GetFullPath();
    const wxString folder = file.GetPath(wxPATH_GET_VOLUME);
    const bool inTemp = Shell().IsInTempFolder(folder);
    // Asked before anything is written, the media copies included; No offers another file.
    if (ChangedOnDisk(path) && !ConfirmOverwriteChanged(path)) {
        return SaveProjectAs(Settings().GetProjectFileDir(), mode);
    }
    // A project that lost zones at opening never silently replaces a file on disk.
    const bool lostZones = m_zonesLostAtOpen > 0 && m_project->GetZoneCount() < m_zonesRead;
    if (lostZones && Kivo::FileSystem::FileExists(path) && !ConfirmReplaceAfterLoss(path)) {
        return kCancelled;
    }
    if (!inTemp) {
        CollectMedia(folder, mode == kModeConsolidate);
    }
    wxString error;
    m_lastResult = WriteFile(path, keepExisting, error);
    if (m_lastResult != kFileOk) {
        ShowSaveFailure(path, error);
        return kFailed;
    }
    UpdateTitle();
    m_hasFile = true;
    if (!inTemp) {
        m_zonesLostAtOpen = 0;  // written knowingly, or with every zone back
        m_hasUserFile = true;
    }
    StoreProjectFolder(path);
    if (!inTemp) {
        Shell().AddRecentFile(path);
    }
    return kDone;
}

// The writer goes through a temporary file beside the target and renames it over the
// target only after a checked close, so a failure leaves the old file as it was.
int CProjectManager::WriteFile(const wxString& path, bool keepExisting, wxString& error)
{
    CFileWriter writer(path);
    int rc = writer.OpenForWrite(!keepExisting);
    if (rc != kFileOk) {
        error = writer.GetErrorText();
        return rc == kFileExists ? rc : static_cast<int>(kFileOpenError);
    }
    wxSetWorkingDirectory(FolderOf(path));
    rc = m_project->Write(writer);
    if (rc == kFileOk) {
        m_project->SetName(path);
        // What the file holds now is this program's.
        m_stampPath = path;
        m_stamp = writer.GetStamp();
    } else {
        error = writer.GetErrorText();
    }
    return rc;
}

void CProjectManager::ShowSaveFailure(const wxString& path, const wxString& error)
{
    // The writer's text names the file and the system's reason ("cannot write PATH: No space
    // left on device"); a value the file cannot hold has no system reason.
    wxString detail = error.empty() ? "cannot write " + path : error;
    detail[0] = wxToupper(detail[0]);
    Prompt().MessageBox(wxString::Format("Unable to save project: %s\n\n%s.\n\n%s.", GetFileResultText(m_lastResult),
                                         GetFileResultAdvice(m_lastResult), detail),
                        "Save project", wxOK | wxICON_ERROR);
}

int CProjectManager::CollectMedia(const wxString& projectFolder, bool copyAll)
{
    const wxString mediaFolder = GetMediaFolder(projectFolder);
    bool folderExists = Kivo::FileSystem::IsFolder(mediaFolder);
    int result = kDone;
    wxArrayString failed;
    for (size_t i = 0; i < static_cast<size_t>(m_project->GetMediaFileCount()); ++i) {
        CMediaFile& media = **(m_project->MediaFileBegin() + i);
        if (copyAll || Shell().IsInTempFolder(media.GetFullName())) {
            CollectOne(media, mediaFolder, folderExists, result, failed);
        }
        m_project->RefreshAll();
    }
    // The save goes on with them where they are; a recording left in the temporary folder
    // would go with it at exit.
    if (!failed.empty()) {
        Prompt().MessageBox(wxString::Format("These audio files could not be copied to %s:\n\n%s\n\nThe project "
                                             "still uses them where they are.",
                                             mediaFolder, wxJoin(failed, '\n', '\0')),
                            "Save project", wxOK | wxICON_WARNING);
    }
    return result;
}

void CProjectManager::CollectOne(CMediaFile& media, const wxString& mediaFolder, bool& folderExists, int& result,
                                 wxArrayString& failed)
{
    wxLogNull quiet;  // a failed copy leaves the media file where it was; the save goes on
    const wxString source = media.GetFullName();
    if (!Kivo::FileSystem::FileExists(source)) {
        result = kCancelled;
        return;
    }
    const wxString target = PathInFolder(mediaFolder, source);
    if (!folderExists) {
        folderExists = wxMkdir(mediaFolder) || Kivo::FileSystem::IsFolder(mediaFolder);
    }
    const auto copy = [&](bool overwrite) {
        wxString error;
        if (Kivo::FileSystem::CopyFileSafely(source, target, overwrite, &error)) {
            media.SetFullName(target);
            return;
        }
        failed.Add(source + ": " + error);
    };
    if (!Kivo::FileSystem::FileExists(target)) {
        copy(false);
        return;
    }
    if (source == target) {
        return;
    }
    // A file of the same name is used in place only when it holds the same bytes.
    if (SameFileContents(source, target)) {
        media.SetFullName(target);
        return;
    }
    const int answer =
        Prompt().MessageBox(wxString::Format("The media file %s already exist.\n\nDo you want to overwrite?", target),
                            "Overwrite file", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (answer == wxYES) {
        copy(true);
    }
}

}  // namespace Project
