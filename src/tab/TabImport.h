#pragma once
// The "Audio File/Assign" page: the project's audio files in a list, and the owner of every
// import command. The view calls the commands whether the page is shown or not; each goes
// through the page's import run (src/tab/logic/ImportRun.h), the page being its progress sink
// and its source of the start key, interval and threshold. GUI thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/arrstr.h>

#include "src/tab/TabBase.h"
#include "src/tab/logic/ImportRun.h"

class CAudioFileList;

class CTabImport : public CTabBase, public ImportRun::IPageValues {
public:
    CTabImport();

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // The import commands; the flags of the view's calls are documented in ImportRun.
    bool ImportAuto(bool ignored);
    bool ImportFolder(bool byName);
    bool AddAudioFiles(bool ignored);
    bool ImportManual(bool ignored);
    bool ImportSingle(bool ignored);
    void ImportSelection(int start, int end);
    bool AddFiles(const wxArrayString& paths, bool fromRecording);
    void AssignFilesToKey(int key, const wxArrayString& paths, bool loopOn);
    bool ImportFilesToKey(const wxArrayString& paths, int key, bool fromRecording);
    bool ImportFileHere(int key, bool loopOn);
    bool RunImport(const wxArrayString& files, const wxArrayString& folders, const SImportSettings& settings);
    ImportRun::CImportRun& GetRun() { return m_run; }

    // Where the choosers start ("MediaFilesDir"), and the manual import dialog.
    void SetMediaFolder(ImportRun::IMediaFolder* folder);
    void SetManualDialog(ImportRun::ManualDialog dialog);

    void SelectAllFiles();
    CAudioFileList* GetFileList() const { return m_fileList; }

    int GetSelectionStart() const;
    int GetSelectionEnd() const;
    bool HasPlayableSelection() const;
    bool HasAudio() const;
    // Test hook: the selection and audio the page reports.
    void SetTestSelection(int start, int end, bool hasAudio);

    // ImportRun::IPageValues
    ImportRun::SPageValues GetPageValues() const override;

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectClose(Project::CProject& project) override;

private:
    void CreateControls(wxWindow* parent);
    void UpdateFileList(Project::CProject& project, const Project::CSyncInfo& info);
    void ApplySeams();

    void OnListRemove(wxCommandEvent& event);
    void OnListEnable(wxCommandEvent& event);
    void OnListDisable(wxCommandEvent& event);
    void OnListSelected(wxCommandEvent& event);

    ImportRun::CImportRun m_run;
    ImportRun::IMediaFolder* m_folder = nullptr;
    ImportRun::ManualDialog m_manualDialog;
    CAudioFileList* m_fileList = nullptr;
    int m_selStart = -1;
    int m_selEnd = -1;
    bool m_hasAudio = false;

    wxDECLARE_DYNAMIC_CLASS(CTabImport);
};
