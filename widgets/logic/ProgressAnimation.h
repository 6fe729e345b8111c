#pragma once
// The progress bar's animation without a window: the shown percentage climbs to the
// target in about five 100 ms ticks; at 100 % it holds 3000 ms, then fades out in ten
// steps, one per paint while no timer runs. Each call answers the one-shot timer to start
// (milliseconds, 0 for none).
#include <cstdint>

#include "widgets/logic/ThemeColours.h"

namespace Widgets {

class CProgressAnimation {
public:
    static constexpr int kTickMs = 100;
    static constexpr int kHoldMs = 3000;
    static constexpr int kFadeSteps = 10;

    int SetValue(int value);
    int OnTimer();
    // For one paint: the fade share x (0 full colour, 1 background) and the timer to start.
    // Unfinished bars answer 0 and start nothing.
    double PaintFade(bool timerRunning, int& startTimerMs);
    // Channel by channel int(background × x + colour × (1 − x) + 0.5), opaque.
    static SRgba Faded(const SRgba& colour, const SRgba& background, double x);

    int GetTarget() const { return m_target; }
    int GetShown() const { return m_shown; }
    int GetStep() const { return m_step; }
    bool IsFinished() const { return m_finished; }
    int GetFadeStep() const { return m_fadeStep; }

private:
    int m_target = 0;
    int m_shown = 0;
    int m_lastShown = 0;
    int m_step = 1;
    bool m_finished = true;
    int m_fadeStep = kFadeSteps;
};

}  // namespace Widgets
