#pragma once
// Numbers of the top panel and of the two strips drawn above the keyboard: the instrument
// size text, the keyboard's share of the panel width, the volume slider's position, the
// zone map's level rows, the note graph's gain rows and its even spread of keys.

#include <array>
#include <cstdint>
#include <vector>

#include <wx/string.h>

// "Size n/a" for 0 bytes, "Size %d KB" below 1000 kilobytes (truncated), else
// "Size %.1f MB"; noPrefix drops "Size ".
wxString FormatSize(uint32_t bytes, bool noPrefix = false);

namespace Strip {

// The width left to the keyboard: the panel width minus, for each shown group (player,
// instrument, focus), its box's client width plus trunc(20 × scale) in single precision;
// never below 700.
struct SGroupBox {
    bool m_shown = false;
    int m_clientWidth = 0;
};
int KeyboardWidth(int panelWidth, const std::array<SGroupBox, 3>& groups, double scale);

// The slider position of a volume in 0..1, rounded to the nearest step of max.
int VolumePosition(double volume, int max);

// Returned by LevelToY for a level that has no row (NaN or negative).
constexpr int kNoRow = -1;
// The row of a level ratio in a strip h pixels high: +14 dB and above at 1, -20 dB and
// below at h, linear in dB between (34 dB over the height).
int LevelToY(double ratio, int h);
// The rows of the +12, +6, 0, -6, -12 and -18 dB grid lines.
std::array<int, 6> GridRows(int h);

// The row of a key gain on a ±rangeDb scale: +rangeDb at 0, 0 dB at h / 2.
int GainToY(double gain, int h, int rangeDb);

// Each key's [xs, xe] when the width x1 - x0 is shared evenly among n keys: every key gets
// the integer part of the single-precision share, and the accumulated fractions add single
// pixels.
struct SSpan {
    int m_xs = 0;
    int m_xe = 0;
};
std::vector<SSpan> SpreadKeys(int x0, int x1, int n);

}  // namespace Strip
