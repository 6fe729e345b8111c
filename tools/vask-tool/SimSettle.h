#pragma once
// Runs a protocol manager over the simulated instrument on the manual clock until it is idle:
// the commands that drive the program's managers against a stored simulated instrument share it.

#include "kivo/app/ManualClock.h"
#include "kivo/protocolmanager/Manager.h"
#include "tools/siminstrument/SimUsbBus.h"

namespace VaskTool {

// Ten simulated minutes in steps of 100 ms.
constexpr int kMaxClockSteps = 6000;

// Processes the toolkit's pending events until none is left and the bus is idle twice in a row.
void SettleBus(SimInstrument::CSimUsbBus& bus);

// SettleBus, then the clock 100 ms on, until the manager is idle; prints "waiting: the
// protocol manager is still busy" when it is not after kMaxClockSteps steps.
void SettleManager(SimInstrument::CSimUsbBus& bus, Kivo::ProtocolManager::CManager& manager,
                   Kivo::CManualClock& clock);

}  // namespace VaskTool
