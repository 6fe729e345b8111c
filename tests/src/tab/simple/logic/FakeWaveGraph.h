/*
 * Stands in for the graph and the page around the graph handler, so that tests can check what the
 * handler asked for without drawing anything. Calls from the handler end up as plain public data:
 * the latest marker per element type, lists of ranges and curves, a text log of zoom steps, and
 * counters. Some of that data also flows back, since the handler reads the visible range, the
 * record mode, the pointer state and the rendering from here, and a test sets those fields before
 * it calls the handler. Ranges and curves pile up until they are removed or replaced, so a handler
 * that redraws without clearing first shows up as duplicates.
 */
#pragma once
// A graph that records what the graph handler asks of it, with a settable view.

#include <map>
#include <string>
#include <vector>

#include "src/tab/simple/logic/GraphHandler.h"
#include "src/tab/simple/logic/WaveGraphOps.h"

namespace SimpleTest {

// The limits within which the marker may be dragged, and where it stands now. A marker for a
// single point has equal ends in its position, such as {10000, 10000}.
struct SPlaced {
    SGraphRange drag;
    SGraphRange position;
};

// The arguments of one SetRangeElement() call, copied so that they can be checked after the call
// has returned. The stroke is identified by info.m_value.
struct SRangeCall {
    int32_t first = 0, last = 0;
    GuiColours::SPenSpec pen;
    GuiColours::SBrushSpec brush;
    Plot::SRangeInfo info;
};

class CFakeWaveGraph : public TabSimple::IWaveGraph {
public:
    void BeginUpdate() override { ++m_begins; }
    void EndUpdate() override { ++m_ends; }
    void RefreshNow() override { ++m_refreshes; }
    void RemoveElements(int type) override
    {
        // Ranges live in their own list because there may be many of one type, while the map holds
        // a single entry per type. Removing the range type therefore has to empty the list too.
        m_elements.erase(type);
        if (type == TabSimple::kElementRange)
            m_ranges.clear();
    }
    // A second placement of the same type overwrites the first, so only the latest one can be
    // checked.
    void PlaceElement(int type, SGraphRange drag, SGraphRange position) override { m_elements[type] = {drag, position}; }
    void SetRangeElement(int32_t first, int32_t last, const GuiColours::SPenSpec& pen, const GuiColours::SBrushSpec& brush,
                         const Plot::SRangeInfo& info) override
    {
        // Nothing is replaced here, even for a stroke that already has a range.
        m_ranges.push_back({first, last, pen, brush, info});
    }
    void MoveRangeElement(int strokeId, int32_t start) override
    {
        // Only the start moves and the end keeps its value. An id without a range changes nothing.
        for (SRangeCall& r : m_ranges)
            if (r.info.m_value == strokeId)
                r.first = start;
    }
    void ClearSelection() override { ++m_selectionClears; }
    void SetStrokeCurve(const std::shared_ptr<NAudio::CAData>&, const GraphCurveSpec& spec) override
    {
        // This drops curves of every layer, an envelope included. The data is not stored in
        // m_lastAdded, which tells of AddCurve() alone.
        m_curves.assign(1, spec);
    }
    void AddCurve(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec) override
    {
        m_curves.push_back(spec);
        m_lastAdded = data;
    }
    void RemoveCurves(int layer) override { std::erase_if(m_curves, [&](const GraphCurveSpec& c) { return c.m_layer == layer; }); }
    void ClearStroke() override { ++m_strokeClears; }
    SGraphRange GetVisibleRange() const override { return m_visible; }
    // The range is stored without clamping, so views that start before frame 0 or end past the
    // file can be checked as requested.
    void SetVisibleRange(SGraphRange range) override { m_visible = range; }
    // The request is only noted and the visible range stays as it was.
    void EnsureVisible(SGraphRange range) override { m_ensured.push_back(range); }
    void ZoomRangeAt(SGraphRange range, int32_t anchor, int32_t, double) override
    {
        m_visible = range;
        m_log.push_back("zoom-range-at " + std::to_string(anchor));
    }
    // std::to_string() writes a double with six decimals, so a factor of 2 is logged as "in
    // 2.000000".
    void ZoomIn(double f) override { m_log.push_back("in " + std::to_string(f)); }
    void ZoomOut(double f) override { m_log.push_back("out " + std::to_string(f)); }
    void ZoomInAt(double f, int32_t frame) override { m_log.push_back("in-at " + std::to_string(f) + " " + std::to_string(frame)); }
    void ZoomOutAt(double f, int32_t frame) override { m_log.push_back("out-at " + std::to_string(f) + " " + std::to_string(frame)); }
    void ZoomToMillisecondsAtPointer(double ms) override
    {
        m_log.push_back("ms " + std::to_string(int(ms)));
        // 44.1 frames per millisecond assumes 44100 Hz: 100 ms makes the view 4410 frames wide.
        // The left edge stays put, and the pointer position is not used.
        m_visible = {m_visible.first, m_visible.first + int32_t(ms * 44.1)};
    }
    double GetFramesPerPixel() const override { return m_framesPerPixel; }
    void SetVerticalZoom(double factor) override { m_verticalFactor = factor; }
    void SetYScaleMode(int mode) override { m_yScaleMode = mode; }
    void SetZoomMode(int mode) override { m_zoomMode = mode; }
    void SetViewAnchor(int32_t frame, double fraction) override { m_anchor = {frame, fraction}; }
    void SetRecordMode(int mode, int value) override
    {
        m_recordMode = mode;
        m_recordValue = value;
    }
    int GetRecordMode() const override { return m_recordMode; }
    void SetMagnifier(bool on) override { m_magnifier = on; }
    void SetPopupActive(bool active) override { m_popup = active; }
    bool IsPointerOverPlot() const override { return m_pointerOverPlot; }

