#pragma once
// Every duration of the device link and the protocol manager, in milliseconds (the USB
// scan's own are in kivo/usb/Durations.h). All timers are taken from the clock seam
// (kivo/app/Clock.h).

namespace Kivo::Port {

constexpr int kReplyTimeoutMs = 60000;      // a protocol client waits this long for a reply
constexpr int kErasePollMs = 750;           // status poll while a partition is erased
constexpr int kPortReopenMs = 500;          // reopen after another program held the device
constexpr int kInvalidationSettleMs = 50;   // quiet time before changed partitions are handed over
constexpr int kInvalidationRetryMs = 500;   // retry while the protocol manager is busy
constexpr int kDeviceChoiceMs = 500;        // multi-device choice after the last probe result
constexpr int kReconnectMs = 50;            // connect after the old link closed

}  // namespace Kivo::Port
