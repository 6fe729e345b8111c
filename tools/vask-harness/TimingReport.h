#pragma once
// "vask-harness app --timing": how the GUI thread keeps up. A 10 ms timer on the GUI thread
// measures the longest gap between two of its ticks while a generation runs; each key that
// reaches the program is paired with the first repaint after it. Times are nanoseconds of
// the monotonic clock (CLOCK_MONOTONIC), which another process can compare with its own.
// Printed lines:
//   generate: start NS
//   generate: end NS longest-gap-ms MS ticks N
//   key: NS paint: NS
// GUI thread only.

#include <cstdint>
#include <memory>

class wxEvent;
class wxTimer;

namespace VaskHarness {

class CTimingReport {
public:
    CTimingReport();
    ~CTimingReport();
    CTimingReport(const CTimingReport&) = delete;
    CTimingReport& operator=(const CTimingReport&) = delete;

    // Every event the application filters passes here first.
    void OnEvent(const wxEvent& event);

private:
    void OnTick();

    std::unique_ptr<wxTimer> m_timer;
    int64_t m_lastTick = 0;
    bool m_running = false;
    int64_t m_longestGap = 0;
    int m_ticks = 0;
    int64_t m_keySeen = -1;  // a key waiting for its repaint
};

}  // namespace VaskHarness
