/*
 * Turns a key width into pixel shapes for the keys and answers hit tests against them. FitToWidth
 * only proposes metrics; ApplyMetrics stores them and has ComputeShapes rebuild the shapes, bar
 * size, marker radius and border slack that the queries read, so metrics must be applied before a
 * query means anything. KeyAt resolves a point to a key, while the zone and sample queries join
 * the shapes with the boxes of a CZoneLayout passed in by the caller. Nothing from the layout is
 * stored, so the caller must pass one that fits the current keys.
 */
#include "keyboard/KeyGeometry.h"

#include <algorithm>
#include <cmath>

#include "keyboard/ZoneLayout.h"
#include "kivo/app/Services.h"

namespace Kbd {
namespace {

// Ratios of the default metrics to the default key width, in single precision.
const SKeyMetrics kDefaults{};
const float kHeaderRatio = static_cast<float>(kDefaults.headerHeight) / static_cast<float>(kDefaults.whiteKeyWidth);
const float kBarRatio = static_cast<float>(kDefaults.zoneBarHeight) / static_cast<float>(kDefaults.whiteKeyWidth);
const float kWhiteRatio = static_cast<float>(kDefaults.whiteKeyHeight) / static_cast<float>(kDefaults.whiteKeyWidth);
const float kBlackRatio = static_cast<float>(kDefaults.blackKeyHeight) / static_cast<float>(kDefaults.whiteKeyWidth);
const float kLabelRatio = static_cast<float>(kDefaults.labelHeight * 0.8 / kDefaults.whiteKeyWidth);

// D, E, G, A and B have a black key on their left; C, D, F, G and A on their right.
bool HasBlackBelow(int key)
{
    const int n = key % 12;
    return n == 2 || n == 4 || n == 7 || n == 9 || n == 11;
}

bool HasBlackAbove(int key)
{
    const int n = key % 12;
    return n == 0 || n == 2 || n == 5 || n == 7 || n == 9;
}

// Both far edges count as inside, so callers pass x + width - 1 rather than x + width.
bool InBox(SPoint p, int x0, int y0, int x1, int y1) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }

}  // namespace

void InitKeyMetrics(SKeyMetrics& metrics) { metrics = SKeyMetrics(); }

int GetTopWindowHeight()
{
    // With no reader registered the result is -1, which MetricsForKeyWidth takes as "no cap".
    const ITopWindowHeight* reader = Kivo::TService<ITopWindowHeight>::Get();
    return reader ? reader->GetTopWindowHeight() : -1;
}

// Centres n buttons in area, with sizes derived from its height. For area {100, 0, 200, 36} and n
// = 2, h is 24, w is 84 and step is 96, so the buttons start at x 104 and 200 and the group spans
// 96 to 296. A count outside 0 to kMaxButtons is clamped.
void LayoutSampleButtons(SSampleButtonRow& row, const SRect& area, int n)
{
    n = std::clamp(n, 0, SSampleButtonRow::kMaxButtons);
    const SRect r{area.x + 4, area.y + 4, area.width - 8, area.height - 8};
    const int h = r.height - 4;
    const int w = static_cast<int>(h * 3.5);
    const int step = h / 2 + w;
    // Half the row is taken off the centre, but never past x 4 on the left. An overrun on the
    // right is left to GetSampleButtons.
    const int x = static_cast<int>(std::max(4.0, (r.x + r.width / 2) - step * n * 0.5));
    row = SSampleButtonRow();
    for (int i = 0; i < n; ++i)
        row.buttons[static_cast<size_t>(i)] = SRect{x + i * step, r.y + 2, w, h};
    row.count = n;
    // With no buttons, last equals x and the group is still one step plus 8 wide.
    const int last = n > 0 ? row.buttons[static_cast<size_t>(n - 1)].x : x;
    row.group = SRect{x - 8, area.y, (last - x) + step + 8, area.height};
}

CKeyGeometry::CKeyGeometry(const SKeyRange& keys) : m_keys(keys) {}

