// Identification of a listed device over the scripted backend.
#include <gtest/gtest.h>

#include <functional>

#include "kivo/usb/Config.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Identify.h"
#include "tests/kivo/usb/fake/UsbTestUtil.h"

using namespace Kivo::USB;
using namespace FakeUsb;

namespace {

// Holds what one identification left behind, as copies, because the world, backend and owner it
// came from end with the call to Identify.
struct SOutcome {
    int32_t result;
    SDeviceInfo info{0};
    SResult openError;
    // Each entry reads path:request type:request:length, in the order the requests were made.
    // "usb:1:192:8:4" is vendor request 8 asking the device usb:1 for 4 bytes.
    std::vector<std::string> requests;
    std::vector<std::string> owner;
};

// Runs one identification against a world that holds just this device, with no manager, slots or
// clock involved. The driver class is a separate argument, so a test can pass one that differs
// from the class the device was made with, as RefusedAndUnknown does with 9.
SOutcome Identify(const SFakeDevice& device, int32_t driverClass)
{
    auto world = std::make_shared<SFakeWorld>();
    world->devices.push_back(device);
    CFakeBackend backend(world);
    CFactoryRecorder owner;
    SOutcome out;
    out.result = QueryDeviceCapabilities(backend, owner, device.path, driverClass, out.info, out.openError);
    out.requests = world->requests;
    out.owner = owner.log;
    return out;
}

std::string Utf8(const wxString& s)
{
    return s.utf8_string();
}

}  // namespace

TEST(Identify, CompleteDirectDevice)
{
    // The baseline for the tests below: with every answer in place, each getter shows a value that
    // came either from the device or from its driver class.
    const SOutcome o = Identify(MakeInstrument("usb:1-2", 35), kClassWinUsb);
    EXPECT_EQ(kIdentified, o.result);
    EXPECT_EQ(0x1209, o.info.GetVendorId());
    EXPECT_EQ(35, o.info.GetModelId());
    EXPECT_EQ("Vask Instruments", Utf8(o.info.GetManufacturer()));
    EXPECT_EQ("Pelmar 88", Utf8(o.info.GetProductName()));
    // The interface name reads the same as the product name here, on the direct path as on the
    // kernel one.
    EXPECT_EQ("Pelmar 88", Utf8(o.info.GetInterfaceName()));
    EXPECT_EQ("SN-usb:1-2", Utf8(o.info.GetSerialNumber()));
    EXPECT_EQ(440, o.info.GetVersion());
    EXPECT_EQ(0x20000, o.info.GetBufferSize());
    EXPECT_EQ(77, o.info.GetBuild());
    EXPECT_EQ(0, o.info.GetImageKind());
    EXPECT_EQ(1, o.info.GetBuildKind());
    EXPECT_EQ(5, o.info.GetVendorValue1());
    EXPECT_EQ(2, o.info.GetKeyboardVariant());
    EXPECT_EQ(0, o.info.GetProcessorKind());
    // The direct path has no driver value and no description to read, so these stay at 0 and
    // "(unknown)". KernelDriverDevice gets 7 and "Main board" for the same two.
    EXPECT_EQ(0, o.info.GetDriverValue());
    EXPECT_EQ(1, o.info.GetSlotFlag());
    EXPECT_FALSE(o.info.IsDriverTooOld());
    EXPECT_EQ("(unknown)", Utf8(o.info.GetDescription()));
}

