// Checking and routing of received frames by the USB and MIDI framings, the
// protocol table, broadcasts and error texts.
#include <gtest/gtest.h>

#include "tests/tumo/Recorders.h"
#include "tumo/port/PortMIDIBase.h"

using namespace TumoTest;
using Tumo::Port::FrameCrc;

namespace {

// Four big-endian 32-bit words come first: length 0x12, protocol 7, version 0 and message 2. The
// 16-bit CRC follows. The length counts the whole frame, CRC included: 16 + 2 = 18.
const char* const kQuery = "00000012 00000007 00000000 00000002 6791";

// A frame with the given header words and body and a correct CRC.
Bytes MakeFrame(uint32_t length, uint32_t proto, uint32_t version, uint32_t msg, const Bytes& body = {})
{
    // The length is written as the caller gives it and isn't worked out from the body, so a caller
    // with a body must pass 18 plus its size, such as 21 for three bytes.
    Bytes f;
    for (uint32_t w : {length, proto, version, msg})
        for (int sh = 24; sh >= 0; sh -= 8)
            f.push_back(static_cast<uint8_t>(w >> sh));
    f.insert(f.end(), body.begin(), body.end());
    // The CRC covers header and body, so it has to be taken before its own two bytes are appended,
    // high byte first.
    const uint16_t crc = FrameCrc(f.data(), static_cast<uint32_t>(f.size()));
    f.push_back(static_cast<uint8_t>(crc >> 8));
    f.push_back(static_cast<uint8_t>(crc));
    return f;
}

// Counts every call a protocol gets.
class CCountingProtocol : public Tumo::Port::CProtocolBase {
public:
    // The protocol has no port of its own, which is enough here because it only receives. The id
    // is a parameter so that one class can fill different places in the table, or ask for one
    // outside it.
    CCountingProtocol(int32_t id, int32_t version) : CProtocolBase(nullptr, version), m_id(id) {}
    void Receive(Tumo::CBitStreamI&, const Tumo::Port::SMsgHeader& h) override
    {
        // The payload is left unread in the stream; the tests look at the header copy and the
        // counters.
        ++m_frames;
        m_header = h;
    }
    void OnPortOpen() override { ++m_opens; }
    void OnPortClose() override { ++m_closes; }
    void OnPortError(const Tumo::Port::SPortError& e) override { m_lastError = e.code; }
    int32_t GetProtocolId() const override { return m_id; }

    int32_t m_id;
    int m_frames = 0, m_opens = 0, m_closes = 0, m_lastError = 0;
    Tumo::Port::SMsgHeader m_header;
};

}  // namespace

TEST(UsbFraming, ReceiveTable)
{
    Bytes flipped = FromHex(kQuery);
    flipped[15] ^= 0x01;  // message id 2 -> 3
    Bytes longer = FromHex(kQuery);
    // This edit spoils the CRC as well, yet the expected code is 3 and not 2: the length is
    // compared with the transfer size before the CRC is checked.
    longer[3] = 19;
    const struct {
        const char* name;
        Bytes frame;
        int32_t code;
    } cases[] = {
        {"valid query", FromHex(kQuery), 0},
        {"length field 19 in 18 bytes", longer, 3},
        {"message id bit flipped", flipped, 2},
        {"protocol id 16", MakeFrame(18, 16, 0, 2), 4},
        {"protocol id 0xFFFFFFFF", MakeFrame(18, 0xFFFFFFFF, 0, 2), 4},
        {"unregistered protocol 9", MakeFrame(18, 9, 0, 2), 0},
        {"length covered by the CRC", [] {
             Bytes f = MakeFrame(18, 7, 0, 2);
             f[3] = 0x13;  // patched after the CRC: the frame no longer matches it
             f.push_back(0);
             return f;
         }(), 2},
    };
    // Ids 0 to 15 have a place in the table. An id of 16 or above is refused with 4, whereas 9 is
    // in range but unregistered, so its frame is accepted with 0 and reaches no recorder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SLink link;
        EXPECT_EQ(c.code, link.port.Feed(c.frame));
        // A zero code alone doesn't mean delivery, since the unregistered protocol also gives 0.
        // The name picks out the one case that must be handled.
        EXPECT_EQ(c.code == 0 && std::string(c.name) == "valid query" ? 1u : 0u, link.Handled());
    }
}

TEST(UsbFraming, TransfersShorterThanAFrameAreSizeErrors)
{
    // Every length 0..17, with a length field that matches where there is one: nothing
    // is read outside the transfer (the sanitizers watch) and nothing is delivered.
    for (uint32_t n = 0; n < Tumo::Port::kUsbMinFrame; ++n) {
        SCOPED_TRACE(n);
        Bytes f(n, 0);
        // Below four bytes there is no whole length word to fill in. From four on the field agrees
        // with the transfer, so the refusal comes from the frame being too short and not from a
        // mismatch.
        if (n >= 4)
            f[3] = static_cast<uint8_t>(n);
        SLink link;
        // The bytes live in their own exact-size heap block, so any overread is reported.
        auto* exact = new uint8_t[n == 0 ? 1 : n];
        std::copy(f.begin(), f.end(), exact);
        Tumo::CBitStreamI s(exact, 8 * n);
        EXPECT_EQ(3, link.port.Receive(s));
        delete[] exact;
        EXPECT_EQ(0u, link.Handled());
    }
}

