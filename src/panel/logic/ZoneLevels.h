#pragma once
// The zone map's content without a display: the 0 dB reference (the largest source peak of
// the enabled samples of enabled zones) and, per enabled zone in drawing order (last zone
// first), its key range and each stroke's colour choice and level. GUI thread only.

#include <cstdint>
#include <functional>
#include <vector>

namespace Project {
class CProject;
class CStroke;
}  // namespace Project

namespace ZoneLevels {

// A stroke's source peak (linear, 0..1).
using PeakOf = std::function<double(const Project::CStroke&)>;

// The audio engine's cached peak of the stroke's rendering; never a new scan.
double CachedPeak(const Project::CProject& project, const Project::CStroke& stroke);

// The largest peak over enabled strokes of enabled zones, project order; 0.0 without any.
double MaxPeak(const Project::CProject& project, const PeakOf& peakOf);

struct SStroke {
    int32_t m_id = 0;
    bool m_focused = false;
    bool m_playable = false;
    // instrument gain × (peak × (1 / maxPeak) × stroke gain); NaN or infinite at the limits.
    double m_level = 0.0;
};

struct SZone {
    int m_btmNote = 0;
    int m_topNote = 0;
    int m_rootKey = 0;
    std::vector<SStroke> m_strokes;
};

// Enabled zones from the project's last to its first, so the first ends on top.
std::vector<SZone> Plan(const Project::CProject& project, double maxPeak, const PeakOf& peakOf);

}  // namespace ZoneLevels
