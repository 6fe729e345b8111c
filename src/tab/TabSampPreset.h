#pragma once
// The sample preset page (tab id 6): the embedded preset's filter, envelope, advanced and
// voice-mode settings as groups of radio buttons (the position in a group is the value) and
// the release on its own 128-step scale. GUI thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "src/tab/TabBase.h"

class CTopPanel;
class wxRadioButton;
class wxSpinButton;
class wxTextCtrl;

namespace Project {
class CEmbeddedPreset;
}

class CTabSampPreset : public CTabBase {
public:
    // The radio groups, in the order they are read and written.
    enum EGroup {
        kAttack = 0,
        kDecay,
        kAmpDyn,
        kFilterType,
        kFilterKbt,
        kFilterDyn,
        kPhaseVar,
        kStartPos,
        kVoiceMode,
        kGroupCount
    };

    CTabSampPreset();

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

    void UpdateFromPreset(const Project::CEmbeddedPreset& preset);
    void ShowRelease(int value);
    void OnReleasePreset(wxCommandEvent& event);
    void OnPresetControl(wxCommandEvent& event);
    void StepRelease(int delta);

    const std::vector<wxRadioButton*>& GetGroup(EGroup group) const { return m_groups[size_t(group)]; }
    const std::vector<wxRadioButton*>& GetReleaseButtons() const { return m_release; }
    wxTextCtrl* GetReleaseText() const { return m_releaseText; }
    wxSpinButton* GetReleaseSpin() const { return m_releaseSpin; }

private:
    void CreateControls(wxWindow* parent);
    void OnRadio(wxCommandEvent& event);
    bool IsReleaseButton(const wxObject* object) const;

    std::array<std::vector<wxRadioButton*>, kGroupCount> m_groups;
    std::vector<wxRadioButton*> m_release;
    wxRadioButton* m_releaseNone = nullptr;
    wxTextCtrl* m_releaseText = nullptr;
    wxSpinButton* m_releaseSpin = nullptr;
    CTopPanel* m_topPanel = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CTabSampPreset);
};
