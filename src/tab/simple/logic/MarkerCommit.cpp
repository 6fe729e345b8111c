/*
 * Settles the markers in stages, each relying on the one before. Start and stop come first, held
 * to the file, to 60 seconds and to the lower length bound. The loop is then fitted between them,
 * clamped and perhaps snapped. Where the pieces no longer meet, the edit bits decide which marker
 * moves. Cross-fade and outer margins are derived last from the settled values.
 */
#include "src/tab/simple/logic/MarkerCommit.h"

#include <algorithm>
#include <cmath>

#include "project/LoopStart.h"

namespace TabSimple {

namespace {

bool Finite(const SMarkers& m)
{
    return std::isfinite(m.GetStart()) && std::isfinite(m.GetLoopStart()) && std::isfinite(m.GetLoopLength()) &&
           std::isfinite(m.GetEnd());
}

}  // namespace

std::optional<SMarkerWrite> ComputeMarkerWrite(const SMarkers& m, const SMarkerCommitContext& c)
{
    const double R = c.rate;
    const double N = c.frameCount;
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(R > 0.0) || !std::isfinite(R) || !std::isfinite(N) || !Finite(m))
        return std::nullopt;
    const bool startSet = m.IsEdited(kMarkerStartSet);
    const bool endSet = m.IsEdited(kMarkerEndSet);
    const bool loopSet = m.IsEdited(kMarkerLoopSet);

    const double shortLimit = 0.1 * R;
    const bool shortBounds = m.GetEnd() - m.GetLoopStart() < shortLimit;
    const double lower = shortBounds ? c.shortLower : c.longLower;
    const double upper = shortBounds ? c.shortUpper : c.longUpper;

    double v = std::min(m.GetEnd(), N);
    double w = std::max(0.0, m.GetStart());

    // At most 60 seconds: the side that was not dragged gives way.
    if (v - w > 60.0 * R) {
        const double excess = v - w - 60.0 * R;
        if (startSet)
            w += excess;
        else
            v -= excess;
    }
    // At least the length's lower bound.
    if (lower > v - w) {
        // With lower 100, start 30 and stop 80 the deficit is 50, but the start can only fall to
        // 0.
        const double deficit = lower - (v - w);
        if (startSet)
            w = std::max(0.0, w - deficit);
        // Measures the gap again, so the stop covers only what the start could not.
        if (endSet)
            v = std::min(v + lower - (v - w), N);
    }

    double B = Project::ClampLoopStart(m.GetLoopStart(), w, v);
    // The snapshot's own loop length is not used: the length follows from stop and loop start.
    double L = v - B;
    if (L < lower)
        L = lower;
    else if (L > upper)
        L = upper;

    if (m.IsLoopOn() && (loopSet || endSet) && !c.noSnap && c.snap) {
        const double snapped = c.snap(L);
        if (std::isfinite(snapped))
            L = snapped;
    }

    // With loop start 1000, stop 5000 and a length snapped to 3900, a set loop start moves to
    // 1100; otherwise a set end moves to 4900, or lower if strokeEnd is.
    if (B + L != v) {
        if (loopSet)
            B = v - L;
        else if (endSet) {
            if (m.IsLoopOn())
                v = std::min(B + L, c.strokeEnd);
            else
                B = std::max(w, B - (B + L - v));
        }
    }

    // The loop would begin before the start: it begins at the start and ends at the stop.
    if (w > v - L) {
        B = w;
        L = v - w;
        if (L < lower || L < 0.0)
            return std::nullopt;
    }

    // At a rate of 44100 this is about 2.52 frames; it also keeps the division for xfadePercent
    // away from zero.
    L = std::max(L, 2.0 * R / kPlaybackRate);
    const double loopStart = std::max(w, B);
    // The fade cannot be longer than the stretch between start and loop start. 10 % of 4000 frames
    // with 250 available gives 250, reported as 6 %.
    const double X = std::min(m.GetXFadePercent() / 100.0 * L, loopStart - w);

    SMarkerWrite out;
    out.begin = std::max(w - R, 0.0);
    out.end = std::min(N, v + R);
    out.start = w;
    out.startSecondary = (loopStart + w) / 2.0;
    out.loopOn = m.IsLoopOn();
    out.loopStart = loopStart;
    out.shortLoop = L < shortLimit;
    out.loopLength = L;
    out.xfadePercent = static_cast<int>(X / L * 100.0);
    out.stop = v;
    out.xfadeFrames = X;
    return out;
}

}  // namespace TabSimple
