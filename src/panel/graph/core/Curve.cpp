/*
 * Samples the source across the current view and stores points per row, with y measured in pixels
 * from the zero line and negative for positive amplitudes. SetView and SetRowSize only store the
 * range, gain and size; Compute then fills the shared point buffer and derives the no-data
 * rectangles from it. BuildSegments, SegmentRuns and EnvelopeRun read those points, so they belong
 * after Compute. The row stride is twice the current width, so a size change needs another Compute
 * before the points are read again.
 */
#include "src/panel/graph/core/Curve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/AData.h"
#include "widgets/logic/ThemeColours.h"

namespace Plot {

namespace {

// Amplitude v at gain g on a row of height h, times factor, truncated. The product is
// taken in single precision, as the gain is.
int Scaled(float v, float gain, int height, double factor)
{
    // For example v 0.5, gain 1, height 100 and factor -0.5 give -25, a quarter of the row above
    // the zero line.
    return TruncToInt(double(v * gain * float(height)) * factor);
}

}  // namespace

CCurve::CCurve(const GraphCurveSpec& spec, std::shared_ptr<NAudio::CAData> source, int rows)
    : m_spec(spec), m_source(std::move(source)), m_rows(std::max(rows, 1))
{
    const int channels = m_source ? m_source->GetChannelCount() : 0;
    // The second row makes ComputeEnvelope seek with selector -1 instead of 0. StoreColumn still
    // writes the combined envelope into row 0 only.
    if (m_spec.m_mode == 2 && channels == 2 && m_rows == 1)
        m_rows = 2;
    using Widgets::CThemeColours;
    const GuiColours::SRgba colour = GuiColours::CurveColour(m_spec.m_colourIndex);
    m_pens = {GuiColours::SolidPen(colour), GuiColours::SolidPen(CThemeColours::Darken(colour, 0.7)),
              GuiColours::SolidPen(CThemeColours::Darken(GuiColours::CurveColour(m_spec.m_secondColourIndex), 0.7))};
    // At least two entries, because modes 3 and 5 index element 1, and at least one per row,
    // because the row loops index by row.
    const size_t scratch = size_t(std::max({channels, m_rows, 2}));
    m_mins.assign(scratch, 0.0f);
    m_maxs.assign(scratch, 0.0f);
    m_frame.assign(scratch, 0.0f);
}

void CCurve::SetView(SGraphRange range, float bottom, float top)
{
    // Added in 64 bits and saturated, so a large offset cannot wrap the frame numbers.
    m_first = ClampToInt(int64_t(range.first) + m_spec.m_offset);
    m_last = ClampToInt(int64_t(range.last) + m_spec.m_offset);
    // A range of zero height would give an infinite gain.
    double height = double(top) - double(bottom);
    // The negated test also catches NaN and an upside-down range, which a plain "less than" on NaN
    // would let through.
    if (!(height >= 1e-6))
        height = 1e-6;
    // A range of -1 to 1 gives gain 1, and -0.5 to 0.5 gives gain 2.
    m_gain = float(2.0 / height);
}

void CCurve::SetRowSize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
}

void CCurve::SetColour(const GuiColours::SRgba& colour) { m_pens.fill(GuiColours::SolidPen(colour)); }

void CCurve::SetHighlight(int from, int to)
{
    m_highlightFrom = from;
    m_highlightTo = to;
}

void CCurve::Compute()
{
    // Two points per pixel column and row. The buffer only grows and old points stay in it, so
    // m_count alone tells which entries are valid.
    const size_t need = size_t(m_rows) * size_t(m_width) * 2;
    if (m_points.size() < need)
        m_points.assign(need, SPoint{});
    m_count = 0;
    // Frames per pixel over at least one frame, so an empty view is not zero.
    const double frames = std::max(double(int64_t(m_last) - m_first), 1.0);
    const double fpp = m_width > 0 ? frames / m_width : 0.0;
    if (m_width > 0 && m_source) {
        const int mode = m_spec.m_mode;
        if (mode == 0 || (mode >= 3 && mode <= 5))
            m_count = ComputeSampled(fpp);
        else if (IsEnvelope())
            m_count = ComputeEnvelope(fpp);
    }
    // Runs without a source or width too: the count is then 0 and the whole row becomes the
    // no-data rectangle before fpp is used as a divisor.
    ComputeNoData(fpp);
}

