#pragma once
// Where the usage gauges draw their shares; the windows only paint what this answers.

#include <cstdint>

namespace Kivo::FileManager::View {

struct SRgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const SRgb&) const = default;
};

enum class EShare { kUsed, kFree, kDeleted };
SRgb GetShareColour(EShare share, bool vivid);
inline constexpr SRgb kGaugeBorder{30, 30, 30};
inline constexpr SRgb kGaugeLine{0, 0, 0};
inline constexpr SRgb kCircleGrey{156, 156, 156};

// A filled segment [x, x + width) with a separator line at x when line is set.
struct SBarSegment {
    bool shown = false;
    int x = 0;
    int width = 0;
    bool line = false;
};

struct SBarGeometry {
    SBarSegment used;
    SBarSegment deleted;
    SBarSegment free;
};

// Shares in percent; widths truncated toward zero on a bar of width w.
SBarGeometry ComputeBarGeometry(double freeShare, double deletedShare, double usedShare, bool merge, int w);

struct SCircleGeometry {
    int radius = 0;
    int boxX = 0;
    int boxY = 0;
    int boxSize = 0;  // outline's bounding square
    bool shares = false;  // arc (and sector) drawn
    double angle = 0;     // available share in degrees, counter-clockwise from twelve o'clock
    bool usedSector = false;  // sector from 90 + angle to 450 degrees
};

SCircleGeometry ComputeCircleGeometry(double freeShare, double deletedShare, double usedShare, int w, int h);

}  // namespace Kivo::FileManager::View
