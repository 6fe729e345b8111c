#pragma once
// Where a stroke's loop and stop go: the one rule of the importers, the relink's fit to a
// shorter file and the open's check. What an import writes, the check accepts unchanged.

#include <limits>

namespace Project {

class CProject;
class CStroke;

// What a new loop lasts when nothing else is asked: a share of start..end, in percent.
constexpr double kNewLoopPercent = 25.0;
// A new loop's cross-fade, as a share of the loop's length.
constexpr double kNewLoopCrossFadeShare = 0.15;
// New loop ends lie on this grid of frames: the project file's six decimals hold it
// exactly, so the loop end read back is the stop that was written.
constexpr double kLoopGrid = 1.0 / 64.0;

struct SStopAndLoop {
    double stop;
    double loopStart;
    double loopLength;
    double crossFade;
};

// The loop a new sample of start..end gets: from halfway (at most maxOffset frames after the
// start), percent of start..end long, ending at the end at the latest; and the stop as
// StopForLoop places it beside that loop.
SStopAndLoop NewStopAndLoop(double start, double stop, double end, double percent = kNewLoopPercent,
                            double maxOffset = std::numeric_limits<double>::infinity());

// A stop never lies before the end of a loop that ends inside the sample (at or before its
// end): such a stop moves to the loop's end. Any other stop stays.
double StopForLoop(double stop, double loopEnd, double end);

// Where the stroke's loop ends: loop start plus the length of the loop in use (short or long).
double LoopEndOf(const CStroke& stroke);
// The stroke's stop as StopForLoop places it beside the stroke's own loop.
double StopForLoopOf(const CStroke& stroke);

// The open's repairs of one stroke's markers, from the values read before any of them: the
// stop by StopForLoop, a second start out of order halfway from the start to the loop start.
// True when one was made.
bool RepairStrokeMarkers(CProject& project, CStroke& stroke);

}  // namespace Project
