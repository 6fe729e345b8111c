#pragma once
// The USB backend over libusb-1.0: the maker's devices by vendor id, each under the
// direct-access class with a path from its bus and port chain; hotplug notices (or a
// 1000 ms poll where hotplug is missing); control requests for identification; claimed
// interface 0 with its interrupt-IN, bulk-IN and bulk-OUT pipes; one event thread.

#include <memory>

#include "kivo/usb/Backend.h"
#include "kivo/usb/Factory.h"

namespace Kivo::USB {

std::unique_ptr<IUsbBackend> CreateLibusbBackend();

// Makes a libusb backend for every manager.
class CLibusbProvider : public IBackendProvider {
public:
    std::unique_ptr<IUsbBackend> CreateBackend() override { return CreateLibusbBackend(); }
};

// System texts: strerror for error numbers, libusb's own name for the errors it makes up.
std::string LibusbSystemText(uint32_t systemError);

}  // namespace Kivo::USB