// Each case breaks one answer of a complete direct-access device.
TEST(Identify, DirectDeviceAnswersThatFail)
{
    // Numeric requests are strict about length: 2 bytes where 4 were asked for fail the whole
    // query. The serial number is lenient: a malformed one still leaves the device identified.
    const struct {
        const char* name;
        std::function<void(SFakeDevice&)> change;
        int32_t result;
        const char* lastRequest;  // the last request made, "" when not checked
    } cases[] = {
        {"request 8 answered with 2 bytes", [](SFakeDevice& d) { d.vendor[8] = Le(0x20000, 2); }, kQueryFailed,
         "usb:1:192:8:4"},
        {"request 4 longer than asked still counts only with its length",
         [](SFakeDevice& d) { d.vendor[4] = Le(1, 1); }, kQueryFailed, "usb:1:192:4:2"},
        {"request 0 missing", [](SFakeDevice& d) { d.vendor.erase(0); }, kQueryFailed, "usb:1:192:0:2"},
        {"no product string", [](SFakeDevice& d) { d.strings.erase(2); }, kQueryFailed, ""},
        {"product id 0", [](SFakeDevice& d) { (*d.descriptor)[10] = (*d.descriptor)[11] = 0; }, kQueryFailed, ""},
        {"odd serial length reads as empty", [](SFakeDevice& d) { d.strings[3] = {5, 3, 'A', 0, 'B'}; }, kIdentified,
         ""},
        {"serial count unlike its length byte", [](SFakeDevice& d) { d.strings[3] = {8, 3, 'A', 0}; }, kIdentified,
         ""},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh instrument, so one broken answer cannot leak into the
        // next case.
        SFakeDevice d = MakeInstrument("usb:1", 35);
        c.change(d);
        const SOutcome o = Identify(d, kClassWinUsb);
        EXPECT_EQ(c.result, o.result) << c.name;
        if (*c.lastRequest) {
            // The last request made is the broken one: on the direct path the sequence ends at the
            // first failed request, unlike the kernel path in KernelDriverDevice.
            EXPECT_EQ(c.lastRequest, o.requests.back()) << c.name;
        }
    }
    // The table compares only the result, so the odd serial is run again to look at its text. Its
    // length byte 5 leaves 3 bytes after the two header bytes, which is not a whole number of
    // 16-bit characters.
    SFakeDevice odd = MakeInstrument("usb:1", 35);
    odd.strings[3] = {5, 3, 'A', 0, 'B'};
    EXPECT_TRUE(Identify(odd, kClassWinUsb).info.GetSerialNumber().empty());
}

TEST(Identify, ShortDescriptorIsNotUsed)
{
    // Without its descriptor the device keeps the class's start values, which count as answered.
    for (size_t size : {0, 17}) {
        SFakeDevice d = MakeInstrument("usb:1", 35);
        // A USB device descriptor is 18 bytes long, so 17 is the longest size that must still be
        // turned down, and 0 stands for no answer.
        d.descriptor->resize(size);
        const SOutcome o = Identify(d, kClassWinUsb);
        EXPECT_EQ(kIdentified, o.result);
        // The instrument was made with model 35; 3 is the start value of the WinUSB class, so
        // nothing from the short descriptor got through.
        EXPECT_EQ(3, o.info.GetModelId());
        EXPECT_EQ("WinUSB Driver", Utf8(o.info.GetProductName()));
        EXPECT_EQ("Vask Instruments", Utf8(o.info.GetManufacturer()));
        // Type 128 with request 6 is the standard request for a descriptor. It comes first because
        // the string indexes are read from its answer.
        EXPECT_EQ("usb:1:128:6:18", o.requests.front());
        EXPECT_EQ(8u, o.requests.size());  // no string was asked for
    }
}

TEST(Identify, ModelIdsThreeToFiveClearTheSlotFlag)
{
    // Model 6 is the first id past the range and shows that the flag is otherwise 1 for both
    // driver classes.
    for (uint16_t model : {3, 4, 5, 6}) {
        const SOutcome direct = Identify(MakeInstrument("usb:1", model), kClassWinUsb);
        const SOutcome kernel = Identify(MakeInstrument("k:1", model, kClassGeneric), kClassGeneric);
        EXPECT_EQ(kIdentified, kernel.result);
        EXPECT_EQ(model == 6 ? 1 : 0, direct.info.GetSlotFlag()) << model;
        EXPECT_EQ(model == 6 ? 1 : 0, kernel.info.GetSlotFlag()) << model;
    }
    // The class default: the Sarvel driver delivers no notifications.
    EXPECT_EQ(0, Identify(MakeInstrument("k:1", 40, kClassSarvel), kClassSarvel).info.GetSlotFlag());
}

TEST(Identify, KernelDriverDevice)
{
    const SOutcome o = Identify(MakeInstrument("k:1", 40, kClassGeneric), kClassGeneric);
    EXPECT_EQ(kIdentified, o.result);
    EXPECT_EQ(40, o.info.GetModelId());
    EXPECT_EQ("Pelmar 88", Utf8(o.info.GetProductName()));
    EXPECT_EQ("Pelmar 88", Utf8(o.info.GetInterfaceName()));
    EXPECT_EQ("Main board", Utf8(o.info.GetDescription()));
    EXPECT_EQ(7, o.info.GetDriverValue());
    EXPECT_EQ(0, o.info.GetProcessorKind());
    EXPECT_FALSE(o.info.IsDriverTooOld());
    // A failure does not stop the sequence: every later request is still made.
    SFakeDevice d = MakeInstrument("k:1", 40, kClassGeneric);
    // Request 9 supplies the processor kind: without its answer the value stays at -1, where the
    // complete device above gives 0.
    d.vendor.erase(9);
    const SOutcome failed = Identify(d, kClassGeneric);
    EXPECT_EQ(kQueryFailed, failed.result);
    EXPECT_EQ(-1, failed.info.GetProcessorKind());
    // Type 193 is a vendor request addressed to the interface, where the direct path uses 192,
    // addressed to the device.
    EXPECT_EQ("k:1:193:6:255", failed.requests.back());
    // The buffer size was still filled in, so a failed result can come with a partly valid info.
    EXPECT_EQ(0x20000, failed.info.GetBufferSize());
}

