#pragma once
// A clock for tests: time stands still until the test advances it, and Advance fires the
// timers that fall due on the way, in deadline order (timers due at the same moment in the
// order they were started), each at its own deadline. Nothing runs on another thread;
// reading the time is safe from any thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "kivo/app/Clock.h"

namespace Kivo {

class CManualClock : public IClock {
public:
    explicit CManualClock(int64_t wallMillis = 1700000000000LL);
    ~CManualClock() override;

    int64_t MonotonicMillis() const override;
    int64_t WallMillis() const override;
    std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimer) override;

    // Moves both clocks forward, firing every timer due by the new time (see above).
    void Advance(int64_t milliseconds);
    // Sets the wall clock alone (the monotonic clock and the timers stay as they are).
    void SetWallMillis(int64_t wallMillis);
    // How many timers are running.
    size_t RunningTimers() const;

    struct SState;

private:
    std::shared_ptr<SState> m_state;
};

}  // namespace Kivo
