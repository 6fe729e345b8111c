/*
 * Settles simulated work by draining the toolkit's events until the bus is quiet, then moving the
 * manual clock on. Timeouts thus pass in simulated time, without real waiting.
 */
#include "tools/vask-tool/SimSettle.h"

#include <cstdio>
#include <thread>

#include <wx/app.h>

namespace VaskTool {

void SettleBus(SimInstrument::CSimUsbBus& bus)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    int quiet = 0;
    // Processed events reset the count, as they may start new bus traffic. Without an application
    // object the loop does not run; the spin limit ends one that never settles.
    for (long spins = 0; app && spins < 50000000 && quiet < 2; ++spins) {
        if (app->HasPendingEvents()) {
            app->ProcessPendingEvents();
            quiet = 0;
        } else if (bus.IsIdle()) {
            ++quiet;
        } else {
            std::this_thread::yield();
        }
    }
}

void SettleManager(SimInstrument::CSimUsbBus& bus, Kivo::ProtocolManager::CManager& manager,
                   Kivo::CManualClock& clock)
{
    for (int step = 0; step < kMaxClockSteps; ++step) {
        SettleBus(bus);
        if (manager.IsIdle())
            return;
        clock.Advance(100);
    }
    std::printf("waiting: the protocol manager is still busy\n");
}

}  // namespace VaskTool