TEST(UsbFraming, HeaderRecordOfTheDeliveredFrame)
{
    CCapturePort port;
    CCountingProtocol p(5, 1);
    port.RegisterProtocol(p);
    // The frame is 16 header bytes, 3 of body and 2 of CRC, which makes 21, and the payload length
    // comes out as 21 - 18 = 3. Version 44 differs from the protocol's own version 1: the frame is
    // still delivered, and the header reports the sender's number.
    ASSERT_EQ(0, port.Feed(MakeFrame(21, 5, 44, 77, {1, 2, 3})));
    EXPECT_EQ(1, p.m_frames);
    EXPECT_EQ(5, p.m_header.protocolId);
    EXPECT_EQ(44, p.m_header.version);
    EXPECT_EQ(77, p.m_header.msgId);
    EXPECT_FALSE(p.m_header.sysEx);
    EXPECT_EQ(3, p.m_header.payloadLength);
}

TEST(PortTable, RegistrationReplacesAndUnregisteringLeavesTheDummy)
{
    CCapturePort port;
    CCountingProtocol first(9, 1), second(9, 2), other(4, 3);
    EXPECT_FALSE(port.HasProtocol(9));
    EXPECT_EQ(9, port.RegisterProtocol(first));
    // Registering under an id already in use succeeds and takes the place over. From here the
    // version query and incoming frames go to the second object, and the first gets nothing.
    EXPECT_EQ(9, port.RegisterProtocol(second));
    EXPECT_TRUE(port.IsRegistered(second));
    EXPECT_FALSE(port.IsRegistered(first));
    EXPECT_EQ(2, port.GetProtocolVersion(9));
    ASSERT_EQ(0, port.Feed(MakeFrame(18, 9, 0, 1)));
    EXPECT_EQ(0, first.m_frames);
    EXPECT_EQ(1, second.m_frames);

    // Unregistering compares the object and not just its id, so a protocol that was replaced
    // earlier can't remove its successor.
    port.UnregisterProtocol(first);  // not the registered one: no change
    EXPECT_TRUE(port.HasProtocol(9));
    port.UnregisterProtocol(second);
    EXPECT_FALSE(port.HasProtocol(9));
    // A free place refers to the shared dummy, so GetProtocol gives a usable object even when
    // HasProtocol is false.
    EXPECT_EQ(&Tumo::Port::CProtocolDummy::Get(), &port.GetProtocol(9));

    CCountingProtocol outOfRange(16, 0);
    EXPECT_EQ(-1, port.RegisterProtocol(outOfRange));
    EXPECT_FALSE(port.IsRegistered(outOfRange));

    port.RegisterProtocol(other);
    port.BroadcastOpen();
    port.BroadcastError({13, 5});
    port.BroadcastClose();
    EXPECT_EQ(1, other.m_opens);
    EXPECT_EQ(1, other.m_closes);
    EXPECT_EQ(13, other.m_lastError);
}

TEST(PortTable, ErrorTexts)
{
    CCapturePort port;
    // The codes start at 1, so code n has its text at index n - 1. Codes 2, 3 and 4 are the ones
    // the receive tests expect for CRC, size and protocol id errors.
    const char* const texts[] = {"Port failure", "Message CRC error", "Buffer size error", "Unknown protocol",
                                 "Unregistered protocol", "Send failed", "Unknown message"};
    for (int code = 1; code <= 7; ++code)
        EXPECT_EQ(texts[code - 1], port.GetErrorText({code, 0}));
    // Code 13 lies beyond the seven common texts, so the answer is built from the number.
    EXPECT_EQ("port code 13", port.GetErrorText({13, 0}));
}

namespace {

// A port for the receiving side alone: both send methods report success without sending anything.
// Feed passes its bytes straight to Receive, with the stream length given in bits.
class CMidiPort : public Tumo::Port::CPortMIDIBase {
public:
    using CPortMIDIBase::CPortMIDIBase;
    int32_t SendSync(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return 0; }
    int32_t Send(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return 0; }
    std::string GetPortErrorText(const Tumo::Port::SPortError&) const override { return {}; }
    int32_t Feed(const Bytes& bytes)
    {
        Tumo::CBitStreamI s(bytes.data(), static_cast<uint32_t>(8 * bytes.size()));
        return Receive(s);
    }
};

Bytes MidiFrame(uint8_t device, uint8_t proto, const Bytes& body = {})
{
    // Seven header bytes, the body, one check byte and the closing 0xF7 make at least nine bytes.
    // Body bytes must stay below 0x80, because a set top bit marks a status byte inside a SysEx
    // message.
    Bytes f = {0xF0, Tumo::Port::kMidiManufacturerId, 0x7F, device, proto, 0, 2};
    for (uint8_t b : body)
        f.push_back(b);
    // One data byte has room for seven bits, so the top seven of the 16-bit CRC are kept: 16 - 9 =
    // 7. The opening 0xF0 is part of the sum and the closing 0xF7 is not.
    f.push_back(static_cast<uint8_t>((FrameCrc(f.data(), static_cast<uint32_t>(f.size())) >> 9) & 0x7F));
    f.push_back(0xF7);
    return f;
}

}  // namespace

