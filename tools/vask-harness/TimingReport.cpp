/*
 * Measures how promptly the GUI thread responds and prints the results as they arise. The timer
 * started in the constructor drives OnTick, which follows a generation from start to end, while
 * OnEvent is fed from the application's event filter and pairs keys with repaints.
 */
#include "tools/vask-harness/TimingReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <wx/app.h>
#include <wx/timer.h>

#include "src/main/App.h"
#include "src/main/MainFrame.h"

namespace VaskHarness {

namespace {

constexpr int kTickMs = 10;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsGenerating()
{
    const CApp* app = CApp::Get();
    const CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame && frame->IsGenerationRunning();
}

}  // namespace

CTimingReport::CTimingReport() : m_timer(std::make_unique<wxTimer>())
{
    m_timer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
    m_lastTick = NowNs();
    m_timer->Start(kTickMs, wxTIMER_CONTINUOUS);
}

CTimingReport::~CTimingReport() { m_timer->Stop(); }

void CTimingReport::OnTick()
{
    const int64_t now = NowNs();
    const int64_t gap = now - m_lastTick;
    m_lastTick = now;
    const bool running = IsGenerating();
    if (running && !m_running) {
        // The gap that ends here holds the key's own handler, which starts the generation:
        // it counts.
        std::printf("generate: start %lld\n", static_cast<long long>(now));
        m_longestGap = 0;
        m_ticks = 0;
    }
    // The tick that first sees the end still counts. With ticks at 10, 55, 65 and 75 ms, a
    // generation first seen at 55 and gone at 75 has gaps of 45, 10 and 10: longest 45.0, ticks 3.
    if (running || m_running) {
        m_longestGap = std::max(m_longestGap, gap);
        ++m_ticks;
    }
    if (!running && m_running)
        std::printf("generate: end %lld longest-gap-ms %.1f ticks %d\n", static_cast<long long>(now),
                    double(m_longestGap) / 1e6, m_ticks);
    m_running = running;
    std::fflush(stdout);
}

void CTimingReport::OnEvent(const wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN) {
        // Further keys before the repaint keep the earliest time, so the line shows the longest
        // wait.
        if (m_keySeen < 0)
            m_keySeen = NowNs();
    } else if (type == wxEVT_PAINT && m_keySeen >= 0) {
        std::printf("key: %lld paint: %lld\n", static_cast<long long>(m_keySeen), static_cast<long long>(NowNs()));
        std::fflush(stdout);
        m_keySeen = -1;
    }
}

}  // namespace VaskHarness
