#pragma once
// The "Manual Import" dialog: which recordings to import, the key of the first sample and the
// interval to the next. One chosen file is analysed at once; a regular run of its pieces'
// root keys presets start and interval. It imports nothing: the caller reads the accessors
// after OK. GUI thread only; one modal run per dialog.

#include <vector>

#include <wx/arrstr.h>
#include <wx/dialog.h>

class CSettings;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;

namespace Kivo::Widget {
class CStaticText;
}
namespace Widgets {
class CButton;
class CCombo;
class CLine;
class CSpinCtrlCustom;
class CSpinCtrlCustomEvent;
}  // namespace Widgets

class CPnlMultiSample : public wxDialog {
public:
    static constexpr int kDefaultStartKey = 36;
    static constexpr int kDefaultThreshold = -45;

    CPnlMultiSample(wxWindow* parent, CSettings& settings);
    ~CPnlMultiSample() override;

    int GetInterval() const { return m_interval; }
    int GetStartKey() const { return m_startKey; }
    bool IsMultiSampleFile() const { return m_multiSample; }
    // Clears files and copies the chosen paths into it.
    void GetFiles(wxArrayString& files) const;
    int GetThreshold() const { return m_threshold; }

    Kivo::Widget::CStaticText* GetFileLabel() const { return m_fileLabel; }
    Widgets::CButton* GetFilesButton() const { return m_filesButton; }
    Widgets::CButton* GetOkButton() const { return m_okButton; }
    Widgets::CCombo* GetIntervalCombo() const { return m_intervalCombo; }
    Widgets::CSpinCtrlCustom* GetStartSpin() const { return m_startSpin; }

private:
    void CreateControls(wxWindow* parent);
    void UpdateControls();
    void UpdateFileLabel();
    void AnalyseSingleFile(const wxString& path);

    void OnFiles(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnInterval(wxCommandEvent& event);
    void OnStartKey(Widgets::CSpinCtrlCustomEvent& event);
    void OnThreshold(Widgets::CSpinCtrlCustomEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);

    CSettings& m_settings;
    std::vector<Kivo::Widget::CStaticText*> m_texts;
    std::vector<Widgets::CLine*> m_lines;
    Kivo::Widget::CStaticText* m_fileLabel = nullptr;
    Widgets::CButton* m_filesButton = nullptr;
    Widgets::CButton* m_okButton = nullptr;
    Widgets::CButton* m_cancelButton = nullptr;
    Widgets::CSpinCtrlCustom* m_thresholdSpin = nullptr;
    Widgets::CSpinCtrlCustom* m_startSpin = nullptr;
    Widgets::CCombo* m_intervalCombo = nullptr;

    int m_interval = 23;
    int m_threshold = kDefaultThreshold;
    int m_startKey = kDefaultStartKey;
    bool m_multiSample = false;
    wxArrayString m_files;

    wxDECLARE_EVENT_TABLE();
};
