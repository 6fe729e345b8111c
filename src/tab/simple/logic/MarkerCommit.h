#pragma once
// The arithmetic of a marker commit: from a marker snapshot and the rendering's rate and
// length to the consistent set of stroke parameters that is written. No project access;
// the pitch snap is asked of the caller.

#include <functional>
#include <optional>

#include "src/tab/simple/logic/Markers.h"

namespace TabSimple {

// What a commit writes, in frames of the media file.
struct SMarkerWrite {
    double begin = 0.0;
    double end = 0.0;
    double start = 0.0;
    double startSecondary = 0.0;
    bool loopOn = false;
    double loopStart = 0.0;
    bool shortLoop = false;
    double loopLength = 0.0;  // m_loopLengthShort for a short loop, else m_loopLengthLong
    int xfadePercent = 0;     // m_loopXFadeShort, written for a short loop only
    double stop = 0.0;
    double xfadeFrames = 0.0;  // m_loopXFadeLengthLong
};

struct SMarkerCommitContext {
    double rate = 0.0;        // the rendering's sample rate
    double frameCount = 0.0;  // the rendering's frames
    double strokeEnd = 0.0;   // the stroke's current m_end
    // Bounds of m_loopLengthShort and m_loopLengthLong.
    double shortLower = 0.0, shortUpper = 0.0;
    double longLower = 0.0, longUpper = 0.0;
    bool noSnap = false;
    // Whole pitch periods: given the loop length, answers the length to use. Called only
    // when the loop is on, the loop start or the end was set and snapping is allowed.
    std::function<double(double)> snap;
};

// The instrument's playback rate; a loop is at least two of its sample periods long.
inline constexpr double kPlaybackRate = 35002.0;

// Nothing (no write) for a rate that is not positive and finite, a frame count that is not
// finite, non-finite markers, or a stop that lies before the start.
std::optional<SMarkerWrite> ComputeMarkerWrite(const SMarkers& markers, const SMarkerCommitContext& context);

}  // namespace TabSimple
