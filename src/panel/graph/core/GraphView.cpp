/*
 * Keeps a waveform's horizontal view and amplitude scale and pushes the resulting ranges to the
 * output interface. The zoom operations start from a frame range, usually the one the output
 * currently shows, pass it through ComputeZoomRange and hand the result to ZoomToRange, which
 * stores it as a left-edge anchor and a free width. RefreshView then turns anchor and width into
 * first and last frames. The vertical side is separate: scale mode and gain meet in
 * UpdateAmplitudeRange. Most setters return early when nothing changes, so the output is not
 * refreshed needlessly.
 */
#include "src/panel/graph/core/GraphView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/AData.h"

using Plot::ClampToInt;
using Plot::TruncToInt;

namespace {

// Seconds in view for the fixed zoom modes 2 to 14.
constexpr std::array<double, 13> kFixedSpans = {50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.001};

}  // namespace

// Only stores the values; the output sees them at the next refresh or amplitude update. The peaks
// object must stay alive while it is set here, since GetYScale reads it in modes 1 and 2.
void CGraphView::SetSample(double sampleRate, int32_t length, NAudio::CAData* peaks)
{
    m_sampleRate = sampleRate;
    m_length = length;
    m_peaks = peaks;
}

int32_t CGraphView::GetVisibleWidth() const
{
    // The fallback for a mode outside 0 to 14. Mode 5 picks 5 seconds, for example, which is
    // 220500 frames at 44100 Hz.
    int32_t width = 10;
    if (m_zoomMode == 0)
        width = m_width;
    else if (m_zoomMode == 1)
        width = m_length;
    else if (m_zoomMode >= 2 && m_zoomMode <= 14)
        width = TruncToInt(m_sampleRate * kFixedSpans[size_t(m_zoomMode - 2)]);
    // A width of 0 (an empty sample in whole-sample mode) would divide by zero below.
    return std::max<int32_t>(width, 1);
}

double CGraphView::GetYScale() const
{
    // The result is the full height from bottom to top, so 2.1 shows -1.05 to 1.05. Modes 1 and 2
    // fit it to the peak, 0.5 giving 1.05, and the floor of 0.001 keeps silence from producing a
    // zero height.
    switch (m_yScaleMode) {
    case 0:
        return m_fixedYScale;
    case 1:
        return m_peaks ? std::max(0.001, double(m_peaks->GetPeak())) * 2.1 : 2.1;
    case 2: {
        if (!m_peaks)
            return 2.1;
        const SGraphRange view = m_output.GetVisibleRange();
        return std::max(0.001, double(m_peaks->GetPeakInRange({view.first, view.last}))) * 2.1;
    }
    case 4:
        return 1.05;
    case 5:
        return 0.21;
    case 6:
        return 0.1;
    default:
        return 2.1;
    }
}

void CGraphView::SetViewAnchor(const GraphViewAnchor& anchor)
{
    m_pendingAnchor = anchor;
    SetAnchorAndWidth(anchor, GetVisibleWidth());
}

void CGraphView::SetPendingAnchor(const GraphViewAnchor& anchor, int32_t width)
{
    // Mode 0 has to come first: in any other mode GetVisibleWidth would ignore the width stored
    // here.
    m_zoomMode = 0;
    m_pendingAnchor = anchor;
    SetAnchorAndWidth(anchor, width);
}

void CGraphView::ApplyPendingAnchor()
{
    if (!m_playPositionSet)
        return;
    // Clearing the flag makes this work once per SetPlayPositionSet(true); further calls do
    // nothing.
    m_playPositionSet = false;
    SetAnchorAndWidth(m_pendingAnchor, GetVisibleWidth());
}

void CGraphView::SetZoomMode(int mode)
{
    if (mode == m_zoomMode)
        return;
    m_zoomMode = mode;
    if (mode == 1)
        m_anchor = {0, 0.0};
    // Free zoom needs no refresh, because m_width already holds the width of the mode being left.
    if (mode == 0)
        return;
    // Copied so that a later change to mode 0 keeps the same width.
    m_width = GetVisibleWidth();
    RefreshView();
}

void CGraphView::ZoomToRange(SGraphRange range)
{
    int64_t lo = std::min(range.first, range.last);
    int64_t hi = std::max(range.first, range.last);
    // Widens short ranges around their middle: 100 to 104 gives d 3.5 and becomes 96 to 107.
    if (hi - lo < 10) {
        const double d = double(lo - hi + 10) * 0.5 + 0.5;
        hi = TruncToInt(double(hi) + d);
        lo = TruncToInt(double(lo) - d);
    }
    const int64_t w = hi - lo;
    // While recording, ranges of up to 20 seconds are ignored. Longer ones always start at frame 0
    // and get spare room: 1000000 frames become a width of 1300000.
    const bool recording = m_output.GetRecordingState() != 0;
    if (recording && w <= TruncToInt(m_sampleRate * 20))
        return;
    m_zoomMode = 0;
    int32_t width = ClampToInt(w);
    GraphViewAnchor anchor{int32_t(lo), 0.0};
    if (recording) {
        // Single precision on purpose: the recording view grows by 1.3 as a float.
        width = TruncToInt(float(width) * 1.3f);
        anchor = {0, 0.0};
    }
    if (anchor == m_anchor && width == m_width)
        return;
    m_anchor = anchor;
    m_width = width;
    RefreshView();
}

