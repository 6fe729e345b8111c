// Discovery: rescans after change notices, slots, removals, the power states.
#include <gtest/gtest.h>

#include "kivo/usb/DeviceInfo.h"
#include "tests/kivo/usb/fake/UsbTestUtil.h"

using namespace Kivo::USB;
using namespace FakeUsb;
using Log = std::vector<std::string>;

TEST_F(CManagerTest, AddedDeviceIsReportedAfterTheLastNotice)
{
    Make();
    m_world->devices.push_back(MakeInstrument("usb:1-1", 35));
    m_world->Changed();
    // The rescan is due 250 ms after the latest notice. The second notice, at 200, moves it from
    // 250 to 450, so nothing is reported at 400 and the device appears at 450.
    m_clock.Advance(200);
    m_world->Changed();  // a burst of notices: the rescan moves on
    m_clock.Advance(200);
    EXPECT_TRUE(m_owner.log.empty());
    m_clock.Advance(50);
    EXPECT_EQ(Log{"added 0"}, m_owner.Take());
    // With no further notice there is no second report of the same device.
    m_clock.Advance(5000);
    EXPECT_TRUE(m_owner.log.empty());
    EXPECT_EQ(35, m_man->GetDeviceInfo(0)->GetModelId());
    EXPECT_EQ(0, m_man->FindDevice("usb:1-1"));
    // 255 is the answer for a path that holds no slot.
    EXPECT_EQ(255, m_man->FindDevice("usb:1-9"));
}

TEST_F(CManagerTest, SlotsAreTakenFromTheLowestAndRetaken)
{
    Make();
    Plug(MakeInstrument("usb:1-1", 35));
    Plug(MakeInstrument("usb:1-2", 36));
    EXPECT_EQ((Log{"added 0", "added 1"}), m_owner.Take());
    // The other device stays in slot 1: slots are never renumbered, so a gap remains until a new
    // device fills it.
    Unplug("usb:1-1");
    EXPECT_EQ(Log{"removed 0"}, m_owner.Take());
    EXPECT_FALSE(m_man->IsSlotUsed(0));
    EXPECT_EQ(nullptr, m_man->GetDeviceInfo(0));
    Plug(MakeInstrument("usb:1-1", 35));
    EXPECT_EQ(Log{"added 0"}, m_owner.Take());
    EXPECT_EQ(2, m_man->GetDeviceCount());
}

TEST_F(CManagerTest, PathsDifferingInCaseAreTwoDevices)
{
    Make();
    // Both devices appear under a single notice, so one rescan has to tell the two paths apart.
    m_world->devices = {MakeInstrument("usb:a", 35), MakeInstrument("usb:A", 35)};
    m_world->Changed();
    m_clock.Advance(250);
    EXPECT_EQ((Log{"added 0", "added 1"}), m_owner.Take());
}

TEST_F(CManagerTest, UnplugClosesTheOpenStreamFirst)
{
    Make();
    Plug(MakeInstrument("usb:1", 35));
    m_owner.Take();
    CStreamRecorder stream;
    // The stream is opened by slot, and the recorder notes what the manager tells it.
    m_man->OpenPort(0, &stream, true);
    EXPECT_TRUE(m_man->IsOpen(0));
    m_world->Remove("usb:1");
    m_world->Changed();
    m_clock.Advance(250);
    EXPECT_EQ(Log{"closed"}, stream.Take());
    EXPECT_EQ(Log{"removed 0"}, m_owner.Take());
    // The backend's handle is closed exactly once, although both the stream and the slot go away.
    EXPECT_EQ(1, m_world->slots[0].closes);
    EXPECT_FALSE(m_man->IsOpen(0));
}

TEST_F(CManagerTest, DeviceHeldElsewhereIsReportedOnceAndKeepsItsSlot)
{
    Make();
    SFakeDevice held = MakeInstrument("usb:1", 35);
    held.queryRefusal = EOpenFailure::kInUse;
    // 16 is EBUSY on Linux. The report reads slot, result code, system error: "0 2/16" is slot 0,
    // "Device already opened by another application", error 16.
    held.refusalError = 16;
    Plug(held);
    EXPECT_EQ(Log{"device-error 0 2/16"}, m_owner.Take());
    // The second rescan finds the path already in slot 0, so the device is neither queried nor
    // reported again.
    m_world->Changed();
    m_clock.Advance(250);
    EXPECT_TRUE(m_owner.log.empty());
    EXPECT_TRUE(m_man->IsSlotUsed(0));
    // Missing permission is its own report.
    SFakeDevice locked = MakeInstrument("usb:2", 35);
    locked.queryRefusal = EOpenFailure::kNoPermission;
    Plug(locked);
    EXPECT_EQ(Log{"device-error 1 1/13"}, m_owner.Take());
}

