/*
 * Runs imports from the user's choice to the report. The entry methods gather paths, build
 * settings for their kind of import and mostly pass both to RunImport, which lets ImportList
 * change the current project inside one change scope. The list reports back to this object through
 * the settings' copy that carries it, giving progress, messages and refused files. m_refused is
 * emptied at the start of a run, filled by those callbacks and read by ReportOutcome, so the order
 * matters. ImportSelection goes to ImportList directly.
 */
#include "src/tab/logic/ImportRun.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>

#include <wx/filename.h>

#include "import/AudioFile.h"
#include "import/ImportList.h"
#include "import/Importer.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filesystem/FileCollection.h"
#include "project/CurrentProject.h"
#include "project/ManagerServices.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/framework/globalprogress/Progress.h"

namespace ImportRun {

namespace {

constexpr int32_t kSimpleTabId = 7;
const char* const kAddCancelled = "Add cancelled.";
const char* const kChooseFiles = "Select Files to Import...";

// Judges the text of the path only and never looks at the disk: a path ending in a separator has
// neither part, while a folder written without one does count as named.
bool HasNameOrExtension(const wxString& path)
{
    const wxFileName name(path);
    return name.HasName() || name.HasExt();
}

std::vector<int32_t> MediaIds(const Project::CProject& project)
{
    std::vector<int32_t> ids;
    for (auto it = project.MediaFileBegin(); it != project.MediaFileEnd(); ++it)
        ids.push_back((*it)->GetId());
    return ids;
}

// The volume flag keeps a Windows drive: without it "C:\a\b.wav" would give "\a".
wxString FolderOf(const wxString& path) { return wxFileName(path).GetPath(wxPATH_GET_VOLUME); }

}  // namespace

// Every mode other than kAdd is worded as "Assign". Unlisted codes end in the plain "failed" text.
wxString ResultText(int32_t result, int32_t mode)
{
    const wxString verb = mode == int32_t(EImportMode::kAdd) ? "Add" : "Assign";
    switch (result) {
    case kImportSuccess:
        return mode == int32_t(EImportMode::kAdd) ? "Add completed successfully. Now assign the file(s) to the keyboard."
                                                  : "Assign completed successfully.";
    case kImportDuplicateZone:
        return wxString::Format("%s completed successfully. Duplicates were removed.", verb);
    case kImportInvalidZone:
        return wxString::Format("%s did not complete entirely due to invalid target zones.", verb);
    case kImportCancelled:
        return wxString::Format("%s cancelled.", verb);
    case kImportTooLarge:
        // Only kSingle drops the one sample it was asked for, so it gets its own wording; other
        // modes may have assigned the rest.
        if (mode == int32_t(EImportMode::kSingle))
            return "File is too large to be a single sample. No stroke assigned.";
        return wxString::Format("%s did not complete entirely due to invalid samples sizes.", verb);
    default:
        return wxString::Format("%s failed.", verb);
    }
}

wxString RefusalStatus(size_t fileCount, size_t refusedFiles)
{
    // Both are unsigned, so more refusals than counted files would wrap to a huge number; that
    // case shows 0. Five files with two refused read "Imported 3 of 5 files; 2 refused".
    const size_t imported = fileCount > refusedFiles ? fileCount - refusedFiles : 0;
    return wxString::Format("Imported %lu of %lu %s; %lu refused", static_cast<unsigned long>(imported),
                            static_cast<unsigned long>(fileCount), fileCount == 1 ? "file" : "files",
                            static_cast<unsigned long>(refusedFiles));
}

wxString RefusalSummary(const std::vector<SRefusal>& refused, size_t fileCount)
{
    constexpr size_t kMostLines = 40;
    size_t files = 0;
    // A refused folder gets its line in the list but is not counted as a file. The disk is asked
    // at this moment, so a path that no longer exists counts as a file.
    for (const SRefusal& r : refused)
        files += wxFileName::DirExists(r.m_path) ? 0 : 1;
    wxString text;
    if (files > 0)
        text = wxString::Format("%lu of %lu %s could not be imported:", static_cast<unsigned long>(files),
                                static_cast<unsigned long>(fileCount), fileCount == 1 ? "file" : "files");
    else
        text = "The import could not read:";
    text += "\n";
    // The cap keeps the message box to a usable height: 45 refusals give 40 lines and "... and 5
    // more".
    for (size_t i = 0; i < refused.size() && i < kMostLines; ++i) {
        const wxFileName name(refused[i].m_path);
        // A path ending in a separator has no full name, so the whole path is shown instead.
        text += "\n" + (name.GetFullName().empty() ? refused[i].m_path : name.GetFullName()) + ": " +
                refused[i].m_reason;
    }
    if (refused.size() > kMostLines)
        text += wxString::Format("\n... and %lu more", static_cast<unsigned long>(refused.size() - kMostLines));
    return text;
}

SImportSettings SettingsFromPage(const SPageValues& values, const Project::CProject* project)
{
    SImportSettings s;
    s.m_startKey = values.m_startKey;
    s.m_keyInterval = values.m_interval == 0 ? 1 : values.m_interval;
    s.m_stayOnKey = true;  // sixteen samples per zone
    s.m_thresholdDb = values.m_thresholdDb;
    // Without a project the page's cut setting falls back to 0.
    s.m_exactCut =
        project && project->GetSystemParam(Project::kSystemTabFocus).AsInt() == kSimpleTabId ? 1 : 0;
    return s;
}

SImportSettings ByNameSettings(bool fromRecording)
{
    SImportSettings s;
    s.m_keyFlag = true;
    s.m_rootFromName = true;
    s.m_nameRule = 0;
    s.m_importerKind = 0;
    s.m_mode = int32_t(EImportMode::kAuto);
    s.m_enableLoop = false;
    s.m_exactCut = 1;
    s.m_detectPitch = true;
    // The only value that depends on the caller; the rest is fixed for every import by name.
    s.m_allowTwoSegments = fromRecording;
    return s;
}

// Also the base of ManualSettings, so a change here reaches both ImportSingle and ImportManual.
SImportSettings SingleSetSettings()
{
    SImportSettings s;
    s.m_keyFlag = true;
    s.m_rootFromName = false;
    s.m_importerKind = 0;
    s.m_mode = int32_t(EImportMode::kManual);
    s.m_detectPitch = false;
    s.m_enableLoop = false;
    s.m_exactCut = 1;
    return s;
}

SImportSettings ManualSettings(const SManualChoice& choice)
{
    SImportSettings s = SingleSetSettings();
    s.m_startKey = choice.m_startKey;
    s.m_keyInterval = choice.m_interval;
    // The analysis choice switches two settings together: kSplit with pitch detection on, or
    // kManual with it off. Setting only one would mix the two kinds of import.
    s.m_mode = int32_t(choice.m_singleFileAnalysis ? EImportMode::kSplit : EImportMode::kManual);
    s.m_detectPitch = choice.m_singleFileAnalysis;
    return s;
}

SImportSettings SelectionSettings(int32_t begin, int32_t end)
{
    SImportSettings s;
    s.m_mode = int32_t(EImportMode::kSelection);
    s.m_selectionBegin = begin;
    s.m_selectionEnd = end;
    s.m_enableLoop = false;
    return s;
}

// Starts from the page's values, so its threshold, interval and cut setting carry over; only what
// ties the import to one key is replaced.
SImportSettings AssignToKeySettings(const SImportSettings& fromPage, int32_t key, bool loopOn)
{
    SImportSettings s = fromPage;
    s.m_rootFromName = false;
    s.m_mode = int32_t(EImportMode::kSingle);
    s.m_startKey = key;
    s.m_enableLoop = loopOn;
    return s;
}

// The result can be empty even when paths were given; callers test for that before starting a run.
wxArrayString FilterAudioFiles(const wxArrayString& paths)
{
    Kivo::FileSystem::CFileCollection collection;
    collection.Add(paths);
    collection.RemoveJunkFiles();
    wxArrayString kept;
    collection.GetFilesWithExtensions(GetSupportedAudioExtensions(), kept);
    return kept;
}

// ---- The run ----

void CImportRun::ShowText(const wxString& text) const
{
    if (Progress::CProgress* progress = Progress::CProgress::Get())
        progress->SetText(text);
}

wxString CImportRun::MediaFilesDir() const
{
    return m_seams.m_folder ? m_seams.m_folder->GetMediaFilesDir() : wxString();
}

void CImportRun::KeepFolderOf(const wxString& path)
{
    if (m_seams.m_folder)
        m_seams.m_folder->SetMediaFilesDir(FolderOf(path));
}

// SetProgress's answer is passed on inverted: true from it becomes false here. Without a progress
// display the answer is true.
bool CImportRun::OnImportProgress(int32_t percent)
{
    Progress::CProgress* progress = Progress::CProgress::Get();
    return !progress || !progress->SetProgress(percent);
}

void CImportRun::OnImportMessage(const wxString& text) { ShowText(text); }

// One entry per path: a file refused twice keeps its first reason and is counted once in the
// report. The answer is true in both cases.
bool CImportRun::OnFileRefused(const wxString& path, const wxString& reason)
{
    for (const SRefusal& r : m_refused)
        if (r.m_path == path)
            return true;
    m_refused.push_back({path, reason});
    return true;
}

void CImportRun::ReportOutcome(int32_t result, int32_t mode, size_t fileCount)
{
    Progress::CProgress* progress = Progress::CProgress::Get();
    size_t refusedFiles = 0;
    for (const SRefusal& r : m_refused)
        refusedFiles += wxFileName::DirExists(r.m_path) ? 0 : 1;
    // Refusals outrank the result code: with at least one and a known file count, the count is
    // shown and the state is an error, even for kImportSuccess. A count of 0, as for an unreadable
    // folder, falls back to the result's own text.
    const bool counted = !m_refused.empty() && fileCount > 0;
    ShowText(counted ? RefusalStatus(fileCount, refusedFiles) : ResultText(result, mode));
    if (progress) {
        progress->SetCancelEnabled(false);
        if (counted) {
            progress->SetAppState(kError, RefusalStatus(fileCount, refusedFiles), -1);
        } else if (result != kImportSuccess && result != kImportDuplicateZone) {
            // Removed duplicates count as success for the display, although RunImport answers
            // false for them.
            wxString text = "Import Failed: ";
            text += GetImportResultText(result);
            progress->SetAppState(kError, text, -1);
        } else {
            progress->SetAppState(kIdle, kAppStateNoMessage, -1);
        }
    }
    // Comes last, so the status and the disabled cancel button are in place while the box waits
    // for the user. It also appears when only folders were refused.
    if (!m_refused.empty())
        Kivo::GetUserPrompt().MessageBox(RefusalSummary(m_refused, fileCount), "Files Not Imported",
                                         wxOK | wxICON_WARNING);
}

SImportSettings CImportRun::SettingsFromPage() const
{
    // The namespace is needed: inside the class the bare name finds this method, which hides the
    // free function.
    return ImportRun::SettingsFromPage(m_seams.m_page ? m_seams.m_page->GetPageValues() : SPageValues(),
                                       Project::GetCurrentProject());
}

// True only for kImportSuccess; an import that removed duplicates answers false although it
// completed. Without a project it stops early, with the settings remembered and the refusals
// cleared but m_lastResult left as it was.
bool CImportRun::RunImport(const wxArrayString& files, const wxArrayString& folders, const SImportSettings& settings)
{
    m_lastSettings = settings;
    m_refused.clear();
    Project::CProject* project = Project::GetCurrentProject();
    if (!project)
        return false;
    Progress::CProgress* progress = Progress::CProgress::Get();
    // Lives until the function returns, so it also spans the report and its message box.
    Progress::CYieldScope yield(progress);
    if (progress) {
        progress->SetCancelEnabled(true);
        progress->SetProgress(0);
    }
    Project::IAppShell& shell = Project::GetAppShell();
    shell.SetCursorIdle(false);

    // A separate copy carries this object as the receiver of the callbacks; m_lastSettings keeps
    // the settings as the caller gave them.
    SImportSettings own;
    own.Assign(settings, this);
    ImportList list(own);
    const bool adding = settings.m_mode == int32_t(EImportMode::kAdd);
    const wxString verb = adding ? "Add" : "Assign";
    // Taken before the import so that the new files can be told from the old ones afterwards.
    const std::vector<int32_t> before = MediaIds(*project);

    int32_t result = kImportSuccess;
    {
        // The inner block closes the change scope before the outcome is reported and the selection
        // callback runs.
        Project::CSyncScope scope(*project);
        if (!files.empty()) {
            ShowText(wxString::Format("%sing...", verb));
            result = list.AddFiles(files, *project);
        }
        for (const wxString& folder : folders) {
            ShowText(wxString::Format("%sing...", verb));
            const int32_t code = list.AddFolder(folder, *project);
            // The first folder that fails ends the loop. A folder that succeeds does not overwrite
            // result, so an earlier failure from AddFiles on the list is still reported.
            if (code != kImportSuccess) {
                result = code;
                break;
            }
        }
    }
    if (progress)
        progress->SetProgress(100);
    shell.SetCursorIdle(true);
    ReportOutcome(result, settings.m_mode, list.GetFileCount());
    // Runs whatever the result was, since a partly failed import may have added files; the list
    // passed can be empty.
    if (adding && m_seams.m_selectFiles) {
        const std::set<int32_t> old(before.begin(), before.end());
        std::vector<int32_t> added;
        for (int32_t id : MediaIds(*project))
            if (!old.count(id))
                added.push_back(id);
        m_seams.m_selectFiles(added);
    }
    m_lastResult = result;
    return result == kImportSuccess;
}

bool CImportRun::AddFiles(const wxArrayString& files, bool fromRecording)
{
    wxArrayString kept = FilterAudioFiles(files);
    if (kept.empty())
        return false;
    // Makes the order independent of how the files were picked or dropped. It is a plain text
    // order: "a10.wav" comes before "a2.wav".
    std::sort(kept.begin(), kept.end());
    return RunImport(kept, wxArrayString(), ByNameSettings(fromRecording));
}

bool CImportRun::ImportAuto()
{
    Kivo::SFileRequest request;
    request.m_message = kChooseFiles;
    request.m_folder = MediaFilesDir();
    request.m_wildcard = GetAudioFileWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdMultiple | Kivo::kFdFileMustExist;
    Kivo::SFileAnswer answer;
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer))
        return false;
    wxArrayString paths;
    for (const wxString& path : answer.m_paths)
        paths.Add(path);
    // The import's own result is dropped: true from ImportAuto means that files were chosen. The
    // folder is kept from the unfiltered choice, even if no file was usable.
    AddFiles(paths, false);
    if (!paths.empty())
        KeepFolderOf(paths[0]);
    return true;
}