// A range that sticks out on either side becomes the whole view, so this can change the zoom as
// well as the position.
void CGraphView::EnsureVisible(SGraphRange range)
{
    const SGraphRange view = m_output.GetVisibleRange();
    if (range.first < view.first || range.last > view.last)
        ZoomToRange(range);
}

void CGraphView::ZoomInAt(double factor, int32_t frame)
{
    // Factor 2 halves the range. A factor of 0 gives an infinite reciprocal, which
    // ComputeZoomRange answers with the unchanged range.
    ZoomToRange(ComputeZoomRange(m_output.GetVisibleRange(), frame, 1.0 / factor));
}

void CGraphView::ZoomOutAt(double factor, int32_t frame)
{
    ZoomToRange(ComputeZoomRange(m_output.GetVisibleRange(), frame, factor));
}

void CGraphView::ZoomIn(double factor)
{
    ZoomInAt(factor, m_output.PixelToFrame(m_output.GetPlotWidth() / 2));
}

void CGraphView::ZoomOut(double factor)
{
    ZoomOutAt(factor, m_output.PixelToFrame(m_output.GetPlotWidth() / 2));
}

void CGraphView::ZoomRangeAt(SGraphRange range, int32_t anchor, int32_t offset, double factor)
{
    // Range and anchor move by the same offset, so the anchor keeps its place within the range.
    const SGraphRange shifted{ClampToInt(int64_t(range.first) - offset), ClampToInt(int64_t(range.last) - offset)};
    ZoomToRange(ComputeZoomRange(shifted, ClampToInt(int64_t(anchor) - offset), factor));
}

void CGraphView::ZoomToDurationAt(int plotX, double milliseconds)
{
    const int32_t f = m_output.PixelToFrame(plotX);
    const SGraphRange view = m_output.GetVisibleRange();
    if (f < view.first || f > view.last)
        return;
    const double span = std::max<double>(double(int64_t(view.last) - view.first), 1.0);
    // Wanted duration over shown duration: 88200 frames at 44100 Hz are 2000 ms, so asking for 500
    // ms gives 0.25.
    const double factor = std::max(milliseconds, 1.0) / (span / (m_sampleRate * 0.001));
    ZoomToRange(ComputeZoomRange(view, f, factor));
}

void CGraphView::SetYScaleMode(int mode, bool force)
{
    if (mode == m_yScaleMode && !force)
        return;
    m_yScaleMode = mode;
    // Remembers the scale of the new mode, so that mode 0 can carry on from it. This needs
    // m_yScaleMode to be set already.
    m_fixedYScale = GetYScale();
    UpdateAmplitudeRange();
    m_output.UpdateYControls();
}

void CGraphView::SetVerticalZoom(double gain)
{
    if (gain == m_verticalGain)
        return;
    m_verticalGain = gain;
    UpdateAmplitudeRange();
}

void CGraphView::OnZoomGesture(bool start, int plotX, double zoomFactor, bool shift)
{
    // zoomFactor counts from the start of the gesture, not from the previous event. Working from
    // this kept state stops rounding errors from adding up.
    if (start) {
        m_gestureRange = m_output.GetVisibleRange();
        m_gestureAnchorFrame = m_output.PixelToFrame(plotX);
        m_gestureGain = m_verticalGain;
    }
    // NaN is handled first because clamp would pass it through.
    const double z = std::isnan(zoomFactor) ? 1.0 : std::clamp(zoomFactor, 0.01, 100.0);
    const double c = 1.0 / z;
    if (shift) {
        // A smaller gain magnifies: zoom 2 from a starting gain of 0.8 gives 0.4. The cap at 1.0
        // stops the gesture from shrinking the wave below its normal scale.
        const double g = std::min(1.0, c * m_gestureGain);
        if (g != m_verticalGain) {
            m_verticalGain = g;
            UpdateAmplitudeRange();
        }
        return;
    }
    ZoomToRange(ComputeZoomRange(m_gestureRange, m_gestureAnchorFrame, c));
}