    // Gives nullptr when no marker of the type is placed. The pointer refers to the map's own
    // entry, so removing the type invalidates it and placing it again changes what it shows.
    const SPlaced* Element(int type) const
    {
        auto it = m_elements.find(type);
        return it == m_elements.end() ? nullptr : &it->second;
    }

    std::map<int, SPlaced> m_elements;
    std::vector<SRangeCall> m_ranges;
    std::vector<GraphCurveSpec> m_curves;
    std::shared_ptr<NAudio::CAData> m_lastAdded;  // the data of the last AddCurve
    std::vector<SGraphRange> m_ensured;
    std::vector<std::string> m_log;
    SGraphRange m_visible{0, 1000};
    double m_framesPerPixel = 100.0;
    double m_verticalFactor = 1.0;
    int m_yScaleMode = 1, m_zoomMode = 1, m_recordMode = 0, m_recordValue = 0;
    // Starts at values that differ from the {0, 0.0} the tests expect, so an anchor that was never
    // set is noticed.
    GraphViewAnchor m_anchor{-1, -1.0};
    bool m_magnifier = false, m_popup = false, m_pointerOverPlot = true;
    int m_begins = 0, m_ends = 0, m_refreshes = 0, m_selectionClears = 0, m_strokeClears = 0;
};

// The page side: a graph, a rendering and what the handler called back.
class CFakeGraphPage : public TabSimple::IGraphHandler {
public:
    // The handler receives a pointer to a member, so the page has to outlive the handler.
    TabSimple::IWaveGraph* GraphHandler_GetGraph() override { return &m_graph; }
    // Returned by reference, so a test that resets or replaces m_rendering changes what the
    // handler sees at its next call.
    const std::shared_ptr<NAudio::CAData>& GraphHandler_GetStroke() override { return m_rendering; }
    bool GraphHandler_HasStroke() override { return m_rendering != nullptr; }
    bool GraphHandler_IsPlaying() override { return false; }
    void OnGraphContextMenu(double position) override { m_menuPositions.push_back(position); }
    void GraphHandler_MarkerUpdated() override { ++m_markerUpdates; }
    // The id is only noted. The project's selection does not change, so a test can tell a toggle
    // request from a selection the handler makes itself.
    void GraphHandler_ToggleStroke(int32_t strokeId) override { m_toggled.push_back(strokeId); }
    int GraphHandler_GetLoopXFadePercent() override { return m_loopXFadePercent; }

    CFakeWaveGraph m_graph;
    std::shared_ptr<NAudio::CAData> m_rendering;
    std::vector<double> m_menuPositions;
    std::vector<int32_t> m_toggled;
    int m_markerUpdates = 0;
    int m_loopXFadePercent = 0;
};

}  // namespace SimpleTest
