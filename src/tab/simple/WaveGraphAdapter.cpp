/*
 * Carries out the graph handler's operations by forwarding them to the wave graph panel. Elements,
 * curves, record state and update brackets go to the panel itself, while ranges, zoom and scales
 * go to the object its View() returns. Most methods are plain passes; the few that do more reorder
 * arguments, fill in fixed ones or read the mouse pointer. No state is kept here, so what a getter
 * returns is the panel's current value.
 */
#include "src/tab/simple/WaveGraphAdapter.h"

#include <algorithm>

#include <wx/utils.h>

#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"

namespace TabSimple {

void CWaveGraphAdapter::BeginUpdate() { m_graph.BeginUpdate(); }
void CWaveGraphAdapter::EndUpdate() { m_graph.EndUpdate(); }

// Refresh only marks the window as needing a paint; Update then paints it before returning, so the
// new picture doesn't wait for the event loop.
void CWaveGraphAdapter::RefreshNow()
{
    m_graph.Refresh();
    m_graph.Update();
}

void CWaveGraphAdapter::RemoveElements(int type) { m_graph.RemoveElements(type); }

void CWaveGraphAdapter::PlaceElement(int type, SGraphRange dragRange, SGraphRange position)
{
    // The two ranges change places: this interface takes the drag limits first, the panel takes
    // the position first. Both have the same type, so the compiler would not notice a mix-up.
    m_graph.PlaceElement(type, position, dragRange);
}

void CWaveGraphAdapter::SetRangeElement(int32_t first, int32_t last, const GuiColours::SPenSpec& pen,
                                        const GuiColours::SBrushSpec& brush, const Plot::SRangeInfo& info)
{
    m_graph.SetRangeElement(first, last, SRangeStyle{pen, brush}, info, 0);
}

void CWaveGraphAdapter::MoveRangeElement(int strokeId, int32_t start) { m_graph.MoveRangeElement(strokeId, start); }
void CWaveGraphAdapter::ClearSelection() { m_graph.ClearSelection(); }

void CWaveGraphAdapter::SetStrokeCurve(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec)
{
    m_graph.SetStrokeData(data, spec);
}

void CWaveGraphAdapter::AddCurve(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec)
{
    m_graph.AddCurve(data, spec);
}

void CWaveGraphAdapter::RemoveCurves(int layer) { m_graph.RemoveCurves(layer); }
void CWaveGraphAdapter::ClearStroke() { m_graph.ClearStroke(); }
SGraphRange CWaveGraphAdapter::GetVisibleRange() const { return m_graph.GetVisibleRange(); }
void CWaveGraphAdapter::SetVisibleRange(SGraphRange range) { m_graph.View().SetVisibleRange(range); }
void CWaveGraphAdapter::EnsureVisible(SGraphRange range) { m_graph.View().EnsureVisible(range); }

void CWaveGraphAdapter::ZoomRangeAt(SGraphRange range, int32_t anchor, int32_t offset, double factor)
{
    m_graph.View().ZoomRangeAt(range, anchor, offset, factor);
}

void CWaveGraphAdapter::ZoomIn(double factor) { m_graph.View().ZoomIn(factor); }
void CWaveGraphAdapter::ZoomOut(double factor) { m_graph.View().ZoomOut(factor); }
void CWaveGraphAdapter::ZoomInAt(double factor, int32_t frame) { m_graph.View().ZoomInAt(factor, frame); }
void CWaveGraphAdapter::ZoomOutAt(double factor, int32_t frame) { m_graph.View().ZoomOutAt(factor, frame); }

void CWaveGraphAdapter::ZoomToMillisecondsAtPointer(double milliseconds)
{
    // The pointer is measured from the plot's left edge, not the panel's. Without a plot, x stays
    // 0 and the zoom is anchored at the left.
    int x = 0;
    if (CPnlWavePlot* plot = m_graph.GetPlot())
        x = plot->ScreenToClient(wxGetMousePosition()).x;
    // A duration below 1 ms is raised to 1 ms, so 0 or a negative value can't ask for an empty
    // view.
    m_graph.View().ZoomToDurationAt(x, std::max(1.0, milliseconds));
}

double CWaveGraphAdapter::GetFramesPerPixel() const { return m_graph.GetFramesPerPixel(); }
void CWaveGraphAdapter::SetVerticalZoom(double factor) { m_graph.View().SetVerticalZoom(factor); }
void CWaveGraphAdapter::SetYScaleMode(int mode) { m_graph.View().SetYScaleMode(mode, false); }
void CWaveGraphAdapter::SetZoomMode(int mode) { m_graph.View().SetZoomMode(mode); }
void CWaveGraphAdapter::SetViewAnchor(int32_t frame, double fraction) { m_graph.View().SetViewAnchor({frame, fraction}); }
void CWaveGraphAdapter::SetRecordMode(int mode, int value) { m_graph.SetRecordingState(mode, value); }
int CWaveGraphAdapter::GetRecordMode() const { return m_graph.GetRecordingState(); }
void CWaveGraphAdapter::SetMagnifier(bool on) { m_graph.SetMagnifier(on); }
void CWaveGraphAdapter::SetPopupActive(bool active) { m_graph.SetPopupActive(active); }

bool CWaveGraphAdapter::IsPointerOverPlot() const
{
    CPnlWavePlot* plot = m_graph.GetPlot();
    // The window found at the pointer must be the plot itself, so a popup or another window lying
    // over it gives false, as does a missing plot.
    return plot && wxFindWindowAtPoint(wxGetMousePosition()) == plot;
}

}  // namespace TabSimple
