#pragma once
// Runs the posted events of a test until the simulated USB bus and the event queue are
// both quiet: completions come from the bus's thread, so one pass may not be enough.

#include <gtest/gtest.h>
#include <wx/app.h>

#include <thread>

#include "tools/siminstrument/SimUsbBus.h"

namespace SimTest {

inline void Settle(const SimInstrument::CSimUsbBus& bus)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    ASSERT_TRUE(app);
    int quiet = 0;
    for (long spins = 0; spins < 50000000 && quiet < 2; ++spins) {
        if (app->HasPendingEvents()) {
            app->ProcessPendingEvents();
            quiet = 0;
        } else if (bus.IsIdle()) {
            ++quiet;
        } else {
            std::this_thread::yield();
        }
    }
    ASSERT_EQ(2, quiet) << "the simulated bus did not settle";
}

}  // namespace SimTest