TEST(MidiFraming, DeviceAddressing)
{
    // 127 matches on either side: a port with that number accepts frames for any device here, and
    // a frame sent to it is accepted by any port here. Otherwise the numbers must be equal, so 3
    // refuses 5 with code 48.
    const struct {
        uint8_t own;
        uint8_t addressed;
        int32_t code;
    } cases[] = {{3, 5, 48}, {127, 5, 0}, {3, 127, 0}, {127, 127, 0}, {5, 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.own) << " <- " << int(c.addressed));
        CMidiPort port(c.own);
        CCountingProtocol p(7, 0);
        port.RegisterProtocol(p);
        EXPECT_EQ(c.code, port.Feed(MidiFrame(c.addressed, 7)));
        EXPECT_EQ(c.code == 0 ? 1 : 0, p.m_frames);
    }
}

TEST(MidiFraming, ReceiveChecks)
{
    Bytes badCrc = MidiFrame(127, 7);
    badCrc[6] ^= 1;
    Bytes other = MidiFrame(127, 7);
    // A foreign manufacturer id gives its own code, 47, although the check byte was computed
    // before this change: the id is tested ahead of the CRC.
    other[1] = 0x41;
    for (uint32_t n = 0; n < 9; ++n) {
        CMidiPort port;
        auto* exact = new uint8_t[n == 0 ? 1 : n];
        std::fill(exact, exact + (n == 0 ? 1 : n), 0);
        Tumo::CBitStreamI s(exact, 8 * n);
        EXPECT_EQ(3, port.Receive(s)) << n;
        delete[] exact;
    }
    CMidiPort port;
    CCountingProtocol p(7, 0);
    port.RegisterProtocol(p);
    EXPECT_EQ(47, port.Feed(other));
    EXPECT_EQ(2, port.Feed(badCrc));
    EXPECT_EQ(4, port.Feed(MidiFrame(127, 16)));
    EXPECT_EQ(0, p.m_frames);
    EXPECT_EQ(0, port.Feed(MidiFrame(127, 7, {1, 2})));
    EXPECT_TRUE(p.m_header.sysEx);
    EXPECT_EQ(2, p.m_header.payloadLength);
}

TEST(MidiFraming, ControlMessagesUsePackedFields)
{
    CMidiPort port;
    CCtrlRecorder ctrl(&port);
    port.RegisterProtocol(ctrl);
    // The message is bound to a protocol on a MIDI port, and that binding alone selects the SysEx
    // framing and the 7-bit fields. The same class written through a USB port uses plain bytes and
    // words.
    Tumo::Protocol::Ctrl::CRpyVersion msg(ctrl);
    msg.m_a = 0xFF, msg.m_b = 2, msg.m_c = 0x1234, msg.m_d = 0x85, msg.m_e = 6;
    msg.m_f = 0xFFFF, msg.m_g = 7, msg.m_h = 0x12345678;
    const Bytes frame = WriteFrame(msg);
    // 7 header bytes, 4 masked bytes, three 3-byte fields, one 5-byte field, 2 trailer bytes.
    ASSERT_EQ(7u + 4 + 9 + 5 + 2, frame.size());
    EXPECT_EQ(0x7F, frame[7]);  // 0xFF masked to 7 bits
    EXPECT_EQ((Bytes{0x09, 0x0D, 0x00}), Bytes(frame.begin() + 9, frame.begin() + 12));
    for (uint8_t b : Bytes(frame.begin() + 1, frame.end() - 1))
        EXPECT_EQ(0, b & 0x80);
    ASSERT_EQ(0, port.Feed(frame));
    const auto& got = ctrl.Last<Tumo::Protocol::Ctrl::CRpyVersion>();
    ASSERT_TRUE(got);
    EXPECT_EQ(0x7F, got->m_a);
    EXPECT_EQ(0x1234, got->m_c);
    // Byte fields lose their top bit for good, 0x85 coming back as 0x05, whereas the packed 16-
    // and 32-bit fields come back whole.
    EXPECT_EQ(0x05, got->m_d);
    EXPECT_EQ(0xFFFF, got->m_f);
    EXPECT_EQ(7, got->m_g);
    EXPECT_EQ(0x12345678u, got->m_h);
}
