#pragma once
// What the USB manager tells its owner (the factory) and a device's stream.

#include <cstdint>

#include "kivo/usb/Result.h"

namespace Kivo::USB {

// Implemented by the factory. GUI thread.
class IFactoryCallback {
public:
    virtual ~IFactoryCallback() = default;
    virtual void OnDeviceAdded(uint8_t slot) = 0;
    virtual void OnDeviceRemoved(uint8_t slot) = 0;
    virtual void OnDeviceError(uint8_t slot, SResult result) = 0;
    // An error that belongs to no slot.
    virtual void OnError(SResult result) = 0;
};

// Implemented by a stream. Called on backend threads except OnClosed (GUI thread).
class IStreamCallback {
public:
    virtual ~IStreamCallback() = default;
    virtual void OnNotify(SResult result, const uint8_t* data, uint32_t count) = 0;
    virtual void OnRead(SResult result, const uint8_t* data, uint32_t count) = 0;
    virtual void OnWritten(SResult result, uint32_t count, uint64_t tag, int32_t sequence) = 0;
    virtual void OnError(SResult result) = 0;
    virtual void OnClosed() = 0;
};

}  // namespace Kivo::USB
