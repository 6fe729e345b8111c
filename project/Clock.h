#pragma once
// The wall clock behind every modify stamp. Tests install their own clock.

#include <cstdint>

namespace Project {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since 1970-01-01 UTC.
    virtual int64_t NowMillis() const = 0;
};

// Installs a clock (not owned); nullptr restores the system clock. GUI thread only.
void SetClock(const IClock* clock);
int64_t NowMillis();

// A clock that answers a fixed value until it is changed.
class CFixedClock : public IClock {
public:
    explicit CFixedClock(int64_t millis = 0) : m_millis(millis) {}
    int64_t NowMillis() const override { return m_millis; }
    void Set(int64_t millis) { m_millis = millis; }
    void Advance(int64_t millis) { m_millis += millis; }

private:
    int64_t m_millis;
};

}  // namespace Project