SKeyMetrics CKeyGeometry::MetricsForKeyWidth(int keyWidth, int barWidth) const
{
    SKeyMetrics m;
    const float w = static_cast<float>(keyWidth);
    m.leftMargin = static_cast<int32_t>(static_cast<float>(barWidth) * 1.25f);
    // The header and label heights are clamped, so they stop following the key width at its
    // extremes; the bar and key heights scale freely up to the cap below.
    m.headerHeight = static_cast<int32_t>(std::min(std::max(w * kHeaderRatio, 31.0f), 38.0f));
    m.zoneBarHeight = static_cast<int32_t>(w * kBarRatio);
    m.whiteKeyHeight = static_cast<int32_t>(w * kWhiteRatio);
    m.blackKeyHeight = static_cast<int32_t>(w * kBlackRatio);
    m.labelHeight = static_cast<int32_t>(std::min(std::max(w * kLabelRatio, 6.0f), 24.0f));
    m.whiteKeyWidth = keyWidth;
    // The keys stay within a sixth of the top window; a window too low for one pixel per
    // sixth (or none at all) sets no cap.
    const int topHeight = GetTopWindowHeight();
    const int h6 = topHeight / 6;
    if (topHeight > 0 && h6 >= 1 && m.whiteKeyHeight > h6) {
        // Both key heights shrink by one factor, which keeps their proportion: with a top window
        // of 900 the cap is 150, so heights of 300 and 180 become 150 and 90.
        const float ratio = static_cast<float>(m.whiteKeyHeight) / static_cast<float>(h6);
        const double f = 1.0 / static_cast<double>(ratio);
        m.whiteKeyHeight = static_cast<int32_t>(m.whiteKeyHeight * f);
        m.blackKeyHeight = static_cast<int32_t>(m.blackKeyHeight * f);
    }
    return m;
}

// Finds the widest even key width that leaves room for two more keys as margins. For 52 white keys
// in 1150 pixels, 1150 / 54 gives 21, rounded down to 20; half of the 70 pixels left over goes to
// the left margin. Returns false, with the outputs untouched, when the metrics already in use come
// out again.
bool CKeyGeometry::FitToWidth(SSize available, SKeyMetrics& metrics, SSize& panelSize) const
{
    int n = 0;
    for (int key = m_keys.lowest; key <= m_keys.highest; ++key)
        if (m_keys.info[static_cast<size_t>(key)].kind == 0)
            ++n;
    int k = available.width / (n + 2);
    // An even width halves exactly, and ComputeShapes places keys in steps of half a width.
    if (k % 2 != 0)
        k -= 1;
    // Below two pixels a key has no inside and its marker no size.
    k = std::max(k, 2);
    // The margin depends on the current m_barSize, which ComputeShapes sets from the metrics
    // applied before.
    SKeyMetrics m = MetricsForKeyWidth(k, m_barSize.width);
    m.leftMargin += (available.width - k * (n + 2)) / 2;
    if (m == m_metrics)
        return false;
    metrics = m;
    panelSize = SSize{available.width, m.headerHeight + m.zoneBarHeight + m.whiteKeyHeight};
    return true;
}

void CKeyGeometry::ApplyMetrics(const SKeyMetrics& metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    ComputeShapes();
}

