#pragma once
// The waveform graph panel: owns the plot, the view and zoom model and the axis controls'
// bindings, decides what the plot shows, and carries the play position from the audio
// thread to the plot through a latest-value slot that a GUI timer drains.
//
// Threads: OnRealTimePosition runs on the audio thread and only publishes into the slot;
// everything else runs on the GUI thread.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "audio/AStroke.h"
#include "kivo/app/Clock.h"
#include "src/panel/graph/PlotDecorator.h"
#include "src/panel/graph/core/AxisControls.h"
#include "src/panel/graph/core/GraphView.h"
#include "src/panel/graph/core/PlotElement.h"
#include "tumo/LatestSlot.h"
#include "widgets/HelpText.h"
#include "widgets/PnlCustomBase.h"

class CPnlWavePlot;
class CGraphMarkerEvent;
class CGraphMouseEvent;
class CGraphSizeEvent;
class IGraphResize;
class wxScrollBar;
class wxScrollEvent;
class wxSlider;
class wxStaticText;
class wxToggleButton;
class wxZoomGestureEvent;
struct GraphCurveSpec;

// A page's saved settings of one graph, restored in one call.
struct GraphViewState {
    bool allowBeforeStart = true;
    bool scrollBarEnabled = true;
    bool allButtonEnabled = true;
    bool hoverLineEnabled = false;
    bool selectionEnabled = true;
    bool selectionMode = false;
    bool xControlsEnabled = true;
    bool yControlsEnabled = true;
    bool zoomButtonsShown = true;
    bool timeLabelsVisible = false;
    bool amplitudeLabelsShown = false;
    bool welcomeEnabled = true;
    int32_t zoomMode = 0;
    int32_t yScaleMode = 3;
    GraphViewAnchor anchor;
};

// A labelled range's pen and brush.
struct SRangeStyle {
    Plot::SPenSpec pen;
    Plot::SBrushSpec brush;
};

