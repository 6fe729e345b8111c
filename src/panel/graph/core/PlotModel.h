#pragma once
// The content of a waveform plot without its window: the mapping and channel rectangles,
// the curves, the plot elements, the time and amplitude labels, batched updates with their
// pending layout passes, redraw requests, the recording texts' state, the play cursor's
// throttle and the help areas. The plot window owns one and paints it. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "src/panel/graph/core/Curve.h"
#include "src/panel/graph/core/PlotElement.h"
#include "src/panel/graph/core/PlotGeometry.h"
#include "src/panel/graph/core/PlotHost.h"

namespace NAudio {
class CAData;
}

namespace Plot {

// What the content needs of the window that shows it.
class IPlotSurface {
public:
    virtual ~IPlotSurface() = default;
    // A redraw was requested; the window invalidates itself.
    virtual void Invalidate() = 0;
    // Queue a play-position notice (kind 0) to the window itself.
    virtual void PostPlayPosition() = 0;
};

struct SCurveLayer {
    std::shared_ptr<NAudio::CAData> data;
    std::unique_ptr<CCurve> curve;
    // The shown sample's own curve, as against curves laid over it.
    bool sample = false;
};

struct SPlacedTimeLabel {
    int32_t frame = 0;
    wxString text;
    int pixel = 0;
};

struct SPlacedAmplitudeLabel {
    int channel = 0;
    float value = 0.0f;
    wxString text;
    int pixel = 0;
};

// A draggable part found under the pointer, and the distance it was found at.
struct SHandleHit {
    CElementPart* part = nullptr;
    int distance = 0;
};

// Help-text areas of the plot.
enum EPlotHelp {
    kHelpOther = 15999,
    kHelpNone = 16000,
    kHelpStartMarker = 16001,
    kHelpStopMarker = 16003,
    kHelpLoopMarker = 16005,
    kHelpWaveform = 16007,
    kHelpLoopRegion = 16009,
};

class CPlotModel : public IHost {
public:
    static constexpr int kRedrawCursor = 0;
    static constexpr int kRedrawFull = 1;
    static constexpr int kNoCursor = -2;
    // The labelled range, the one element type that may occur many times.
    static constexpr int kRangeType = 12;

    explicit CPlotModel(IPlotSurface* surface = nullptr);
    ~CPlotModel() override;
    CPlotModel(const CPlotModel&) = delete;
    CPlotModel& operator=(const CPlotModel&) = delete;

    // IHost
    int FrameToPixel(int32_t frame) const override { return m_geometry.FrameToPixel(frame); }
    int32_t PixelToFrame(int x) const override { return m_geometry.PixelToFrame(x); }
    int AmplitudeToPixel(int channel, float value) const override { return m_geometry.AmplitudeToPixel(channel, value); }
    SGraphRange GetVisibleRange() const override { return m_geometry.GetView(); }

    const CPlotGeometry& Geometry() const { return m_geometry; }
    void SetScale(double scale) { m_geometry.SetScale(scale); }

    // Curves.
    void AddCurve(std::shared_ptr<NAudio::CAData> data, const GraphCurveSpec& spec, bool sample = false);
    void RemoveAllCurves() { m_curves.clear(); }
    void RemoveCurves(int layer);
    // Every curve but the sample's own, and every labelled range; one redraw.
    void ClearCurves();
    void Clear();
    const std::vector<SCurveLayer>& GetCurves() const { return m_curves; }
    // The first curve's data, or null.
    NAudio::CAData* GetFirstData() const;
    bool FirstCurveHasData() const;

    // Elements.
    CElement* AddElement(int type, SGraphRange range);
    CElement* AddElement(int type) { return AddElement(type, SGraphRange{}); }
    CElement* AddPointElement(int type, int32_t frame) { return AddElement(type, SGraphRange{frame, frame}); }
    void RemoveElements(int type);
    void RemoveAllElements();
    CElement* SetElementRange(int type, SGraphRange range);
    CElement* SetElementPosition(int type, int32_t frame);
    void SetElementBounds(int type, SGraphRange bounds);
    bool GetElementRange(int type, SGraphRange& range) const;
    // Labelled ranges are told apart by their range value; other elements carry none.
    void SetElementStartById(int id, int32_t frame);
    CElement* SetRangeElementStyle(SGraphRange range, const SPenSpec& pen, const SBrushSpec& brush,
                                   const SRangeInfo& info, int layer);
    CElement* AddSelection(SGraphRange range);
    CElement* FindElement(int type) const;
    const std::vector<std::unique_ptr<CElement>>& GetElements() const { return m_elements; }
    // The nearest draggable handle: with alt, each element's nearest edge; else its hit test.
    SHandleHit FindHandle(const SHitPoint& p, bool alt) const;

    // Labels.
    void AddTimeLabel(int32_t frame, const wxString& text);
    void ClearTimeLabels() { m_timeLabels.clear(); }
    void AddAmplitudeLabels(float value, const wxString& text);
    void ClearAmplitudeLabels() { m_ampLabels.clear(); }
    const std::vector<SPlacedTimeLabel>& GetTimeLabels() const { return m_timeLabels; }
    const std::vector<SPlacedAmplitudeLabel>& GetAmplitudeLabels() const { return m_ampLabels; }

