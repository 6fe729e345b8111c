/*
 * Works out loop and stop positions in frames, for a new sample from plain numbers and for a
 * stroke from its stored values. Both ways end in StopForLoop, so the stop follows one rule.
 */
#include "project/StrokeLoop.h"

#include <algorithm>
#include <cmath>

#include "project/ParamIds.h"
#include "project/Stroke.h"

namespace Project {

SStopAndLoop NewStopAndLoop(double start, double stop, double end, double percent, double maxOffset)
{
    const double span = end - start;
    // The start rounds up and the end down, so the loop stays inside start..end.
    const double loopStart = std::ceil((start + std::min(span * 0.5, maxOffset)) / kLoopGrid) * kLoopGrid;
    // The max keeps the length from going below zero when rounding crosses over. Example: start 0,
    // stop 500, end 1000, 25 percent and no offset limit give loop 500 to 750, cross-fade 37.5 and
    // stop 750.
    const double loopEnd =
        std::max(loopStart, std::floor(std::min(loopStart + span * percent / 100.0, end) / kLoopGrid) * kLoopGrid);
    const double length = loopEnd - loopStart;
    return {StopForLoop(stop, loopEnd, end), loopStart, length, length * kNewLoopCrossFadeShare};
}

double StopForLoop(double stop, double loopEnd, double end)
{
    return loopEnd > stop && loopEnd <= end ? loopEnd : stop;
}

double LoopEndOf(const CStroke& stroke)
{
    const bool shortLoop = stroke.GetNumber(kStrokeShortLoopEnabled) != 0;
    return stroke.GetNumber(kStrokeLoopStart) +
           stroke.GetNumber(shortLoop ? kStrokeLoopLengthShort : kStrokeLoopLengthLong);
}

double StopForLoopOf(const CStroke& stroke)
{
    return StopForLoop(stroke.GetNumber(kStrokeStop), LoopEndOf(stroke), stroke.GetNumber(kStrokeEnd));
}

}  // namespace Project