int CCurve::ComputeSampled(double fpp)
{
    const int mode = m_spec.m_mode;
    int selector = mode == 3 ? -1 : mode == 4 ? 0 : mode == 5 ? 1 : (m_rows != 1 ? -1 : 0);
    NAudio::CAData& source = *m_source;
    const int channels = source.GetChannelCount();
    source.Seek(selector, m_first);
    const int stride = 2 * m_width;
    int k = 0;
    // Above two frames per pixel each column gets a lowest and a highest point; at or below that,
    // each frame gets its own point.
    if (fpp > 2.0) {
        for (int c = 0; c < m_width; ++c) {
            // A failed block leaves k alone, so the points stay contiguous while the next good
            // column still keeps its own x.
            if (source.ReadBlock(fpp, m_mins.data(), m_maxs.data()) != NAudio::kReadOk)
                continue;
            for (int r = 0; r < m_rows; ++r) {
                int ch = r;
                if (mode == 5)
                    ch = 1;
                else if (mode == 3)
                    ch = channels > 1 && std::fabs(m_maxs[1]) > std::fabs(m_maxs[0]) ? 1 : 0;
                SPoint* row = m_points.data() + size_t(r) * size_t(stride);
                row[k] = {c, Scaled(m_mins[size_t(ch)], m_gain, m_height, -0.5)};
                row[k + 1] = {c, Scaled(m_maxs[size_t(ch)], m_gain, m_height, -0.5)};
            }
            k += 2;
        }
    } else {
        // The last frame is included, so the loop can meet one frame more than the row holds: 200
        // frames over 100 pixels make 201 passes for 200 slots. The test on k stops that overrun.
        for (int64_t f = m_first; f <= m_last && k < stride; ++f) {
            if (source.Read(1, m_frame.data()) != NAudio::kReadOk)
                continue;
            // At 0.5 frames per pixel, the third frame after the first lands at x 6.
            const int x = TruncToInt(double(f - m_first) / fpp);
            for (int r = 0; r < m_rows; ++r) {
                float v = m_frame[size_t(r)];
                if (mode == 3 && channels > 1)
                    v = std::fabs(m_frame[1]) > std::fabs(m_frame[0]) ? m_frame[1] : m_frame[0];
                m_points[size_t(r) * size_t(stride) + size_t(k)] = {x, -(Scaled(v, m_gain, m_height, 1.0) / 2)};
            }
            ++k;
        }
    }
    source.EndRead();
    return k;
}

