#pragma once
// Configuration constants of the USB transport, shared with the simulated instrument and
// the udev rule (packaging/udev/70-vask-instruments.rules).

#include <cstdint>

namespace Kivo::USB {

// The maker's USB vendor id.
constexpr uint16_t kVendorId = 0x1209;
constexpr const char* kMakerName = "Vask Instruments";
constexpr const char* kUnknownText = "(unknown)";

constexpr uint32_t kSlotCount = 20;
constexpr uint32_t kTransferSize = 0xC000;  // read and write buffer of each slot
constexpr uint32_t kNotifySize = 16;

// Rescan, resume and wait bounds in milliseconds.
constexpr int32_t kWriteWaitMs = 5000;  // a write that never completes
constexpr int32_t kCloseWaitMs = 5000;  // closing with a transfer in flight
constexpr int32_t kSyncWriteLooks = 100;
constexpr int32_t kCancelLooks = 100;
constexpr int32_t kCancelLookMs = 5;
constexpr int32_t kWriteSyncTimeoutMs = 5000;

}  // namespace Kivo::USB
