#pragma once
// A waveform curve layer: turns one source's audio into the points of the picture for the
// current view (one or two points per pixel column, or one per frame when zoomed in), plus
// the rectangles where the view has no data. The drawing lives in the GUI target
// (src/panel/graph/CurveDraw.h). GUI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/framework/colour/ColourConstants.h"
#include "src/panel/graph/core/GraphTypes.h"

namespace NAudio {
class CAData;
}

// How a curve is drawn. Modes: 0 each channel in its own row; 1 lowest and highest envelope
// per channel; 2 the envelope of all channels combined; 3 the louder channel per column in
// one row; 4 the first channel; 5 the second channel.
struct GraphCurveSpec {
    GraphCurveSpec(int colourIndex = 0, int secondColourIndex = 5, int layer = 1, int mode = 0)
        : m_layer(layer), m_colourIndex(colourIndex), m_secondColourIndex(secondColourIndex), m_mode(mode)
    {
    }
    // The main waveform: layer 1, colour 0, second colour 5, mode 0.
    static GraphCurveSpec MakeDefault() { return GraphCurveSpec(0, 5, 1, 0); }

    int m_layer = 1;
    int m_colourIndex = 0;
    int m_secondColourIndex = 5;
    int m_mode = 0;
    uint8_t m_flag = 0;
    int32_t m_offset = 0;      // added to the view's frames
    int32_t m_firstLimit = 0;  // 0: no limit
    int32_t m_lastLimit = 0;   // 0: no limit
    double m_scale = 1.0;      // multiplies the frame positions given to the source
};

namespace Plot {

// A pixel range of the curve drawn in one pen: kind 1 pen 1, kinds 2 and 3 pen 0, else pen 2.
struct SSegment {
    int from = 0;
    int to = 0;
    int kind = 0;
    bool operator==(const SSegment&) const = default;
};

// A run of points of one row to draw as connected lines in one pen.
struct SRun {
    int pen = 0;
    int first = 0;  // index into the row's points
    int count = 0;
    bool operator==(const SRun&) const = default;
};

class CCurve {
public:
    CCurve(const GraphCurveSpec& spec, std::shared_ptr<NAudio::CAData> source, int rows);

    void SetView(SGraphRange range, float bottom, float top);
    void SetRowSize(int width, int height);
    void Compute();

    void SetHighlight(int from, int to);
    void ClearSegments() { m_segments.clear(); }
    void BuildSegments(std::vector<SSegment> ranges);
    // Replaces the three pens by one solid pen of this colour.
    void SetColour(const GuiColours::SRgba& colour);

    // The points of row r: 2 x width of them, the first Count() (or, for the envelope
    // modes, Count() / 2 lowest points followed at index width by as many highest points).
    const SPoint* RowPoints(int row) const { return m_points.data() + size_t(row) * size_t(2 * m_width); }
    // The runs of the segment polyline over row r's points.
    std::vector<SRun> SegmentRuns(int row) const;
    // The envelope polyline over one half of row r's points (high: the highest values),
    // cut to the highlight; empty when it has fewer than two points.
    std::vector<SPoint> EnvelopeRun(int row, bool high) const;

    int GetLayer() const { return m_spec.m_layer; }
    int GetMode() const { return m_spec.m_mode; }
    bool HasPoints() const { return !m_points.empty(); }
    size_t GetCapacity() const { return m_points.size(); }
    int Count() const { return m_count; }
    int GetRows() const { return m_rows; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int32_t GetFirst() const { return m_first; }
    int32_t GetLast() const { return m_last; }
    float GetGain() const { return m_gain; }
    const GraphCurveSpec& GetSpec() const { return m_spec; }
    const std::array<GuiColours::SPenSpec, 3>& GetPens() const { return m_pens; }
    const SRect& GetLeftNoData() const { return m_leftNoData; }
    const SRect& GetRightNoData() const { return m_rightNoData; }
    const std::vector<SSegment>& GetSegments() const { return m_segments; }
    int GetHighlightFrom() const { return m_highlightFrom; }
    int GetHighlightTo() const { return m_highlightTo; }

private:
    bool IsEnvelope() const { return m_spec.m_mode == 1 || m_spec.m_mode == 2; }
    int ComputeSampled(double fpp);
    int ComputeEnvelope(double fpp);
    void StoreColumn(int k, int x);
    void ComputeNoData(double fpp);
    int LastPointIndex() const { return (IsEnvelope() ? m_count / 2 : m_count) - 1; }

    GraphCurveSpec m_spec;
    std::shared_ptr<NAudio::CAData> m_source;
    int m_rows;
    std::vector<SPoint> m_points;
    int m_count = 0;
    std::array<GuiColours::SPenSpec, 3> m_pens;
    int32_t m_first = 0;
    int32_t m_last = 0;
    float m_gain = 1.0f;
    int m_width = 0;
    int m_height = 0;
    SRect m_leftNoData;
    SRect m_rightNoData;
    int m_highlightFrom = 0;
    int m_highlightTo = 0;
    std::vector<SSegment> m_segments;
    // Per-channel results of the source's reads.
    std::vector<float> m_mins;
    std::vector<float> m_maxs;
    std::vector<float> m_frame;
};

}  // namespace Plot
