#pragma once
// libusb errors and transfer states as system error numbers: errno where one fits,
// otherwise the libusb code marked by a flag bit (its text is libusb's name for it).

#include <cstdint>

namespace Kivo::USB {

constexpr uint32_t kLibusbErrorFlag = 0x40000000;

uint32_t SystemErrorOf(int libusbError);
uint32_t SystemErrorOfStatus(int transferStatus);

}  // namespace Kivo::USB