    // Flags.
    void SetTimeLabelsVisible(bool visible) { m_timeLabelsVisible = visible; }
    bool GetTimeLabelsVisible() const { return m_timeLabelsVisible; }
    void SetElementsVisible(bool visible);
    bool GetElementsVisible() const { return m_elementsVisible; }
    void SetWelcomeEnabled(bool enabled) { m_welcomeEnabled = enabled; }
    bool GetWelcomeEnabled() const { return m_welcomeEnabled; }
    void SetHoverLineEnabled(bool enabled);
    bool GetHoverLineEnabled() const { return m_hoverLineEnabled; }
    void SetHoverLineHeld(bool held);
    bool GetHoverLineHeld() const { return m_hoverLineHeld; }
    void SetSelectionEnabled(bool enabled);
    bool GetSelectionEnabled() const { return m_selectionEnabled; }
    void SetSelectionMode(bool on) { m_selectionMode = on; }
    bool GetSelectionMode() const { return m_selectionMode; }
    void SetCursorOverride(bool on) { m_cursorOverride = on; }
    bool GetCursorOverride() const { return m_cursorOverride; }
    bool IsEmpty() const { return m_empty; }
    // Set by the mouse side while an element drag or a pan runs.
    void SetDragRunning(bool running) { m_dragRunning = running; }
    bool IsDragRunning() const { return m_dragRunning; }

    // View and size. SetClientSize runs the height and width passes for what changed.
    void SetVisibleRange(SGraphRange range);
    void SetAmplitudeRange(float low, float high);
    void SetClientSize(int width, int height);
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    bool IsUpdating() const { return m_updateCount > 0; }
    int GetUpdateCount() const { return m_updateCount; }

    // Redraw requests; nothing while updating.
    void RequestRedraw(int level);
    bool IsRedrawPending() const { return m_redrawPending; }
    // The pending level, when a redraw is pending.
    int GetRedrawLevel() const { return m_redrawLevel; }
    // The paint's first step: the pending level (full unless a cursor-only one was asked),
    // and the painted cursor x.
    int TakeRedraw();

    // Recording.
    void SetRecordingState(int state, int note);
    int GetRecordingState() const { return m_recordingState; }
    int GetRecordingNote() const { return m_recordingNote; }
    bool IsRecordingState() const { return m_recordingState != 0; }

    // Play cursor. SetPlayPosition answers whether a notice was posted.
    bool SetPlayPosition(int32_t frame);
    // A notice of kind 0 from this plot: answers whether a cursor redraw was requested.
    bool OnPlayPosition();
    // Answers whether the cursor was turned off (the caller repaints without it).
    bool ShowPlayCursor(bool on);
    bool IsPlayCursorShown() const { return m_playCursorOn; }
    int GetPlayX() const { return m_playX; }
    int GetPaintedPlayX() const { return m_paintedPlayX; }
    int GetDrawnPlayX() const { return m_drawnPlayX; }
    void SetDrawnPlayX(int x) { m_drawnPlayX = x; }
    int GetPostedCount() const { return m_postedCount; }
    int GetHandledCount() const { return m_handledCount; }

    // The help area under (x, y) and its reference y.
    int GetHelpArea(int x, int y, int& referenceY) const;

    // Counters of the layout passes, for checks of batching.
    struct SPassCounts {
        int curves = 0;
        int elements = 0;
        int timeLabels = 0;
        int ampLabels = 0;
    };
    const SPassCounts& GetPassCounts() const { return m_passes; }

private:
    void LayoutCurve(SCurveLayer& layer);
    void LayoutCurves();
    void LayoutElements();
    void LayoutTimeLabels();
    void LayoutAmplitudeLabels();
    void OnWidthChanged();
    void OnHeightChanged();
    void SortElements();
    void SortCurves();
    CElement* FindMutable(int type) const;

    IPlotSurface* m_surface;
    CPlotGeometry m_geometry;
    std::vector<SCurveLayer> m_curves;
    std::vector<std::unique_ptr<CElement>> m_elements;
    std::vector<SPlacedTimeLabel> m_timeLabels;
    std::vector<SPlacedAmplitudeLabel> m_ampLabels;

    bool m_empty = true;
    int m_updateCount = 0;
    bool m_elementsPending = false;
    bool m_timeLabelsPending = false;
    bool m_ampLabelsPending = false;
    bool m_curvesPending = false;

    bool m_timeLabelsVisible = false;
    bool m_elementsVisible = true;
    bool m_welcomeEnabled = true;
    bool m_hoverLineEnabled = false;
    bool m_hoverLineHeld = false;
    bool m_selectionEnabled = true;
    bool m_selectionMode = false;
    bool m_cursorOverride = false;
    bool m_dragRunning = false;

    bool m_redrawPending = false;
    int m_redrawLevel = kRedrawFull;

    int m_recordingState = 0;
    int m_recordingNote = -1;

    bool m_playCursorOn = false;
    int m_playX = kNoCursor;
    int m_paintedPlayX = kNoCursor;
    int m_drawnPlayX = kNoCursor;
    int m_postedCount = 0;
    int m_handledCount = 0;

    SPassCounts m_passes;
};

}  // namespace Plot
