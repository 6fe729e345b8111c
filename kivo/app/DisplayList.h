#pragma once
// Plain geometry values and the list of displays the window rules are computed against.
// Kept free of wxCore so the rules build and test without a display.

#include <optional>
#include <vector>

namespace Kivo {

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

struct SRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Contains(SPoint p) const
    {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
};

// The desktop's displays, full rectangles (not work areas), in desktop coordinates.
class IDisplayList {
public:
    virtual ~IDisplayList() = default;
    virtual std::vector<SRect> GetDisplays() const = 0;

    // The first display whose rectangle contains the point; none when it lies off every display.
    std::optional<SRect> FindDisplay(SPoint p) const
    {
        for (const SRect& r : GetDisplays())
            if (r.Contains(p))
                return r;
        return std::nullopt;
    }
};

}  // namespace Kivo
