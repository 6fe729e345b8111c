/*
 * Backs the clock seam with the std::chrono clocks and wxTimer. CreateTimer moves the callback
 * into a wxTimer subclass, whose Notify runs it at each expiry.
 */
#include "kivo/app/Clock.h"

#include <chrono>

#include <wx/timer.h>

#include "kivo/app/Services.h"

namespace Kivo {

namespace {

// wxTimer is a private base, so holders reach it only through ITimer. Both bases share method
// names, hence the qualified calls: an unqualified Stop would call itself.
class CWxTimer final : public ITimer, private wxTimer {
public:
    explicit CWxTimer(std::function<void()> onTimer) : m_onTimer(std::move(onTimer)) {}
    void StartOnce(int milliseconds) override { wxTimer::StartOnce(milliseconds); }
    void StartPeriodic(int milliseconds) override { wxTimer::Start(milliseconds, wxTIMER_CONTINUOUS); }
    void Stop() override { wxTimer::Stop(); }
    bool IsRunning() const override { return wxTimer::IsRunning(); }

private:
    void Notify() override { m_onTimer(); }

    std::function<void()> m_onTimer;
};

}  // namespace

int64_t CWxClock::MonotonicMillis() const
{
    using namespace std::chrono;
    // The steady clock ignores changes to the system time, so differences between readings stay
    // valid.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t CWxClock::WallMillis() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<ITimer> CWxClock::CreateTimer(std::function<void()> onTimer)
{
    return std::make_unique<CWxTimer>(std::move(onTimer));
}

IClock& GetClock()
{
    static CWxClock programClock;
    return TService<IClock>::GetOr(programClock);
}

}  // namespace Kivo
