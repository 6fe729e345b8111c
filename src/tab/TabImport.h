#pragma once
// The "Audio File/Assign" page: the project's audio files in a list, the waveform of the
// focused file with the samples cut from it, and the tools that make samples of it. It owns
// every import command: the view calls them whether the page is shown or not, and each goes
// through the page's import run (src/tab/logic/ImportRun.h), the page being its progress sink
// and its source of the start key, interval and threshold. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "src/tab/TabBase.h"
#include "src/tab/logic/ImportPageLogic.h"
#include "src/tab/logic/ImportRun.h"

namespace Widgets {
class CArrowSpinButton;
}  // namespace Widgets
class CAudioFileList;
class CGraphMarkerEvent;
class CGraphMouseEvent;
class CPnlWaveGraph;
class CTopPanel;
class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxSpinEvent;
class wxTextCtrl;
namespace NAudio {
class CAThumbFile;
}
namespace Kivo::Widget {
class CStaticText;
}
namespace Widgets {
class CSpinCtrl;
class CSpinCtrlNote;
}  // namespace Widgets

class CTabImport : public CTabBase, public ImportRun::IPageValues {
public:
    CTabImport();
    ~CTabImport() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // The import commands.
    bool ImportAuto(bool ignored);
    bool ImportFolder(bool byName);
    bool AddAudioFiles(bool ignored = false);
    bool ImportManual(bool ignored);
    bool ImportSingle(bool ignored);
    void ImportSelection(int start, int end);
    bool AddFiles(const wxArrayString& paths, bool fromRecording);
    void AssignFilesToKey(int key, const wxArrayString& paths, bool loopOn);
    bool ImportFilesToKey(const wxArrayString& paths, int key, bool fromRecording);
    bool ImportFileHere(int key, bool loopOn);
    bool RunImport(const wxArrayString& files, const wxArrayString& folders, const SImportSettings& settings);
    ImportRun::CImportRun& GetRun() { return m_run; }
    // The page's two assign buttons.
    bool AssignMulti();
    bool AssignSingle();

    // Where the choosers start ("MediaFilesDir"), and the manual import dialog.
    void SetMediaFolder(ImportRun::IMediaFolder* folder);
    void SetManualDialog(ImportRun::ManualDialog dialog);

    // The file list's commands.
    void SelectAllFiles();
    void RemoveSelectedFiles();
    void SetSelectedFilesEnabled(bool enabled);
    void ToggleSelectedFilesEnabled();

    // The samples of the focused file.
    void AssignRange(int32_t first, int32_t last, int32_t key);
    void AssignSelection();
    void SplitAtCursor();
    void Remap();
    void DeassignFocusedStroke();
    void DeassignAll();
    int32_t StrokeAtFrame(int32_t frame) const;

    // The graph selection.
    void SetSelectionStart(int64_t frame);
    void SetSelectionEnd(int64_t frame);
    void SetSelectionFromText(bool start);
    void StepSelection(bool start, bool up);
    void OnGraphMarker(CGraphMarkerEvent& event);
    void OnGraphMouse(CGraphMouseEvent& event);
    // The menu of a right click at frame, as the page would show it.
    std::vector<ImportPage::SMenuItem> GraphMenuAt(int32_t frame);

    // Queries of the view's play command.
    int GetPlaySelectionStart() const;
    bool IsPlayPositionShown() const;
    int GetSelectionStart() const;
    int GetSelectionEnd() const;
    bool HasPlayableSelection() const;
    bool HasAudio() const;
    // Test hook: the selection and audio the page reports.
    void SetTestSelection(int start, int end, bool hasAudio);

    CAudioFileList* GetFileList() const { return m_fileList; }
    CPnlWaveGraph* GetGraph() const { return m_graph; }
    // The file graph follows the play position.
    NAudio::IRealTimeNotify* GetRealTimeNotify() override;
    CTopPanel* GetTopPanel() const { return m_topPanel; }
    const std::shared_ptr<NAudio::CAThumbFile>& GetFileData() const { return m_fileData; }
    int32_t GetShownFileId() const { return m_shownFileId; }
    // The colours each sample range of the shown file was drawn in, by stroke id.
    struct SRangeColours {
        int32_t m_stroke;
        wxColour m_brush;
        wxColour m_pen;
    };
    const std::vector<SRangeColours>& GetRangeColours() const { return m_rangeColours; }

    // ImportRun::IPageValues
    ImportRun::SPageValues GetPageValues() const override;

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

private:
    void CreateControls(wxWindow* parent);
    void ApplySeams();
    int64_t FrameCount() const;
    double SampleRate() const;
    bool IsSelectionValid() const;
    void RefreshGraph();
    void ShowText(const wxString& text) const;

    void UpdateOpenedFile(Project::CProject& project, const Project::CSyncInfo& info);
    void UpdateFileList(Project::CProject& project, const Project::CSyncInfo& info);
    void UpdateGraph(Project::CProject& project, const Project::CSyncInfo& info);
    void UpdateFileControls();
    void UpdateSelectionControls();
    void UpdateAll(Project::CProject& project, const Project::CSyncInfo& info);

    void OnButton(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnRadio(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnSpinSelection(wxSpinEvent& event);
    void OnStartKey(wxCommandEvent& event);
    void OnListRemove(wxCommandEvent& event);
    void OnListEnable(wxCommandEvent& event);
    void OnListDisable(wxCommandEvent& event);
    void OnListSelected(wxCommandEvent& event);
    void OnListDeselected(wxCommandEvent& event);
    void Zoom(int command);

    ImportRun::CImportRun m_run;
    ImportRun::IMediaFolder* m_folder = nullptr;
    ImportRun::ManualDialog m_manualDialog;

    ImportPage::SSelection m_sel;
    int32_t m_menuFrame = -1;
    std::shared_ptr<NAudio::CAThumbFile> m_fileData;
    int32_t m_openedFileId = -1;
    int32_t m_shownFileId = -1;
    int32_t m_menuStroke = -1;
    bool m_testAudio = false;
    std::vector<SRangeColours> m_rangeColours;

    CTopPanel* m_topPanel = nullptr;
    CAudioFileList* m_fileList = nullptr;
    wxButton* m_removeButton = nullptr;
    wxButton* m_addButton = nullptr;
    wxCheckBox* m_fileEnabled = nullptr;
    wxCheckBox* m_strokeEnabled = nullptr;
    wxButton* m_deassignButton = nullptr;
    wxButton* m_manualAssign = nullptr;
    wxButton* m_multiAssign = nullptr;
    wxButton* m_remapButton = nullptr;
    wxCheckBox* m_continuous = nullptr;
    Widgets::CSpinCtrlNote* m_manualNote = nullptr;
    Widgets::CSpinCtrlNote* m_startNote = nullptr;
    Widgets::CSpinCtrl* m_threshold = nullptr;
    Widgets::CSpinCtrl* m_interval = nullptr;
    Kivo::Widget::CStaticText* m_fileLabel = nullptr;
    wxTextCtrl* m_selStartText = nullptr;
    wxTextCtrl* m_selEndText = nullptr;
    Widgets::CArrowSpinButton* m_selStartSpin = nullptr;
    Widgets::CArrowSpinButton* m_selEndSpin = nullptr;
    wxButton* m_deassignAll = nullptr;
    wxButton* m_singleAssign = nullptr;
    wxRadioButton* m_byName = nullptr;
    wxRadioButton* m_byNumber = nullptr;
    CPnlWaveGraph* m_graph = nullptr;
    wxWindow* m_xAxis = nullptr;
    wxWindow* m_yAxis = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CTabImport);
};
