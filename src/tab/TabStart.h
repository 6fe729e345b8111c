/*
 * Declares two wave pages that live through the same stages: a constructor that only names the
 * page, Create to build and bind the controls, then OnSync to fill them from the project. The
 * input handlers write to the project and leave the display to the next sync. The control pointers
 * are null until CreateControls has run, so code using the getters has to allow for null.
 */
#pragma once
// The start page (tab id 2) and the second start page (tab id 3): the focused sample in the
// upper graph with the start and its fade-in, or the alternate start snapped to the nearest
// quiet frame. GUI thread only.

#include <cstdint>

#include "src/tab/WaveViewBase.h"

namespace Widgets {
class CArrowSpinButton;
}  // namespace Widgets
// Forward declarations are enough because the header uses these types only through pointers and
// references.
class CGraphMouseEvent;
class CTopPanel;
class wxButton;
class wxCheckBox;
class wxPanel;
class wxScrollEvent;
class wxSlider;
class wxTextCtrl;

class CTabStart : public CWaveViewBase {
public:
    // Must stay callable without arguments, since the dynamic class macro creates the page that
    // way.
    CTabStart();

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;
    // Both overrides replace the struct they are given instead of adjusting it.
    void GetStrokeRenderOptions(NAudio::SRenderSettings& settings) override;
    void GetCurveStyle(GraphViewState& state, int graphIndex) override;
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;

    // Applies to the start and fade-in controls but not to the apply button.
    void EnableControls(bool enable);
    void OnGraphMouse(CGraphMouseEvent& event);
    void OnStartSlider(wxScrollEvent& event);
    void OnFadeInSlider(wxScrollEvent& event);
    void OnApplyFadeInToAll(wxCommandEvent& event);

    wxTextCtrl* GetStartText() const { return m_startText; }
    wxSlider* GetStartSlider() const { return m_startSlider; }
    Widgets::CArrowSpinButton* GetStartSpin() const { return m_startSpin; }
    wxTextCtrl* GetFadeInText() const { return m_fadeInText; }
    wxSlider* GetFadeInSlider() const { return m_fadeInSlider; }
    Widgets::CArrowSpinButton* GetFadeInSpin() const { return m_fadeInSpin; }
    wxCheckBox* GetFadeInCheck() const { return m_fadeInCheck; }
    wxButton* GetApplyButton() const { return m_applyButton; }
    CTopPanel* GetTopPanel() const { return m_topPanel; }

private:
    void CreateControls();
    void BindControls();
    // One second in the stored length unit, or 0.0 while there is no rendering.
    double OneSecond() const;

    // The page does not delete these controls; wxWidgets destroys child windows together with
    // their parent.
    wxTextCtrl* m_startText = nullptr;
    wxSlider* m_startSlider = nullptr;
    Widgets::CArrowSpinButton* m_startSpin = nullptr;
    wxTextCtrl* m_fadeInText = nullptr;
    wxSlider* m_fadeInSlider = nullptr;
    Widgets::CArrowSpinButton* m_fadeInSpin = nullptr;
    wxCheckBox* m_fadeInCheck = nullptr;
    wxButton* m_applyButton = nullptr;
    CTopPanel* m_topPanel = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CTabStart);
};

class CTabStart2nd : public CWaveViewBase {
public:
    CTabStart2nd();

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;
    void GetStrokeRenderOptions(NAudio::SRenderSettings& settings) override;
    void GetCurveStyle(GraphViewState& state, int graphIndex) override;
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;

    void EnableControls(bool enable);
    // The rendered second start frame; 0 without a focused, rendered sample.
    int32_t GetPlayStartFrame() const;
    // Takes a position in the rendering, while MoveSecondStart takes a signed distance.
    void SetSecondStartFrame(int32_t frame);
    void MoveSecondStart(int delta);
    // The fraction refers to the loop start, not to the length of the sample.
    void SetSecondStartAtFraction(double fraction);
    void OnGraphMouse(CGraphMouseEvent& event);
    void OnSecondStartSlider(wxScrollEvent& event);
    void OnApplySecondStartToAll(wxCommandEvent& event);
    void OnAllAtLoop(wxCommandEvent& event);

    wxTextCtrl* GetSecondStartText() const { return m_text; }
    wxSlider* GetSecondStartSlider() const { return m_slider; }
    Widgets::CArrowSpinButton* GetSpin() const { return m_spin; }
    wxButton* GetApplyButton() const { return m_applyButton; }
    wxButton* GetAllAtLoopButton() const { return m_allAtLoop; }
    wxWindow* GetQuickSetPanel() const { return m_quickSet; }

private:
    void CreateControls();
    void BindControls();

    wxTextCtrl* m_text = nullptr;
    wxSlider* m_slider = nullptr;
    Widgets::CArrowSpinButton* m_spin = nullptr;
    wxButton* m_applyButton = nullptr;
    wxButton* m_at25 = nullptr;
    wxButton* m_at50 = nullptr;
    wxButton* m_atLoop = nullptr;
    wxButton* m_allAtLoop = nullptr;
    CTopPanel* m_topPanel = nullptr;
    // Held as a plain window because the page does no more than hide it and hand it out.
    wxWindow* m_quickSet = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CTabStart2nd);
};