int CCurve::ComputeEnvelope(double fpp)
{
    int64_t first = m_first;
    int64_t last = m_last;
    const int32_t firstLimit = m_spec.m_firstLimit;
    const int32_t lastLimit = m_spec.m_lastLimit;
    // Zero means no limit. Leaving here is before Seek, so no EndRead is owed.
    if ((lastLimit != 0 && lastLimit <= first) || (firstLimit != 0 && firstLimit >= last))
        return 0;
    NAudio::CAData& source = *m_source;
    const int selector = m_rows != 1 ? -1 : 0;
    const int32_t cycle = source.GetCycleLength();
    const double scale = m_spec.m_scale;
    int xOffset = 0;
    // A curve that starts inside the view is shifted right: first 0, limit 1000 and 10 frames per
    // pixel give an offset of 100 pixels.
    if (firstLimit != 0 && firstLimit > first) {
        xOffset = TruncToInt(double(firstLimit - first) / fpp);
        first = firstLimit;
    }
    if (lastLimit != 0 && lastLimit < last)
        last = lastLimit;
    int k = 0;
    if (fpp > double(cycle)) {
        source.Seek(selector, TruncToInt(double(first) * scale));
        double pos = double(first);
        for (int c = 0; c < m_width && pos < double(last); ++c, pos += fpp) {
            if (source.ReadBlock(fpp * scale, m_mins.data(), m_maxs.data()) == NAudio::kReadOk)
                StoreColumn(k++, ClampToInt(int64_t(c) + xOffset));
        }
    } else {
        // Blocks of about 1.05 cycles; at least one frame, so the walk always advances.
        const int64_t step = std::max<int64_t>(TruncToInt(double(cycle / 2) * 2.1), 1);
        // Starts one block before the range, and the loop ends one block after it, so the envelope
        // can reach past both edges.
        first -= step;
        // Moves the extra block left of the start: a step of 105 at 10 frames per pixel gives -10,
        // which puts the second block at x 0 when there is no offset.
        const int xStart = TruncToInt(double(xOffset) - double(step) / fpp);
        source.Seek(selector, TruncToInt(double(first) * scale));
        // The bound on k keeps the lowest points out of the second half of the row, where the
        // highest points begin.
        for (int64_t f = first; f <= last + step && k < m_width; f += step) {
            if (source.ReadBlock(double(step) * scale, m_mins.data(), m_maxs.data()) == NAudio::kReadOk)
                StoreColumn(k++, ClampToInt(int64_t(TruncToInt(double(f - first) / fpp)) + xStart));
        }
    }
    source.EndRead();
    // Counts lowest and highest points together; LastPointIndex halves it again for these modes.
    return 2 * k;
}

// Stores block k as a pair: the lowest value at index k, the highest at k + m_width. That fixed
// distance is what EnvelopeRun relies on to find the upper half.
void CCurve::StoreColumn(int k, int x)
{
    const size_t stride = size_t(2 * m_width);
    if (m_spec.m_mode == 2) {
        const int channels = std::min<int>(m_source->GetChannelCount(), int(m_mins.size()));
        float lo = m_mins[0];
        float hi = m_maxs[0];
        for (int c = 1; c < channels; ++c) {
            lo = std::min(lo, m_mins[size_t(c)]);
            hi = std::max(hi, m_maxs[size_t(c)]);
        }
        // Offsets of 3 pixels keep even silence a 6-pixel band.
        m_points[size_t(k)] = {x, 3 - Scaled(lo, m_gain, m_height, 0.5)};
        m_points[size_t(k + m_width)] = {x, -3 - Scaled(hi, m_gain, m_height, 0.5)};
        return;
    }
    for (int r = 0; r < m_rows; ++r) {
        SPoint* row = m_points.data() + size_t(r) * stride;
        row[k] = {x, Scaled(m_mins[size_t(r)], m_gain, m_height, -0.5)};
        row[k + m_width] = {x, Scaled(m_maxs[size_t(r)], m_gain, m_height, -0.5)};
    }
}

void CCurve::ComputeNoData(double fpp)
{
    m_leftNoData = {};
    m_rightNoData = {};
    if (m_count == 0) {
        m_leftNoData = {0, 0, m_width, m_height};
        return;
    }
    int x0 = m_points[0].x;
    int x1 = m_points[size_t(LastPointIndex())].x;
    // When zoomed in, the edges come from frame numbers instead of points. With first -50 at 0.5
    // frames per pixel, data starts at x 100. A non-zero count implies a source, so it is not
    // tested again.
    if (fpp <= 2.0) {
        if (m_first < 0)
            x0 = TruncToInt(std::fabs(double(m_first)) / fpp);
        const int32_t end = m_source->GetEndFrame();
        if (m_last > end)
            x1 = TruncToInt(m_width - double(int64_t(m_last) - end) / fpp);
    }
    // Half a frame in pixels, 5 at 0.1 frames per pixel, so the outermost frames keep room around
    // their points.
    const int half = TruncToInt(0.5 / fpp);
    if (x0 > 1)
        m_leftNoData = {0, 0, ClampToInt(int64_t(x0) - half), m_height};
    if (x1 < m_width - 1)
        m_rightNoData = {ClampToInt(int64_t(x1) + half), 0, ClampToInt(int64_t(m_width) - x1), m_height};
}

