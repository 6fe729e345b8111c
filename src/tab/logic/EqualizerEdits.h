#pragma once
// The equaliser page's edits without a window: the attack and decay time steps of the
// focused zone and the copy of one zone band to every other enabled zone. GUI thread only.

#include <array>
#include <cstdint>

namespace Project {
class CProject;
}
namespace Progress {
class CProgress;
}

namespace TabLogic {

// The time steps of the time-varying band gain, in seconds.
constexpr double kFineTimeStep = 0.005;
constexpr double kCoarseTimeStep = 0.05;

// The seven zone parameters of a band (0 to 2) that "Apply On All" copies, in copy order:
// gain, frequency, Q, switch, time-varying gain switch, attack time, decay time.
const std::array<int32_t, 7>& ZoneBandParams(int band);

// The focused zone's value of param plus delta, kept within 0 and 1 s; only the focused
// zone changes. Nothing without a valid focus.
void StepZoneTime(Project::CProject& project, double delta, int32_t param);

// Copies the focused zone's band to every other enabled zone in one change scope, showing
// the start and the end on progress (may be null). Answers the number of zones changed;
// without a valid focus only the start is shown.
int ApplyZoneBandOnAll(Project::CProject& project, int band, Progress::CProgress* progress);

}  // namespace TabLogic