// Points 0 to 7 run round a key from top left, down the left side, along the bottom and up to top
// right; 1, 2 and 5, 6 are the notches beside black keys, and 8 is the marker's centre. A key
// width of 24 gives half 12, third 8 and a black key 16 wide.
void CKeyGeometry::ComputeShapes()
{
    const SKeyMetrics& m = m_metrics;
    const int half = m.whiteKeyWidth / 2;
    const int third = m.whiteKeyWidth / 3;
    const int blackWidth = m.whiteKeyWidth - third;
    const int top = m.headerHeight + m.zoneBarHeight;
    const int bottom = top + m.whiteKeyHeight;
    const int lowest = m_keys.lowest;
    const int highest = m_keys.highest;
    int whiteX0 = m.leftMargin + 1;
    int blackX0 = m.leftMargin + 2 + half;
    // If the range starts on a black key the two offsets trade places: with a left margin of 10
    // and half 12, black keys count from 11 and white ones from 24.
    if (IsBlack(lowest))
        std::swap(whiteX0, blackX0);

    // Black keys come first, because the white keys' notches are cut from their neighbours'
    // finished shapes.
    for (int key = lowest; key <= highest; ++key) {
        if (!IsBlack(key))
            continue;
        const int x = m_keys.info[static_cast<size_t>(key)].position * half + blackX0 + third / 2;
        SKeyShape& s = m_shapes[static_cast<size_t>(key)];
        s.pt[0] = {x, top};
        s.pt[1] = s.pt[2] = {x, top + m.blackKeyHeight / 2};
        s.pt[3] = {x, top + m.blackKeyHeight};
        s.pt[4] = {x + blackWidth, top + m.blackKeyHeight};
        s.pt[5] = s.pt[6] = {x + blackWidth, top + m.blackKeyHeight / 2};
        s.pt[7] = {x + blackWidth, top};
        s.pt[8] = {static_cast<int32_t>(static_cast<float>(x) + static_cast<float>(blackWidth / 2)),
                   static_cast<int32_t>(static_cast<float>(top) + static_cast<float>(m.blackKeyHeight / 2))};
    }
    for (int key = lowest; key <= highest; ++key) {
        if (IsBlack(key))
            continue;
        const int x = whiteX0 + m_keys.info[static_cast<size_t>(key)].position * half;
        const int x2 = x + m.whiteKeyWidth + 1;
        SKeyShape& s = m_shapes[static_cast<size_t>(key)];
        // The test against lowest keeps the first key from being notched by a neighbour outside
        // the range, whose shape is not computed here.
        if (HasBlackBelow(key) && key > lowest) {
            const SKeyShape& l = m_shapes[static_cast<size_t>(key - 1)];
            s.pt[0] = {l.pt[7].x + 1, top};
            s.pt[1] = {l.pt[7].x + 1, l.pt[4].y + 1};
            s.pt[2] = {x, l.pt[4].y + 1};
        } else {
            // Without a notch, points 1 and 2 coincide; KeyAt relies on their equal x to tell the
            // two cases apart.
            s.pt[0] = {x, top};
            s.pt[1] = s.pt[2] = {x, top + m.whiteKeyHeight / 2};
        }
        s.pt[3] = {x, bottom};
        s.pt[4] = {x2, bottom};
        if (key < highest && HasBlackAbove(key)) {
            const SKeyShape& r = m_shapes[static_cast<size_t>(key + 1)];
            s.pt[5] = {x2, r.pt[3].y + 1};
            s.pt[6] = {r.pt[3].x - 1, r.pt[3].y + 1};
            s.pt[7] = {r.pt[0].x - 1, top};
        } else {
            s.pt[5] = s.pt[6] = {x2, top + m.whiteKeyHeight / 2};
            s.pt[7] = {x2, top};
        }
        // Three quarters of the way down the key: 90 pixels below the top for a height of 120.
        s.pt[8] = {x + half, top + m.whiteKeyHeight / 2 + m.whiteKeyHeight / 4};
    }
    m_zoneBarHeight = m.zoneBarHeight + 2 * m_margin;
    // A square as wide as the bar is high, used for the handles at the ends of the focused zone.
    m_barSize = SSize{m_zoneBarHeight, m_zoneBarHeight};
    // Never negative, so the marker square keeps at least one pixel.
    m_markerRadius = std::max(blackWidth / 2 - 2, 0);
    m_borderSlack = m.whiteKeyWidth / 4;
}

