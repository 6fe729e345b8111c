#pragma once
// The decisions of the one-page editor's sample editing commands, without windows: loop
// tuning, the copy of a loop to every stroke, the graph selection and its menu, the split at
// the cursor, clicks in the sample list and the zone select button.

#include <cstdint>
#include <optional>
#include <utility>

namespace TabSimple {

// The pitch loop tuning steps by: the estimate when it is confident (0.85 and above), else
// the root key's frequency.
double LoopTunePitch(double estimatedHz, double confidence, double rootHz);

// One press of loop tuning in frames: a hundredth of a pitch period at the source rate, with
// the sign of direction. Zero for a pitch or rate that is not positive.
double LoopTuneStep(int direction, double sourceRate, double pitchHz);

// The loop length after a step; a result below zero becomes one frame.
double TunedLoopLength(double length, double step);

// The focused stroke's loop as it is copied to the other strokes.
struct SLoopCopySource {
    bool loopOn = false;
    double start = 0.0;  // the stroke's m_start
    double loopStart = 0.0;
    double loopLength = 0.0;
    int xfadePercent = 0;
};
struct SLoopCopyTarget {
    double loopStart = 0.0;
    double loopEnd = 0.0;
};
// The loop of a stroke starting at targetStart: the source's offset from its start and its length.
SLoopCopyTarget LoopCopyFor(const SLoopCopySource& source, double targetStart);

// The graph's selection after a marker event of the selection element: cleared in the first
// phase (0), the event's frames otherwise.
std::pair<int, int> SelectionAfterMarker(int phase, double first, double last);
// Whether the selection menu ("Zoom Selection", "Import Selection") is shown: at the drag's
// end (phase 2) and only for a selection wider than zero.
bool ShowsSelectionMenu(int phase, double first, double last);

// The split of a stroke at a position: the first sample ends at the position, the second is
// the range from the position + 1 to the old stop (whole frames). Empty at or after the stop.
struct SSplit {
    double cut = 0.0;
    int first = 0;
    int last = 0;
};
std::optional<SSplit> SplitAt(double position, double stop);

// What a click in the sample list does by the modifier keys held.
enum class ESampleClick { kFocus, kToggle, kRange };
ESampleClick SampleClickAction(bool controlAlone, bool shiftAlone);

// The selection toggle of a stroke in the sample list.
enum class EStrokeToggle {
    kAdd,     // not selected: added and focused
    kRemove,  // one of several selected: removed
    kKeep,    // the sole selected stroke stays
};
EStrokeToggle StrokeToggleFor(bool selected, int selectedCount);

// Whether the zone select button selects the focused zone after clearing the selection: when a
// stroke of the zone was unselected or the zone selection did not hold exactly one zone.
bool ZoneSelectSelectsZone(bool anyStrokeUnselected, int selectedZones);

}  // namespace TabSimple
