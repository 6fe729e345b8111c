#pragma once
// Plain geometry and range types of the waveform graph, and the saturating conversions
// every float-to-integer step of the graph goes through.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// A frame range {first, last} as the plot shows it.
struct SGraphRange {
    int32_t first = 0;
    int32_t last = 0;
    bool operator==(const SGraphRange&) const = default;
};

// The frame shown at the given fraction of the visible width (0.0 left, 1.0 right).
struct GraphViewAnchor {
    int32_t frame = 0;
    double fraction = 0.0;
    bool operator==(const GraphViewAnchor&) const = default;
};

namespace Plot {

// Truncation toward zero into int32: NaN gives 0, values beyond the range its ends.
inline int32_t TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

inline int32_t ClampToInt(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

struct SPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SPoint&) const = default;
};

struct SSize {
    int width = 0;
    int height = 0;
    bool operator==(const SSize&) const = default;
};

// A rectangle with the toolkit's semantics: right = x + width - 1.
struct SRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SRect&) const = default;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool Intersects(const SRect& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    // Shrinks by d on each side; a deflate larger than the rectangle collapses it to its centre.
    SRect& Deflate(int dx, int dy)
    {
        if (2 * dx > width) {
            x += width / 2;
            width = 0;
        } else {
            x += dx;
            width -= 2 * dx;
        }
        if (2 * dy > height) {
            y += height / 2;
            height = 0;
        } else {
            y += dy;
            height -= 2 * dy;
        }
        return *this;
    }
};

}  // namespace Plot
