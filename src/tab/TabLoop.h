#pragma once
// The loop page (tab id 1, "Sample Loop/Stop"): the focused sample in two graphs and how it
// ends: no loop, a long loop or a short loop of whole cycles, its start, length and
// cross-fades, the stop and fade-out of an unlooped sample, the instrument's loop decay and
// "Apply Loop" to every sample. The edits are TabLogic::CLoopStopEdits and the loop decay
// and Apply Loop edits of src/tab/logic/LoopEdits.h. GUI thread only.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "src/panel/graph/core/GraphTypes.h"
#include "src/tab/WaveViewBase.h"
#include "src/tab/logic/LoopEdits.h"

class CTopPanel;
namespace Project {
class CStroke;
}
class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxScrollBar;
class wxSlider;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

namespace Widgets {
class CSpinCtrl;
}

class CTabLoop : public CWaveViewBase {
public:
    CTabLoop();

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;
    void GetStrokeRenderOptions(NAudio::SRenderSettings& settings) override;
    void GetCurveStyle(GraphViewState& state, int graphIndex) override;

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;

    // The parts of the change handling.
    void UpdateStopControls(Project::CProject& project);
    void UpdateLoopControls(Project::CProject& project);
    void UpdateDecayControls(Project::CProject& project);
    void UpdatePitchLabels(Project::CProject& project);
    // The short loop's diagnostic texts: its length, its cycles (cycles, whole: to the
    // nearest) and its length at the output rate.
    void UpdateShortLoopTexts(const Project::CStroke& stroke, double cycles, int whole);

    void EnableLoopStartControls(bool enable);
    void EnableLongLoopControls(bool enable);
    void EnableShortLoopControls(bool enable);
    void EnableShortLoopPhaseControls(bool enable);
    void EnableStopControls(bool enable);
    void EnableDecayControls(bool enable);

    // The pitch a short loop follows: 440 Hz without a valid focus.
    double GetShortLoopPitch() const;
    // mode 0 "Manual", 2 "Root Key", 1 "Pitch Estimate".
    void OnLoopAlgorithm(int mode);
    void FitShortLoop(bool showMessage);
    // 0 "No Loop", 1 "Long Loop", 2 "Short Loop".
    void OnLoopType(int type);
    void OnApplyAll();
    // A mouse action on graph graphId (only 0, the upper graph, acts) at a frame of the
    // rendering: 2 left press, 0 right press, 4 wheel forward, 5 wheel backward.
    void OnGraphMouse(int graphId, int action, int32_t frame);
    // The decay slider's position of a time (the scale of the page, truncated).
    int GetDecayPosition(double seconds) const;

    // Tests inject the draws of "Apply Loop".
    void SetRandomSource(TabLogic::RandomSource source) { m_random = std::move(source); }

    // Where the last change handling placed the trim view: its centre and width in frames.
    const GraphViewAnchor& GetTrimAnchor() const { return m_trimAnchor; }
    int32_t GetTrimWidth() const { return m_trimWidth; }

    // The control of that layout name, or null.
    wxWindow* GetControl(const std::string& layoutName) const;
    CTopPanel* GetTopPanel() const { return m_topPanel; }

    double m_decayMax = TabLogic::kLoopDecayMax;
    double m_decayMin = TabLogic::kLoopDecayMin;
    double m_decayStep = 0.0;
    double m_decayStepInv = 0.0;

private:
    void CreateControls();
    void BindControls();
    void Enable(std::initializer_list<const char*> names, bool enable);
    // A text editor's value or a label's text.
    void SetText(const char* name, const wxString& text);
    void SetSlider(const char* name, int value);
    void UpdateTrimView(Project::CProject& project);
    Project::CProject* Project() const;

    CTopPanel* m_topPanel = nullptr;
    Widgets::CSpinCtrl* m_variation = nullptr;
    std::map<std::string, wxWindow*> m_controls;
    TabLogic::RandomSource m_random;
    GraphViewAnchor m_trimAnchor;
    int32_t m_trimWidth = 0;

    wxDECLARE_DYNAMIC_CLASS(CTabLoop);
};
