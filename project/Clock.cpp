/*
 * Supplies wall-clock milliseconds from a replaceable clock, falling back to the system clock.
 */
#include "project/Clock.h"

#include <chrono>

namespace Project {

namespace {

class CSystemClock : public IClock {
public:
    int64_t NowMillis() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

const IClock* g_clock = nullptr;

}  // namespace

void SetClock(const IClock* clock)
{
    // Only the pointer is kept, so the clock must outlive its use; null restores the system clock.
    g_clock = clock;
}

int64_t NowMillis()
{
    static const CSystemClock systemClock;
    return (g_clock ? g_clock : &systemClock)->NowMillis();
}

}  // namespace Project
