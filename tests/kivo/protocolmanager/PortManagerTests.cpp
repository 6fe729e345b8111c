// The port manager for one device over the simulated instrument on USB.
#include <gtest/gtest.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/port/PortUSB.h"
#include "kivo/protocolmanager/PortManager.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "tests/kivo/usb/fake/UsbTestUtil.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tools/siminstrument/SimInstrument.h"

using namespace Kivo::ProtocolManager;
using namespace Kivo::USB;
using Log = std::vector<std::string>;

namespace {

// Logs the reports of the port manager in their order. A message box leaves only its caption, so
// the tests do not depend on its text.
class CPortRecorder : public IPortManager {
public:
    void OnConnected() override { log.push_back("connected"); }
    void OnDisconnected() override { log.push_back("disconnected"); }
    void OnError(const wxString& text) override { log.push_back(text.utf8_string()); }
    void ShowMessage(const wxString&, const wxString& caption) override { log.push_back("box " + caption.utf8_string()); }
    Log Take()
    {
        // Swapping also empties the log, so each Take returns what came since the one before.
        Log out;
        out.swap(log);
        return out;
    }
    Log log;
};

// Puts the protocol table in one line: protocols 6, 12 and 13 in versions 1, 10 and 0 give "6 v1,
// 12 v10, 13 v0". Version 0 is still listed, because HasProtocol decides; without protocols the
// text is empty.
std::string Table(const SDeviceInfo& info)
{
    std::string text;
    for (int id = 0; id < 16; ++id)
        if (info.HasProtocol(id))
            text += (text.empty() ? "" : ", ") + std::to_string(id) + " v" + std::to_string(info.GetProtocolVersion(id));
    return text;
}

SimInstrument::SIdentity Trace()
{
    SimInstrument::SIdentity id;
    id.processorKind = 1;
    id.serial = "SIM-0001T";
    return id;
}

class CPortManagerTest : public testing::Test {
protected:
    CPortManagerTest() : m_trace(Trace())
    {
        // Kept because the faults for opening and reading are set on the device at the bus, not on
        // the instrument.
        m_main = &m_bus.AddDevice(m_sim, "sim:1-1");
        m_bus.AddDevice(m_trace, "sim:1-2", kClassGenericTrace);
        m_bus.AddDevice(m_second, "sim:1-3");
    }
    ~CPortManagerTest() override
    {
        // The instrument answers on this thread, so the closing wake-up waits its bound: in virtual time.
        if (m_pm)
            m_pm->GetFactory().GetManager().SetSleep([this](int ms) { m_clock.Advance(ms); });
        // Must come after the sleep is redirected, since closing is what waits, and before the bus
        // settles.
        m_pm.reset();
        SimTest::Settle(m_bus);
    }
    // Unless a test says otherwise, any model is accepted, but only with processor kind 0.
    void Make(const CDeviceFilter& filter = CDeviceFilter(kAnyModel, 0))
    {
        m_pm = std::make_unique<CPortManager>(m_owner, filter);
    }
    // Lets a rescan run and everything it causes.
    void Rescan()
    {
        m_clock.Advance(250);
        SimTest::Settle(m_bus);
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    SimInstrument::CSimInstrument m_sim;
    SimInstrument::CSimInstrument m_trace;
    SimInstrument::CSimInstrument m_second;
    SimInstrument::CSimUsbBus m_bus;
    Kivo::TScopedService<IBackendProvider> m_providerGuard{m_bus};
    SimInstrument::CSimUsbDevice* m_main = nullptr;
    CPortRecorder m_owner;
    std::unique_ptr<CPortManager> m_pm;
};

}  // namespace

TEST_F(CPortManagerTest, OpenQueriesTheProtocolsOnce)
{
    Make();
    EXPECT_EQ(255, m_pm->GetDeviceInfo().GetDeviceIndex());
    m_sim.Plug();
    Rescan();
    EXPECT_EQ(Log{"connected"}, m_owner.Take());
    const SDeviceInfo& info = m_pm->GetDeviceInfo();
    EXPECT_EQ("6 v1, 12 v10, 13 v0", Table(info));
    EXPECT_EQ("Simulated Instrument", info.GetProductName().utf8_string());
    EXPECT_EQ(35, info.GetModelId());
    EXPECT_EQ(0xC000u, m_pm->GetPort()->GetBufferSize());
    int queries = 0;
    for (const auto& e : m_sim.GetLog())
        queries += !e.toHost && SimInstrument::ReadHead(e.frame).protocolId == 7;
    // One connection asks for the table once. The sum counts frames sent to the instrument with
    // protocol 7; replies are left out by toHost.
    EXPECT_EQ(1, queries);
    m_clock.Advance(120000);
    SimTest::Settle(m_bus);
    EXPECT_TRUE(m_owner.log.empty());
}

TEST_F(CPortManagerTest, TraceInterfaceIsSkipped)
{
    // The filter accepts any processor kind, so it cannot be what keeps the trace interface out.
    Make(CDeviceFilter(kAnyModel, kAnyKind));
    m_trace.Plug();
    Rescan();
    EXPECT_TRUE(m_owner.log.empty());
    EXPECT_EQ(255, m_pm->GetDeviceInfo().GetDeviceIndex());
    m_sim.Plug();
    Rescan();
    EXPECT_EQ(Log{"connected"}, m_owner.Take());
    // The trace interface was plugged in first and holds index 0, so the instrument behind it has
    // 1.
    EXPECT_EQ(1, m_pm->GetDeviceInfo().GetDeviceIndex());
    EXPECT_EQ(0, m_pm->GetDeviceInfo().GetProcessorKind());
}

TEST_F(CPortManagerTest, DroppedQueryConnectsAfterTheReplyTimeout)
{
    Make();
    m_sim.Arm({SimInstrument::EFault::kDrop, 7, -1, 1, 0});
    m_sim.Plug();
    Rescan();
    EXPECT_TRUE(m_owner.log.empty());
    // One millisecond short of the 60 second reply time-out, so nothing may be reported yet.
    m_clock.Advance(59999);
    SimTest::Settle(m_bus);
    EXPECT_TRUE(m_owner.log.empty());
    m_clock.Advance(1);
    SimTest::Settle(m_bus);
    EXPECT_EQ(Log{"connected"}, m_owner.Take());
    // The missing reply does not prevent the connection; it only leaves the protocol table empty.
    // The multi-device manager treats the same silence as an error row.
    EXPECT_EQ("", Table(m_pm->GetDeviceInfo()));
    EXPECT_EQ(0, m_pm->GetDeviceInfo().GetDeviceIndex());
}

TEST_F(CPortManagerTest, UnplugDisconnectsOnceAndDropsALateResult)
{
    Make();
    m_sim.Plug();
    Rescan();
    m_owner.Take();
    m_sim.Unplug();
    Rescan();
    EXPECT_EQ(Log{"disconnected"}, m_owner.Take());
    EXPECT_EQ(255, m_pm->GetDeviceInfo().GetDeviceIndex());
    // The whole record is reset, not just the index: the model is back to -1.
    EXPECT_EQ(-1, m_pm->GetDeviceInfo().GetModelId());
    // Back, with its query unanswered, and gone again before the time-out.
    m_sim.Arm({SimInstrument::EFault::kDrop, 7, -1, 1, 0});
    m_sim.Plug();
    Rescan();
    m_sim.Unplug();
    Rescan();
    // This time no "connected" came before it. The device was already open, with its query still
    // pending, and losing an open device is reported either way.
    EXPECT_EQ(Log{"disconnected"}, m_owner.Take());
    m_clock.Advance(60000);
    SimTest::Settle(m_bus);
    EXPECT_TRUE(m_owner.log.empty());
}

TEST_F(CPortManagerTest, DeviceInUseIsRetriedThenReported)
{
    Make();
    m_main->faults.inUse = true;
    m_sim.Plug();
    Rescan();
    EXPECT_TRUE(m_owner.log.empty());
    // A device in use is tried again for 500 ms, so a short hold by someone else stays unnoticed;
    // the box appears only at the end of that time.
    m_clock.Advance(499);
    SimTest::Settle(m_bus);
    EXPECT_TRUE(m_owner.log.empty());
    m_clock.Advance(1);
    SimTest::Settle(m_bus);
    EXPECT_EQ(Log{"box Unable To Contact Instrument"}, m_owner.Take());
}

TEST_F(CPortManagerTest, FactoryAndPortErrorsBecomeStatusTexts)
{
    Make();
    m_main->faults.accessDenied = true;
    m_sim.Plug();
    Rescan();
    // A refusal by the system is a missing permission here, not another program.
    EXPECT_EQ(Log{"USB error: Unable to open device: Permission denied"}, m_owner.Take());
}

TEST_F(CPortManagerTest, FailedReadIsAPortError)
{
    Make();
    m_sim.Plug();
    Rescan();
    m_owner.Take();
    m_main->faults.failReads = 1;
    // The read in flight completes with the next frame; the one after it fails.
    std::vector<uint8_t> frame{0, 0, 0, 18, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 1};
    // The checksum covers the first 16 bytes and is appended high byte first, which makes a frame
    // of 18 bytes. It has to be right, so that the following failed read is the only error to
    // report.
    const uint16_t crc = Tumo::Port::FrameCrc(frame.data(), 16);
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    frame.push_back(static_cast<uint8_t>(crc));
    m_main->PostFrame(frame);
    SimTest::Settle(m_bus);
    EXPECT_EQ(Log{"USB error: Bulk pipe read failed: Input/output error"}, m_owner.Take());
}

TEST_F(CPortManagerTest, TwoOpensInARowReplaceTheRecord)
{
    Make();
    // Holds the first device at its query, so the second open happens while the first is
    // unfinished.
    m_sim.Arm({SimInstrument::EFault::kDrop, 7, -1, 1, 0});
    m_sim.Plug();
    m_second.Plug();
    Rescan();
    EXPECT_TRUE(m_owner.log.empty());
    // The record is filled when the device is opened, before any connection is reported.
    EXPECT_EQ(0, m_pm->GetDeviceInfo().GetDeviceIndex());
    // Moves on while the query to device 0 is pending. From here the record must describe device 1
    // alone, with nothing left over from the first.
    m_pm->GetPort()->OpenNextDevice();
    SimTest::Settle(m_bus);
    EXPECT_EQ(Log{"connected"}, m_owner.Take());
    EXPECT_EQ(1, m_pm->GetDeviceInfo().GetDeviceIndex());
    EXPECT_EQ("6 v1, 12 v10, 13 v0", Table(m_pm->GetDeviceInfo()));
    // The first client's query went with it: no second result after its time-out.
    m_clock.Advance(60000);
    SimTest::Settle(m_bus);
    EXPECT_TRUE(m_owner.log.empty());
}

// The scripted backend's old-driver device: a kernel-driver class whose driver gives no name.
TEST(PortManagerOldDriver, DriverBoxThenItsProcessorKindDecides)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> guard(clock);
    auto world = std::make_shared<FakeUsb::SFakeWorld>();
    FakeUsb::SFakeDevice old = FakeUsb::MakeInstrument("k:1", 40, kClassGeneric);
    // No service name at all, which is how the fake backend expresses a driver that gives none.
    old.serviceName.reset();
    world->devices.push_back(old);
    CPortRecorder owner;
    {
        // Lives in its own block, so this manager is gone before the second one is built on the
        // same fake world.
        CPortManager pm(owner, CDeviceFilter(kAnyModel, kAnyKind), std::make_unique<FakeUsb::CFakeBackend>(world));
        clock.Advance(250);
        FakeUsb::Pump();
        // Its kind could not be read (-1): the driver box, then the instrument box, no connection.
        EXPECT_EQ((Log{"box USB Driver Not Supported", "box Instrument OS Not Supported"}), owner.Take());
        EXPECT_EQ(255, pm.GetDeviceInfo().GetDeviceIndex());
    }
    // With the application's filter (kind 0) such a device is never opened.
    world->slots.clear();
    // The slots were cleared just before, so slot 0 below belongs to what this second manager
    // found.
    CPortManager pm(owner, CDeviceFilter(kAnyModel, 0), std::make_unique<FakeUsb::CFakeBackend>(world));
    clock.Advance(250);
    FakeUsb::Pump();
    EXPECT_TRUE(owner.log.empty());
    // The device was found, since its slot exists, but the filter turned it down before opening,
    // so neither of the two boxes appears.
    EXPECT_FALSE(world->slots[0].open);
}
