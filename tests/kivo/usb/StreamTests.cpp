// The factory and its streams: events along the handler chain, waiting and opening streams.
#include <gtest/gtest.h>

#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Factory.h"
#include "kivo/usb/StreamDuplex.h"
#include "tests/kivo/usb/fake/EventLog.h"
#include "tests/kivo/usb/fake/UsbTestUtil.h"

using namespace Kivo::USB;
using namespace FakeUsb;
using Log = std::vector<std::string>;

namespace {

// Runs a real factory over the scripted backend, with time moved by hand. The factory and its
// streams queue their events, so a test has to call Pump before it looks at a log.
class CFactoryTest : public testing::Test {
protected:
    CFactoryTest() : m_world(std::make_shared<SFakeWorld>())
    {
        m_factory = std::make_unique<CFactory>(&m_destination, 4, std::make_unique<CFakeBackend>(m_world));
        // A wait inside the manager moves the manual clock instead of stopping the test, so timers
        // due in that time still come up.
        m_factory->GetManager().SetSleep([this](int ms) { m_clock.Advance(ms); });
    }
    // Delivers what is still queued while the factory and the destination exist; members are
    // destroyed only after this body.
    ~CFactoryTest() override { Pump(); }
    void Plug(const SFakeDevice& device)
    {
        m_world->devices.push_back(device);
        m_world->Changed();
        // 250 ms is the manager's delay between the last notice and its rescan.
        m_clock.Advance(250);
        Pump();
    }
    void Unplug(const std::string& path)
    {
        m_world->Remove(path);
        m_world->Changed();
        m_clock.Advance(250);
        Pump();
    }

    // Members are destroyed in reverse order: the factory goes first, while its destination, the
    // world and the clock service are still there.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    std::shared_ptr<SFakeWorld> m_world;
    CEventLog m_destination;
    std::unique_ptr<CFactory> m_factory;
};

}  // namespace

TEST_F(CFactoryTest, NotificationsBecomeEventsAtTheDestination)
{
    SFakeDevice held = MakeInstrument("usb:2", 35);
    held.queryRefusal = EOpenFailure::kInUse;
    // Order 2 fails at every rescan. Two plugs and one unplug make three rescans, hence three
    // "device-error 255" entries, each ahead of what its rescan found.
    m_world->failingOrders[2] = 5;
    Plug(MakeInstrument("usb:1", 35));
    Plug(held);
    Unplug("usb:1");
    EXPECT_EQ((Log{"device-error 255", "added 0", "device-error 255", "in-use 1", "device-error 255", "removed 0"}),
              m_destination.Take());
}

TEST_F(CFactoryTest, WaitingStreamTakesALaterDeviceAndConsumesTheAnnouncement)
{
    CEventLog port;
    // With false as the last argument a stream is returned even when no device fits, and it waits
    // for one. With true the same call returns null.
    std::unique_ptr<CStreamDuplex> stream(m_factory->OpenStream(CDeviceFilter(kAnyModel, 0), &port, 9, false));
    ASSERT_TRUE(stream);
    EXPECT_EQ(kNoDevice, stream->GetIndex());
    EXPECT_EQ(nullptr, m_factory->OpenStream(CDeviceFilter(kAnyModel, 0), &port, 9, true));
    Plug(MakeInstrument("usb:1", 35));
    EXPECT_EQ(Log{"opened 0"}, port.Take());
    // The stream that takes a device uses up its "added" event, so the destination never hears of
    // it.
    EXPECT_TRUE(m_destination.log.empty());
    EXPECT_TRUE(stream->IsOpen());
    // The filter now names the opened device's model and kind.
    EXPECT_EQ(35, stream->GetFilter().GetModelId(0));
    EXPECT_EQ(0, stream->GetFilter().GetKind());
    // A device the stream does not take goes on to the destination.
    Plug(MakeInstrument("usb:2", 36));
    EXPECT_EQ(Log{"added 1"}, m_destination.Take());
}

TEST_F(CFactoryTest, DisabledStreamTakesNothingAndStopsTheAnnouncement)
{
    CEventLog port;
    std::unique_ptr<CStreamDuplex> stream(m_factory->OpenStream(CDeviceFilter(kAnyModel, kAnyKind), &port, 9, false));
    // Disabling does not take the stream out of the handler chain: the announcement still reaches
    // it and ends there, so neither the port nor the destination sees it.
    stream->EnableEvents(false);
    Plug(MakeInstrument("usb:1", 35));
    EXPECT_TRUE(port.log.empty());
    EXPECT_TRUE(m_destination.log.empty());
    EXPECT_EQ(kNoDevice, stream->GetIndex());
    // Nor does it post stream errors.
    stream->OnError({11, 0});
    Pump();
    EXPECT_TRUE(port.log.empty());
}

