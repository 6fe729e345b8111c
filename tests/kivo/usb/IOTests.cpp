// The I/O of one slot: reads, writes, their completions from another thread, and closing.
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "kivo/usb/DeviceInfo.h"
#include "tests/kivo/usb/fake/UsbTestUtil.h"
#include "tumo/port/PortUSBBase.h"

using namespace Kivo::USB;
using namespace FakeUsb;
using Log = std::vector<std::string>;

namespace {

// Each test starts with one instrument in slot 0 and its port open. Opening has already started a
// read, which the read and close tests build on.
class CSlotIOTest : public CManagerTest {
protected:
    void SetUp() override
    {
        Make();
        Plug(MakeInstrument("usb:1", 35));
        // Drops the events caused by plugging in, so the owner's log starts empty.
        m_owner.Take();
        m_man->OpenPort(0, &m_stream, true);
    }
    SFakeSlot& Fake() { return m_world->slots[0]; }
    // Gives {0, 0} when nothing was thrown, so a test that expects a failure code also fails if
    // the call succeeds. Other exception types pass through.
    SResult Thrown(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const XUSBException& e) {
            return e.GetResult();
        }
        return {0, 0};
    }

    CStreamRecorder m_stream;
};

}  // namespace

TEST_F(CSlotIOTest, WriteSizeLimit)
{
    const Bytes full(kTransferSize, 0x5A);
    // The sequence is shared by all managers, so a test that checks the numbers has to set its
    // starting point.
    CUSBMan::SetWriteSequence(0);
    EXPECT_EQ(0, m_man->WriteAsync(0, full.data(), kTransferSize, 9));
    EXPECT_EQ(kTransferSize, Fake().lastWrite.size());
    m_world->CompleteWrite(0);
    EXPECT_EQ(Log{"written 0/0 49152 tag 9 seq 0"}, m_stream.Take());
    // Emptied so that the check at the end can show that the oversized write never reached the
    // device.
    Fake().lastWrite.clear();
    const Bytes over(kTransferSize + 1, 0);
    // One byte over the limit of 49152 is refused with code 8.
    EXPECT_EQ((SResult{8, 0}), Thrown([&] { m_man->WriteAsync(0, over.data(), kTransferSize + 1, 9); }));
    EXPECT_TRUE(Fake().lastWrite.empty());
}

TEST_F(CSlotIOTest, SecondWriteWaitsForTheFirstAndSequencesWrap)
{
    const uint8_t byte = 1;
    // The last number before the wrap: this write gets 2147483645, the next gets 0, and
    // NextWriteSequence then gives 1.
    CUSBMan::SetWriteSequence(2147483645);
    EXPECT_EQ(2147483645, m_man->WriteAsync(0, &byte, 1, 1));
    int looks = 0;
    // The first write completes on another thread while the second waits.
    m_man->SetSleep([&](int ms) {
        ++looks;
        m_clock.Advance(ms);
        m_world->CompleteWrite(0);
    });
    EXPECT_EQ(0, m_man->WriteAsync(0, &byte, 1, 2));
    // The second write looked once, found the first still pending, and went on as soon as the
    // completion had come in.
    EXPECT_EQ(1, looks);
    m_world->CompleteWrite(0);
    EXPECT_EQ((Log{"written 0/0 1 tag 1 seq 2147483645", "written 0/0 1 tag 2 seq 0"}), m_stream.Take());
    EXPECT_EQ(1, CUSBMan::NextWriteSequence());
}

