#pragma once
// Works out what a newly listed device is: its driver, ids, strings and the values it
// answers to the maker's vendor requests. GUI thread.

#include <cstdint>
#include <string>

#include "kivo/usb/Backend.h"

namespace Kivo::USB {

struct SDeviceInfo;
class IFactoryCallback;

enum EIdentifyResult : int32_t {
    kIdentified = 0,
    kAccessRefused = 1,  // the open was refused; openError tells how to report it
    kNotUsable = 2,
    kQueryFailed = 3,
};

// The description text, interface name, initial model id and notifications default of a
// class; false for none of the five.
struct SClassDefaults {
    const char* description;
    const char* interfaceName;
    int32_t modelId;
    bool notifications;
};
bool GetClassDefaults(int32_t driverClass, SClassDefaults& out);

// Fills info. An unknown class tells the owner (code 12). With kAccessRefused, openError
// holds what to report for the slot: code 2 for a device held elsewhere, code 1 with the
// system error when the system refused access.
int32_t QueryDeviceCapabilities(IUsbBackend& backend, IFactoryCallback& owner, const std::string& path,
                                int32_t driverClass, SDeviceInfo& info, SResult& openError);

}  // namespace Kivo::USB