class CPnlWaveGraph : public Widgets::CPnlCustomBase,
                      public NAudio::IRealTimeNotify,
                      public Tooltip::IHelpText,
                      public IPlotDecorator,
                      private IGraphViewOutput {
public:
    static constexpr int kZoomButtonCount = 14;
    static constexpr int kYButtonCount = 5;
    // The play-position pump's period, about 60 a second.
    static constexpr int kPumpPeriodMs = 16;

    CPnlWaveGraph();
    ~CPnlWaveGraph() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    void CreateControls();
    void SetGraphIndex(int index);
    int GetGraphIndex() const { return m_graphIndex; }
    CPnlWavePlot* GetPlot() const { return m_plot; }
    CGraphView& View() { return m_view; }

    // The sample.
    void SetStroke(const std::shared_ptr<NAudio::CAStroke>& stroke);
    void SetStroke(const std::shared_ptr<NAudio::CAStroke>& stroke, const GraphCurveSpec& spec);
    // A rendering that is not a stroke (a media file's overview) as the shown sample and main
    // curve; the play position's source frames are its own frames.
    void SetStrokeData(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec);
    void AddCurve(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec);
    void RemoveCurves(int layer);
    // Drops every added curve and every labelled range; the shown sample's curve stays.
    void ClearCurves();
    void ClearStroke();
    double GetSampleRate() const { return m_sampleRate; }
    int32_t GetLength() const { return m_length; }
    int32_t GetBeginFrame() const { return m_beginFrame; }
    int32_t GetEndFrame() const { return m_endFrame; }

    // Plot elements.
    void RemoveElements(int type);
    void RemoveAllElements();
    // Moves the start of the labelled range of that stroke.
    void MoveRangeElement(int strokeId, int32_t start);
    void PlaceElement(int type, SGraphRange range, SGraphRange bounds);
    void SetLoopMarkers(int32_t loopStart, int32_t loopLength, int32_t xfadeLength);
    void SetStartTab(int32_t frame);
    void SetPositionMarker(int32_t frame);
    void SetBand(int32_t frame);
    void SetRangeElement(int32_t first, int32_t last, const SRangeStyle& style, const Plot::SRangeInfo& info, int layer);
    void SetSelection(int32_t first, int32_t last);
    void ClearSelection();
    // The magnifier key is held: the plot's pointer becomes the magnifier.
    void SetMagnifier(bool on);
    // A context menu of the plot is open: the hover line stays drawn; clearing repaints.
    void SetPopupActive(bool active);

    // Batching and queries.
    void BeginUpdate();
    void EndUpdate();
    int GetRecordingState() const override;
    double GetFramesPerPixel() const;
    SGraphRange GetVisibleRange() const override;

    // Play position set by the page, in frames.
    void SetPlayPosition(int32_t frame);
    bool IsPlayPositionVisible() const;
    void SetRecordingState(int state, int note);
    void SetViewState(const GraphViewState& state);
    void SetResizeListener(IGraphResize* listener) { m_resizeListener = listener; }

    // NAudio::IRealTimeNotify. ShowPosition turns the plot's play cursor on or off and runs
    // the pump while it is on.
    bool IsPositionShown() const override;
    void ShowPosition(bool show) override;
    // Audio thread: stores the source position and returns.
    void OnRealTimePosition(int32_t sourcePos) override;
    // The pump's step: the newest stored position, if any, onto the plot.
    void PumpPlayPosition();

    // Tooltip::IHelpText: the plot's help area under a screen point; origin gets the
    // plot's reference y, relative to this panel.
    int32_t GetHelpId(const wxPoint& screenPoint, wxPoint& origin) override;

    // IPlotDecorator: the vertical-zoom badge.
    void Decorate(wxDC& dc, const wxRect& rect, int flag) override;

    // Axis controls.
    void AttachXControls(wxWindow* panel);
    void AttachYControls(wxWindow* panel);
    void EnableXControls(bool enabled);
    void EnableYControls(bool enabled);
    // Show or hide the time scroll bar with its zoom buttons, and the amplitude slider.
    void ShowScrollBar(bool show);
    void ShowYSlider(bool show);
    void UpdateXControls() override;
    void UpdateScrollBar();
    void UpdateZoomButtons();
    void UpdateYButtons();
    void UpdateYSlider();
    void OnXScroll(int position);
    void OnXScrollLine(int position);
    void OnXSlider(int value);
    void OnZoomButton(int mode);
    void OnYScaleButton(int mode);
    void OnYSlider(int value);
    void FormatTimeAxisLabel();
    void UpdateAmplitudeLabels();

    wxScrollBar* GetScrollBar() const { return m_scrollBar; }
    wxSlider* GetXSlider() const { return m_xSlider; }
    wxStaticText* GetProfileText() const { return m_profileText; }
    wxStaticText* GetXUnitText() const { return m_xUnitText; }
    wxToggleButton* GetZoomButton(int mode) const;
    wxSlider* GetYSlider() const { return m_ySlider; }
    wxToggleButton* GetYButton(int index) const;
    int32_t GetScrollPos() const { return m_scrollPos; }
    double GetTickSpacing() const { return m_tickSpacing; }

    // Every step SetViewState acts on, for checks.
    void SetStepLog(std::vector<std::string>* log) { m_stepLog = log; }

private:
    // IGraphViewOutput
    bool HasPlot() const override { return m_plot != nullptr; }
    int32_t PixelToFrame(int x) const override;
    int GetPlotWidth() const override;
    void SetVisibleRange(SGraphRange range) override;
    void RebuildTimeLabels() override { FormatTimeAxisLabel(); }
    void SetAmplitudeRange(float bottom, float top) override;
    void RebuildAmplitudeLabels() override { UpdateAmplitudeLabels(); }
    void UpdateYControls() override;

    void ApplyStroke(const std::shared_ptr<NAudio::CAStroke>& stroke, const GraphCurveSpec& spec);
    void ApplyData(const std::shared_ptr<NAudio::CAData>& data, const std::shared_ptr<NAudio::CAStroke>& stroke,
                   const GraphCurveSpec& spec);
    void DrainPositions();
    void Step(const char* name);
    void OnGraphMouse(CGraphMouseEvent& event);
    void OnGraphMarker(CGraphMarkerEvent& event);
    void OnGraphSize(CGraphSizeEvent& event);
    void OnZoomGesture(wxZoomGestureEvent& event);
    void OnScrollEvent(wxScrollEvent& event);
    void OnScrollLineEvent(wxScrollEvent& event);
    Plot::SAxisFlags AxisFlags() const;
    void ApplyXVisibility();
    void ShowControl(wxWindow* control, bool show);

    wxWindow* m_layoutParent = nullptr;
    CPnlWavePlot* m_plot = nullptr;
    CGraphView m_view{*this};
    int m_graphIndex = 0;
    std::shared_ptr<NAudio::CAStroke> m_stroke;  // GUI thread only
    // The shown sample or media overview the play position is mapped onto. GUI thread only.
    std::shared_ptr<NAudio::CAData> m_shownData;
    double m_sampleRate = 44100.0;
    int32_t m_length = 1;
    int32_t m_beginFrame = 0;
    int32_t m_endFrame = 1;
    int32_t m_playPosition = 0;
    bool m_playPositionSet = false;
    bool m_timeLabelsVisible = false;
    bool m_showAmplitudeLabels = false;
    double m_tickSpacing = 0.0;
    IGraphResize* m_resizeListener = nullptr;

    // The audio thread's newest source position, drained by the pump on the GUI thread.
    Tumo::TLatestSlot<int32_t> m_positionSlot;
    std::unique_ptr<Kivo::ITimer> m_pump;

    wxWindow* m_xPanel = nullptr;
    wxScrollBar* m_scrollBar = nullptr;
    wxSlider* m_xSlider = nullptr;
    wxStaticText* m_profileText = nullptr;
    wxStaticText* m_xUnitText = nullptr;
    std::array<wxToggleButton*, kZoomButtonCount> m_zoomButtons{};
    std::vector<wxWindow*> m_xButtonList;
    // The flags the axis controls follow; the zoom mode is the view's.
    Plot::SAxisFlags m_axis;
    // Controls the attached panels did not have: never shown.
    std::vector<wxWindow*> m_placeholders;
    int32_t m_lastScrollPos = -1;
    int32_t m_scrollPos = -1;
    int32_t m_lastXSliderValue = -1;

    wxWindow* m_yPanel = nullptr;
    wxSlider* m_ySlider = nullptr;
    std::array<wxToggleButton*, kYButtonCount> m_yButtons{};
    int32_t m_lastYSliderValue = -1;

    std::vector<std::string>* m_stepLog = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CPnlWaveGraph);
};
