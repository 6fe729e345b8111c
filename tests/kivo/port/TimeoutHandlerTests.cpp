// Reply and poll timers on the manual clock.
#include <gtest/gtest.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/port/Durations.h"
#include "kivo/port/TimeoutHandler.h"

namespace {

// Counts the two callbacks separately, so a test also notices when one timer triggers the other's
// callback.
class CCounter : public Kivo::Port::CTimeoutHandlerEx {
public:
    void OnTimeout() override { ++m_timeouts; }
    void OnPollTimer() override { ++m_polls; }
    int m_timeouts = 0;
    int m_polls = 0;
};

class TimeoutHandler : public testing::Test {
protected:
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
};

}  // namespace

TEST_F(TimeoutHandler, RestartCountsFromTheFullTime)
{
    CCounter h;
    EXPECT_TRUE(h.StartTimeout(Kivo::Port::kReplyTimeoutMs));
    m_clock.Advance(30000);
    // The restart at 30000 ms moves the expiry to 90000 ms: at 89999 nothing has fired, and one
    // millisecond later it has.
    EXPECT_TRUE(h.StartTimeout(Kivo::Port::kReplyTimeoutMs));
    m_clock.Advance(59999);
    EXPECT_EQ(0, h.m_timeouts);
    m_clock.Advance(1);
    EXPECT_EQ(1, h.m_timeouts);
    m_clock.Advance(200000);  // one-shot: once per start
    EXPECT_EQ(1, h.m_timeouts);
    EXPECT_EQ(0, h.m_polls);
}

TEST_F(TimeoutHandler, StopAndStopAgain)
{
    CCounter h;
    h.StopTimeout();  // stopped already: nothing happens
    h.StartTimeout(100);
    h.StopTimeout();
    h.StopTimeout();
    m_clock.Advance(1000);
    EXPECT_EQ(0, h.m_timeouts);
    EXPECT_FALSE(h.IsTimeoutRunning());
}

TEST_F(TimeoutHandler, PollTimerDoesNotRestartWhileRunning)
{
    CCounter h;
    EXPECT_TRUE(h.StartPollTimer(Kivo::Port::kErasePollMs));
    m_clock.Advance(500);
    // Unlike StartTimeout, a second start is refused with false, and the expiry set by the first
    // one stays at 750 ms.
    EXPECT_FALSE(h.StartPollTimer(Kivo::Port::kErasePollMs));
    m_clock.Advance(250);  // the first start's expiry is kept
    EXPECT_EQ(1, h.m_polls);
    EXPECT_EQ(0, h.m_timeouts);
    // Once the timer has expired it can be started again.
    EXPECT_TRUE(h.StartPollTimer(10));
    h.StopPollTimer();
    m_clock.Advance(100);
    EXPECT_EQ(1, h.m_polls);
}

TEST_F(TimeoutHandler, DestroyingStopsTheTimers)
{
    {
        CCounter h;
        h.StartTimeout(10);
        h.StartPollTimer(10);
    }
    // Passes both 10 ms expiries. A timer left armed by the destructor would now call into a
    // handler that no longer exists.
    m_clock.Advance(100);
    EXPECT_EQ(0u, m_clock.RunningTimers());
}
