#pragma once
// The import page's engine: every way audio files enter the project (the page's buttons, the
// main frame's import commands, drops on the view or on a key, the recorder) chooses its
// files, fills an import settings record and hands both to one common run. The run drives an
// import list with the global progress's percentage, cancel button and yield, opens one change
// scope, shows the outcome and sets the application state. GUI thread only; no window.

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "import/ImportSettings.h"

namespace Project {
class CProject;
}

namespace ImportRun {

// The four values of the page that "settings from the page" read.
struct SPageValues {
    int32_t m_startKey = 24;
    int32_t m_interval = 1;
    int32_t m_thresholdDb = -45;
};

class IPageValues {
public:
    virtual ~IPageValues() = default;
    virtual SPageValues GetPageValues() const = 0;
};

// Where the file choosers start and where the folder of the last import is kept.
class IMediaFolder {
public:
    virtual ~IMediaFolder() = default;
    virtual wxString GetMediaFilesDir() const = 0;
    virtual void SetMediaFilesDir(const wxString& folder) = 0;
};

// The answer of the manual import dialog.
struct SManualChoice {
    wxArrayString m_files;
    int32_t m_startKey = 24;
    int32_t m_interval = 1;
    bool m_singleFileAnalysis = false;
};

// Runs the manual import dialog; false when it was cancelled.
using ManualDialog = std::function<bool(SManualChoice&)>;
// Selects these media ids in the page's file list.
using SelectFiles = std::function<void(const std::vector<int32_t>&)>;

// The outcome text of a run: result code, mode.
wxString ResultText(int32_t result, int32_t mode);

// A file or folder a run left out, and why.
struct SRefusal {
    wxString m_path;
    wxString m_reason;
};
// The status line of a run that refused files: how many of fileCount were imported and how
// many refused.
wxString RefusalStatus(size_t fileCount, size_t refusedFiles);
// The text of the one box at the end of such a run: every refusal with its reason.
wxString RefusalSummary(const std::vector<SRefusal>& refused, size_t fileCount);

// The settings records of the entry points (defaults, then the entry point's own fields).
SImportSettings SettingsFromPage(const SPageValues& values, const Project::CProject* project);
SImportSettings ByNameSettings(bool fromRecording);
SImportSettings SingleSetSettings();
SImportSettings ManualSettings(const SManualChoice& choice);
SImportSettings SelectionSettings(int32_t begin, int32_t end);
SImportSettings AssignToKeySettings(const SImportSettings& fromPage, int32_t key, bool loopOn);

// The supported audio files of paths, junk left out, in the collection's order.
wxArrayString FilterAudioFiles(const wxArrayString& paths);

class CImportRun : public IImportProgress {
public:
    struct SSeams {
        const IPageValues* m_page = nullptr;     // none: the defaults
        IMediaFolder* m_folder = nullptr;        // none: no starting folder, nothing kept
        ManualDialog m_manualDialog;             // none: the manual import is cancelled
        SelectFiles m_selectFiles;               // none: nothing selected
    };

    CImportRun() = default;
    explicit CImportRun(SSeams seams) : m_seams(std::move(seams)) {}
    void SetSeams(SSeams seams) { m_seams = std::move(seams); }

    // The common run over the current project; true when the result is 0.
    bool RunImport(const wxArrayString& files, const wxArrayString& folders, const SImportSettings& settings);
    // The code of the last run (-1 before the first).
    int32_t GetLastResult() const { return m_lastResult; }
    // The settings record the last run was given.
    const SImportSettings& GetLastSettings() const { return m_lastSettings; }

    SImportSettings SettingsFromPage() const;

    // Entry points.
    bool AddFiles(const wxArrayString& files, bool fromRecording);
    bool ImportAuto();
    bool AddAudioFiles();
    bool ImportFolder(bool byName);
    bool ImportManual();
    bool ImportSingle();
    void ImportSelection(int32_t begin, int32_t end);
    bool ImportFileHere(int32_t key, bool loopOn);
    void AssignFilesToKey(int32_t key, const wxArrayString& files, bool loopOn);
    bool ImportFilesToKey(const wxArrayString& files, int32_t key, bool fromRecording);

    // IImportProgress: the global progress object's percentage and text.
    bool OnImportProgress(int32_t percent) override;
    void OnImportMessage(const wxString& text) override;
    // Kept for the summary at the end of the run (the first reason of each path).
    bool OnFileRefused(const wxString& path, const wxString& reason) override;
    // What the last run left out, in the order met.
    const std::vector<SRefusal>& GetRefused() const { return m_refused; }

private:
    // Status text, application state and, when something was refused, the summary box.
    void ReportOutcome(int32_t result, int32_t mode, size_t fileCount);
    void ShowText(const wxString& text) const;
    wxString MediaFilesDir() const;
    void KeepFolderOf(const wxString& path);

    SSeams m_seams;
    int32_t m_lastResult = -1;
    SImportSettings m_lastSettings;
    std::vector<SRefusal> m_refused;
};

}  // namespace ImportRun
