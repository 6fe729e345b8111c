/*
 * Takes a snapshot of a stroke's markers and records in edit bits which of them a caller really
 * changed. Frame setters share one path that filters the value before storing it and marking its
 * bit. Nothing here writes back to the stroke, and the markers are not checked against each other.
 */
#include "src/tab/simple/logic/Markers.h"

#include <cmath>

#include "project/ParamIds.h"
#include "project/Stroke.h"

namespace TabSimple {

namespace {
double StoredLoopLength(const Project::CStroke& stroke)
{
    return stroke.GetParam(Project::kStrokeShortLoopEnabled).AsBool() ? stroke.GetNumber(Project::kStrokeLoopLengthShort)
                                                                      : stroke.GetNumber(Project::kStrokeLoopLengthLong);
}
}  // namespace

// m_end is computed from m_loopStart and m_loopLength, so those members must stay declared before
// it. Loop start 1000, length 500 and stop 1400 give an end of 1400.
SMarkers::SMarkers(const Project::CStroke& stroke, int mode, int xfadePercent)
    : m_mode(mode), m_start(stroke.GetNumber(Project::kStrokeStart)),
      m_loopOn(stroke.GetParam(Project::kStrokeLoopEnabled).AsBool()),
      m_loopStart(stroke.GetNumber(Project::kStrokeLoopStart)), m_loopLength(StoredLoopLength(stroke)),
      m_end(std::fmin(m_loopStart + m_loopLength, stroke.GetNumber(Project::kStrokeStop))),
      m_xfadePercent(xfadePercent)
{
}

bool SMarkers::Takes(double stored, double value) const
{
    if (!std::isfinite(value))
        return false;
    // In mode 0 a stored 100.0 ignores 100.6 but takes 101.0. The comparison is with the
    // snapshot's current value, so an earlier set shifts the reference.
    return m_mode == 1 || std::fabs(value - stored) >= 1.0;
}

void SMarkers::Set(double& field, double value, uint32_t bit)
{
    if (!Takes(field, value))
        return;
    field = value;
    m_edited |= bit;
}

void SMarkers::SetStart(double frame) { Set(m_start, frame, kMarkerStartSet); }
void SMarkers::SetLoopStart(double frame) { Set(m_loopStart, frame, kMarkerLoopSet); }
void SMarkers::SetEnd(double frame) { Set(m_end, frame, kMarkerEndSet); }

void SMarkers::SetLoopOn(bool on)
{
    // Setting the same state leaves no edit bit, so it does not count as a loop edit at commit.
    if (on == m_loopOn)
        return;
    m_loopOn = on;
    m_edited |= kMarkerLoopSet;
}

int LoopXFadePercentOf(const Project::CStroke& stroke)
{
    if (stroke.GetParam(Project::kStrokeShortLoopEnabled).AsBool())
        return stroke.GetInt(Project::kStrokeLoopXFadeShort);
    const double length = stroke.GetNumber(Project::kStrokeLoopLengthLong);
    // May divide by zero; the result is tested below before it is cast.
    const double percent = 100.0 * stroke.GetNumber(Project::kStrokeLoopXFadeLengthLong) / length;
    // A zero length (or a damaged value) gives no cross-fade rather than an undefined cast.
    if (!(length > 0.0) || !std::isfinite(percent) || std::fabs(percent) > 2.0e9)
        return 0;
    // Truncates: 250 over 4000 frames is 6.25 and gives 6.
    return static_cast<int>(percent);
}

}  // namespace TabSimple
