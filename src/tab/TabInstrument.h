#pragma once
// The instrument page (tab id 4): the instrument's gain and detune, every sample's gain and
// detune with reset and normalise, the keyboard gain (eight points and the per-note graph),
// transposition, zones enabled by an interval, the play mode of the selected zones and the
// sound category, over its own top panel and a level map of the samples. Controls for the
// focused zone and the instrument's name parts are in its layout but hidden, and kept
// current. The main frame's normalise, reset-gain and transpose commands call it while it
// is hidden. GUI thread only.

#include <array>
#include <cstdint>

#include "src/tab/TabBase.h"
#include "src/tab/logic/InstrumentNames.h"

class CPnlMapView;
class CPnlNoteAttrGraph;
class CTopPanel;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxListBox;
class wxPanel;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace Kivo::Widget {
class CStaticText;
}
namespace Widgets {
class CSpinCtrl;
class CSpinCtrlCent;
class CSpinCtrlNote;
class CSpinCtrldB;
}  // namespace Widgets

class CTabInstrument : public CTabBase {
public:
    CTabInstrument();
    ~CTabInstrument() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // The commands the main frame calls.
    // Transpose and the stroke gain's two menu rows.
    void RegisterCommands(ShellLogic::CCommandTable& table) override;
    void NormalizeStrokeGain();
    void ResetStrokeGain();
    void Transpose(int semitones);
    void StepFocusNote(int step);
    void OnConnectionRefresh(bool connected);

    // The page's other commands (its buttons).
    void ResetStrokeDetune();
    void ResetKeyboardGain();
    void MapZones();
    // 0 pitched, 1 unpitched, for the selected zones.
    void SetPlayMode(int mode);
    // A row of the sound-category list (out of range: only the controls are refreshed).
    void ChooseCategory(int index);

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

    bool IsReady() const { return m_ready; }
    const TabLogic::SInstrumentNames& GetNames() const { return m_names; }
    bool AreNamesEdited() const { return m_namesEdited; }
    const wxString& GetFormatText() const { return m_formatText; }
    int GetShownCategory() const { return m_shownCategory; }
    CTopPanel* GetTopPanel() const { return m_topPanel; }

private:
    void CreateControls(wxWindow* parent);
    void FindControls();
    void HideSizerOf(wxWindow* control);
    void SetupControls();
    void BindEvents();
    void BindButton(wxWindow* button, void (CTabInstrument::*command)());
    void OnDbChanged(wxCommandEvent& event);
    void OnRootKeyChanged(wxCommandEvent& event);
    void OnTopNoteChanged(wxCommandEvent& event);
    void OnSampleEnabled(wxCommandEvent& event);
    void OnNameChanged(wxCommandEvent& event);
    void OnRevisionChanged(wxCommandEvent& event);
    void UpdateFocusControls(Project::CProject& project);
    void UpdateFormat();
    void UpdatePlayMode(Project::CProject& project);
    void UpdateNames();
    void UpdateCategoryControls();
    int SampleFormat() const;

    bool m_ready = false;
    int m_shownCategory = -1;
    TabLogic::SInstrumentNames m_names;
    wxString m_formatText = wxS(" 3.");
    bool m_namesEdited = false;

    CTopPanel* m_topPanel = nullptr;
    Kivo::Widget::CStaticText* m_fileText = nullptr;
    CPnlMapView* m_mapView = nullptr;
    wxButton* m_resetGain = nullptr;
    wxButton* m_normalize = nullptr;
    Widgets::CSpinCtrldB* m_globalGain = nullptr;
    Widgets::CSpinCtrldB* m_strokeGain = nullptr;
    CPnlNoteAttrGraph* m_noteGraph = nullptr;
    wxButton* m_resetKeyboardGain = nullptr;
    std::array<Widgets::CSpinCtrldB*, 8> m_keyGains{};
    wxButton* m_resetDetune = nullptr;
    Widgets::CSpinCtrlCent* m_globalDetune = nullptr;
    Widgets::CSpinCtrlCent* m_strokeDetune = nullptr;
    wxButton* m_transposeDown = nullptr;
    wxButton* m_transposeUp = nullptr;
    Widgets::CSpinCtrl* m_interval = nullptr;
    wxButton* m_map = nullptr;
    wxRadioButton* m_pitched = nullptr;
    wxRadioButton* m_unpitched = nullptr;
    wxListBox* m_categoryList = nullptr;
    // Hidden.
    Widgets::CSpinCtrlNote* m_rootKey = nullptr;
    Widgets::CSpinCtrlNote* m_upperKey = nullptr;
    wxCheckBox* m_sampleEnabled = nullptr;
    wxPanel* m_categoryPanel = nullptr;
    wxComboBox* m_categoryBox = nullptr;
    wxComboBox* m_subCategoryBox = nullptr;
    wxStaticText* m_lcdRow1 = nullptr;
    wxStaticText* m_lcdRow2 = nullptr;
    wxStaticText* m_oledRow = nullptr;
    wxTextCtrl* m_mainName = nullptr;
    wxTextCtrl* m_subName = nullptr;
    wxTextCtrl* m_auxName = nullptr;
    wxTextCtrl* m_formatField = nullptr;
    Widgets::CSpinCtrl* m_revision = nullptr;
    wxStaticText* m_projectName = nullptr;
    wxButton* m_rename = nullptr;
    wxButton* m_nameMonitor = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CTabInstrument);
};