// Completes the given ranges with kind 0 segments so that the span of the points is covered. With
// points from x 0 to 99, a range 20 to 40 of kind 1 becomes 0-20, 20-40 and 40-99. Without points
// the previous segments stay.
void CCurve::BuildSegments(std::vector<SSegment> ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(), [](const SSegment& a, const SSegment& b) { return a.from < b.from; });
    if (m_count == 0)
        return;
    m_segments.clear();
    int c = m_points[0].x;
    const int e = m_points[size_t(LastPointIndex())].x;
    for (const SSegment& range : ranges) {
        if (range.from > c)
            m_segments.push_back({c, std::min(range.from, e), 0});
        m_segments.push_back(range);
        c = std::min(range.to, e);
    }
    if (c < e)
        m_segments.push_back({c, e, 0});
}

// Relies on segments and points both running left to right, so one forward pass is enough.
std::vector<SRun> CCurve::SegmentRuns(int row) const
{
    std::vector<SRun> runs;
    if (m_count == 0)
        return runs;
    const SPoint* points = RowPoints(row);
    const int n = m_count;
    int start = 0;
    for (const SSegment& segment : m_segments) {
        const int pen = segment.kind == 1 ? 1 : segment.kind == 2 || segment.kind == 3 ? 0 : 2;
        int first = start;
        while (first < n && points[first].x < segment.from)
            ++first;
        if (first >= n)
            continue;
        // The run also takes the first point at or beyond the segment's end, and the next search
        // starts from that same point, so neighbouring runs join without a gap. With a point on
        // each pixel, segments 0-20 and 20-40 give 21 points each and share the one at 20.
        int last = first + 1;
        while (last < n && points[last].x < segment.to)
            ++last;
        if (last >= n)
            last = n - 1;
        runs.push_back({pen, first, last - first + 1});
        start = last;
    }
    return runs;
}

std::vector<SPoint> CCurve::EnvelopeRun(int row, bool high) const
{
    std::vector<SPoint> run;
    const int n = m_count / 2;
    // Equal ends, as in the initial state, mean there is no highlight.
    if (m_highlightFrom == m_highlightTo || n == 0)
        return run;
    const SPoint* points = RowPoints(row) + (high ? m_width : 0);
    const int s = std::max(m_highlightFrom, 0);
    const int e = std::min(m_width, m_highlightTo);
    int i = 0;
    while (i < n && points[i].x < s)
        ++i;
    if (i == n)
        return run;
    auto nearer = [](const SPoint& a, const SPoint& b, int x) { return std::abs(a.x - x) <= std::abs(b.x - x) ? a.y : b.y; };
    // The cut edge takes the height of the nearer point without interpolating. For s 10 between
    // points at x 8 and 13, the one at 8 wins; a tie goes to the point on the right.
    run.push_back({s, nearer(points[i], points[i > 0 ? i - 1 : 0], s)});
    int j = i;
    for (; j < n && points[j].x < e; ++j)
        run.push_back(points[j]);
    // When the points end before the highlight does, both candidates are the last point, and its
    // height is carried on to e.
    const SPoint& a = points[j < n ? j : n - 1];
    const SPoint& b = points[j > 0 ? j - 1 : 0];
    run.push_back({e, nearer(a, b, e)});
    if (run.size() < 2)
        run.clear();
    return run;
}

}  // namespace Plot
