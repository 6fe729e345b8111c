#pragma once
// The horizontal view and the vertical scale of a waveform graph: an anchor frame held at a
// fraction of the visible width, a width that comes from a zoom mode, the zoom operations,
// and the amplitude scale with its vertical gain. The graph panel owns one and implements
// its output interface. GUI thread only.

#include <cstdint>

#include "src/panel/graph/core/GraphTypes.h"

namespace NAudio {
class CAData;
}

// What the view needs of the panel and its plot, and where its results go. Refreshing the
// view calls SetVisibleRange, RebuildTimeLabels and UpdateXControls in this order; an
// amplitude update calls SetAmplitudeRange, then RebuildAmplitudeLabels.
class IGraphViewOutput {
public:
    virtual ~IGraphViewOutput() = default;
    virtual bool HasPlot() const = 0;
    virtual int GetRecordingState() const = 0;
    virtual int32_t PixelToFrame(int x) const = 0;
    virtual SGraphRange GetVisibleRange() const = 0;
    // Width in pixels of the plot's first channel rectangle.
    virtual int GetPlotWidth() const = 0;

    virtual void SetVisibleRange(SGraphRange range) = 0;
    virtual void RebuildTimeLabels() = 0;
    virtual void UpdateXControls() = 0;
    virtual void SetAmplitudeRange(float bottom, float top) = 0;
    virtual void RebuildAmplitudeLabels() = 0;
    // The amplitude buttons and slider after a scale mode change.
    virtual void UpdateYControls() = 0;
};

class CGraphView {
public:
    explicit CGraphView(IGraphViewOutput& output) : m_output(output) {}

    // The sample shown: its rate, its frame count and the data whose peaks the scale
    // modes 1 and 2 read (not owned; null when there is none).
    void SetSample(double sampleRate, int32_t length, NAudio::CAData* peaks);
    void SetAllowBeforeStart(bool allow) { m_allowBeforeStart = allow; }
    void SetPlayPositionSet(bool set) { m_playPositionSet = set; }

    // Frames in view for the zoom mode; never below one.
    int32_t GetVisibleWidth() const;
    double GetYScale() const;

    void SetViewAnchor(const GraphViewAnchor& anchor);
    void SetPendingAnchor(const GraphViewAnchor& anchor, int32_t width);
    void ApplyPendingAnchor();
    void SetZoomMode(int mode);
    void ZoomToRange(SGraphRange range);
    void SetVisibleRange(SGraphRange range) { ZoomToRange(range); }
    void EnsureVisible(SGraphRange range);
    void ZoomInAt(double factor, int32_t frame);
    void ZoomOutAt(double factor, int32_t frame);
    void ZoomIn(double factor);
    void ZoomOut(double factor);
    void ZoomRangeAt(SGraphRange range, int32_t anchor, int32_t offset, double factor);
    // plotX: the point's x in the plot's pixels (the panel converts screen coordinates).
    void ZoomToDurationAt(int plotX, double milliseconds);
    void SetYScaleMode(int mode, bool force);
    void SetVerticalZoom(double gain);
    // One zoom gesture event: at its start the visible range, the frame under plotX and
    // the gain are kept; every event then zooms from that kept state.
    void OnZoomGesture(bool start, int plotX, double zoomFactor, bool shift);

    void SetAnchorAndWidth(const GraphViewAnchor& anchor, int32_t width);
    void StorePendingAnchor(const GraphViewAnchor& anchor) { m_pendingAnchor = anchor; }
    // Free zoom (mode 0) at this width; nothing when it is already so.
    void SetFreeWidth(int32_t width);
    // Y mode 0 at this scale; nothing when it is already so.
    void SetFixedYScale(double scale);
    void ApplyView();
    SGraphRange ComputeZoomRange(SGraphRange range, int32_t anchor, double factor) const;
    void UpdateAmplitudeRange();
    // ApplyView, then the time-axis controls.
    void RefreshView();

    const GraphViewAnchor& GetAnchor() const { return m_anchor; }
    const GraphViewAnchor& GetPendingAnchor() const { return m_pendingAnchor; }
    int GetZoomMode() const { return m_zoomMode; }
    int32_t GetWidth() const { return m_width; }
    bool GetAllowBeforeStart() const { return m_allowBeforeStart; }
    int32_t GetLength() const { return m_length; }
    double GetSampleRate() const { return m_sampleRate; }
    bool IsPlayPositionSet() const { return m_playPositionSet; }
    int GetYScaleMode() const { return m_yScaleMode; }
    double GetFixedYScale() const { return m_fixedYScale; }
    float GetAmplitudeBottom() const { return m_amplitudeBottom; }
    float GetAmplitudeTop() const { return m_amplitudeTop; }
    double GetVerticalGain() const { return m_verticalGain; }

private:
    IGraphViewOutput& m_output;
    NAudio::CAData* m_peaks = nullptr;

    GraphViewAnchor m_anchor;
    GraphViewAnchor m_pendingAnchor;
    int m_zoomMode = 0;
    int32_t m_width = 1;
    bool m_allowBeforeStart = true;
    int32_t m_length = 1;
    double m_sampleRate = 44100.0;
    bool m_playPositionSet = false;

    int m_yScaleMode = 3;
    double m_fixedYScale = 2.1;
    float m_amplitudeBottom = -1.0f;
    float m_amplitudeTop = 1.0f;
    double m_verticalGain = 1.0;

    SGraphRange m_gestureRange;
    int32_t m_gestureAnchorFrame = 0;
    double m_gestureGain = 1.0;
};
