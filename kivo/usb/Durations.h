#pragma once
// Durations of the USB device scan, in milliseconds. All timers are taken from the clock
// seam (kivo/app/Clock.h).

namespace Kivo::USB {

constexpr int kUsbRescanMs = 250;           // rescan after a device change
constexpr int kUsbResumeRescanMs = 1000;    // rescan period after a system resume
constexpr int kUsbResumeWindowMs = 10000;   // how long rescans follow a resume

}  // namespace Kivo::USB