// Binary search by the keys' bottom edges, which needs the shapes ordered from left to right.
// Neighbours overlap there, so the result is only a key near x, or -1; KeyAt decides between it
// and its neighbours.
int CKeyGeometry::FindKeyByX(int x, int first, int last) const
{
    while (first <= last) {
        const int mid = first + (last - first) / 2;
        const SKeyShape& s = m_shapes[static_cast<size_t>(mid)];
        if (s.pt[3].x <= x && x <= s.pt[4].x)
            return mid;
        if (s.pt[0].x <= x)
            first = mid + 1;
        else
            last = mid - 1;
    }
    return -1;
}

// Points level with the zone bar count for the key beneath, as the shapes' top edge is not tested.
// Returns false with key -1 when nothing is hit, and also above or below the keyboard, whatever
// the mode.
bool CKeyGeometry::KeyAt(SPoint p, int mode, int& key) const
{
    key = -1;
    const SKeyMetrics& m = m_metrics;
    if (p.y < m.headerHeight || p.y >= m.headerHeight + m.zoneBarHeight + m.whiteKeyHeight)
        return false;
    const int lowest = m_keys.lowest;
    const int highest = m_keys.highest;
    int first = lowest;
    int last = highest;
    const int found = FindKeyByX(p.x, lowest, highest);
    // Only the found key and its neighbours are tried; if the search found none, the loop goes
    // through the whole range.
    if (found >= 0) {
        first = std::max(found - 1, lowest);
        last = std::min(first + 2, highest);
    }
    for (int k = first; k <= last; ++k) {
        const SKeyShape& s = m_shapes[static_cast<size_t>(k)];
        if (p.x < s.pt[3].x || p.x > s.pt[4].x)
            continue;
        // If the left side has no notch the right side's height is used, which for a plain key is
        // just its middle.
        const int notch = s.pt[1].x == s.pt[2].x ? s.pt[5].y : s.pt[1].y;
        // Above the notch only the narrow top counts, below it the full width. If a white key
        // spans 11 to 36 and the black key on its right starts at 28, its top ends at 27, so x 30
        // hits the white key only below the notch. A point in two shapes goes to the lower key.
        const bool hit = p.y < notch ? (s.pt[0].x <= p.x && p.x <= s.pt[7].x) : p.y <= s.pt[3].y;
        if (hit) {
            key = k;
            return true;
        }
    }
    // Mode 1 snaps a point beside the keyboard to the nearest end key; other modes leave it
    // unmatched.
    if (mode == 1) {
        if (p.x < m_shapes[static_cast<size_t>(lowest)].pt[0].x)
            key = lowest;
        else if (p.x > m_shapes[static_cast<size_t>(highest)].pt[7].x)
            key = highest;
    }
    return key >= 0;
}

bool CKeyGeometry::IsOnKeyMarker(SPoint p) const
{
    int key = -1;
    if (!KeyAt(p, 0, key))
        return false;
    const SPoint c = m_shapes[static_cast<size_t>(key)].pt[8];
    const int r = m_markerRadius;
    // The centre pixel plus r on each side: r = 6 gives a square of 13 pixels.
    return SRect{c.x - r, c.y - r, 2 * r + 1, 2 * r + 1}.Contains(p);
}

SRect CKeyGeometry::GetZoneBar(int a, int b) const
{
    a = std::clamp(a, 0, kKeyCount - 1);
    b = std::clamp(b, 0, kKeyCount - 1);
    int x0 = m_shapes.at(static_cast<size_t>(a)).pt[0].x;
    int x1 = m_shapes.at(static_cast<size_t>(b)).pt[7].x;
    // A notched white key's top begins beyond its black neighbour, so the bar is measured from the
    // black key's edge instead and overlaps it by m_margin. The right end mirrors this.
    if (!IsBlack(a) && a > m_keys.lowest && HasBlackBelow(a))
        x0 = m_shapes[static_cast<size_t>(a - 1)].pt[7].x - m_margin;
    if (!IsBlack(b) && b < m_keys.highest && HasBlackAbove(b))
        x1 = m_shapes[static_cast<size_t>(b + 1)].pt[0].x + m_margin;
    return SRect{x0, m_metrics.headerHeight, x1 - x0, m_zoneBarHeight};
}

