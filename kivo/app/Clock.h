#pragma once
// The clock and timer seam. Every reading of the time and every timer of the program goes
// through the installed IClock: the program's CWxClock (steady and system clocks, wxTimer on
// the GUI thread) or, in tests, a CManualClock that the test advances by hand.

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/datetime.h>

namespace Kivo {

// A one-shot or periodic timer. Its owner (an event handler on the GUI thread) holds it;
// destroying it stops it. Restarting a running timer moves its deadline.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void StartOnce(int milliseconds) = 0;
    virtual void StartPeriodic(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start; never goes back. Any thread.
    virtual int64_t MonotonicMillis() const = 0;
    // Wall-clock time in milliseconds since 1970-01-01 UTC. Any thread.
    virtual int64_t WallMillis() const = 0;
    // A stopped timer that calls onTimer on the GUI thread each time it fires. GUI thread.
    virtual std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimer) = 0;

    // The wall-clock time, shown in the local time zone by wxDateTime::Format.
    wxDateTime LocalTime() const { return wxDateTime(wxLongLong(WallMillis())); }
};

// The program's clock: std::chrono clocks and wxTimer (needs a running event loop).
class CWxClock : public IClock {
public:
    int64_t MonotonicMillis() const override;
    int64_t WallMillis() const override;
    std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimer) override;
};

// The installed clock, or a shared CWxClock while none is installed.
IClock& GetClock();

}  // namespace Kivo