TEST_F(CSlotIOTest, WritesBehindOneThatNeverCompletes)
{
    const uint8_t byte = 1;
    m_man->WriteAsync(0, &byte, 1, 1);
    int looks = 0;
    // Never completes the write, but has to move the clock: the asynchronous wait below is limited
    // by time and would not end otherwise.
    m_man->SetSleep([&](int ms) {
        ++looks;
        m_clock.Advance(ms);
    });
    // The blocking write gives up after 100 looks and sends nothing.
    EXPECT_EQ(8, Thrown([&] { m_man->WriteSync(0, &byte, 1); }).code);
    EXPECT_EQ(100, looks);
    EXPECT_TRUE(Fake().syncWrites.empty());
    // The next asynchronous write gives up after 5000 ms of the clock.
    const int64_t start = m_clock.MonotonicMillis();
    EXPECT_EQ(8, Thrown([&] { m_man->WriteAsync(0, &byte, 1, 2); }).code);
    EXPECT_EQ(5000, m_clock.MonotonicMillis() - start);
}

TEST_F(CSlotIOTest, ReadsDeliverOneTransferAndRestartOnTheGuiThread)
{
    EXPECT_TRUE(Fake().readInFlight);
    // Opening the port started a read, so a second one is refused until the first has completed.
    EXPECT_EQ("Unable to start an async bulk read: A read already sent out",
              GetResultText(Thrown([&] { m_man->ReadAsync(0, Fake().readBuffer, kTransferSize); })).utf8_string());
    m_world->CompleteRead(0, {1, 2, 3});
    EXPECT_EQ(Log{"read 0/0 3"}, m_stream.Take());
    EXPECT_FALSE(Fake().readInFlight);  // the next read waits for the posted event
    Pump();
    // The data was delivered at once, but only the pumped event starts the next read, again for a
    // full transfer.
    EXPECT_TRUE(Fake().readInFlight);
    EXPECT_EQ(kTransferSize, Fake().readLength);
}

TEST_F(CSlotIOTest, FailedReadIsDeliveredAndEndsReading)
{
    m_world->FailRead(0, 71);
    // The stream gets the failure with the system error 71 and no data. Reading is not started
    // again after it, yet the port stays open.
    EXPECT_EQ(Log{"read 7/71 0"}, m_stream.Take());
    Pump();
    EXPECT_FALSE(Fake().readInFlight);
    EXPECT_TRUE(m_man->IsOpen(0));
}

TEST_F(CSlotIOTest, TransfersEndedByTheDeviceLeavingAreNotErrors)
{
    const uint8_t byte = 1;
    m_man->WriteAsync(0, &byte, 1, 1);
    m_world->FailRead(0, ENODEV);
    // The completion comes from a second thread, as a real one may; the join makes sure it has
    // been handled before the checks.
    std::thread([this] { m_world->sink->OnWriteComplete(0, {kWriteFailed, ENODEV}, 0); }).join();
    Pump();
    EXPECT_TRUE(m_stream.Take().empty());
    EXPECT_FALSE(Fake().readInFlight);
    // The write is over: the next one goes out at once.
    Fake().writeInFlight = false;
    // The sink was called directly above, so the fake's flag was cleared by hand; finding it set
    // again proves that this write was sent.
    m_man->WriteAsync(0, &byte, 1, 2);
    EXPECT_TRUE(Fake().writeInFlight);
}

TEST_F(CSlotIOTest, ClosingWithAReadInFlightWakesTheDevice)
{
    int looks = 0;
    m_man->SetSleep([&](int ms) {
        ++looks;
        m_clock.Advance(ms);
    });
    const int64_t start = m_clock.MonotonicMillis();
    m_man->ClosePort(0);
    ASSERT_EQ(1u, Fake().syncWrites.size());
    const Bytes& frame = Fake().syncWrites[0];
    // 16 bytes of header and a two-byte check sum. The 18 in the fourth byte is the length of the
    // whole frame, and the sum covers the first 16 bytes and is stored high byte first.
    ASSERT_EQ(18u, frame.size());
    EXPECT_EQ((Bytes{0, 0, 0, 18, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0}), Bytes(frame.begin(), frame.begin() + 16));
    const uint16_t crc = Tumo::Port::FrameCrc(frame.data(), 16);
    EXPECT_EQ(crc >> 8, frame[16]);
    EXPECT_EQ(crc & 0xFF, frame[17]);
    // The read never ends, so closing uses up all its looks: 100 at 5 ms each make the 500 ms
    // below. Then it closes anyway.
    EXPECT_EQ(100, looks);
    EXPECT_EQ(500, m_clock.MonotonicMillis() - start);
    EXPECT_FALSE(m_man->IsOpen(0));
    EXPECT_EQ(1, Fake().closes);
    // Completions that still come after closing are not delivered.
    m_world->CompleteRead(0, {1});
    EXPECT_TRUE(m_stream.Take().empty());
}

