// The project manager: lifetime of the current project, open, replace, title and paths.

#include "project/ProjectManager.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/app/Services.h"
#include "project/AudioCaches.h"
#include "project/CurrentProject.h"
#include "project/FilePaths.h"
#include "project/FileReader.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ZoneRules.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"

namespace Project {

namespace {

const char* const kAppTitle = "Vask Sample Editor";
const char* const kDefaultName = "Instrument";

// The busy cursor for the life of the object.
class CBusyCursor {
public:
    explicit CBusyCursor(IAppShell& shell) : m_shell(shell) { m_shell.SetCursorIdle(false); }
    ~CBusyCursor() { Release(); }
    void Release()
    {
        if (m_busy) {
            m_busy = false;
            m_shell.SetCursorIdle(true);
        }
    }

private:
    IAppShell& m_shell;
    bool m_busy = true;
};

}  // namespace

CProjectManager::CProjectManager(IView* forward, const SManagerServices& services)
    : m_forward(forward), m_progress(services.m_progress ? services.m_progress : &Kivo::GetProgress()),
      m_prompt(services.m_prompt ? services.m_prompt : &Kivo::GetUserPrompt()),
      m_settings(services.m_settings ? services.m_settings : &Kivo::GetProjectSettings()),
      m_shell(services.m_shell ? services.m_shell : &GetAppShell())
{
    Kivo::TService<CProjectManager>::Install(this);
    ResetProject(0);
    UpdateTitle();
}

CProjectManager::~CProjectManager()
{
    GetAudioCaches().ClearAudioCaches();
    GetAudioCaches().ClearPitchCache();
    m_project.reset();
    if (Kivo::TService<CProjectManager>::Get() == this) {
        Kivo::TService<CProjectManager>::Install(nullptr);
    }
}

CProjectManager* CProjectManager::Get()
{
    return Kivo::TService<CProjectManager>::Get();
}

CProject* GetCurrentProject()
{
    CProjectManager* manager = CProjectManager::Get();
    return manager ? &manager->GetProject() : nullptr;
}

wxString CProjectManager::GetProjectName() const
{
    return m_project->GetName();
}

void CProjectManager::Register(CProject& project)
{
    project.AddView(this);
    project.SetProjMan(this);
}

void CProjectManager::InstallProject(std::unique_ptr<CProject> project, bool tellClose)
{
    if (tellClose && m_openNotified && m_project) {
        m_openNotified = false;
        m_project->NotifyProjectClose();
    }
    m_project = std::move(project);
    m_beforeRemoval.reset();
    m_zonesLostAtOpen = 0;
    m_zonesRead = 0;
    m_stampPath.clear();
    m_stamp = SFileStamp();
    Register(*m_project);
}

void CProjectManager::AnnounceOpen()
{
    if (!m_openNotified) {
        m_openNotified = true;
        m_project->NotifyProjectOpen();
    }
}

void CProjectManager::ResetProject(int mode)
{
    InstallProject(std::make_unique<CProject>(kDefaultName), mode != 2);
    if (mode == 0) {
        AnnounceOpen();
    }
}

int CProjectManager::NewProject(int mode)
{
    wxSetWorkingDirectory(FolderOf(Settings().GetWorkingDir()));
    if (mode == 1) {
        GetAudioCaches().ClearAudioCaches();
        GetAudioCaches().ClearPitchCache();
        ResetProject(0);
        m_hasFile = false;
        m_hasUserFile = false;
        UpdateTitle();
    }
    return kDone;
}

int CProjectManager::OpenProjectDialog(const wxString& hintPath)
{
    SFileRequest request;
    request.m_folder = Shell().IsInTempFolder(hintPath) ? Settings().GetDefaultProjectDir()
                                                        : Settings().GetProjectFileDir();
    if (request.m_folder.empty()) {
        request.m_folder = Settings().GetWorkingDir();
    }
    const wxString first = GetProjectExtension();
    request.m_wildcard = wxString::Format("Vask Sample Project file (*.%s;*.%s)|*.%s;*.%s", first,
                                          kSecondExtension, first, kSecondExtension);
    request.m_message = "Open Project..";
    request.m_style = kFdOpen;
    SFileAnswer answer;
    if (!Prompt().ChooseFile(request, answer)) {
        return kCancelled;
    }
    return OpenProject(answer.m_path);
}

// Probes the version and reads the file into a new project; the current project is not
// touched. The working folder follows the file only when the read succeeds.
int CProjectManager::ProbeAndRead(const wxString& path, std::unique_ptr<CProject>& read, wxString& refusal,
                                  SFileStamp& stamp)
{
    CFileReader reader(path);
    int rc = reader.OpenForRead(&stamp);
    if (rc == kFileNotFound) {
        return kFileNotFound;
    }
    // A file the system will not let the user read (the file's mode or its folder's) is
    // neither missing nor of another version: the system's reason says why.
    if (reader.IsRefused()) {
        refusal = reader.GetOpenError();
        return kFileOpenError;
    }
    // Any other file that cannot be read counts as one without a project header.
    rc = rc == kFileOk ? CheckFileHeader(reader) : static_cast<int>(kFileUnsupportedVersion);
    if (rc != kFileOk) {
        return rc;
    }
    const wxString oldCwd = wxGetCwd();
    wxSetWorkingDirectory(FolderOf(path));
    auto project = std::make_unique<CProject>(kDefaultName);
    reader.Rewind();
    rc = project->Read(reader);
    if (rc != kFileOk) {
        wxSetWorkingDirectory(oldCwd);
        return rc;
    }
    project->SetName(path);
    read = std::move(project);
    return kFileOk;
}

int CProjectManager::OpenProject(const wxString& given)
{
    // A relative path (a command-line argument) names a file from the working folder of now:
    // the read moves the working folder to the project's.
    const wxString path = AbsolutePathOf(given);
    // A path that is not a project file changes nothing and shows nothing.
    if (!IsProjectFile(wxFileName(path).GetExt())) {
        return kNotProjectFile;
    }
    CBusyCursor cursor(Shell());
    m_progress->SetProgress(0);
    std::unique_ptr<CProject> read;
    wxString refusal;
    // What a later save checks the file against.
    SFileStamp readStamp;
    m_lastResult = ProbeAndRead(path, read, refusal, readStamp);
    m_progress->SetProgress(5);
    if (m_lastResult != kFileOk) {
        // The current project, its edits and its views stay as they were.
        cursor.Release();
        // The system's reason, when it gave one, says more than the result's own text.
        wxString reason = refusal.empty() ? GetFileResultText(m_lastResult) : refusal;
        wxString advice = GetFileResultAdvice(m_lastResult);
        // A file of no bytes holds no version to be unsupported: it was never written whole.
        if (wxFileName::FileExists(path) && wxFileName::GetSize(path) == 0) {
            reason = "The file is empty (0 bytes)";
            advice = "It holds no project; open a backup copy if you have one";
        }
        Prompt().MessageBox(wxString::Format("Unable to open project file %s: %s.\n\n%s.", path, reason, advice),
                            "Open failed", wxOK | wxICON_ERROR);
        return kFailed;
    }
    GetAudioCaches().ClearAudioCaches();
    GetAudioCaches().ClearPitchCache();
    InstallProject(std::move(read), true);
    m_stampPath = path;
    m_stamp = readStamp;
    m_hasFile = false;
    m_hasUserFile = false;
    {
        // Views receive the whole open as one notification.
        CSyncScope scope(*m_project);
        PrepareOpened();
        UpdateTitle();
        StoreProjectFolder(path);
        m_hasFile = true;
        m_hasUserFile = true;
        cursor.Release();
        CSyncScope focusScope(*m_project);
        m_project->FocusLastZone();
        AnnounceOpen();
    }
    // The views cleared undo when told of the open; the project as read goes under the
    // opened state, so an undo brings back what the relink removed.
    if (m_beforeRemoval) {
        if (CUndoManager* undo = CUndoManager::Get()) {
            undo->KeepAsOldest(std::move(m_beforeRemoval));
            // The opened state itself, when no notification recorded it yet.
            if (!undo->CanUndo())
                undo->Reset();
        }
        m_beforeRemoval.reset();
    }
    return kDone;
}

// The steps after a successful read: relink, cache warm-up, stroke rules, check.
void CProjectManager::PrepareOpened()
{
    RelinkMissingMedia({m_progress, 5, 9});
    // What the relink asked the user, or dropped, is a change to keep. The rules below give
    // the same result at every open of the file: they leave an unchanged project unmodified,
    // so closing it asks nothing.
    const bool relinked = m_project->IsModified();
    WarmUpCaches();
    EnforceSingleEnabledStroke(*m_project, 0);
    CheckProject({m_progress, 93, 94});
    ApplyHighKeyRule();
    if (!relinked) {
        m_project->SetModified(false);
    }
}

void CProjectManager::WarmUpCaches()
{
    IAudioCaches& caches = GetAudioCaches();
    const int64_t mediaCount = m_project->GetMediaFileCount();
    int64_t done = 0;
    for (auto it = m_project->MediaFileBegin(); it != m_project->MediaFileEnd(); ++it) {
        caches.GetThumbFile(**it);
        ++done;
        m_progress->SetProgress(static_cast<int32_t>(10 + 39 * done / mediaCount));
    }
    const int64_t strokeCount = m_project->GetStrokeCount();
    done = 0;
    for (auto zone = m_project->GetZoneBegin(); zone != m_project->GetZoneEnd(); ++zone) {
        for (auto stroke = (*zone)->StrokeBegin(); stroke != (*zone)->StrokeEnd(); ++stroke) {
            if (m_project->GetMediaFile((*stroke)->GetInt(kStrokeFileID)) != nullptr) {
                caches.FindStroke(**stroke);
            }
            ++done;
            m_progress->SetProgress(static_cast<int32_t>(50 + 39 * done / strokeCount));
        }
    }
}

// A project whose file name has exactly ten characters after its last "2" gets the high
// cut on the zones at the top key and above.
void CProjectManager::ApplyHighKeyRule()
{
    const wxString& name = m_project->GetName();
    const int pos = name.Find('2', true);
    if (pos == wxNOT_FOUND || static_cast<size_t>(pos) + 11 != name.length()) {
        return;
    }
    for (auto zone = m_project->GetZoneBegin(); zone != m_project->GetZoneEnd(); ++zone) {
        if ((*zone)->GetParam(kZoneRootKey).GetNumber() >= 108) {
            m_project->SetZoneParam(**zone, kZoneEqHiCutEnable, CParamValue::Flag(true));
            m_project->SetZoneParam(**zone, kZoneEqHiCutFreq, CParamValue::Real(10000.0));
        }
    }
}

void CProjectManager::ReplaceProject(const CProject& snapshot)
{
    CSyncInfo info;
    m_project->Diff(snapshot, info);
    m_project = std::make_unique<CProject>(snapshot);
    Register(*m_project);
    m_project->PostSync(info);
}

void CProjectManager::UpdateTitle()
{
    m_title = wxString::Format("%s - %s", wxFileName(m_project->GetName()).GetName(), kAppTitle);
    Shell().SetWindowTitle(m_title);
}

void CProjectManager::StoreProjectFolder(const wxString& path)
{
    Settings().SetProjectFileDir(FolderOf(path));
}

bool CProjectManager::IsProjectFile(const wxString& extension)
{
    return extension == GetProjectExtension() || extension == kSecondExtension;
}

void CProjectManager::AddOpenFilters(wxArrayString& list)
{
    list.clear();
    list.Add(GetProjectExtension());
    list.Add(kSecondExtension);
}

wxString CProjectManager::GetEncodedName() const
{
    wxFileName file(m_project->GetName());
    return file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + file.GetName() + GetEncodedSuffix() + wxFILE_SEP_PATH;
}

wxString CProjectManager::GetMediaFolder(const wxString& folder)
{
    return folder + wxFILE_SEP_PATH + "Media";
}

bool CProjectManager::IsInMediaFolder(const wxString& mediaPath) const
{
    return FolderOf(mediaPath) == GetMediaFolder(FolderOf(m_project->GetName()));
}

bool CProjectManager::IsConsolidated() const
{
    if (!m_hasUserFile) {
        return false;
    }
    const wxString media = GetMediaFolder(FolderOf(m_project->GetName()));
    for (auto it = m_project->MediaFileBegin(); it != m_project->MediaFileEnd(); ++it) {
        const wxString full = (*it)->GetFullName();
        if (full != PathInFolder(media, full)) {
            return false;
        }
    }
    return true;
}

wxString CProjectManager::InstrumentName() const
{
    return m_project->GetInstrumentParamValue(kInstName).GetText();
}

wxString CProjectManager::NamedProjectPath(const wxString& folder) const
{
    return folder + wxFILE_SEP_PATH + InstrumentName() + "." + GetProjectExtension();
}

bool CProjectManager::IsNameFromFile() const
{
    return InstrumentName() == wxFileName(m_project->GetName()).GetName();
}

void CProjectManager::OnSync(CProject& project, const CSyncInfo& info)
{
    if (&project == m_project.get() && m_forward != nullptr) {
        m_forward->OnSync(project, info);
    }
}

void CProjectManager::OnProjectOpen(CProject& project)
{
    if (m_forward != nullptr) {
        m_forward->OnProjectOpen(project);
    }
}

void CProjectManager::OnProjectClose(CProject& project)
{
    if (m_forward != nullptr) {
        m_forward->OnProjectClose(project);
    }
}

void CProjectManager::OnMediaAdded(int32_t)
{
    if (m_project->GetMediaFileCount() == 1 && !m_hasFile && InstrumentName() == kDefaultName) {
        NameAfterFirstMedia();
    }
}

void CProjectManager::OnStrokeAdded(int32_t strokeId)
{
    if (const CStroke* stroke = m_project->GetStroke(strokeId)) {
        GetAudioCaches().FindStroke(*stroke);
    }
}

void CProjectManager::OnStrokeRemoved(int32_t strokeId)
{
    GetAudioCaches().RemoveFromPitchCache(strokeId);
}

}  // namespace Project
