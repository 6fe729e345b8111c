/*
 * Tests the button logic without a window: mouse and key events go into a CButtonMachine, and a
 * fake host records the clicks, drags and capture changes that come out. A manual clock is
 * installed as the clock service, so repeat and flash times can be checked to the millisecond.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/widget/ButtonMachine.h"

using namespace Kivo::Widget;

namespace {
// Stands in for the window. The capture is a plain flag, which tests also clear themselves to
// mimic its loss. SendClick reads the clock, so m_clock must be set before a click can occur;
// click times count from m_start.
class CFakeHost : public IButtonHost {
public:
    bool HasCapture() const override { return m_capture; }
    void CaptureMouse() override { m_capture = true; }
    void ReleaseMouse() override { m_capture = false; }
    bool IsEnabled() const override { return m_enabled; }
    bool IsClickable() const override { return m_clickable; }
    void SendClick() override { m_clickTimes.push_back(m_clock->MonotonicMillis() - m_start); }
    void Refresh() override { ++m_refreshes; }
    void OnDrag(SPoint from, SPoint to) override { ++m_drags; }
    void FocusCurrentPage() override { ++m_focusCalls; }

    Kivo::CManualClock* m_clock = nullptr;
    int64_t m_start = 0;
    bool m_capture = false;
    bool m_enabled = true;
    bool m_clickable = true;
    int m_refreshes = 0;
    int m_drags = 0;
    int m_focusCalls = 0;
    std::vector<int64_t> m_clickTimes;
};

class ButtonMachine : public ::testing::Test {
protected:
    ButtonMachine()
    {
        m_host.m_clock = &m_clock;
        m_host.m_start = m_clock.MonotonicMillis();
    }
    // The held argument marks events that arrive while the mouse button is down.
    void Mouse(EMouse kind, int x = 5, int y = 5, bool held = false) { m_machine.OnMouse({kind, {x, y}, held}); }
    size_t Clicks() const { return m_host.m_clickTimes.size(); }

    Kivo::CManualClock m_clock;
    // Placed before m_machine, so the clock service is there when the machine is built and goes
    // only after the machine has been destroyed.
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CFakeHost m_host;
    CButtonMachine m_machine{m_host};
};
}  // namespace

TEST_F(ButtonMachine, PressDragOutAndReleaseOutsideClicksOnce)
{
    Mouse(EMouse::kEnter);
    EXPECT_EQ(m_machine.GetState(), kStateHover);
    Mouse(EMouse::kLeftDown, 5, 5);
    EXPECT_TRUE(m_host.m_capture);
    EXPECT_EQ(m_machine.GetState(), kStatePressed);
    Mouse(EMouse::kMotion, 40, 5, true);
    Mouse(EMouse::kLeave, 80, 5, true);
    // The motion and the leave each count as a drag step during a press.
    EXPECT_EQ(m_host.m_drags, 2);
    EXPECT_EQ(Clicks(), 0u);
    // The release clicks although the pointer is far outside, because the press still holds the
    // capture.
    Mouse(EMouse::kLeftUp, 200, 5);
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_FALSE(m_host.m_capture);
    EXPECT_EQ(m_machine.GetState(), kStateNormal);
}

TEST_F(ButtonMachine, DisabledShowsDisabledAndSendsNoClick)
{
    m_host.m_enabled = false;
    Mouse(EMouse::kEnter);
    Mouse(EMouse::kLeftDown);
    EXPECT_EQ(m_machine.GetState(), kStateDisabled);
    Mouse(EMouse::kLeftUp);
    EXPECT_EQ(Clicks(), 0u);
}

TEST_F(ButtonMachine, RefusedClickIsNotSent)
{
    // Clickable is separate from enabled: neither a release nor a space may click, yet the space
    // is still consumed.
    m_host.m_clickable = false;
    Mouse(EMouse::kLeftDown);
    Mouse(EMouse::kLeftUp);
    EXPECT_TRUE(m_machine.OnChar(' '));
    EXPECT_EQ(Clicks(), 0u);
}

TEST_F(ButtonMachine, LeavingAndComingBackWhilePressedKeepsThePress)
{
    Mouse(EMouse::kEnter);
    Mouse(EMouse::kLeftDown);
    Mouse(EMouse::kLeave, 60, 5, true);
    EXPECT_EQ(m_machine.GetState(), kStatePressed);
    Mouse(EMouse::kEnter, 5, 5, true);
    EXPECT_EQ(m_machine.GetState(), kStatePressed);
    EXPECT_TRUE(m_machine.IsPressed());
    // Without the capture, entering starts afresh.
    m_host.m_capture = false;
    Mouse(EMouse::kEnter);
    EXPECT_EQ(m_machine.GetState(), kStateHover);
}

TEST_F(ButtonMachine, AutoRepeatSchedule)
{
    m_machine.SetAutoRepeat(true);
    Mouse(EMouse::kLeftDown);
    // The first repeat is due 750 ms after the press, so 749 must give nothing and one more
    // millisecond the click.
    m_clock.Advance(749);
    EXPECT_EQ(Clicks(), 0u);
    m_clock.Advance(1);
    ASSERT_EQ(Clicks(), 1u);
    EXPECT_EQ(m_host.m_clickTimes[0], 750);
    // 60 more ticks: 10 gaps of 100, 20 of 50, 20 of 25, then 12.
    std::vector<int64_t> expected{750};
    int64_t t = 750;
    for (int tick = 1; tick <= 60; ++tick) {
        // The gap depends on the clicks already sent. The last tick falls at 750 + 10 * 100 + 20 *
        // 50 + 20 * 25 + 10 * 12 = 3370 ms.
        t += tick <= 10 ? 100 : tick <= 30 ? 50 : tick <= 50 ? 25 : 12;
        expected.push_back(t);
    }
    // SendClick notes the time of each click, so this single long advance also proves that every
    // tick fires at its own due time and not at the end.
    m_clock.Advance(expected.back() - 750);
    EXPECT_EQ(m_host.m_clickTimes, expected);
    EXPECT_EQ(m_machine.GetRepeatCount(), 61);
    Mouse(EMouse::kLeftUp);
    // The release adds a click of its own: 61 repeats and 1 release make 62.
    EXPECT_EQ(Clicks(), expected.size() + 1);
    EXPECT_FALSE(m_machine.IsRepeatRunning());
    EXPECT_EQ(m_machine.GetRepeatCount(), 0);
    m_clock.Advance(1000);
    EXPECT_EQ(Clicks(), expected.size() + 1);
}

TEST_F(ButtonMachine, RepeatIntervals)
{
    // The rows sit on both sides of each step: a count of 10 still gives 100 ms, 11 gives 50.
    const int table[][2] = {{1, 100}, {10, 100}, {11, 50}, {30, 50}, {31, 25}, {50, 25}, {51, 12}, {500, 12}};
    for (const auto& row : table)
        EXPECT_EQ(CButtonMachine::RepeatInterval(row[0]), row[1]) << row[0];
}

TEST_F(ButtonMachine, WithoutAutoRepeatNoTimerRuns)
{
    Mouse(EMouse::kLeftDown);
    EXPECT_FALSE(m_machine.IsRepeatRunning());
    m_clock.Advance(5000);
    EXPECT_EQ(Clicks(), 0u);
}

TEST_F(ButtonMachine, FlashShowsPressedThenRestoresHover)
{
    for (bool hover : {true, false}) {
        // The second round's leave undoes the first round's enter, so the flash is checked from
        // both hover and normal.
        Mouse(hover ? EMouse::kEnter : EMouse::kLeave);
        m_machine.Flash();
        EXPECT_EQ(m_machine.GetState(), kStatePressed);
        m_clock.Advance(249);
        EXPECT_EQ(m_machine.GetState(), kStatePressed);
        m_clock.Advance(1);
        EXPECT_EQ(m_machine.GetState(), hover ? kStateHover : kStateNormal);
    }
    EXPECT_EQ(Clicks(), 0u);
}

TEST_F(ButtonMachine, CaptureLostAndHideReturnToNormalWithoutClick)
{
    m_machine.SetAutoRepeat(true);
    for (int way = 0; way < 2; ++way) {
        Mouse(EMouse::kEnter);
        Mouse(EMouse::kLeftDown);
        // The first round loses the capture from outside, so the flag is cleared before the
        // machine hears of it. The second hides the button while the capture is still held.
        if (way == 0) {
            m_host.m_capture = false;
            m_machine.OnCaptureLost();
        } else {
            m_machine.OnHide();
        }
        EXPECT_EQ(m_machine.GetState(), kStateNormal) << way;
        EXPECT_FALSE(m_machine.IsRepeatRunning());
        m_host.m_capture = false;
        // The late release must find no press to finish, and 2000 ms, well past the first delay of
        // 750, show that no repeat is left over.
        Mouse(EMouse::kLeftUp);
        m_clock.Advance(2000);
        EXPECT_EQ(Clicks(), 0u) << way;
    }
}

TEST_F(ButtonMachine, SpaceClicksAndEveryCharacterIsConsumed)
{
    EXPECT_TRUE(m_machine.OnChar('a'));
    // Character 13 is the Enter key: consumed like the rest, but it does not click.
    EXPECT_TRUE(m_machine.OnChar(13));
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_TRUE(m_machine.OnChar(' '));
    EXPECT_EQ(Clicks(), 1u);
}

TEST_F(ButtonMachine, DoubleClickPressesWithoutTakingTheCapture)
{
    Mouse(EMouse::kLeftDClick);
    EXPECT_TRUE(m_machine.IsPressed());
    EXPECT_FALSE(m_host.m_capture);
}

TEST(ButtonMachineOptions, ReleaseFocusesThePageOnlyWhenAsked)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> use(clock);
    // The option is given at construction, so each round needs a new machine, with a fresh host to
    // count from zero.
    for (bool focus : {false, true}) {
        CFakeHost host;
        host.m_clock = &clock;
        CButtonMachine machine(host, SButtonOptions{focus});
        machine.OnMouse({EMouse::kLeftDown, {1, 1}, false});
        machine.OnMouse({EMouse::kLeftUp, {1, 1}, false});
        EXPECT_EQ(host.m_focusCalls, focus ? 1 : 0);
    }
}

TEST(ButtonMachineLifetime, DestroyingStopsBothTimers)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> use(clock);
    CFakeHost host;
    host.m_clock = &clock;
    {
        CButtonMachine machine(host);
        machine.SetAutoRepeat(true);
        machine.OnMouse({EMouse::kLeftDown, {1, 1}, false});
        // The flash runs beside the auto-repeat of the held press, each on its own timer, hence
        // two. Both must stop with the machine, since a later tick would call into a destroyed
        // object.
        machine.Flash();
        EXPECT_EQ(clock.RunningTimers(), 2u);
    }
    EXPECT_EQ(clock.RunningTimers(), 0u);
    clock.Advance(5000);
    EXPECT_TRUE(host.m_clickTimes.empty());
}
