#pragma once
// Keyboard range and zone limits used by the project's edits.

#include "project/LoopStart.h"
#include "src/framework/Limits.h"

namespace Project {

inline int LowKey() { return CLimits::GetOrDefault().GetLowKey(); }
inline int HighKey() { return CLimits::GetOrDefault().GetHighKey(); }
inline bool InKeyboard(int key) { return key >= LowKey() && key <= HighKey(); }
inline int MaxZoneSpan() { return CLimits::GetOrDefault().GetMaxZoneSpan(); }
inline int MaxStrokesPerZone() { return CLimits::GetOrDefault().GetMaxStrokesPerZone(); }

// Lower bound tested first, so lo wins when lo > hi: the loop start's rule, for any bound.
inline double Clamp(double v, double lo, double hi) { return ClampLoopStart(v, lo, hi); }

}  // namespace Project
