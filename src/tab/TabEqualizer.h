#pragma once
// The equaliser page (tab id 5): the focused zone's equaliser (low cut, three bands with
// their time-varying gain, high cut), the instrument's "Global EQ" and, hidden, the zone's
// stereo imaging and the focused stroke's estimated pitch. Each control is bound to one zone
// or instrument parameter; a change writes every selected zone, a time step only the
// focused one. GUI thread only.

#include <array>
#include <cstdint>
#include <map>

#include "src/tab/TabBase.h"

class CTopPanel;
class wxButton;
class wxCheckBox;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

class CTabEqualizer : public CTabBase {
public:
    CTabEqualizer();

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    wxWindow* GetZoneParamControl(int32_t param) override;
    wxWindow* GetInstrumentParamControl(int32_t param) override;

    // The focused zone's time parameter plus delta, within 0 and 1 s.
    void StepZoneTime(double delta, int32_t param);

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;

    CTopPanel* GetTopPanel() const { return m_topPanel; }
    wxStaticText* GetStrokeFreqText() const { return m_strokeFreqText; }
    wxTextCtrl* GetTimeText(int band, bool decay) const;

private:
    struct SBand {
        wxWindow* gain = nullptr;
        wxWindow* q = nullptr;
        wxWindow* freq = nullptr;
        wxCheckBox* enable = nullptr;
        wxCheckBox* varGain = nullptr;
        wxTextCtrl* attack = nullptr;
        wxTextCtrl* decay = nullptr;
        // Fine attack, fine decay, coarse attack, coarse decay.
        std::array<wxWindow*, 4> steps{};
        wxButton* applyOnAll = nullptr;
    };

    void CreateControls(wxWindow* parent);
    void BindControls();
    void BindTimeSteps(int band);
    void SetRanges();
    void HidePanels();
    void UpdateStereo(Project::CProject& project, const Project::CSyncInfo& info);
    void UpdateGlobalEq(Project::CProject& project, const Project::CSyncInfo& info);
    void UpdateZoneEq(Project::CProject& project, const Project::CSyncInfo& info);
    void UpdateFrequencyText(Project::CProject& project);
    void EnableBand(int band, bool enable);
    void OnApplyBandOnAll(wxCommandEvent& event);

    CTopPanel* m_topPanel = nullptr;
    wxStaticText* m_strokeFreqText = nullptr;
    std::array<SBand, 3> m_bands{};
    std::map<int32_t, wxWindow*> m_zoneControls;
    std::map<int32_t, wxWindow*> m_instrumentControls;

    wxDECLARE_DYNAMIC_CLASS(CTabEqualizer);
};
