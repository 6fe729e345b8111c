// The simulated instrument on the simulated USB bus: the whole chain from the port down to
// the bus thread, and many cycles of plugging, transfers and unplugging.
#include <gtest/gtest.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/port/PortUSB.h"
#include "kivo/protocol/ctrl/CtrlProtocol.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Factory.h"
#include "kivo/usb/USBMan.h"
#include "tests/support/SimTestUtil.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tools/siminstrument/SimUsbBus.h"

using namespace Kivo::USB;

namespace {

class CQueryListener : public Kivo::Protocol::Ctrl::ICtrlProtocol {
public:
    void OnFinished(int32_t result) override { results.push_back(result); }
    std::vector<int32_t> results;
};

// Runs the real port and factory on the simulated bus with a clock that moves only when a test
// advances it. The instrument starts unplugged; a test plugs it in and then calls Rescan before it
// expects a connection.
class CSimUsbTest : public testing::Test {
protected:
    CSimUsbTest()
    {
        m_device = &m_bus.AddDevice(m_sim, "sim:1-1");
        m_factory = std::make_unique<CFactory>(&m_sink, -1, m_bus.CreateBackend());
        m_port = std::make_unique<Kivo::Port::CPortUSB>(*m_factory, CDeviceFilter(kAnyModel, 0), &m_sink);
    }
    ~CSimUsbTest() override
    {
        // The instrument answers on this thread, so the closing wake-up waits its bound: in virtual time.
        m_factory->GetManager().SetSleep([this](int ms) { m_clock.Advance(ms); });
        // The port was built on the factory and has to go first. The bus is settled last, when
        // both of its users are gone.
        m_port.reset();
        m_factory.reset();
        SimTest::Settle(m_bus);
    }
    // A plug or unplug isn't seen by the port until the clock has moved on and the bus has
    // settled, so tests call this after either of them.
    void Rescan()
    {
        m_clock.Advance(250);
        SimTest::Settle(m_bus);
    }

    // Members are destroyed in reverse order, so the clock and its registration must stay above
    // everything that may still ask for the time while closing.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    SimInstrument::CSimInstrument m_sim;
    SimInstrument::CSimUsbBus m_bus;
    SimInstrument::CSimUsbDevice* m_device = nullptr;
    wxEvtHandler m_sink;
    std::unique_ptr<CFactory> m_factory;
    std::unique_ptr<Kivo::Port::CPortUSB> m_port;
};

}  // namespace

TEST_F(CSimUsbTest, EveryReplyIsOneReadCompletion)
{
    m_sim.Plug();
    Rescan();
    ASSERT_TRUE(m_port->IsConnected());
    CQueryListener listener;
    Kivo::Protocol::Ctrl::CCtrlProtocol ctrl(*m_port, &listener);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, ctrl.QueryProtocols());
        SimTest::Settle(m_bus);
    }
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), listener.results);
    EXPECT_TRUE(ctrl.HasProtocol(12));
    // Three queries give exactly three frames each way, so no reply was split or sent twice.
    EXPECT_EQ(3u, m_bus.GetFramesFromHost());
    EXPECT_EQ(3u, m_bus.GetFramesToHost());
}

TEST_F(CSimUsbTest, WriteThatNeverCompletesIsBounded)
{
    m_sim.Plug();
    Rescan();
    // Set only after the connection is up, so opening the port isn't affected by the fault.
    m_device->faults.writesNeverComplete = true;
    CQueryListener listener;
    Kivo::Protocol::Ctrl::CCtrlProtocol ctrl(*m_port, &listener);
    // Each sleep moves the manual clock by the same amount. Without this the clock would stand
    // still during the wait and its 5000 ms would never pass.
    m_factory->GetManager().SetSleep([this](int ms) { m_clock.Advance(ms); });
    SimTest::CPortWatcher watcher(*m_port);
    m_port->RegisterProtocol(watcher);
    EXPECT_EQ(0, ctrl.QueryProtocols());
    // The next send waits 5000 ms of the clock for the first, then fails as a USB error.
    uint8_t buffer[64] = {};
    Tumo::CBitStreamO s(buffer, sizeof buffer * 8);
    m_port->WriteHeader(watcher, s, 1, nullptr);
    m_port->WriteTrailer(watcher, s);
    const int64_t start = m_clock.MonotonicMillis();
    EXPECT_EQ(-1, m_port->Send(watcher, s));
    EXPECT_EQ(5000, m_clock.MonotonicMillis() - start);
    SimTest::Settle(m_bus);
    ASSERT_FALSE(watcher.m_events.empty());
    // rfind with position 0 returns 0 only when the text starts with this prefix; what follows the
    // colon is left open.
    EXPECT_EQ(0u, watcher.m_events.back().rfind("error 20 Bulk pipe write failed: ", 0)) << watcher.m_events.back();
    // The fault is lifted before the fixture closes the port, and the watcher is unregistered
    // because it is a local that dies before the port does.
    m_device->faults.writesNeverComplete = false;
    m_port->UnregisterProtocol(watcher);
}

TEST_F(CSimUsbTest, SuspendClosesAndResumeReopens)
{
    m_sim.Plug();
    Rescan();
    ASSERT_TRUE(m_port->IsConnected());
    m_bus.Suspend();
    SimTest::Settle(m_bus);
    EXPECT_FALSE(m_port->IsConnected());
    m_bus.Resume();
    // Checks the boundary from both sides: at 999 ms after the resume the port is still closed, at
    // 1000 ms it is open. The power state needs the further 9000 ms, 10000 in all, to return to
    // normal.
    m_clock.Advance(999);
    SimTest::Settle(m_bus);
    EXPECT_FALSE(m_port->IsConnected());
    m_clock.Advance(1);
    SimTest::Settle(m_bus);
    EXPECT_TRUE(m_port->IsConnected());
    EXPECT_EQ(CUSBMan::kPowerResuming, m_factory->GetManager().GetPowerState());
    m_clock.Advance(9000);
    SimTest::Settle(m_bus);
    EXPECT_EQ(CUSBMan::kPowerNormal, m_factory->GetManager().GetPowerState());
    EXPECT_TRUE(m_port->IsConnected());
}

TEST_F(CSimUsbTest, PlugTransferUnplugCycles)
{
    CQueryListener listener;
    Kivo::Protocol::Ctrl::CCtrlProtocol ctrl(*m_port, &listener);
    size_t answered = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(m_port->IsConnected()) << cycle;
        ASSERT_EQ(0, ctrl.QueryProtocols()) << cycle;
        // Every other cycle the instrument goes away in the middle of the transfer.
        if (cycle % 2 == 0) {
            SimTest::Settle(m_bus);
            // The size covers all cycles so far, so an interrupted query that still reported a
            // result would fail the next even cycle.
            ASSERT_EQ(++answered, listener.results.size()) << cycle;
        }
        m_sim.Unplug();
        Rescan();
        ASSERT_FALSE(m_port->IsConnected()) << cycle;
    }
    EXPECT_EQ(500u, answered);
    // A lower bound only, because in the odd cycles it is left open whether a reply frame got out
    // before the unplug.
    EXPECT_GE(m_bus.GetFramesToHost(), 500u);
}