bool CImportRun::AddAudioFiles()
{
    Kivo::SFileRequest request;
    request.m_message = kChooseFiles;
    request.m_folder = MediaFilesDir();
    request.m_wildcard = GetAudioFileWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdMultiple;
    Kivo::SFileAnswer answer;
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer)) {
        ShowText(kAddCancelled);
        return false;
    }
    wxArrayString files, folders;
    for (const wxString& path : answer.m_paths) {
        // A chosen folder goes to the folder branch, whatever its name looks like.
        if (HasNameOrExtension(path) && !wxFileName::DirExists(path))
            files.Add(path);
        else
            folders.Add(path);
    }
    // The page supplies the values, but the mode is forced to kAdd, which also makes RunImport
    // select the new files.
    SImportSettings settings = SettingsFromPage();
    settings.m_mode = int32_t(EImportMode::kAdd);
    RunImport(files, folders, settings);
    if (!files.empty())
        KeepFolderOf(files[0]);
    return true;
}

bool CImportRun::ImportFolder(bool byName)
{
    const wxString title = "Adding folder...";
    ShowText(title);
    Kivo::SFolderRequest request;
    request.m_message = title;
    request.m_folder = MediaFilesDir();
    wxString folder;
    if (!Kivo::GetUserPrompt().ChooseFolder(request, folder)) {
        ShowText(kAddCancelled);
        return false;
    }
    // Stored directly, because KeepFolderOf would strip the last part and remember the parent
    // folder.
    if (m_seams.m_folder)
        m_seams.m_folder->SetMediaFilesDir(folder);
    SImportSettings settings = SettingsFromPage();
    if (byName) {
        Kivo::FileSystem::CFileCollection collection;
        if (!collection.AddFolder(folder, 0)) {
            // Saved at once, before any other call can overwrite errno.
            const int error = errno;
            m_refused.clear();
            RefuseFolder(this, folder, error);
            // RunImport is not reached on this path, so its bookkeeping is done here: refusals
            // cleared, then filled, and the last result set. The file count of 0 makes
            // ReportOutcome use the result text.
            m_lastResult = kImportDirAccess;
            ReportOutcome(kImportDirAccess, int32_t(EImportMode::kAuto), 0);
            return false;
        }
        wxArrayString files;
        collection.GetFilesWithExtensions(GetSupportedAudioExtensions(), files);
        return AddFiles(files, false);
    }
    settings.m_mode = int32_t(EImportMode::kAdd);
    wxArrayString folders;
    folders.Add(folder);
    return RunImport(wxArrayString(), folders, settings);
}

