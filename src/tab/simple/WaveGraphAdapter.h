/*
 * Implements the handler's graph interface on top of the real panel, so that the handler's logic
 * depends only on IWaveGraph and never on a window class. The adapter holds a reference to the
 * panel and nothing else. Calls run straight through on the caller's thread, and BeginUpdate and
 * EndUpdate must be paired by the caller.
 */
#pragma once
// The graph handler's graph operations on a CPnlWaveGraph. GUI thread only.

#include "src/tab/simple/logic/WaveGraphOps.h"

// A forward declaration is enough for the reference member and keeps the panel's header out of
// files that include this one.
class CPnlWaveGraph;

namespace TabSimple {

class CWaveGraphAdapter : public IWaveGraph {
public:
    // The panel must outlive the adapter, since only a reference is kept.
    explicit CWaveGraphAdapter(CPnlWaveGraph& graph) : m_graph(graph) {}

    void BeginUpdate() override;
    void EndUpdate() override;
    void RefreshNow() override;
    void RemoveElements(int type) override;
    // The drag limits come before the position, the reverse of the panel's own order.
    void PlaceElement(int type, SGraphRange dragRange, SGraphRange position) override;
    void SetRangeElement(int32_t first, int32_t last, const GuiColours::SPenSpec& pen, const GuiColours::SBrushSpec& brush,
                         const Plot::SRangeInfo& info) override;
    void MoveRangeElement(int strokeId, int32_t start) override;
    void ClearSelection() override;
    void SetStrokeCurve(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec) override;
    void AddCurve(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec) override;
    void RemoveCurves(int layer) override;
    void ClearStroke() override;
    SGraphRange GetVisibleRange() const override;
    void SetVisibleRange(SGraphRange range) override;
    void EnsureVisible(SGraphRange range) override;
    void ZoomRangeAt(SGraphRange range, int32_t anchor, int32_t offset, double factor) override;
    void ZoomIn(double factor) override;
    void ZoomOut(double factor) override;
    void ZoomInAt(double factor, int32_t frame) override;
    void ZoomOutAt(double factor, int32_t frame) override;
    void ZoomToMillisecondsAtPointer(double milliseconds) override;
    double GetFramesPerPixel() const override;
    void SetVerticalZoom(double factor) override;
    void SetYScaleMode(int mode) override;
    void SetZoomMode(int mode) override;
    void SetViewAnchor(int32_t frame, double fraction) override;
    void SetRecordMode(int mode, int value) override;
    int GetRecordMode() const override;
    void SetMagnifier(bool on) override;
    void SetPopupActive(bool active) override;
    bool IsPointerOverPlot() const override;

private:
    // Not owned; the adapter never deletes the panel.
    CPnlWaveGraph& m_graph;
};

}  // namespace TabSimple
