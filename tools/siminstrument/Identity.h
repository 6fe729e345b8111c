#pragma once
// Who the simulated instrument says it is, and the protocols it offers.

#include <cstdint>
#include <string>
#include <vector>

#include "kivo/usb/DeviceInfo.h"
#include "tumo/protocol/UI.h"

namespace SimInstrument {

// The vendor id the simulated instrument reports.
constexpr uint16_t kSimVendorId = 0x1209;

struct SProtocolEntry {
    int32_t id;
    int32_t version;
};

struct SIdentity {
    uint16_t vendorId = kSimVendorId;
    int32_t modelId = 35;
    uint16_t version = 440;  // OS version × 100
    uint16_t build = 1;
    uint16_t keyboardVariant = 1;
    int32_t bufferSize = 0xC000;
    std::string manufacturer = "Vask Simulated Instruments";
    std::string product = "Simulated Instrument";
    std::string serial = "SIM-0001";
    int32_t processorKind = 0;  // "Main"
    // In the order the instrument lists them.
    std::vector<SProtocolEntry> protocols = {{12, 10}, {6, 1}, {13, 0}};
    // The displays the user-interface info reply announces.
    std::vector<Tumo::Protocol::UI::SDisplay> displays = {{1, 2, 16}, {2, 1, 16}};
    // The store is laid out after the catalogue's description of modelId; when false it
    // is the fixed three-partition layout (CStorage::DefaultLayout) whatever the model.
    bool modelStore = false;

    Kivo::USB::SDeviceInfo ToDeviceInfo(uint8_t slot = 0) const;
};

// Parses "12:10,6:1,13:0"; false on a malformed list or an id outside 0..15.
bool ParseProtocols(const std::string& text, std::vector<SProtocolEntry>& out);

}  // namespace SimInstrument