TEST(Identify, OldKernelDriverGivesTheDefaults)
{
    // A missing service name, a plain one and one ending in _v2.4 all count as too old. The device
    // is still identified, but with the model and product of its driver class.
    const struct {
        int32_t driverClass;
        std::optional<std::string> service;
        int32_t model;
        const char* product;
    } cases[] = {
        {kClassGeneric, std::nullopt, 3, "Ostrel Generic USB Driver"},
        {kClassGenericTrace, std::nullopt, 0xFFFF, "Ostrel Generic Trace USB Driver"},
        {kClassPelmarJ2, std::string("OSTREUSB"), 2, "Vask Pelmar J2"},
        {kClassSarvel, std::string("OSTREUSB_v2.4"), 1, "Vask Sarvel"},
    };
    for (const auto& c : cases) {
        SFakeDevice d = MakeInstrument("k:1", 40, c.driverClass);
        d.serviceName = c.service;
        const SOutcome o = Identify(d, c.driverClass);
        EXPECT_EQ(kIdentified, o.result) << c.product;
        EXPECT_TRUE(o.info.IsDriverTooOld()) << c.product;
        // The device itself would answer with model 40, so a match with the table shows that the
        // class default was used.
        EXPECT_EQ(c.model, o.info.GetModelId()) << c.product;
        EXPECT_EQ(kVendorId, o.info.GetVendorId());
        EXPECT_EQ(c.product, Utf8(o.info.GetProductName()));
        EXPECT_EQ("Vask Instruments", Utf8(o.info.GetManufacturer()));
        EXPECT_EQ(-1, o.info.GetProcessorKind());
        // The driver's age is settled before the device is asked anything, which is also why the
        // processor kind stays at -1.
        EXPECT_TRUE(o.requests.empty()) << c.product;
    }
}

TEST(Identify, RefusedAndUnknown)
{
    // A device in use and one without permission both give kAccessRefused; only the open error
    // tells them apart. Any other refusal gives kNotUsable and leaves the open error empty.
    const struct {
        EOpenFailure refusal;
        int32_t result;
        SResult openError;
    } cases[] = {
        {EOpenFailure::kInUse, kAccessRefused, {kInUse, 13}},
        {EOpenFailure::kNoPermission, kAccessRefused, {kOpenFailed, 13}},
        {EOpenFailure::kOther, kNotUsable, {}},
    };
    for (const auto& c : cases) {
        SFakeDevice d = MakeInstrument("usb:1", 35);
        d.queryRefusal = c.refusal;
        const SOutcome o = Identify(d, kClassWinUsb);
        EXPECT_EQ(c.result, o.result);
        EXPECT_EQ(c.openError, o.openError);
    }
    const SOutcome unknown = Identify(MakeInstrument("usb:1", 35), 9);
    EXPECT_EQ(kNotUsable, unknown.result);
    // Result code 12 is "Undefined product type", with system error 0 since no system call failed.
    EXPECT_EQ(std::vector<std::string>{"error 12/0"}, unknown.owner);
}

TEST(Identify, KernelStringsAreCheckedBeforeUse)
{
    // A length byte below 2, a length request that answers one byte, a missing index.
    const std::function<void(SFakeDevice&)> breaks[] = {
        [](SFakeDevice& d) { d.strings[2] = {1, 3}; },
        [](SFakeDevice& d) { d.strings[2] = {40}; },
        [](SFakeDevice& d) { d.stringIndex.erase(IUsbQuery::kProduct); },
    };
    for (const auto& change : breaks) {
        SFakeDevice d = MakeInstrument("k:1", 40, kClassGeneric);
        // Points the interface name at string 3, so that the damage to string 2 reaches the
        // product name alone.
        d.stringIndex[IUsbQuery::kInterface] = 3;
        change(d);
        const SOutcome o = Identify(d, kClassGeneric);
        EXPECT_EQ(kQueryFailed, o.result);
        // The product name keeps the class's start value rather than text from a malformed string.
        EXPECT_EQ("Ostrel Generic USB Driver", Utf8(o.info.GetProductName()));
    }
}