void CGraphView::SetAnchorAndWidth(const GraphViewAnchor& anchor, int32_t width)
{
    // Outside mode 0 the view is refreshed even for equal values, since the visible width then
    // comes from the mode and not from m_width.
    if (anchor == m_anchor && width == m_width && m_zoomMode == 0)
        return;
    m_width = width;
    m_anchor = anchor;
    RefreshView();
}

void CGraphView::RefreshView()
{
    ApplyView();
    m_output.UpdateXControls();
}

void CGraphView::SetFreeWidth(int32_t width)
{
    if (m_zoomMode == 0 && width == m_width)
        return;
    m_zoomMode = 0;
    m_width = width;
    RefreshView();
}

void CGraphView::SetFixedYScale(double scale)
{
    if (m_yScaleMode == 0 && scale == m_fixedYScale)
        return;
    m_fixedYScale = scale;
    m_yScaleMode = 0;
    UpdateAmplitudeRange();
    m_output.UpdateYControls();
}

void CGraphView::ApplyView()
{
    if (!m_output.HasPlot())
        return;
    const int32_t w = GetVisibleWidth();
    // Anchor 1000 at fraction 0.25 of width 400 gives the view 900 to 1300.
    int32_t first = TruncToInt(double(m_anchor.frame) - double(w) * m_anchor.fraction);
    int32_t last = ClampToInt(int64_t(first) + w);
    if (!m_allowBeforeStart && first < 0) {
        first = 0;
        last = w;
    }
    // After the shift to frame 0 the anchor can be visible although its fraction lies outside 0 to
    // 1. Anchor 300 at 1.5 of width 400 would start at -300; the view becomes 0 to 400 and the
    // fraction 0.75.
    if (m_anchor.frame >= first && m_anchor.frame <= last && (m_anchor.fraction < 0.0 || m_anchor.fraction > 1.0))
        m_anchor.fraction = double(int64_t(m_anchor.frame) - first) / double(w);
    m_output.SetVisibleRange({first, last});
    m_output.RebuildTimeLabels();
}

SGraphRange CGraphView::ComputeZoomRange(SGraphRange range, int32_t anchor, double factor) const
{
    int64_t first = std::min(range.first, range.last);
    int64_t last = std::max(range.first, range.last);
    // A zero-width range would divide by zero below: it zooms as one frame.
    if (last == first)
        last = first + 1;
    // Zooming out stops at four times the sample length; a length of 0 counts as one frame.
    const int64_t maxWidth = 4 * int64_t(std::max<int32_t>(m_length, 1));
    const int64_t w = last - first;
    if (!std::isfinite(factor) || factor <= 0.0)
        return {ClampToInt(first), ClampToInt(last)};
    if (w >= maxWidth && factor > 1.0)
        return {ClampToInt(first), ClampToInt(last)};
    const int64_t a = std::clamp<int64_t>(anchor, first, last);
    const double l = double(a - first);
    const double r = double(last - a);
    const double dw = double(w);
    double newFirst;
    double newLast;
    // The longer side is scaled and rounded first, and the total width follows from its share.
    // That share is at least one half, so the division is never by zero. For 0 to 1000, anchor 750
    // and factor 0.5, n is 375 and the result 375 to 875, with the anchor still at three quarters.
    if (l >= r) {
        const double n = std::trunc(l * factor + 0.5);
        newFirst = double(a) - n;
        newLast = newFirst + std::trunc(n / (l / dw) + 0.5);
    } else {
        const double m = std::trunc(r * factor + 0.5);
        newLast = double(a) + m;
        newFirst = newLast - std::trunc(m / (r / dw) + 0.5);
    }
    // The excess is taken off both ends in proportion to the anchor's position. With a limit of
    // 4000, -1500 to 4500 around the middle becomes -500 to 3500.
    if (newLast - newFirst > double(maxWidth)) {
        const double excess = (newLast - newFirst) - double(maxWidth);
        const double p = l / dw;
        newFirst = std::trunc(excess * p + newFirst);
        newLast = std::trunc(newLast - (1.0 - p) * excess);
    }
    SGraphRange result{TruncToInt(newFirst), TruncToInt(newLast)};
    if (result.last <= result.first)
        result.last = ClampToInt(int64_t(result.first) + 1);
    // Reached when first sits at the largest int32 and last could not move past it; first steps
    // back to keep the range one frame wide.
    if (result.last <= result.first)
        result.first = result.last - 1;
    return result;
}

void CGraphView::UpdateAmplitudeRange()
{
    // Half the scale on each side of zero, so scale 2.1 with gain 0.5 shows -0.525 to 0.525.
    const float hi = float(GetYScale() * 0.5 * m_verticalGain);
    m_amplitudeBottom = -hi;
    m_amplitudeTop = hi;
    m_output.SetAmplitudeRange(m_amplitudeBottom, m_amplitudeTop);
    m_output.RebuildAmplitudeLabels();
}
