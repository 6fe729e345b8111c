// The libusb backend without an instrument: it starts, lists, refuses unknown paths and
// stops its event thread. Transfers need a real instrument (see the device-labelled test).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/USBMan.h"
#include "kivo/usb/libusb/LibusbBackend.h"
#include "kivo/usb/libusb/LibusbErrors.h"
#include "tests/kivo/usb/fake/UsbTestUtil.h"

using namespace Kivo::USB;

namespace {

// Counts device changes and keeps backend errors. The transfer callbacks are empty because the
// test using it never gets a slot open.
class CSink : public IBackendSink {
public:
    void OnDevicesChanged() override { ++changes; }
    void OnSuspending() override {}
    void OnResumed() override {}
    void OnBackendError(SResult r) override { errors.push_back(r); }
    void OnReadComplete(uint8_t, SResult, uint32_t) override {}
    void OnWriteComplete(uint8_t, SResult, uint32_t) override {}
    void OnNotification(uint8_t, SResult, const uint8_t*, uint32_t) override {}
    int changes = 0;
    std::vector<SResult> errors;
};

}  // namespace

TEST(LibusbBackend, StartsListsAndStops)
{
    // Clock, guard and sink stand outside the inner block so that they outlive the backend, which
    // may use them until it has stopped.
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> guard(clock);
    CSink sink;
    {
        std::unique_ptr<IUsbBackend> backend = CreateLibusbBackend();
        backend->Start(sink);
        std::vector<SListedDevice> listed;
        uint32_t error = 0;
        // Every libusb device is expected at order 0, so the other orders must succeed with an
        // empty list.
        for (int32_t order = 1; order < kClassCount; ++order) {
            ASSERT_TRUE(backend->ListDevices(order, listed, error));
            EXPECT_TRUE(listed.empty());
        }
        // A failed start has left an error in the sink; listing order 0 is then not required to
        // work.
        if (sink.errors.empty()) {
            ASSERT_TRUE(backend->ListDevices(0, listed, error));
            for (const SListedDevice& d : listed) {
                // rfind with position 0 can match only at the start, which makes this a prefix
                // check.
                EXPECT_EQ(0u, d.path.rfind("usb:", 0));
                EXPECT_EQ(kClassWinUsb, d.driverClass);
            }
        }
        EOpenFailure failure = EOpenFailure::kNone;
        // The path must match no attached device, so that the lookup itself fails, with ENODEV.
        EXPECT_EQ(nullptr, backend->OpenQuery("usb:250-9.9.9", kClassWinUsb, failure, error));
        EXPECT_EQ(EOpenFailure::kOther, failure);
        EXPECT_EQ(static_cast<uint32_t>(ENODEV), error);
        EXPECT_EQ(EOpenFailure::kOther, backend->Open(3, "usb:250-9.9.9", error));
        // Nothing is open: transfers on the slot fail at once, closing is harmless.
        EXPECT_EQ(kReadFailed, backend->StartRead(3, nullptr, 0).code);
        EXPECT_EQ(kWriteFailed, backend->StartWrite(3, nullptr, 0).code);
        backend->Cancel(3);
        backend->Close(3);
        clock.Advance(3000);  // the poll, where hotplug is missing, finds nothing new
    }
    // Checked after the block, so a change reported while the backend stops would count too.
    EXPECT_EQ(0, sink.changes);
    // Keeps a text source set during this test from staying in place for the next one.
    SetSystemTextSource(nullptr);
}

TEST(LibusbBackend, ManagerOverLibusbWithoutInstruments)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> guard(clock);
    FakeUsb::CFactoryRecorder owner;
    {
        CUSBMan man(owner, CreateLibusbBackend());
        man.Rescan();
        // An instrument may happen to be attached, so a used slot is accepted if its vendor id is
        // kVendorId. The device info is asked for only when the slot is used.
        for (uint32_t i = 0; i < man.GetSlotCount(); ++i)
            EXPECT_FALSE(man.IsSlotUsed(i) && man.GetDeviceInfo(i)->GetVendorId() != kVendorId);
    }
    // Only a failed start is ever reported here.
    for (const std::string& line : owner.log)
        EXPECT_EQ(0u, line.rfind("error 16/", 0)) << line;
    SetSystemTextSource(nullptr);
}

TEST(LibusbBackend, SystemTexts)
{
    // The libusb codes -3 (access) and -6 (busy) have errno counterparts and get the system's
    // text; -99 (other) has none and comes back as its libusb name.
    EXPECT_EQ(std::string(std::strerror(EACCES)), LibusbSystemText(SystemErrorOf(-3)));
    EXPECT_EQ(std::string(std::strerror(EBUSY)), LibusbSystemText(SystemErrorOf(-6)));
    EXPECT_EQ("LIBUSB_ERROR_OTHER", LibusbSystemText(SystemErrorOf(-99)));
    // Transfer statuses are numbered apart from the negative error codes, hence a function of
    // their own: 3 is cancelled and 5 is device gone.
    EXPECT_EQ(static_cast<uint32_t>(ECANCELED), SystemErrorOfStatus(3));
    EXPECT_EQ(static_cast<uint32_t>(ENODEV), SystemErrorOfStatus(5));
}
