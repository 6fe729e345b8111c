// The USB port over the scripted backend: protocols told of open, close, frames, sends and
// errors; the owner's four events; reopening after another program held the device.
#include <gtest/gtest.h>

#include "kivo/port/PortUSB.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Factory.h"
#include "tests/kivo/usb/fake/UsbTestUtil.h"

using namespace Kivo::Port;
using namespace Kivo::USB;
using namespace FakeUsb;
using Log = std::vector<std::string>;

namespace {

// Writes down each callback as a line of text, so a test can compare what a protocol was told, and
// in what order, with a plain list of strings.
class CWatcher : public Tumo::Port::CProtocolBase {
public:
    CWatcher(Tumo::Port::CPortBase& port, int32_t id) : CProtocolBase(&port, 0), m_id(id) {}
    void Receive(Tumo::CBitStreamI&, const Tumo::Port::SMsgHeader& h) override
    {
        log.push_back("frame " + std::to_string(h.msgId));
    }
    void OnPortOpen() override { log.push_back("open"); }
    void OnPortClose() override { log.push_back("close"); }
    void OnPortError(const Tumo::Port::SPortError& e) override
    {
        log.push_back("error " + std::to_string(e.code) + "/" + std::to_string(e.systemError));
    }
    void OnSent(int32_t id) override { log.push_back("sent " + std::to_string(id)); }
    int32_t GetProtocolId() const override { return m_id; }
    // Sends an empty frame with this protocol's id.
    int32_t SendFrame(bool sync = false)
    {
        // The payload stays empty: the buffer only has to hold header and trailer, and its size is
        // handed to the stream as 64 * 8 = 512.
        uint8_t buffer[64] = {};
        Tumo::CBitStreamO s(buffer, sizeof buffer * 8);
        GetPort()->WriteHeader(*this, s, 3, nullptr);
        GetPort()->WriteTrailer(*this, s);
        // The two paths answer differently: Send gives the id of the queued write, or -1 when
        // there is no device, while SendSync gives a result code with 0 for success.
        return sync ? SendSync(s) : Send(s);
    }
    Log Take()
    {
        // Swapping with an empty local clears the log, so the next Take shows only what arrived
        // since this one.
        Log out;
        out.swap(log);
        return out;
    }
    Log log;

private:
    int32_t m_id;
};

class CPortEvents : public wxEvtHandler {
public:
    CPortEvents()
    {
        Bind(EVT_PORT_USB_OPENED, [this](CPortUSBEvent& e) { log.push_back("opened " + e.GetText().utf8_string()); });
        Bind(EVT_PORT_USB_CLOSED, [this](CPortUSBEvent&) { log.push_back("closed"); });
        Bind(EVT_PORT_USB_ERROR, [this](CPortUSBEvent& e) { log.push_back("error " + e.GetText().utf8_string()); });
        // This event has its own class because it carries a device index, which is appended to the
        // text, as in "Access denied 3".
        Bind(EVT_PORT_USB_ACCESS_DENIED, [this](CPortUSBEventEx& e) {
            log.push_back(e.GetText().utf8_string() + " " + std::to_string(e.GetDeviceIndex()));
        });
    }
    Log Take()
    {
        Log out;
        out.swap(log);
        return out;
    }
    Log log;
};

// Builds a whole incoming frame: a 16-byte header and a two-byte CRC, 18 in all, which is the
// length in the fourth byte. Protocol and message id each fill only the last byte of their field,
// so values above 255 would be cut off.
Bytes Frame(uint32_t protocol, uint32_t msgId)
{
    Bytes f{0, 0, 0, 18, 0, 0, 0, static_cast<uint8_t>(protocol), 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(msgId)};
    // The CRC covers the 16 header bytes, with the length already set to its final value, and is
    // appended high byte first.
    const uint16_t crc = Tumo::Port::FrameCrc(f.data(), 16);
    f.push_back(static_cast<uint8_t>(crc >> 8));
    f.push_back(static_cast<uint8_t>(crc));
    return f;
}

// The members are in dependency order. The port uses the factory and the owner, so both are
// declared before it and outlive it, and the clock is installed before a factory or port exists.
class CPortUSBTest : public testing::Test {
protected:
    CPortUSBTest() : m_world(std::make_shared<SFakeWorld>())
    {
        m_factory = std::make_unique<CFactory>(&m_owner, -1, std::make_unique<CFakeBackend>(m_world));
        // Waits inside the manager move the manual clock forward instead of blocking, so no test
        // spends real time on them.
        m_factory->GetManager().SetSleep([this](int ms) { m_clock.Advance(ms); });
    }
    ~CPortUSBTest() override
    {
        // The port goes first, while factory and owner are still alive; the pump then delivers
        // whatever is still queued before they go too.
        m_port.reset();
        Pump();
    }
    void Plug(const SFakeDevice& device)
    {
        m_world->devices.push_back(device);
        m_world->Changed();
        // A change of devices needs clock time as well as a pump before the tests look at its
        // effect; the removal in OpenFramesAndClose takes the same 250 ms.
        m_clock.Advance(250);
        Pump();
    }
    void MakePort(int32_t model = 35)
    {
        m_port = std::make_unique<CPortUSB>(*m_factory, CDeviceFilter(model, 0), &m_owner);
        Pump();
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    std::shared_ptr<SFakeWorld> m_world;
    CPortEvents m_owner;
    std::unique_ptr<CFactory> m_factory;
    std::unique_ptr<CPortUSB> m_port;
};

}  // namespace

TEST(PortUSBCodes, BothDirections)
{
    // Codes 1 to 32 are moved up by 12, so 7 becomes 19. The exception is 25, which shares 36 with
    // 24; 33 and -1 lie outside the range and give 45.
    const struct {
        int32_t usb;
        int32_t port;
    } forward[] = {{0, 0}, {1, 13}, {7, 19}, {23, 35}, {24, 36}, {25, 36}, {26, 38}, {32, 44}, {33, 45}, {-1, 45}};
    for (const auto& c : forward)
        EXPECT_EQ(c.port, UsbToPortCode(c.usb)) << c.usb;
    // Going back subtracts 12, but 37 gives 24 and not 25, so the mapping is not a round trip.
    // Port codes without a USB counterpart, such as 8, 12 and 45, give 34.
    const struct {
        int32_t port;
        int32_t usb;
    } back[] = {{0, 0}, {13, 1}, {19, 7}, {35, 23}, {36, 24}, {37, 24}, {38, 26}, {44, 32}, {8, 34}, {12, 34}, {45, 34}};
    for (const auto& c : back)
        EXPECT_EQ(c.usb, PortToUsbCode(c.port)) << c.port;
}

TEST_F(CPortUSBTest, ErrorTextsAreThoseOfTheUsbResult)
{
    MakePort();
    // The port turns its code back into the USB one and keeps the system error: 19 becomes 7, and
    // 37 becomes 24. Code 45 ends as 34, whose text is "Unknown result".
    EXPECT_EQ(GetResultText({7, 31}).utf8_string(), m_port->GetPortErrorText({19, 31}));
    EXPECT_EQ(GetResultText({24, 0}).utf8_string(), m_port->GetPortErrorText({37, 0}));
    EXPECT_EQ("Unknown result", m_port->GetPortErrorText({45, 0}));
}

TEST_F(CPortUSBTest, OpenFramesAndClose)
{
    SFakeDevice d = MakeInstrument("usb:1", 35);
    // The fake device answers with 0x100000, far above the 0xC000 expected below, so the cap
    // really comes into play.
    d.vendor[8] = Le(0x100000, 4);
    Plug(d);
    // The port is built here and not through MakePort, which pumps at once; that leaves room to
    // register a protocol before the queued opening is delivered.
    CWatcher early(*(m_port = std::make_unique<CPortUSB>(*m_factory, CDeviceFilter(35, 0), &m_owner)), 5);
    m_port->RegisterProtocol(early);
    EXPECT_TRUE(early.log.empty());  // the opening is still queued
    Pump();
    EXPECT_EQ(Log{"open"}, early.Take());
    EXPECT_EQ(Log{"opened Pelmar 88"}, m_owner.Take());
    EXPECT_TRUE(m_port->IsConnected());
    // The device's size is capped at what one transfer carries.
    EXPECT_EQ(0xC000u, m_port->GetBufferSize());
    // A protocol registered on a port that is already open is told so during the registration,
    // without a pump.
    CWatcher late(*m_port, 6);
    m_port->RegisterProtocol(late);
    EXPECT_EQ(Log{"open"}, late.Take());

    m_world->CompleteRead(0, Frame(5, 9));
    Pump();
    EXPECT_EQ(Log{"frame 9"}, early.Take());
    Bytes bad = Frame(5, 9);
    // Flipping one bit of the CRC is enough: the watcher gets error 2 and no frame, and the port
    // goes on reading.
    bad.back() ^= 1;
    m_world->CompleteRead(0, bad);
    Pump();
    EXPECT_EQ(Log{"error 2/0"}, early.Take());
    EXPECT_EQ(Log{"error Message CRC error"}, m_owner.Take());

    // The system error 71 passes through unchanged, while the USB code 7 reaches the protocol as
    // port code 19.
    m_world->FailRead(0, 71);
    Pump();
    EXPECT_EQ(Log{"error 19/71"}, early.Take());
    EXPECT_EQ(Log{"error " + GetResultText({7, 71}).utf8_string()}, m_owner.Take());

    m_world->Remove("usb:1");
    m_world->Changed();
    m_clock.Advance(250);
    Pump();
    EXPECT_EQ(Log{"close"}, early.Take());
    EXPECT_EQ(Log{"closed"}, m_owner.Take());
    // Both watchers are locals and die before the fixture destroys the port, so they are taken off
    // its list while they still exist.
    early.GetPort()->UnregisterProtocol(early);
    late.GetPort()->UnregisterProtocol(late);
}

TEST_F(CPortUSBTest, SendCompletionsGoToRegisteredProtocolsOnly)
{
    Plug(MakeInstrument("usb:1", 35));
    MakePort();
    CWatcher a(*m_port, 5), b(*m_port, 6);
    m_port->RegisterProtocol(a);
    m_port->RegisterProtocol(b);
    a.Take(), b.Take();
    // Sets the id of the next write, which makes the ids of the following sends predictable: 40,
    // then 41.
    CUSBMan::SetWriteSequence(40);
    EXPECT_EQ(40, a.SendFrame());
    m_world->CompleteWrite(0);
    Pump();
    EXPECT_EQ(Log{"sent 40"}, a.Take());
    EXPECT_EQ(41, b.SendFrame());
    // Write 41 is still pending here. Its completion arrives after the protocol has left and must
    // not be passed to it.
    m_port->UnregisterProtocol(b);
    m_world->CompleteWrite(0);
    Pump();
    EXPECT_TRUE(b.log.empty());
    // A synchronous send is finished when the call returns, so it needs no CompleteWrite and shows
    // up in syncWrites instead.
    EXPECT_EQ(0, a.SendFrame(true));
    EXPECT_EQ(1u, m_world->slots[0].syncWrites.size());
    m_port->UnregisterProtocol(a);
}

TEST_F(CPortUSBTest, SendsWithoutADevice)
{
    MakePort();  // a waiting stream: nothing to write to
    CWatcher a(*m_port, 5);
    m_port->RegisterProtocol(a);
    // Both ways of sending fail at once through their return value, and each also reports error 20
    // with system error 19 to the protocol and to the owner.
    EXPECT_EQ(-1, a.SendFrame());
    EXPECT_EQ(1, a.SendFrame(true));
    Pump();
    EXPECT_EQ((Log{"error 20/19", "error 20/19"}), a.Take());
    EXPECT_EQ(2u, m_owner.Take().size());
    m_port->UnregisterProtocol(a);
}

TEST_F(CPortUSBTest, InUseNoticesStartOneReopen)
{
    MakePort();
    // The port has no device yet, so a notice for index 3 concerns it. The notices come at 0 and
    // 300 ms, and the single report is read at 800 ms.
    m_factory->OnDeviceError(3, {2, 0});
    Pump();
    m_clock.Advance(300);
    m_factory->OnDeviceError(3, {2, 0});
    Pump();
    m_clock.Advance(499);
    EXPECT_TRUE(m_owner.log.empty());
    m_clock.Advance(1);
    Pump();
    // No device came: the reopen reports access denied with the last device index, once.
    EXPECT_EQ(Log{"Access denied 3"}, m_owner.Take());
    m_clock.Advance(5000);
    Pump();
    EXPECT_TRUE(m_owner.log.empty());
}

TEST_F(CPortUSBTest, InUseNoticeWhileOpen)
{
    Plug(MakeInstrument("usb:1", 35));
    MakePort();
    m_owner.Take();
    // Counted after the port has opened, so a later difference can only come from the notices
    // below.
    const size_t timers = m_clock.RunningTimers();
    // Another slot is none of the port's business; it passes on.
    m_factory->OnDeviceError(4, {2, 0});
    Pump();
    EXPECT_EQ(timers, m_clock.RunningTimers());
    // Index 255 names no particular slot, so it concerns the port although its device sits in slot
    // 0; one timer is started.
    m_factory->OnDeviceError(255, {2, 0});
    Pump();
    EXPECT_EQ(timers + 1, m_clock.RunningTimers());
    m_clock.Advance(500);
    Pump();
    EXPECT_TRUE(m_owner.log.empty());  // still open: nothing to do
    EXPECT_TRUE(m_port->IsConnected());
}

TEST_F(CPortUSBTest, OpenNextDeviceClosesTheOldOneFirst)
{
    Plug(MakeInstrument("usb:1", 35));
    Plug(MakeInstrument("usb:2", 35));
    MakePort();
    CWatcher a(*m_port, 5);
    m_port->RegisterProtocol(a);
    EXPECT_EQ(Log{"open"}, a.Take());
    EXPECT_EQ(0, m_port->GetDeviceInfo().GetDeviceIndex());
    // The close is reported inside the call, but the opening of the next device is queued and
    // needs the pump.
    EXPECT_TRUE(m_port->OpenNextDevice());
    EXPECT_EQ(Log{"close"}, a.Take());
    Pump();
    EXPECT_EQ(Log{"open"}, a.Take());
    EXPECT_EQ(1, m_port->GetDeviceInfo().GetDeviceIndex());
    // Slot 0 remains marked as in use after the port has moved on to slot 1.
    EXPECT_TRUE(m_factory->GetDeviceInfo(0)->IsInUse());
    m_port->UnregisterProtocol(a);
}

TEST_F(CPortUSBTest, PlaceholderNeverOpens)
{
    Plug(MakeInstrument("usb:1", 35));
    // Without a filter the port matches nothing, even with a suitable instrument plugged in; 255
    // is the device index it reports while it has none.
    CPortUSB placeholder(*m_factory, &m_owner);
    EXPECT_FALSE(placeholder.IsConnected());
    EXPECT_EQ(255, placeholder.GetDeviceInfo().GetDeviceIndex());
    EXPECT_FALSE(placeholder.OpenNextDevice());
    EXPECT_EQ(0u, placeholder.GetBufferSize());
}