TEST_F(CSlotIOTest, ClosingBehindAWriteThatNeverCompletesEndsInVirtualTime)
{
    const uint8_t byte = 1;
    // Ends the read and, as no events are pumped, no new one starts. Only the write is left to
    // hold up the closing.
    m_world->CompleteRead(0, {1});
    m_man->WriteAsync(0, &byte, 1, 1);
    m_man->SetSleep([&](int ms) { m_clock.Advance(ms); });
    const int64_t start = m_clock.MonotonicMillis();
    m_man->ClosePort(0);
    EXPECT_EQ(5000, m_clock.MonotonicMillis() - start);
    EXPECT_FALSE(m_man->IsOpen(0));
    // After 5000 ms the pending transfer is cancelled, so a stuck write cannot keep the port open.
    EXPECT_GE(Fake().cancels, 1);
}

TEST_F(CSlotIOTest, NotificationsFollowTheSlotFlag)
{
    m_world->Notify(0, {1, 2, 3, 4});
    EXPECT_EQ(Log{"notify 0/0 4"}, m_stream.Take());
    EXPECT_EQ(1, Fake().notificationsStarted);
    // Model id 4 clears the flag: nothing is started or delivered.
    Plug(MakeInstrument("usb:2", 4));
    CStreamRecorder second;
    m_man->OpenPort(1, &second, true);
    // The second slot is opened like the first, so the difference comes from the model alone.
    EXPECT_EQ(0, m_world->slots[1].notificationsStarted);
    m_world->Notify(1, {1});
    EXPECT_TRUE(second.Take().empty());
}

TEST_F(CManagerTest, OpenRefusals)
{
    Make();
    SFakeDevice d = MakeInstrument("usb:1", 35);
    d.refusalError = 16;
    Plug(d);
    m_owner.Take();
    const struct {
        EOpenFailure refusal;
        SResult thrown;
        Log owner;
        bool inUse;
    } cases[] = {
        {EOpenFailure::kInUse, {2, 0}, {"device-error 0 2/16"}, true},
        {EOpenFailure::kNoPermission, {1, 16}, {"device-error 0 1/16"}, false},
        {EOpenFailure::kOther, {1, 16}, {}, false},
    };
    for (const auto& c : cases) {
        m_world->Find("usb:1")->openRefusal = c.refusal;
        // Removes the mark left by the first row, so each row's flag comes from its own attempt.
        m_man->ClearInUse();
        SResult thrown{0, 0};
        try {
            m_man->OpenPort(0, nullptr, true);
        } catch (const XUSBException& e) {
            thrown = e.GetResult();
        }
        EXPECT_EQ(c.thrown, thrown);
        EXPECT_EQ(c.owner, m_owner.Take());
        EXPECT_EQ(c.inUse, m_man->GetDeviceInfo(0)->IsInUse());
        EXPECT_FALSE(m_man->IsOpen(0));
    }
    // A read that cannot be started leaves the device closed.
    m_world->Find("usb:1")->openRefusal = EOpenFailure::kNone;
    // The device itself now opens, so the exception comes from the first read, and the port must
    // not be left half open.
    m_world->readStartFails = true;
    EXPECT_THROW(m_man->OpenPort(0, nullptr, true), XUSBException);
    EXPECT_FALSE(m_man->IsOpen(0));
}