bool CImportRun::ImportManual()
{
    SManualChoice choice;
    // A missing dialog, a cancelled one and a choice without audio files all answer false, and no
    // run starts.
    if (!m_seams.m_manualDialog || !m_seams.m_manualDialog(choice))
        return false;
    const wxArrayString files = FilterAudioFiles(choice.m_files);
    if (files.empty())
        return false;
    return RunImport(files, wxArrayString(), ManualSettings(choice));
}

bool CImportRun::ImportSingle()
{
    Kivo::SFileRequest request;
    request.m_message = kChooseFiles;
    request.m_folder = MediaFilesDir();
    request.m_wildcard = GetAudioFileWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdMultiple;
    Kivo::SFileAnswer answer;
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer))
        return false;
    wxArrayString chosen;
    for (const wxString& path : answer.m_paths)
        chosen.Add(path);
    const wxArrayString files = FilterAudioFiles(chosen);
    if (files.empty())
        return false;
    const bool ok = RunImport(files, wxArrayString(), SingleSetSettings());
    // Unlike ImportAuto, the folder is remembered only after full success, and it comes from the
    // filtered files.
    if (ok)
        KeepFolderOf(files[0]);
    return ok;
}

// Works on the focused file without RunImport: no outcome is reported, and m_lastResult and the
// earlier refusals stay as they were. Only the settings are remembered.
void CImportRun::ImportSelection(int32_t begin, int32_t end)
{
    Project::CProject* project = Project::GetCurrentProject();
    const Project::CMediaFile* file = project ? project->GetFocusMediaFile() : nullptr;
    if (!file)
        return;
    const SImportSettings settings = SelectionSettings(begin, end);
    m_lastSettings = settings;
    SImportSettings own;
    own.Assign(settings, this);
    ImportList(own).AnalyseFile(file->GetFullName(), *project);
}