bool CKeyGeometry::GetZoneHeaderAt(const CZoneLayout& layout, int key, SRect& bar) const
{
    // Both ends of a box count as inside, and the first box that holds the key wins; bar is left
    // unset when none does.
    for (const SZoneBox& box : layout.GetZoneBoxes()) {
        if (box.lowKey <= key && key <= box.highKey) {
            bar = GetZoneBar(box.lowKey, box.highKey);
            return true;
        }
    }
    return false;
}

bool CKeyGeometry::GetFocusZoneHeader(const CZoneLayout& layout, SRect& bar) const
{
    for (const SZoneBox& box : layout.GetZoneBoxes()) {
        if (CZoneLayout::InRange(box.lowKey) && layout.GetKeyZone(box.lowKey).focusedZone) {
            bar = GetZoneBar(box.lowKey, box.highKey);
            return true;
        }
    }
    return false;
}

// Gives the two square handles outside the focused zone's ends, standing on the top edge of the
// keys. With h = 20 and top corners (100, 80) and (200, 80), low is {81, 60, 20, 20} and high is
// {200, 60, 20, 20}. Fails unless both a first and a last key are marked.
bool CKeyGeometry::GetFocusZoneFrame(const CZoneLayout& layout, SRect& low, SRect& high) const
{
    int firstKey = -1;
    int lastKey = -1;
    for (int key = 0; key < kKeyCount; ++key) {
        const SKeyZoneInfo& info = layout.GetKeyZone(key);
        if (firstKey < 0 && info.focusedZone && info.firstKey)
            firstKey = key;
        if (lastKey < 0 && info.focusedZone && info.lastKey)
            lastKey = key;
    }
    if (firstKey < 0 || lastKey < 0)
        return false;
    const SPoint t = m_shapes[static_cast<size_t>(firstKey)].pt[0];
    const SPoint u = m_shapes[static_cast<size_t>(lastKey)].pt[7];
    const int h = m_barSize.width;
    low = SRect{t.x - h + 1, std::max(t.y - h, 0), h, h};
    high = SRect{u.x, std::max(u.y - h, 0), h, h};
    return true;
}

// Returns 0 for the low handle, 1 for the high one and 2 for neither.
int CKeyGeometry::GetBorderAt(const CZoneLayout& layout, SPoint p) const
{
    SRect low;
    SRect high;
    if (!GetFocusZoneFrame(layout, low, high))
        return 2;
    const int s = m_borderSlack;
    // The slack widens a handle outward, up and down, but not into the zone: with s = 6, {81, 60,
    // 20, 20} becomes {75, 54, 26, 32}.
    if (SRect{low.x - s, low.y - s, low.width + s, low.height + 2 * s}.Contains(p))
        return 0;
    if (SRect{high.x, high.y - s, high.width + s, high.height + 2 * s}.Contains(p))
        return 1;
    return 2;
}

bool CKeyGeometry::GetFocusFrameTop(const CZoneLayout& layout, int& y) const
{
    SRect low;
    SRect high;
    if (!GetFocusZoneFrame(layout, low, high))
        return false;
    // All shapes share one top edge, so the low handle's y holds for the high one too.
    y = low.y;
    return true;
}

bool CKeyGeometry::IsOnZoneHeader(const CZoneLayout& layout, SPoint p) const
{
    int key = -1;
    SRect bar;
    return KeyAt(p, 0, key) && GetZoneHeaderAt(layout, key, bar) && bar.Contains(p);
}

bool CKeyGeometry::IsOnFocusZoneHeader(const CZoneLayout& layout, SPoint p) const
{
    SRect bar;
    return GetFocusZoneHeader(layout, bar) && bar.Contains(p);
}

