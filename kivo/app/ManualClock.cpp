#include "kivo/app/ManualClock.h"

#include <algorithm>
#include <atomic>

namespace Kivo {

namespace {
class CManualTimer;
}

struct CManualClock::SState {
    // Atomic: worker threads read the time while the test thread moves it.
    std::atomic<int64_t> m_now{0};         // monotonic
    std::atomic<int64_t> m_wallOffset{0};  // wall = m_now + m_wallOffset
    uint64_t m_nextOrder = 0;
    std::vector<CManualTimer*> m_timers;
};

namespace {

class CManualTimer final : public ITimer {
public:
    CManualTimer(std::shared_ptr<CManualClock::SState> state, std::function<void()> onTimer)
        : m_state(std::move(state)), m_onTimer(std::move(onTimer))
    {
        m_state->m_timers.push_back(this);
    }
    ~CManualTimer() override
    {
        auto& timers = m_state->m_timers;
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }

    void StartOnce(int milliseconds) override { Start(milliseconds, false); }
    void StartPeriodic(int milliseconds) override { Start(milliseconds, true); }
    void Stop() override { m_running = false; }
    bool IsRunning() const override { return m_running; }

    int64_t Deadline() const { return m_deadline; }
    uint64_t Order() const { return m_order; }

    // Called at the deadline: re-arms a periodic timer, then calls back (which may delete it).
    void Fire()
    {
        if (m_periodic) {
            m_deadline += m_period;
            m_order = m_state->m_nextOrder++;
        } else {
            m_running = false;
        }
        m_onTimer();
    }

private:
    void Start(int milliseconds, bool periodic)
    {
        // A periodic timer of 0 ms would fire for ever within one Advance.
        m_period = std::max(milliseconds, periodic ? 1 : 0);
        m_periodic = periodic;
        m_deadline = m_state->m_now + m_period;
        m_order = m_state->m_nextOrder++;
        m_running = true;
    }

    std::shared_ptr<CManualClock::SState> m_state;
    std::function<void()> m_onTimer;
    int64_t m_deadline = 0;
    int64_t m_period = 0;
    uint64_t m_order = 0;
    bool m_periodic = false;
    bool m_running = false;
};

// The running timer due first by the given time, or null.
CManualTimer* NextDue(const CManualClock::SState& state, int64_t until)
{
    CManualTimer* next = nullptr;
    for (CManualTimer* t : state.m_timers) {
        if (!t->IsRunning() || t->Deadline() > until)
            continue;
        if (!next || t->Deadline() < next->Deadline() ||
            (t->Deadline() == next->Deadline() && t->Order() < next->Order()))
            next = t;
    }
    return next;
}

}  // namespace

CManualClock::CManualClock(int64_t wallMillis) : m_state(std::make_shared<SState>())
{
    m_state->m_wallOffset = wallMillis;
}

// Timers that outlive the clock keep its state alive; they just never fire again.
CManualClock::~CManualClock() = default;

int64_t CManualClock::MonotonicMillis() const
{
    return m_state->m_now;
}

int64_t CManualClock::WallMillis() const
{
    return m_state->m_now + m_state->m_wallOffset;
}

std::unique_ptr<ITimer> CManualClock::CreateTimer(std::function<void()> onTimer)
{
    return std::make_unique<CManualTimer>(m_state, std::move(onTimer));
}

void CManualClock::Advance(int64_t milliseconds)
{
    const int64_t until = m_state->m_now + std::max<int64_t>(milliseconds, 0);
    while (CManualTimer* timer = NextDue(*m_state, until)) {
        m_state->m_now = timer->Deadline();
        timer->Fire();
    }
    m_state->m_now = until;
}

void CManualClock::SetWallMillis(int64_t wallMillis)
{
    m_state->m_wallOffset = wallMillis - m_state->m_now;
}

size_t CManualClock::RunningTimers() const
{
    return size_t(std::count_if(m_state->m_timers.begin(), m_state->m_timers.end(),
                                [](const CManualTimer* t) { return t->IsRunning(); }));
}

}  // namespace Kivo
