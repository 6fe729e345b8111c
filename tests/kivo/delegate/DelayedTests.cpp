// The deferred call on a hand-advanced clock.

#include <gtest/gtest.h>

#include <memory>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/delegate/Delayed.h"

using Kivo::Delegate::CDelayed;

namespace {

struct SFixture {
    // The clock is declared ahead of its registration because members are built in order and
    // destroyed in reverse: the service is withdrawn while the clock still exists.
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> install{clock};
    int calls = 0;
    void Count() { ++calls; }
};

}  // namespace

TEST(Delayed, CallsOnceAfterItsDelay)
{
    // Each case: the starts (delays, -1 = Stop) before the clock runs on, then the calls.
    struct SCase {
        const char* name;
        std::vector<int> steps;
        int calls;
    } cases[] = {
        {"once", {1}, 1},
        {"started twice before it fires", {1, 1}, 1},
        {"restarted with a longer delay", {1, 50}, 1},
        {"stopped", {1, -1}, 0},
        {"stopped, then started again", {1, -1, 5}, 1},
        {"never started", {}, 0},
    };
    for (const SCase& c : cases) {
        // A new fixture per case starts the clock and the count afresh.
        SFixture f;
        CDelayed delayed(&f, &SFixture::Count);
        for (int step : c.steps) {
            if (step < 0)
                delayed.Stop();
            else
                delayed.Start(step);
        }
        // 100 is past the longest delay in the table, so a leftover start would show. For {1, 50},
        // a first start that survived would give two calls instead of one.
        f.clock.Advance(100);
        EXPECT_EQ(f.calls, c.calls) << c.name;
        EXPECT_FALSE(delayed.IsRunning()) << c.name;
    }
}

TEST(Delayed, WaitsForTheLatestDeadline)
{
    SFixture f;
    CDelayed delayed(&f, &SFixture::Count);
    delayed.Start(10);
    f.clock.Advance(5);
    delayed.Start(10);  // the deadline moves to 15
    // The time is now 14: past the first deadline of 10, one short of the second.
    f.clock.Advance(9);
    EXPECT_EQ(f.calls, 0);
    EXPECT_TRUE(delayed.IsRunning());
    f.clock.Advance(1);
    EXPECT_EQ(f.calls, 1);
    // Fires again only when started again.
    f.clock.Advance(100);
    EXPECT_EQ(f.calls, 1);
    delayed.Start(1);
    f.clock.Advance(1);
    EXPECT_EQ(f.calls, 2);
}

TEST(Delayed, CallMayDeleteItsOwner)
{
    SFixture f;
    std::unique_ptr<CDelayed> delayed;
    delayed = std::make_unique<CDelayed>([&] {
        ++f.calls;
        // This destroys the object whose call is still running, so CDelayed must not touch its
        // members once the call returns.
        delayed.reset();
    });
    delayed->Start(1);
    f.clock.Advance(1);
    EXPECT_EQ(f.calls, 1);
    EXPECT_EQ(delayed, nullptr);
    // A deleted deferred call never fires.
    auto other = std::make_unique<CDelayed>([&] { ++f.calls; });
    other->Start(1);
    other.reset();
    // Well past the delay of 1, so a timer that outlived its owner would have raised the count to
    // 2.
    f.clock.Advance(10);
    EXPECT_EQ(f.calls, 1);
}