bool CImportRun::ImportFileHere(int32_t key, bool loopOn)
{
    Kivo::SFileRequest request;
    request.m_message = "Select file to add...";
    request.m_folder = MediaFilesDir();
    request.m_wildcard = GetAudioFileWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdFileMustExist;
    Kivo::SFileAnswer answer;
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer)) {
        ShowText(kAddCancelled);
        return false;
    }
    wxArrayString files;
    // The prompt may fill only the single path, so that one is used when the list is empty.
    const wxString path = answer.m_paths.empty() ? answer.m_path : answer.m_paths.front();
    if (HasNameOrExtension(path))
        files.Add(path);
    AssignFilesToKey(key, files, loopOn);
    return true;
}

// Files are passed on unfiltered, and the folder is remembered whatever the run's result.
void CImportRun::AssignFilesToKey(int32_t key, const wxArrayString& files, bool loopOn)
{
    RunImport(files, wxArrayString(), AssignToKeySettings(SettingsFromPage(), key, loopOn));
    if (!files.empty())
        KeepFolderOf(files[0]);
}

bool CImportRun::ImportFilesToKey(const wxArrayString& files, int32_t key, bool fromRecording)
{
    if (files.size() > 1) {
        std::unique_ptr<CImporter> importer = CImporter::Create(0);
        bool named = false;
        if (importer) {
            importer->Init(SettingsFromPage());
            for (const wxString& path : files) {
                int32_t root = -1, type = 0;
                // One file with a note in its name is enough: the whole set is then placed by name
                // and key is ignored. A single file skips this test and goes to key.
                if (importer->MatchNoteName(path, root, type)) {
                    named = true;
                    break;
                }
            }
        }
        if (named)
            return AddFiles(files, fromRecording);
    }
    // Reached for one file, for a set without note names, or when no importer could be created;
    // looping is off here.
    AssignFilesToKey(key, files, false);
    return true;
}

}  // namespace ImportRun
