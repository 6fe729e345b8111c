/*
 * Works out loop tuning, loop copies, splits and selection choices from plain values, keeping
 * nothing between calls. Loop tuning is a chain: LoopTunePitch picks a frequency, LoopTuneStep
 * turns it into a signed number of frames, and TunedLoopLength adds that to the length.
 */
#include "src/tab/simple/logic/SampleEditCommands.h"

#include <cmath>
#include <cstdlib>

namespace TabSimple {

double LoopTunePitch(double estimatedHz, double confidence, double rootHz)
{
    return confidence < 0.85 ? rootHz : estimatedHz;
}

double LoopTuneStep(int direction, double sourceRate, double pitchHz)
{
    // The negated tests reject NaN along with zero and negative values.
    if (!(pitchHz > 0.0) || !(sourceRate > 0.0) || !std::isfinite(pitchHz))
        return 0.0;
    // The size of direction counts too: at 44100 Hz and 441 Hz a period is 100 frames, so 1 gives
    // 1.0 and -2 gives -2.0.
    const double step = (std::abs(direction) / 100.0) * (sourceRate / pitchHz);
    return direction < 0 ? -step : step;
}

double TunedLoopLength(double length, double step)
{
    const double tuned = length + step;
    // A length of exactly 0 passes through unchanged.
    return tuned < 0.0 ? 1.0 : tuned;
}

SLoopCopyTarget LoopCopyFor(const SLoopCopySource& source, double targetStart)
{
    SLoopCopyTarget target;
    target.loopStart = targetStart + (source.loopStart - source.start);
    target.loopEnd = target.loopStart + source.loopLength;
    return target;
}

std::pair<int, int> SelectionAfterMarker(int phase, double first, double last)
{
    if (phase == 0)
        return {0, 0};
    return {int(first), int(last)};
}

bool ShowsSelectionMenu(int phase, double first, double last) { return phase == 2 && last > first; }

std::optional<SSplit> SplitAt(double position, double stop)
{
    if (!(stop > position))
        return std::nullopt;
    SSplit split;
    split.cut = position;
    // Both ends truncate: position 99.5 with stop 200 cuts at 99.5 and starts the second sample at
    // 100.
    split.first = int(position + 1.0);
    split.last = int(stop);
    return split;
}

ESampleClick SampleClickAction(bool controlAlone, bool shiftAlone)
{
    if (controlAlone)
        return ESampleClick::kToggle;
    if (shiftAlone)
        return ESampleClick::kRange;
    return ESampleClick::kFocus;
}

EStrokeToggle StrokeToggleFor(bool selected, int selectedCount)
{
    if (!selected)
        return EStrokeToggle::kAdd;
    return selectedCount > 1 ? EStrokeToggle::kRemove : EStrokeToggle::kKeep;
}

bool ZoneSelectSelectsZone(bool anyStrokeUnselected, int selectedZones)
{
    return anyStrokeUnselected || selectedZones != 1;
}

}  // namespace TabSimple
