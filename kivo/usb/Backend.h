#pragma once
// The one interface under the USB manager that reaches the devices: it lists them,
// answers the identification requests, and moves the bytes. A libusb backend serves the
// program, the simulated instrument and the tests' fake serve the rest.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kivo/usb/Result.h"

namespace Kivo::USB {

// The five driver classes, in listing order.
enum EDriverClass : int32_t {
    kClassWinUsb = 1,
    kClassGeneric = 2,
    kClassGenericTrace = 3,
    kClassPelmarJ2 = 4,
    kClassSarvel = 5,
};
constexpr int32_t kClassCount = 5;

struct SListedDevice {
    std::string path;  // stable per physical port; compared case-sensitively
    int32_t driverClass = kClassWinUsb;
};

// Why a device could not be opened.
enum class EOpenFailure {
    kNone,
    kInUse,         // held by another program
    kNoPermission,  // the system refused access
    kOther,
};

// A device opened for identification; closed when destroyed.
class IUsbQuery {
public:
    virtual ~IUsbQuery() = default;
    // One control-IN transfer; answers the bytes received (at most length), or -1.
    virtual int32_t ControlIn(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                              uint16_t length) = 0;
    // The kernel-driver classes' own answers; false when the driver does not answer.
    enum EStringIndex { kManufacturer, kProduct, kSerial, kInterface };
    virtual bool GetServiceName(std::string& name) = 0;
    virtual bool GetStringIndex(EStringIndex which, uint8_t& index) = 0;
    virtual bool GetDriverValue(uint16_t& value) = 0;
};

// What the backend reports to the manager. The notices come on the GUI thread; the
// completions come on a backend thread.
class IBackendSink {
public:
    virtual ~IBackendSink() = default;
    virtual void OnDevicesChanged() = 0;
    virtual void OnSuspending() = 0;
    virtual void OnResumed() = 0;
    // A failure that belongs to no device (the backend could not start). GUI thread.
    virtual void OnBackendError(SResult result) = 0;

    // The read into the buffer given to StartRead finished: code 0, or 7 with the error.
    virtual void OnReadComplete(uint8_t slot, SResult result, uint32_t count) = 0;
    // The write started by StartWrite finished: code 0, or 8 with the error.
    virtual void OnWriteComplete(uint8_t slot, SResult result, uint32_t count) = 0;
    // One device notification of 1 to 16 bytes, or a failure to fetch one (code 9).
    virtual void OnNotification(uint8_t slot, SResult result, const uint8_t* data, uint32_t count) = 0;
};

class IUsbBackend {
public:
    virtual ~IUsbBackend() = default;

    // Starts delivering notices and completions to the sink. GUI thread.
    virtual void Start(IBackendSink& sink) = 0;

    // The present devices of one class (listing order 0..4); false with the system error
    // when the class cannot be listed. An entry may name any class.
    virtual bool ListDevices(int32_t order, std::vector<SListedDevice>& out, uint32_t& systemError) = 0;

    // Opens a device for identification; null with the reason and the system error.
    virtual std::unique_ptr<IUsbQuery> OpenQuery(const std::string& path, int32_t driverClass, EOpenFailure& failure,
                                                 uint32_t& systemError) = 0;

    // Opens a device for transfers and finds its pipes; kNone when open. Later calls
    // for the slot name it by its index. GUI thread.
    virtual EOpenFailure Open(uint8_t slot, const std::string& path, uint32_t& systemError) = 0;
    // Starts one bulk-IN read into the buffer; code 0, or 7 with the error.
    virtual SResult StartRead(uint8_t slot, uint8_t* buffer, uint32_t length) = 0;
    // Starts one bulk-OUT write from the buffer, which stays valid until its completion;
    // code 0, or 8 with the error.
    virtual SResult StartWrite(uint8_t slot, const uint8_t* data, uint32_t length) = 0;
    // Writes and waits at most timeoutMs; code 0 with the bytes written, or 8.
    virtual SResult WriteSync(uint8_t slot, const uint8_t* data, uint32_t length, int32_t timeoutMs,
                              uint32_t& written) = 0;
    // Starts the interrupt-IN notifications of an open device.
    virtual void StartNotifications(uint8_t slot) = 0;
    // Cancels what is in flight; its completions still come.
    virtual void Cancel(uint8_t slot) = 0;
    // Closes the device. When it returns, no completion of the slot runs or will come.
    virtual void Close(uint8_t slot) = 0;
};

}  // namespace Kivo::USB