TEST_F(CManagerTest, ListingFailuresAndUnknownClasses)
{
    Make();
    // Lets the listing of order 1 fail with system error 5. The k:1 device belongs to that order,
    // so it is missing from the log and takes no slot.
    m_world->failingOrders[1] = 5;
    m_world->devices = {MakeInstrument("usb:1", 35), MakeInstrument("k:1", 40, kClassGeneric),
                        MakeInstrument("x:1", 35, 9)};
    m_world->Changed();
    m_clock.Advance(250);
    // Order 0 lists usb:1 and the unknown class; order 1 fails; the rest are listed.
    EXPECT_EQ((Log{"error 16/5", "added 0", "error 12/0"}), m_owner.Take());
    EXPECT_TRUE(m_man->IsSlotUsed(1));  // the unknown device keeps its slot
}

TEST_F(CManagerTest, DeviceWithoutAFreeSlotIsTriedAgain)
{
    // Two slots for three devices: the third stays known to the world but unreported.
    Make(2);
    m_world->devices = {MakeInstrument("usb:1", 35), MakeInstrument("usb:2", 35), MakeInstrument("usb:3", 35)};
    m_world->Changed();
    m_clock.Advance(250);
    EXPECT_EQ((Log{"added 0", "added 1"}), m_owner.Take());
    EXPECT_EQ(2, m_man->GetDeviceCount());
    // Removals are handled before additions within one rescan. Otherwise usb:3 would find slot 0
    // still taken.
    Unplug("usb:1");
    // The third device takes the freed slot at the same rescan.
    EXPECT_EQ((Log{"removed 0", "added 0"}), m_owner.Take());
    EXPECT_EQ(0, m_man->FindDevice("usb:3"));
    // Unplugged and plugged again while every slot is taken, then reported once one frees.
    Plug(MakeInstrument("usb:4", 35));
    // usb:4 never had a slot, so its going away gives no "removed" report, and its return counts
    // as a new arrival that waits again.
    m_world->Remove("usb:4");
    m_world->Changed();
    m_clock.Advance(250);
    Plug(MakeInstrument("usb:4", 35));
    EXPECT_TRUE(m_owner.log.empty());
    Unplug("usb:2");
    EXPECT_EQ((Log{"removed 1", "added 1"}), m_owner.Take());
}

TEST_F(CManagerTest, SuspendRemovesEverythingAndResumeRescansForTenSeconds)
{
    Make();
    Plug(MakeInstrument("usb:1", 35));
    Plug(MakeInstrument("usb:2", 35));
    m_owner.Take();
    // The removals are reported at once, without the clock moving, and in slot order.
    m_world->Suspend();
    EXPECT_EQ((Log{"removed 0", "removed 1"}), m_owner.Take());
    EXPECT_EQ(0, m_man->GetDeviceCount());

    // After the resume one device fails its identification at first.
    m_world->Find("usb:2")->vendor.erase(8);
    m_world->Resume();
    EXPECT_EQ(CUSBMan::kPowerResuming, m_man->GetPowerState());
    // While resuming, rescans run every 1000 ms without any notice from the system. The first, at
    // 1000, identifies usb:1 but not usb:2.
    m_clock.Advance(999);
    EXPECT_TRUE(m_owner.log.empty());
    m_clock.Advance(1);
    EXPECT_EQ(Log{"added 0"}, m_owner.Take());
    m_clock.Advance(1000);
    EXPECT_TRUE(m_owner.log.empty());
    // The answer is back after the rescan at 2000, so the one at 3000 retries usb:2 and reports
    // it. In this window a failed identification does not hold on to its slot.
    m_world->Find("usb:2")->vendor[8] = Le(0xC000, 4);
    m_clock.Advance(1000);
    EXPECT_EQ(Log{"added 1"}, m_owner.Take());
    // Brings the time since the resume to 11000 ms, past the ten-second window.
    m_clock.Advance(8000);
    EXPECT_EQ(CUSBMan::kPowerNormal, m_man->GetPowerState());

    // Outside the window a failed identification keeps its slot unreported.
    SFakeDevice broken = MakeInstrument("usb:3", 35);
    broken.vendor.erase(8);
    Plug(broken);
    // The device would answer correctly from here on, yet neither the time nor a new notice leads
    // to another attempt, as its path already holds slot 2.
    m_world->Find("usb:3")->vendor[8] = Le(0xC000, 4);
    m_clock.Advance(5000);
    m_world->Changed();
    m_clock.Advance(250);
    EXPECT_TRUE(m_owner.log.empty());
    EXPECT_TRUE(m_man->IsSlotUsed(2));
}

TEST_F(CManagerTest, InUseFlagsAndRemoveDevice)
{
    Make();
    Plug(MakeInstrument("usb:1", 35));
    Plug(MakeInstrument("usb:2", 35));
    m_man->SetInUse(0, true);
    m_man->SetInUse(1, true);
    m_man->SetInUse(77, true);  // ignored
    EXPECT_TRUE(m_man->GetDeviceInfo(0)->IsInUse());
    m_man->ClearInUse();
    EXPECT_FALSE(m_man->GetDeviceInfo(0)->IsInUse());
    EXPECT_FALSE(m_man->GetDeviceInfo(1)->IsInUse());
    // The device is still listed in the world; only its slot is given up.
    m_man->RemoveDevice(1);
    EXPECT_FALSE(m_man->IsSlotUsed(1));
    EXPECT_EQ(1, m_man->GetDeviceCount());
}
