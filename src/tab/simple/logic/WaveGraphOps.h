#pragma once
// The waveform graph operations the one-page editor's graph handler calls, so that the
// handler does not depend on the graph window: the page's target implements it over
// CPnlWaveGraph, tests fake it. GUI thread only.

#include <cstdint>
#include <memory>

#include "src/framework/colour/ColourConstants.h"
#include "src/panel/graph/core/Curve.h"
#include "src/panel/graph/core/GraphTypes.h"
#include "src/panel/graph/core/PlotElement.h"

namespace NAudio {
class CAData;
}

namespace TabSimple {

// Plot element types the handler places.
enum EGraphElement : int {
    kElementXFadeIn = 6,
    kElementXFadeOut = 7,
    kElementLoopStartMarker = 8,  // the start while the loop is on
    kElementStartStop = 9,        // start and stop while the loop is off
    kElementLoopRegion = 10,
    kElementFadeOut = 11,
    kElementRange = 12,
    kElementSelection = 13,
};

class IWaveGraph {
public:
    virtual ~IWaveGraph() = default;

    // A batch of changes drawn once at its end.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Repaints the graph window now.
    virtual void RefreshNow() = 0;

    virtual void RemoveElements(int type) = 0;
    // dragRange: where the element may be dragged; position: where it stands.
    virtual void PlaceElement(int type, SGraphRange dragRange, SGraphRange position) = 0;
    virtual void SetRangeElement(int32_t first, int32_t last, const GuiColours::SPenSpec& pen,
                                 const GuiColours::SBrushSpec& brush, const Plot::SRangeInfo& info) = 0;
    virtual void MoveRangeElement(int strokeId, int32_t start) = 0;
    virtual void ClearSelection() = 0;

    // The shown rendering as the main curve, drawn by spec.
    virtual void SetStrokeCurve(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec) = 0;
    virtual void AddCurve(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec) = 0;
    virtual void RemoveCurves(int layer) = 0;
    virtual void ClearStroke() = 0;

    virtual SGraphRange GetVisibleRange() const = 0;
    virtual void SetVisibleRange(SGraphRange range) = 0;
    virtual void EnsureVisible(SGraphRange range) = 0;
    virtual void ZoomRangeAt(SGraphRange range, int32_t anchor, int32_t offset, double factor) = 0;
    virtual void ZoomIn(double factor) = 0;
    virtual void ZoomOut(double factor) = 0;
    virtual void ZoomInAt(double factor, int32_t frame) = 0;
    virtual void ZoomOutAt(double factor, int32_t frame) = 0;
    // Shows the given time around the mouse pointer.
    virtual void ZoomToMillisecondsAtPointer(double milliseconds) = 0;
    virtual double GetFramesPerPixel() const = 0;
    virtual void SetVerticalZoom(double factor) = 0;
    virtual void SetYScaleMode(int mode) = 0;
    virtual void SetZoomMode(int mode) = 0;
    virtual void SetViewAnchor(int32_t frame, double fraction) = 0;

    // 0 off, 1 stopping, 2 armed (with value), 3 recording.
    virtual void SetRecordMode(int mode, int value) = 0;
    virtual int GetRecordMode() const = 0;
    virtual void SetMagnifier(bool on) = 0;
    virtual void SetPopupActive(bool active) = 0;
    // Whether the mouse pointer is over the graph's plot.
    virtual bool IsPointerOverPlot() const = 0;
};

}  // namespace TabSimple