TEST_F(CFactoryTest, NewestWaitingStreamTakesTheFirstDevice)
{
    CEventLog port1, port2;
    // Both filters match, so only the order in the chain decides. The newer stream is asked first
    // and takes slot 0; once bound it lets the next device pass to the older one, which takes slot
    // 1.
    std::unique_ptr<CStreamDuplex> older(m_factory->OpenStream(CDeviceFilter(35, 0), &port1, 1, false));
    std::unique_ptr<CStreamDuplex> newer(m_factory->OpenStream(CDeviceFilter(35, 0), &port2, 2, false));
    Plug(MakeInstrument("usb:1", 35));
    EXPECT_EQ(0, newer->GetIndex());
    EXPECT_EQ(kNoDevice, older->GetIndex());
    Plug(MakeInstrument("usb:2", 35));
    EXPECT_EQ(1, older->GetIndex());
    EXPECT_EQ(Log{"opened 1"}, port1.Take());
    EXPECT_EQ(Log{"opened 0"}, port2.Take());
}

TEST_F(CFactoryTest, OpenStreamSkipsDevicesInUseOrOpen)
{
    Plug(MakeInstrument("usb:1", 35));
    Plug(MakeInstrument("usb:2", 35));
    Plug(MakeInstrument("usb:3", 35));
    m_destination.Take();
    // Slot 0 is only flagged, not opened. The search passes over it, gives slots 1 and 2 to the
    // two streams, and then has nothing left.
    m_factory->SetInUse(0);
    CEventLog port;
    std::unique_ptr<CStreamDuplex> a(m_factory->OpenStream(CDeviceFilter(35, 0), &port, 1, true));
    std::unique_ptr<CStreamDuplex> b(m_factory->OpenStream(CDeviceFilter(35, 0), &port, 1, true));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(1, a->GetIndex());
    EXPECT_EQ(2, b->GetIndex());
    EXPECT_EQ(nullptr, m_factory->OpenStream(CDeviceFilter(35, 0), &port, 1, true));
}

TEST_F(CFactoryTest, DeviceInASlotAboveTheDeviceCountIsFound)
{
    Plug(MakeInstrument("usb:1", 35));
    Plug(MakeInstrument("usb:2", 36));
    Unplug("usb:1");
    // One device remains, in slot 1. A search that stopped at the device count would look at slot
    // 0 only and miss it.
    EXPECT_EQ(1, m_factory->GetDeviceCount());
    CEventLog port;
    std::unique_ptr<CStreamDuplex> s(m_factory->OpenStream(CDeviceFilter(36, 0), &port, 1, true));
    ASSERT_TRUE(s);
    EXPECT_EQ(1, s->GetIndex());
}

TEST_F(CFactoryTest, UnplugUnbindsTheStream)
{
    Plug(MakeInstrument("usb:1", 35));
    CEventLog port;
    std::unique_ptr<CStreamDuplex> stream(m_factory->OpenStream(CDeviceFilter(35, 0), &port, 1, false));
    // The stream is bound already when OpenStream returns, but its "opened" event is still in the
    // queue.
    Pump();
    EXPECT_EQ(Log{"opened 0"}, port.Take());
    m_world->CompleteRead(0, {1, 2});
    Pump();
    // The entry reads slot 0, result 0, which is success.
    EXPECT_EQ(Log{"read 0 0"}, port.Take());
    Unplug("usb:1");
    // The stream object survives the unplug: it lets go of the slot and goes back to waiting with
    // its filter unchanged.
    EXPECT_EQ(Log{"closed 0"}, port.Take());
    EXPECT_EQ(kNoDevice, stream->GetIndex());
    EXPECT_EQ(nullptr, stream->GetDeviceInfo());
    EXPECT_FALSE(stream->IsOpen());
    // It waits for a device of the same model and kind.
    Plug(MakeInstrument("usb:9", 36));
    EXPECT_EQ(kNoDevice, stream->GetIndex());
    Plug(MakeInstrument("usb:1", 35));
    // Model 36 took the freed slot 0, so the returning instrument lands in slot 1 and the stream
    // follows it there.
    EXPECT_EQ(Log{"opened 1"}, port.Take());
}

TEST_F(CFactoryTest, OpeningFailureIsAStreamError)
{
    SFakeDevice d = MakeInstrument("usb:1", 35);
    // Only the opening for a stream is refused; identification uses queryRefusal, so the device is
    // still added and can be matched.
    d.openRefusal = EOpenFailure::kOther;
    Plug(d);
    m_destination.Take();
    CEventLog port;
    std::unique_ptr<CStreamDuplex> s(m_factory->OpenStream(CDeviceFilter(35, 0), &port, 1, false));
    Pump();
    // Code 1 is "Unable to open device". The failure comes as an event and not as a null stream,
    // so callers have to check IsOpen as well.
    EXPECT_EQ(Log{"stream-error 0 1"}, port.Take());
    EXPECT_EQ(0, s->GetIndex());  // bound but not open
    EXPECT_FALSE(s->IsOpen());
}
