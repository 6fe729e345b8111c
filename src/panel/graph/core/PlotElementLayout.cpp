// Plot elements: layout over the visible range, drags within the limits, hit tests.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "src/panel/graph/core/PlotElement.h"

namespace Plot {

// Must run again after a change of frames, view or geometry, since GetPixel and the hit tests read
// the pixels stored here.
void CElement::UpdateLayout()
{
    const int32_t a = m_start;
    const int32_t b = m_end;
    const SGraphRange view = m_host->GetVisibleRange();
    // The later frame is exclusive: range 50 to 100 is outside a view that starts at 100. The
    // other branch serves a range whose end lies before its start.
    if (a <= b)
        m_visible = view.last >= a && view.first < b;
    else
        m_visible = view.last >= b && view.first < a;
    // A range wholly outside still counts when the marker on the near side is shown: with view 0
    // to 100 and range 200 to 300, a visible part 0 keeps it on.
    if (!m_visible && a != b) {
        m_visible = (m_parts[0].m_visible && view.first < a && view.last <= b) ||
                    (m_parts[2].m_visible && view.first >= a && view.last > b);
    }
    // A type 8 element at a single frame skips the test above; it is kept while it lies to the
    // right of the view.
    if (!m_visible && m_type == 8 && view.last < a)
        m_visible = true;
    const int pa = m_host->FrameToPixel(a);
    const int pb = m_host->FrameToPixel(b);
    // Ordered, so part 0 gets the left pixel even for a reversed range.
    m_left = std::min(pa, pb);
    m_right = std::max(pa, pb);
}

void CElement::MoveEdge(int32_t f, bool right)
{
    const bool p0 = m_parts[0].m_visible;
    const bool p2 = m_parts[2].m_visible;
    if (m_parts[1].m_visible || (p0 && p2) || (!p0 && !p2)) {
        // An edge stops at the other one: with 100 to 200, moving the left edge to 250 gives 200.
        // Only the right edge of type 13 may cross.
        if (!right)
            m_start = std::min(f, m_end);
        else
            m_end = m_type == 13 ? f : std::max(f, m_start);
    } else {
        // Only one edge shows: either edge moves the element's single position.
        m_start = m_end = f;
    }
}

void CElement::MoveTo(int x, int mode)
{
    const int32_t f = m_host->PixelToFrame(x);
    if (mode == 0) {
        MoveEdge(f, false);
    } else if (mode == 2) {
        MoveEdge(f, true);
    } else if (mode == 1) {
        const int64_t length = int64_t(m_end) - m_start;
        // Keeps the length while it fits: limits 0 to 1000, length 200 and f 900 give 800 to 1000.
        // An element longer than its limits may start below the lower one here and is cut by the
        // clamps that follow.
        const int64_t start = f < m_lower ? int64_t(m_lower) : std::min<int64_t>(f, int64_t(m_upper) - length);
        m_start = ClampToInt(start);
        m_end = ClampToInt(start + length);
    } else {
        return;
    }
    // Read before m_start is clamped, after which the test would hold in every case. std::clamp
    // needs m_lower <= m_upper.
    const bool startInRange = m_start >= m_lower && m_start <= m_upper;
    m_start = std::clamp(m_start, m_lower, m_upper);
    if (!(startInRange && m_end <= m_upper))
        m_end = std::clamp(m_end, m_lower, m_upper);
    UpdateLayout();
}

CElementPart* CElement::HitTest(const SHitPoint& p, int filter, double scale)
{
    // Element part 1 first, then the edges by distance (part 0 first on a tie).
    std::array<int, 3> order{1, 0, 2};
    if (std::abs(p.x - m_parts[2].GetPixel()) < std::abs(p.x - m_parts[0].GetPixel()))
        std::swap(order[1], order[2]);
    for (int index : order) {
        if (m_parts[size_t(index)].HitTest(p, filter, scale))
            return &m_parts[size_t(index)];
    }
    return nullptr;
}

CElementPart* CElement::FindNearestEdge(int x)
{
    CElementPart* nearest = nullptr;
    // Also the reach: an edge 99999 pixels or more away is not found, and the answer may then be
    // null.
    int best = 99999;
    for (int index : {0, 2}) {
        CElementPart& part = m_parts[size_t(index)];
        const int distance = std::abs(x - part.GetPixel());
        if (part.m_visible && distance < best) {
            best = distance;
            nearest = &part;
        }
    }
    return nearest;
}

bool CElementPart::PassesFilter(int filter) const
{
    const bool draggable = m_visible && m_dragMode != 0;
    switch (filter) {
    case 0:
        return m_visible;
    case 1:
        return draggable;
    // Invisible parts pass this filter too.
    case 2:
        return !draggable;
    default:
        return false;
    }
}

bool CElementPart::HitTest(const SHitPoint& p, int filter, double scale) const
{
    if (!PassesFilter(filter))
        return false;
    return m_index == 1 ? HitRegion(p) : HitMarker(p, scale);
}

bool CElementPart::HitRegion(const SHitPoint& p) const
{
    // The play cursor draws inverted and is never hit.
    if (m_logicalFunction != kLogicCopy)
        return false;
    const CElement& e = *m_owner;
    // Relies on the rectangle stored by the drawing, so the hit area follows what was painted; the
    // 5 pixel margin counts only inside it.
    if (CElement::IsLabelledRegion(e.m_type))
        return p.row == -1 && p.x >= e.m_left - 5 && p.x <= e.m_right + 5 && m_drawnRects[0].Contains(p.x, p.y);
    return p.row >= 0 && p.x >= e.m_left && p.x <= e.m_right;
}

bool CElementPart::HitMarker(const SHitPoint& p, double scale) const
{
    if (p.y < m_labelBox.y)
        return false;
    const float s = float(scale);
    const int d = TruncToInt(5.0f * s);
    const int width = m_labelStyle == 0 || m_labelStyle == 4 ? 0 : m_labelStyle == 3 ? m_boxSize.width : 30;
    const int bw = TruncToInt(s * float(width));
    const int px = GetPixel();
    // The box bottom is scaled as well, which only matters above a scale of 1.
    const bool inLabelZone = double(m_labelBox.y + m_labelBox.height) * double(s) + d > p.y;
    if (inLabelZone) {
        switch (m_labelAnchor) {
        case 0:
            return p.x >= px - bw && p.x < px + d;
        case 1:
            return p.x >= px - bw / 2 && p.x < px + bw / 2;
        case 2:
            return p.x >= px - d && p.x < px + bw;
        default:
            break;
        }
    }
    // Below the label only the stem counts: at scale 1 d is 5, so x may lie up to 7 pixels to
    // either side.
    return double(p.x) >= px - 1.5 * d && double(p.x) < px + 1.5 * d;
}

}  // namespace Plot