// Collects root keys, first from the zone bars the rectangle touches and then from root markers
// inside it, so the list need not be in key order. The search in the second loop keeps a zone
// caught both ways from being listed twice.
void CKeyGeometry::GetZonesInRect(const SRect& rect, const CZoneLayout& layout, std::vector<int>& keys) const
{
    keys.clear();
    for (const SZoneBox& box : layout.GetZoneBoxes())
        if (GetZoneBar(box.lowKey, box.highKey).Intersects(rect))
            keys.push_back(box.rootKey);
    for (int key = m_keys.lowest; key <= m_keys.highest; ++key) {
        const SKeyZoneInfo& info = layout.GetKeyZone(key);
        if (!info.isRoot && !info.disabledRoot)
            continue;
        if (rect.Contains(m_shapes[static_cast<size_t>(key)].pt[8]) &&
            std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
}

void CKeyGeometry::GetStrokesInRect(const SRect& rect, const CZoneLayout& layout, std::vector<int>& indices) const
{
    indices.clear();
    SSampleButtonRow row;
    if (!GetSampleButtons(layout, row))
        return;
    for (int i = 0; i < row.count; ++i)
        if (row.buttons[static_cast<size_t>(i)].Intersects(rect))
            indices.push_back(i);
}

// Lays out the buttons of the focused zone, or failing that of a focused disabled root, in the
// header strip above its bar. Returns false when neither exists.
bool CKeyGeometry::GetSampleButtons(const CZoneLayout& layout, SSampleButtonRow& row) const
{
    const SZoneBox* focused = nullptr;
    for (const SZoneBox& box : layout.GetZoneBoxes()) {
        if (CZoneLayout::InRange(box.lowKey) && layout.GetKeyZone(box.lowKey).focusedZone) {
            focused = &box;
            break;
        }
    }
    if (!focused) {
        for (const SZoneBox& box : layout.GetDisabledBoxes()) {
            if (CZoneLayout::InRange(box.rootKey) && layout.GetKeyZone(box.rootKey).disabledRoot &&
                layout.GetKeyZone(box.rootKey).disabledRootFocused) {
                focused = &box;
                break;
            }
        }
    }
    if (!focused)
        return false;
    const SRect bar = GetZoneBar(focused->lowKey, focused->highKey);
    LayoutSampleButtons(row, SRect{bar.x, 0, bar.width, m_metrics.headerHeight},
                        static_cast<int>(focused->samples.size()));
    // Kept inside the panel once a drawing has told its width.
    const int overhang = row.group.x + row.group.width - m_panelSize.width;
    // The row and its group shift left together: a group from 96 to 296 in a panel 280 wide moves
    // by 16. A panel width of 0 means it is not yet known.
    if (m_panelSize.width > 0 && overhang > 0) {
        for (int i = 0; i < row.count; ++i)
            row.buttons[static_cast<size_t>(i)].x -= overhang;
        row.group.x -= overhang;
    }
    return true;
}

int CKeyGeometry::GetStrokeAt(const CZoneLayout& layout, SPoint p) const
{
    SSampleButtonRow row;
    if (!GetSampleButtons(layout, row))
        return kNoButton;
    for (int i = 0; i < row.count; ++i)
        if (row.buttons[static_cast<size_t>(i)].Contains(p))
            return i;
    return kNoButton;
}

// Returns 1 for the right-hand quarter of a button, 0 for the rest of it and 2 off the buttons. On
// a button 84 wide the quarter starts 63 pixels in.
int CKeyGeometry::GetStrokePartAt(const CZoneLayout& layout, SPoint p) const
{
    SSampleButtonRow row;
    if (!GetSampleButtons(layout, row))
        return 2;
    for (int i = 0; i < row.count; ++i) {
        const SRect& b = row.buttons[static_cast<size_t>(i)];
        if (!b.Contains(p))
            continue;
        return InBox(p, b.x + (b.width / 4) * 3, b.y, b.x + b.width - 1, b.y + b.height - 1) ? 1 : 0;
    }
    return 2;
}

}  // namespace Kbd
