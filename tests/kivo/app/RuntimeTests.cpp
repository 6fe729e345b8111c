// The runtime layer: the services registry, the manual clock and its timers, and the
// prompt and progress stand-ins.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Progress.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"

namespace {

using namespace Kivo;

TEST(Services, ScopedGuardsNestAndRestore)
{
    CManualClock outer(1000);
    CManualClock inner(2000);
    // With nothing installed, GetClock falls back to a built-in clock. Its address is kept to show
    // that the same object comes back later.
    IClock& standIn = GetClock();
    EXPECT_EQ(TService<IClock>::Get(), nullptr);
    {
        TScopedService<IClock> a(outer);
        EXPECT_EQ(&GetClock(), &outer);
        {
            TScopedService<IClock> b(inner);
            EXPECT_EQ(GetClock().WallMillis(), 2000);
            {
                // Installing null hides the outer guards as well: GetClock goes to the fallback,
                // not to inner. Ending the block brings inner back.
                TScopedService<IClock> none(nullptr);
                EXPECT_EQ(&GetClock(), &standIn);
            }
            EXPECT_EQ(&GetClock(), &inner);
        }
        EXPECT_EQ(&GetClock(), &outer);
    }
    EXPECT_EQ(TService<IClock>::Get(), nullptr);
    EXPECT_EQ(&GetClock(), &standIn);
}

TEST(ManualClock, AdvanceMovesBothClocks)
{
    CManualClock clock(1700000000000LL);
    const int64_t start = clock.MonotonicMillis();
    clock.Advance(250);
    EXPECT_EQ(clock.MonotonicMillis() - start, 250);
    EXPECT_EQ(clock.WallMillis(), 1700000000250LL);
    clock.SetWallMillis(5);  // the wall clock may jump; the monotonic one does not
    EXPECT_EQ(clock.WallMillis(), 5);
    EXPECT_EQ(clock.MonotonicMillis() - start, 250);
    clock.Advance(-10);  // never backwards
    EXPECT_EQ(clock.MonotonicMillis() - start, 250);
    // LocalTime follows the wall clock, counted in milliseconds since the epoch. It still reads 5,
    // so the negative Advance left the wall clock alone too.
    EXPECT_EQ(clock.LocalTime().GetValue().GetValue(), 5);
}

TEST(ManualClock, TimersFireInDeadlineOrderAtTheirDeadlines)
{
    CManualClock clock;
    std::vector<std::string> log;
    // Each callback reads the clock while it runs, so the log shows that time stands at the
    // timer's own deadline during the call and not at the end of the Advance. The logged times are
    // absolute and rely on a new clock starting at 0.
    auto at = [&](const char* name) {
        return [&, name] { log.push_back(name + std::string("@") + std::to_string(clock.MonotonicMillis())); };
    };
    auto late = clock.CreateTimer(at("late"));
    auto tick = clock.CreateTimer(at("tick"));
    auto early = clock.CreateTimer(at("early"));
    auto tie = clock.CreateTimer(at("tie"));
    late->StartOnce(100);
    tick->StartPeriodic(40);
    early->StartOnce(30);
    tie->StartOnce(40);  // same deadline as the first tick, started later
    EXPECT_EQ(clock.RunningTimers(), 4u);
    // Stops one millisecond short of the first deadline at 30. The next 101 lead to 130, which
    // covers ticks at 40, 80 and 120 but not the one at 160.
    clock.Advance(29);
    EXPECT_TRUE(log.empty());
    clock.Advance(101);
    EXPECT_EQ(log, (std::vector<std::string>{"early@30", "tick@40", "tie@40", "tick@80", "late@100", "tick@120"}));
    EXPECT_FALSE(late->IsRunning());
    EXPECT_TRUE(tick->IsRunning());
    EXPECT_EQ(clock.MonotonicMillis(), 130);
}

TEST(ManualClock, CallbacksMayRestartStopOrDeleteTimers)
{
    CManualClock clock;
    int fired = 0;
    std::unique_ptr<ITimer> other = clock.CreateTimer([&] { ++fired; });
    std::unique_ptr<ITimer> self;
    // Due at 5, one millisecond before other, so the stop has to take effect inside the same
    // Advance and fired stays 0. After the callback the clock must not touch this timer again,
    // since it no longer exists.
    self = clock.CreateTimer([&] {
        other->Stop();
        self.reset();  // a timer may delete itself from its own callback
    });
    int restarts = 0;
    std::unique_ptr<ITimer> restarter;
    restarter = clock.CreateTimer([&] {
        // Runs at 10, 20 and 30; the third run does not arm it again, so no timer is left running.
        if (++restarts < 3)
            restarter->StartOnce(10);  // re-armed from its callback: fires again within this Advance
    });
    self->StartOnce(5);
    other->StartOnce(6);
    restarter->StartOnce(10);
    clock.Advance(100);
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(clock.RunningTimers(), 0u);

    // Restarting a running timer moves its deadline; a timer outliving its clock is harmless.
    std::unique_ptr<ITimer> orphan;
    {
        CManualClock shortLived;
        orphan = shortLived.CreateTimer([&] { ++fired; });
        orphan->StartOnce(10);
        shortLived.Advance(8);
        // Replaces the deadline of 10 with 8 + 10 = 18. The clock then reaches 16 without firing
        // and 18 with one firing.
        orphan->StartOnce(10);
        shortLived.Advance(8);
        EXPECT_EQ(fired, 0);
        shortLived.Advance(2);
        EXPECT_EQ(fired, 1);
        // Armed once more so that the timer is still running when its clock is destroyed.
        orphan->StartOnce(10);
    }
    orphan.reset();
}

// Records each value and answers cancelled from m_cancelAt upwards. The default of 1000 is far
// above 100 percent, so a test has to lower it to see a cancel.
class CCancellingProgress : public IProgress {
public:
    bool SetProgress(int32_t percent) override
    {
        // Stored before the answer is worked out, so the value that triggers the cancel is in the
        // list too.
        m_values.push_back(percent);
        return percent >= m_cancelAt;
    }
    int32_t m_cancelAt = 1000;
    std::vector<int32_t> m_values;
};

// SetProgress answers true once the user has cancelled; a range passes that answer on.
TEST(Progress, CancelAnswerReachesTheCaller)
{
    EXPECT_FALSE(GetProgress().SetProgress(50));  // the stand-in is never cancelled
    CCancellingProgress progress;
    progress.m_cancelAt = 7;
    // Maps 0 to 3 steps onto 5 to 9 percent, cutting fractions: 5, 6.33 to 6, 7.67 to 7, then 9.
    // With the cancel level at 7 the last two answer true. The range does not stop by itself after
    // a cancel, so the caller has to act on the answer.
    const SProgressRange range{&progress, 5, 9};
    std::vector<bool> cancelled;
    for (int done = 0; done <= 3; ++done)
        cancelled.push_back(range.Report(done, 3));
    EXPECT_FALSE(range.Report(1, 0));  // nothing to count: nothing reported
    EXPECT_FALSE(SProgressRange{}.Report(1, 2));
    EXPECT_EQ(progress.m_values, (std::vector<int32_t>{5, 6, 7, 9}));
    EXPECT_EQ(cancelled, (std::vector<bool>{false, false, true, true}));

    TScopedService<IProgress> install(progress);
    EXPECT_TRUE(GetProgress().SetProgress(8));
}

TEST(UserPrompt, StandInDeclines)
{
    IUserPrompt& prompt = GetUserPrompt();
    // Answers are style flags such as wxNO, not wxID_ values. Cancel is chosen where it is
    // offered, otherwise No, and OK only when it is the sole button.
    EXPECT_EQ(prompt.MessageBox("t", "c", wxOK | wxICON_ERROR), wxOK);
    EXPECT_EQ(prompt.MessageBox("t", "c", wxYES_NO | wxICON_QUESTION), wxNO);
    EXPECT_EQ(prompt.MessageBox("t", "c", wxYES_NO | wxCANCEL), wxCANCEL);
    SFileAnswer answer;
    EXPECT_FALSE(prompt.ChooseFile(SFileRequest(), answer));
    // A declined choice must leave the caller's value as it was.
    wxString folder = "unchanged";
    EXPECT_FALSE(prompt.ChooseFolder(SFolderRequest(), folder));
    EXPECT_EQ(folder, "unchanged");
}

}  // namespace
