/*
 * Asks a listed device who it is and stores the answers in its device information.
 * QueryDeviceCapabilities loads the defaults of the driver class into an SIdentity, opens a query
 * and sends it down one of two paths: WinUSB devices are asked directly, the others through their
 * kernel driver. Both paths overwrite the defaults with what the device answers, and Fill then
 * copies the whole set across.
 */
#include "kivo/usb/Identify.h"

#include <algorithm>
#include <climits>

#include "kivo/usb/Callbacks.h"
#include "kivo/usb/Config.h"
#include "kivo/usb/DeviceInfo.h"

namespace Kivo::USB {

namespace {

// Request types in the USB layout: 0x80 is device to host, 0x40 vendor and 0x01 interface, so 0xC1
// is all three.
constexpr uint8_t kTypeStandardIn = 0x80;
constexpr uint8_t kTypeVendorDeviceIn = 0xC0;
constexpr uint8_t kTypeVendorInterfaceIn = 0xC1;
constexpr uint8_t kGetDescriptor = 6;
// Descriptor type in the high byte, index in the low one: 0x0300 | 2 asks for string 2.
constexpr uint16_t kDeviceDescriptor = 0x0100;
constexpr uint16_t kStringDescriptor = 0x0300;
constexpr uint16_t kLanguage = 0x0409;
constexpr uint16_t kDeviceDescriptorSize = 18;
constexpr uint16_t kStringBufferSize = 255;
// Matched at the start of the kernel service name; a match marks the driver too old and skips the
// identification requests.
constexpr const char* kOldDriverPrefix = "OSTREUSB";

// The values the identification gathers before they go into the device information.
struct SIdentity {
    uint16_t vendorId = kVendorId;
    // 0xFFFF, and -1 for processorKind, stand for a value that no request has answered.
    uint16_t modelId = 0xFFFF;
    wxString manufacturer = kMakerName;
    wxString product = kUnknownText;
    wxString serial = kUnknownText;
    wxString interfaceName = kUnknownText;
    wxString description = kUnknownText;
    uint16_t keyboardVariant = 0xFFFF;
    uint16_t vendorValue1 = 0xFFFF;
    uint16_t imageKind = 0xFFFF;
    uint16_t buildKind = 0xFFFF;
    uint16_t version = 0xFFFF;
    uint16_t build = 0xFFFF;
    uint16_t driverValue = 0xFFFF;
    int32_t processorKind = -1;
    int32_t bufferSize = 0;
    bool slotFlag = false;
    bool driverTooOld = false;
};

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A vendor request counts only with exactly the asked length.
bool Vendor16(IUsbQuery& q, uint8_t type, uint8_t request, uint16_t index, uint16_t& out)
{
    uint8_t b[2] = {};
    if (q.ControlIn(type, request, 0, index, b, 2) != 2)
        return false;
    // Written only on success, so a failed request leaves the caller's default in place.
    out = Le16(b);
    return true;
}

bool VendorBufferSize(IUsbQuery& q, int32_t& out)
{
    uint8_t b[4] = {};
    if (q.ControlIn(kTypeVendorDeviceIn, 8, 0, 0, b, 4) != 4)
        return false;
    // Clamped to stay positive as a signed value: 0xFFFFFFFF becomes 2147483647, not -1.
    out = static_cast<int32_t>(std::min<uint32_t>(Le32(b), INT32_MAX));
    return true;
}

bool ReadDeviceDescriptor(IUsbQuery& q, SIdentity& id)
{
    uint8_t d[kDeviceDescriptorSize] = {};
    if (q.ControlIn(kTypeStandardIn, kGetDescriptor, kDeviceDescriptor, 0, d, kDeviceDescriptorSize) !=
        kDeviceDescriptorSize)
        return false;
    id.vendorId = Le16(d + 8);
    id.modelId = Le16(d + 10);
    return true;
}

// A whole string descriptor as UTF-16LE; empty unless the count is at least 3, even and
// equal to the descriptor's own length byte.
wxString ReadUtf16String(IUsbQuery& q, uint8_t index)
{
    // In USB, string index 0 means the device has no such string.
    if (index == 0)
        return wxString();
    uint8_t b[kStringBufferSize] = {};
    const int32_t n = q.ControlIn(kTypeStandardIn, kGetDescriptor, kStringDescriptor | index, kLanguage, b,
                                  kStringBufferSize);
    if (n < 3 || n > kStringBufferSize || n != b[0] || n % 2 != 0)
        return wxString();
    std::u16string units;
    // Starts past the length and type bytes: 04 03 41 00 has n = 4 and gives the single unit
    // 0x0041, the letter A.
    for (int32_t i = 2; i + 1 < n; i += 2)
        units.push_back(static_cast<char16_t>(Le16(b + i)));
    std::wstring wide(units.begin(), units.end());
    return wxString(wide);
}

// The vendor requests of the direct-access class, in order, stopping at the first failure.
bool ReadVendorValues(IUsbQuery& q, SIdentity& id)
{
    // When request 5 fails, version and bufferSize are already stored and the values after them
    // stay 0xFFFF.
    return Vendor16(q, kTypeVendorDeviceIn, 4, 0, id.version) && VendorBufferSize(q, id.bufferSize) &&
           Vendor16(q, kTypeVendorDeviceIn, 5, 0, id.build) && Vendor16(q, kTypeVendorDeviceIn, 2, 0, id.imageKind) &&
           Vendor16(q, kTypeVendorDeviceIn, 3, 0, id.buildKind) &&
           Vendor16(q, kTypeVendorDeviceIn, 1, 0, id.vendorValue1) &&
           Vendor16(q, kTypeVendorDeviceIn, 0, 0, id.keyboardVariant);
}

bool IdentifyDirect(IUsbQuery& q, SIdentity& id)
{
    // This path has no kernel driver to ask, so 0 replaces the unanswered markers.
    id.driverValue = 0;
    id.processorKind = 0;
    uint8_t d[kDeviceDescriptorSize] = {};
    // A short descriptor does not end the identification: the class defaults stay and go on to the
    // check below.
    if (q.ControlIn(kTypeStandardIn, kGetDescriptor, kDeviceDescriptor, 0, d, kDeviceDescriptorSize) ==
        kDeviceDescriptorSize) {
        id.vendorId = Le16(d + 8);
        id.modelId = Le16(d + 10);
        // An unreadable string comes back empty and replaces the default, which fails the check
        // below for manufacturer and product; the serial may be empty.
        id.manufacturer = ReadUtf16String(q, d[14]);
        id.product = ReadUtf16String(q, d[15]);
        id.serial = ReadUtf16String(q, d[16]);
        id.interfaceName = id.product;
    }
    return id.vendorId != 0 && id.modelId != 0 && !id.manufacturer.empty() && !id.product.empty() &&
           ReadVendorValues(q, id);
}

// A kernel-driver string: the driver's index, the descriptor's length, then the whole
// descriptor; the low byte of every code unit as 8-bit text.
bool ReadDriverString(IUsbQuery& q, IUsbQuery::EStringIndex which, wxString& out)
{
    uint8_t index = 0;
    if (!q.GetStringIndex(which, index))
        return false;
    uint8_t b[kStringBufferSize] = {};
    if (q.ControlIn(kTypeStandardIn, kGetDescriptor, kStringDescriptor | index, kLanguage, b, 2) != 2 || b[0] < 2)
        return false;
    // Saved because the second request writes over b; it also bounds the count accepted from that
    // request.
    const uint16_t length = b[0];
    const int32_t n = q.ControlIn(kTypeStandardIn, kGetDescriptor, kStringDescriptor | index, kLanguage, b, length);
    if (n <= 0 || n > length)
        return false;
    std::string text;
    // Index i is the low byte of a little-endian unit and the high byte is dropped; ISO 8859-1
    // then maps each byte to one character.
    for (int32_t i = 2; i + 1 < n; i += 2)
        text.push_back(static_cast<char>(b[i]));
    out = wxString(text.data(), wxConvISO8859_1, text.size());
    return true;
}

// Every request is made even after a failure; false when any failed.
bool IdentifyKernel(IUsbQuery& q, SIdentity& id)
{
    bool ok = true;
    if (!ReadDeviceDescriptor(q, id)) {
        // Zero marks the unread vendor id, while modelId keeps the class default.
        id.vendorId = 0;
        ok = false;
    }
    // The &= still runs its right side when ok is already false; && would skip the later requests.
    ok &= ReadDriverString(q, IUsbQuery::kManufacturer, id.manufacturer);
    ok &= ReadDriverString(q, IUsbQuery::kProduct, id.product);
    ok &= ReadDriverString(q, IUsbQuery::kInterface, id.interfaceName);
    // Must come before requests 9 and 6, which send this value as their index.
    ok &= q.GetDriverValue(id.driverValue);
    uint16_t kind = 0;
    if (Vendor16(q, kTypeVendorInterfaceIn, 9, id.driverValue, kind))
        id.processorKind = kind;
    else
        ok = false;
    ok &= VendorBufferSize(q, id.bufferSize);
    ok &= ReadDriverString(q, IUsbQuery::kSerial, id.serial);
    for (auto [request, value] : {std::pair<uint8_t, uint16_t*>{4, &id.version}, {5, &id.build}, {2, &id.imageKind},
                                  {3, &id.buildKind}, {1, &id.vendorValue1}, {0, &id.keyboardVariant}})
        ok &= Vendor16(q, kTypeVendorDeviceIn, request, 0, *value);
    uint8_t b[kStringBufferSize] = {};
    const int32_t n = q.ControlIn(kTypeVendorInterfaceIn, 6, 0, id.driverValue, b, kStringBufferSize);
    if (n >= 0) {
        // At most 254 of the 255 bytes are searched, and strnlen stops at the first zero or at
        // end, so no terminator is required. A count of 0 gives an empty text.
        const size_t end = std::min<size_t>(static_cast<size_t>(n), 254);
        id.description = wxString(reinterpret_cast<const char*>(b), wxConvISO8859_1, strnlen(reinterpret_cast<const char*>(b), end));
    } else {
        ok = false;
    }
    return ok;
}

void Fill(const SIdentity& id, SDeviceInfo& info)
{
    info.SetDriverTooOld(id.driverTooOld);
    info.SetBufferSize(id.bufferSize);
    info.SetVendorValue1(id.vendorValue1);
    info.SetImageKind(id.imageKind);
    info.SetBuildKind(id.buildKind);
    info.SetKeyboardVariant(id.keyboardVariant);
    info.SetVersion(id.version);
    info.SetBuild(id.build);
    info.SetVendorId(id.vendorId);
    info.SetModelId(id.modelId);
    info.SetManufacturer(id.manufacturer);
    info.SetProductName(id.product);
    info.SetSerialNumber(id.serial);
    info.SetInterfaceName(id.interfaceName);
    info.SetDriverValue(id.driverValue);
    info.SetProcessorKind(id.processorKind);
    info.SetDescription(id.description);
    // Models 3, 4 and 5 do not carry the flag: a WinUSB device at its default model 3 gets 0,
    // while model 2 in a class with notifications gets 1.
    const bool cleared = id.modelId == 3 || id.modelId == 4 || id.modelId == 5;
    info.SetSlotFlag(id.slotFlag && !cleared ? 1 : 0);
}

}  // namespace

bool GetClassDefaults(int32_t driverClass, SClassDefaults& out)
{
    static constexpr SClassDefaults kClasses[kClassCount] = {
        {"WinUSB Driver", "Control", 3, true},
        {"Ostrel Generic USB Driver", "Control", 3, true},
        {"Ostrel Generic Trace USB Driver", "Trace", 0xFFFF, true},
        {"Vask Pelmar J2", "Control", 2, true},
        {"Vask Sarvel", "Control", 1, false},
    };
    if (driverClass < kClassWinUsb || driverClass > kClassSarvel)
        return false;
    // Class 2 takes row 1, so the table must follow the order of the class numbers.
    out = kClasses[driverClass - 1];
    return true;
}

int32_t QueryDeviceCapabilities(IUsbBackend& backend, IFactoryCallback& owner, const std::string& path,
                                int32_t driverClass, SDeviceInfo& info, SResult& openError)
{
    SIdentity id;
    SClassDefaults defaults{};
    if (!GetClassDefaults(driverClass, defaults)) {
        owner.OnError({kUndefinedProduct, 0});
        return kNotUsable;
    }
    id.slotFlag = defaults.notifications;
    id.product = defaults.description;
    id.interfaceName = defaults.interfaceName;
    id.modelId = static_cast<uint16_t>(defaults.modelId);

    EOpenFailure failure = EOpenFailure::kNone;
    uint32_t systemError = 0;
    std::unique_ptr<IUsbQuery> query = backend.OpenQuery(path, driverClass, failure, systemError);
    if (!query) {
        // Only these two refusals set openError; info stays untouched whenever the query cannot be
        // opened.
        if (failure == EOpenFailure::kInUse)
            openError = {kInUse, systemError};
        else if (failure == EOpenFailure::kNoPermission)
            openError = {kOpenFailed, systemError};
        else
            return kNotUsable;
        return kAccessRefused;
    }
    // Starts true, so a driver too old to be queried still ends as kIdentified, with its flag set.
    bool answered = true;
    std::string service;
    if (driverClass == kClassWinUsb)
        answered = IdentifyDirect(*query, id);
    else if (!query->GetServiceName(service) || service.rfind(kOldDriverPrefix, 0) == 0)
        id.driverTooOld = true;
    else
        answered = IdentifyKernel(*query, id);
    query.reset();
    // Filled even when a request failed, so with kQueryFailed info holds the answers that did
    // arrive.
    Fill(id, info);
    return answered ? kIdentified : kQueryFailed;
}

}  // namespace Kivo::USB
