#pragma once
// The document manager of the editor: owns the one current project, creates, opens,
// relinks, checks, names and saves it, keeps the window title, and is the only view and
// report channel registered on the current project. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "project/FileResult.h"
#include "project/FileStamp.h"
#include "project/ManagerServices.h"
#include "project/SyncHandler.h"
#include "project/UniqueNames.h"

namespace Project {

class CProject;
class CFileReader;
class CMediaFile;

class CProjectManager : public IView, public IProjMan {
public:
    // Result codes of the open and save operations.
    enum : int {
        kDone = 0,
        kNothingSaved = 1,
        kCancelled = 2,
        kFailed = 3,
        kNotProjectFile = 4,
    };
    // Save modes.
    enum : int {
        kModeConsolidate = 0,
        kModeSave = 1,
    };

    // Installs the instance in the registry's slot (kivo/app/Services.h) as the process-wide
    // one and starts with a new announced project; the destructor empties the slot again.
    CProjectManager(IView* forward, const SManagerServices& services = SManagerServices());
    // Empties the audio caches and deletes the current project.
    ~CProjectManager() override;
    CProjectManager(const CProjectManager&) = delete;
    CProjectManager& operator=(const CProjectManager&) = delete;

    // The installed manager, or nullptr.
    static CProjectManager* Get();
    CProject& GetProject() const { return *m_project; }
    wxString GetProjectName() const;
    bool HasProjectFile() const { return m_hasFile; }
    bool HasUserFileName() const { return m_hasUserFile; }
    int GetLastResult() const { return m_lastResult; }
    // The last title set by UpdateTitle.
    const wxString& GetTitle() const { return m_title; }

    // Modes: 0 tell views of the close and the open, 1 of the close only, 2 neither.
    void ResetProject(int mode);
    int NewProject(int mode);
    int OpenProjectDialog(const wxString& hintPath);
    int OpenProject(const wxString& path);
    // Makes a copy of the snapshot current and posts the differences as one notification.
    void ReplaceProject(const CProject& snapshot);
    void UpdateTitle();

    static bool IsProjectFile(const wxString& extension);
    static wxString GetProjectExtension() { return "vsmpproj"; }
    static void AddOpenFilters(wxArrayString& list);
    static wxString GetEncodedSuffix() { return " encoded"; }
    wxString GetEncodedName() const;
    static wxString GetMediaFolder(const wxString& folder);
    bool IsInMediaFolder(const wxString& mediaPath) const;
    bool IsConsolidated() const;
    bool IsNameFromFile() const;

    // Relink of missing media and the stroke marker check, run on open.
    void RelinkMissingMedia(const SProgressRange& range);
    // Zones the last open removed with their missing audio files (0 after a new project).
    int32_t GetZonesLostAtOpen() const { return m_zonesLostAtOpen; }
    void CheckProject(const SProgressRange& range);

    // Names.
    static wxString MakeUniqueName(const IGetGlobalName& check, const wxString& name)
    {
        return Project::MakeUniqueName(check, name);
    }
    void SetProjectName(const wxString& folder, const wxString& name);
    void SetUnnamed();
    void NameAfterFirstMedia();

    // Saving.
    int SaveProject(const wxString& hintFolder, int mode);
    int SaveProjectAs(const wxString& hintFolder, int mode);
    int Consolidate();
    int SaveIfChanged(const wxString& hintFolder);
    int SaveForEncode();
    int SaveToPath(const wxString& path, bool keepExisting, int mode);
    // The project's own file (the one it was opened from or last saved to) is no longer what
    // this program read or wrote there: another program changed it. A removed file is not.
    bool IsChangedOnDisk() const;
    int CollectMedia(const wxString& projectFolder, bool copyAll);

    // IView
    void OnSync(CProject& project, const CSyncInfo& info) override;
    void OnProjectOpen(CProject& project) override;
    void OnProjectClose(CProject& project) override;
    // IProjMan
    void OnMediaAdded(int32_t mediaId) override;
    void OnStrokeAdded(int32_t strokeId) override;
    void OnStrokeRemoved(int32_t strokeId) override;

private:
    // The older project extension: opened, and written under the current one.
    static constexpr const char* kSecondExtension = "vriproj";

    IUserPrompt& Prompt() const { return *m_prompt; }
    IProjectSettings& Settings() const { return *m_settings; }
    IAppShell& Shell() const { return *m_shell; }

    // Deletes the current project (views told of the close when asked) and installs the given one.
    void InstallProject(std::unique_ptr<CProject> project, bool tellClose);
    void Register(CProject& project);
    void AnnounceOpen();
    // refusal gets the system's reason when it would not show the file.
    // stamp gets what the file held as it was read.
    int ProbeAndRead(const wxString& path, std::unique_ptr<CProject>& read, wxString& refusal, SFileStamp& stamp);
    void PrepareOpened();
    void WarmUpCaches();
    void ApplyHighKeyRule();
    void StoreProjectFolder(const wxString& path);
    wxString InstrumentName() const;
    // The project file named after the instrument in folder.
    wxString NamedProjectPath(const wxString& folder) const;
    // The application's temporary folder, or the "WorkingDir" setting when there is none.
    wxString TempFolder() const;
    wxString AskSavePath(const wxString& proposal, int mode, bool& createFolder);
    // error gets the writer's text (the file and the system's reason) on failure.
    int WriteFile(const wxString& path, bool keepExisting, wxString& error);
    void ShowSaveFailure(const wxString& path, const wxString& error);
    bool ConfirmOverwriteProject(const wxString& path);
    // Asked before a file another program changed since it was read or written here is replaced.
    bool ConfirmOverwriteChanged(const wxString& path);
    bool ChangedOnDisk(const wxString& path) const;
    // Asked before a project that lost zones at opening replaces a file on disk.
    bool ConfirmReplaceAfterLoss(const wxString& path);
    void ExplainMissingMedia();
    wxString ChooseReplacement(const wxString& missingPath, int64_t& frames);
    void DropMissingMedia();
    // failed gets "path: reason" for a file that could not be copied.
    void CollectOne(CMediaFile& media, const wxString& mediaFolder, bool& folderExists, int& result,
                    wxArrayString& failed);

    std::unique_ptr<CProject> m_project;
    IView* m_forward;
    IProgress* m_progress;
    IUserPrompt* m_prompt;
    IProjectSettings* m_settings;
    IAppShell* m_shell;
    bool m_hasFile = false;
    bool m_hasUserFile = false;
    int32_t m_lastResult = kFileOk;
    bool m_openNotified = false;
    wxString m_title;
    // The file last read or written, and what it held then.
    wxString m_stampPath;
    SFileStamp m_stamp;
    // The project as read, before the open removed media it could not find; handed to
    // undo once the open has been announced.
    std::unique_ptr<CProject> m_beforeRemoval;
    int32_t m_zonesRead = 0;
    int32_t m_zonesLostAtOpen = 0;
};

}  // namespace Project
