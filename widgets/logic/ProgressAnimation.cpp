#include "widgets/logic/ProgressAnimation.h"

#include <algorithm>

namespace Widgets {

int CProgressAnimation::SetValue(int value)
{
    if (value == m_target)
        return 0;
    m_finished = false;
    int reference = m_lastShown;
    if (value < m_shown) {
        // A lower value restarts the bar from empty.
        m_shown = 0;
        reference = 0;
    }
    m_target = value;
    m_step = value - m_shown >= 5 ? (value - m_shown) / 5 : 1;
    if (reference == m_shown && value > 0 && value < 100)
        m_shown = std::min(m_shown + m_step, value);
    m_lastShown = m_shown;
    return kTickMs;
}

int CProgressAnimation::OnTimer()
{
    m_shown = std::min(m_shown + m_step, m_target);
    if (m_shown != m_target)
        return kTickMs;
    if (!m_finished && m_shown == 100) {
        m_finished = true;
        m_fadeStep = 0;
        return kHoldMs;
    }
    return 0;
}

double CProgressAnimation::PaintFade(bool timerRunning, int& startTimerMs)
{
    startTimerMs = 0;
    if (!m_finished || timerRunning)
        return 0.0;
    if (m_fadeStep < kFadeSteps)
        startTimerMs = kTickMs;
    const double x = std::min(static_cast<double>(m_fadeStep) / kFadeSteps, 1.0);
    ++m_fadeStep;
    return x;
}

SRgba CProgressAnimation::Faded(const SRgba& colour, const SRgba& background, double x)
{
    const auto mix = [x](uint8_t b, uint8_t c) { return static_cast<uint8_t>(static_cast<int>(b * x + c * (1 - x) + 0.5)); };
    return SRgba{mix(background.m_r, colour.m_r), mix(background.m_g, colour.m_g), mix(background.m_b, colour.m_b), 255};
}

}  // namespace Widgets
