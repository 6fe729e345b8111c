// Every message class of the control, user-interface, instrument-control and MIDI
// extension protocols against frames computed independently (data/make_frames.py),
// and the worked examples byte for byte.
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tumo/Recorders.h"

using namespace TumoTest;
namespace C = Tumo::Protocol::Ctrl;
namespace U = Tumo::Protocol::UI;
namespace I = Tumo::Protocol::InstrCtrl;
namespace M = Tumo::Protocol::MIDIX;

namespace {

// Names and hex are read as pairs separated by white space, so the hex of a frame must be one
// unbroken token. A repeated name overwrites the earlier frame, which lowers the count compared in
// the test, and a last name without hex is dropped.
std::map<std::string, Bytes> LoadGoldens()
{
    std::map<std::string, Bytes> frames;
    std::istringstream in(VaskTest::ReadText(VaskTest::DataDir() / "frames.txt"));
    std::string name, hex;
    while (in >> name >> hex)
        frames[name] = FromHex(hex);
    return frames;
}

// The two functions hide the message type, so messages of unrelated classes can sit in one vector
// and go through one loop. Both take the link as an argument because a new one is made for each
// row.
struct SGoldenRow {
    std::string name;
    int32_t icVersion;
    std::function<Bytes(SLink&)> write;
    std::function<Bytes(const SLink&)> rewriteLast;  // the received message written again
};

// T is named by the caller, which lets a row pass a generic lambda as the setter. T also selects
// the protocol object of the link that the message is built on, and the recorder slot it is read
// back from. The setter is captured by copy, since the row outlives this call.
template <class T>
SGoldenRow Row(std::string name, std::function<void(T&)> set, int32_t icVersion = 3)
{
    return {std::move(name), icVersion,
            [set](SLink& l) {
                T msg(ProtocolFor<T>(l));
                set(msg);
                return WriteFrame(msg);
            },
            [](const SLink& l) {
                // If nothing of this type arrived, the result is an empty frame. That can't equal
                // a golden, so a lost message shows as a failed comparison and not as a read
                // through an empty value.
                const auto& last = LastOf<T>(l);
                return last ? WriteFrame(*last) : Bytes{};
            }};
}

// For messages written with their defaults, mostly those without fields.
template <class T>
SGoldenRow Row(std::string name)
{
    return Row<T>(std::move(name), [](T&) {});
}

std::vector<SGoldenRow> GoldenRows()
{
    return {
        Row<C::CQryVersion>("ctrl.QryVersion"),
        Row<C::CRpyVersion>("ctrl.RpyVersion",
                            [](auto& m) {
                                // The values differ from field to field and from byte to byte, so
                                // two swapped fields or a wrong byte order change the frame.
                                m.m_a = 1, m.m_b = 2, m.m_c = 0x0304, m.m_d = 5, m.m_e = 6;
                                m.m_f = 0x0708, m.m_g = 0x090A, m.m_h = 0x0B0C0D0E;
                            }),
        Row<C::CQryProtocol>("ctrl.QryProtocol"),
        Row<C::CRpyProtocol>("ctrl.RpyProtocol",
                             [](auto& m) {
                                 // An entry needs both its present flag and its version. The order
                                 // of these assignments has no effect on the frame.
                                 m.m_present[12] = m.m_present[6] = true;
                                 m.m_version[12] = 10, m.m_version[6] = 1;
                             }),
        Row<C::CReqReboot>("ctrl.ReqReboot", [](auto& m) { m.m_value = 0x85; }),
        Row<C::CReqBoot>("ctrl.ReqBoot", [](auto& m) { m.m_value = 0x01020304; }),
        Row<C::CQryVersionSpec>("ctrl.QryVersionSpec", [](auto& m) { m.m_value = 9; }),
        Row<C::CRpyVersionSpec>("ctrl.RpyVersionSpec",
                                [](auto& m) { m.m_kind = 2, m.m_first = 0x1234, m.m_second = 0xABCD; }),
        Row<C::CReqSetSerial>("ctrl.ReqSetSerial", [](auto& m) { m.m_serial = 0xDEADBEEF; }),
        Row<C::CAckSetSerial>("ctrl.AckSetSerial", [](auto& m) { m.m_result = 4; }),
        Row<U::CReqBegin>("ui.ReqBegin"),
        Row<U::CAckBegin>("ui.AckBegin", [](auto& m) { m.m_status = 5; }),
        Row<U::CReqEnd>("ui.ReqEnd"),
        Row<U::CAckEnd>("ui.AckEnd", [](auto& m) { m.m_status = 0; }),
        Row<U::CQryInfo>("ui.QryInfo"),
        Row<U::CRpyInfo>("ui.RpyInfo",
                         [](auto& m) {
                             m.m_status = 0, m.m_count = 2;
                             m.m_displays[0] = {1, 2, 3};
                             m.m_displays[1] = {4, 5, 6};
                         }),
        Row<U::CReqText>("ui.ReqText", [](auto& m) { m.m_display = 2, m.SetText("Hello", 5); }),
        Row<U::CReqProgress>("ui.ReqProgress", [](auto& m) { m.m_display = 1, m.m_style = 1, m.m_value = 77; }),
        Row<I::CReqSetInstr>("ic.ReqSetInstr", [](auto& m) { m.m_name.Set("Grand", 5); }),
        Row<I::CAckSetInstr>("ic.AckSetInstr", [](auto& m) { m.m_result = 0; }),
        Row<I::CQryGetInstr>("ic.QryGetInstr"),
        Row<I::CRpyGetInstr>("ic.RpyGetInstr", [](auto& m) { m.m_result = 0, m.m_name.Set("Piano 1", 7); }),
        Row<I::CReqSetInstrParam>("ic.ReqSetInstrParam", [](auto& m) { m.m_param = 0, m.m_value = 5; }),
        Row<I::CAckSetInstrParam>("ic.AckSetInstrParam", [](auto& m) { m.m_result = 0; }),
        Row<I::CQryGetInstrParam>("ic.QryGetInstrParam", [](auto& m) { m.m_param = 7; }),
        Row<I::CRpyGetInstrParam>("ic.RpyGetInstrParam", [](auto& m) { m.m_result = 0, m.m_value = -2; }),
        Row<I::CReqSetNoteParam>("ic.ReqSetNoteParam",
                                 [](auto& m) { m.m_note = 60, m.m_param = 1, m.m_value = 300; }),
        Row<I::CAckSetNoteParam>("ic.AckSetNoteParam", [](auto& m) { m.m_result = 1; }),
        Row<I::CQryGetNoteParam>("ic.QryGetNoteParam", [](auto& m) { m.m_note = 61, m.m_param = 0; }),
        Row<I::CRpyGetNoteParam>("ic.RpyGetNoteParam", [](auto& m) { m.m_result = 0, m.m_value = -7; }),
        Row<I::CReqSetNoteParamMap>("ic.ReqSetNoteParamMap",
                                    [](auto& m) {
                                        m.m_first = 1;
                                        // The values run from -100 at note 0 to 281 at note 127,
                                        // so both the sign and more than one byte per value are
                                        // put to the test.
                                        for (int i = 0; i < 128; ++i)
                                            m.m_values[i] = i * 3 - 100;
                                    }),
        Row<I::CAckSetNoteParamMap>("ic.AckSetNoteParamMap", [](auto& m) { m.m_result = 0; }),
        Row<I::CQryGetNoteParamMap>("ic.QryGetNoteParamMap", [](auto& m) { m.m_param = 1; }),
        Row<I::CRpyGetNoteParamMap>("ic.RpyGetNoteParamMap",
                                    [](auto& m) {
                                        m.m_first = 0;
                                        for (int i = 0; i < 128; ++i)
                                            m.m_values[i] = 1000 - i;
                                    }),
        Row<I::CReqStrokeEnable>("ic.ReqStrokeEnable", [](auto& m) { m.m_enable = true; }),
        Row<I::CAckStrokeEnable>("ic.AckStrokeEnable", [](auto& m) { m.m_result = 0; }),
        Row<I::CStroke>("ic.Stroke",
                        [](auto& m) {
                            m.m_kind = 1, m.m_second = 2, m.m_third = 3, m.m_word = 0x01020304;
                            m.m_value1 = -1, m.m_value2 = 2, m.m_value3 = -3, m.m_fourth = 9;
                        }),
        Row<I::CStroke>(
            "ic.Stroke.v2",
            [](auto& m) {
                // The same fields as in the row above, with the link at version 2. The pair shows
                // that the version of the protocol object, not the message, decides whether the
                // last field is written.
                m.m_kind = 1, m.m_second = 2, m.m_third = 3, m.m_word = 0x01020304;
                m.m_value1 = -1, m.m_value2 = 2, m.m_value3 = -3, m.m_fourth = 9;  // not on the wire at v2
            },
            2),
        Row<M::CReqUpstreamEnable>("midix.ReqUpstreamEnable", [](auto& m) { m.m_enable = true; }),
        Row<M::CAckUpstreamEnable>("midix.AckUpstreamEnable", [](auto& m) { m.m_result = 0; }),
        Row<M::CNoteOn>("midix.NoteOn", [](auto& m) { m.m_first = 0, m.m_note = 60, m.m_third = 100; }),
        Row<M::CReqNoteOn>("midix.ReqNoteOn", [](auto& m) { m.m_first = 1, m.m_note = 61, m.m_third = 101; }),
        Row<M::CAckNoteOn>("midix.AckNoteOn", [](auto& m) { m.m_result = 0; }),
        Row<M::CNoteOff>("midix.NoteOff", [](auto& m) { m.m_first = 0, m.m_note = 60, m.m_third = 0; }),
        Row<M::CReqNoteOff>("midix.ReqNoteOff", [](auto& m) { m.m_first = 2, m.m_note = 62, m.m_third = 3; }),
        Row<M::CAckNoteOff>("midix.AckNoteOff", [](auto& m) { m.m_result = 2; }),
    };
}

}  // namespace

TEST(ProtocolFrames, EveryMessageWritesItsGoldenAndReadsBack)
{
    const auto goldens = LoadGoldens();
    const auto rows = GoldenRows();
    // Equal counts, together with the lookup by name in the loop, catch a golden that no row
    // covers. A new message therefore needs both a row here and an entry in the data file.
    ASSERT_EQ(goldens.size(), rows.size());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(1u, goldens.count(row.name));
        const Bytes& golden = goldens.at(row.name);
        // A new link for each row keeps the handled count at one and makes sure the last message
        // comes from this row's frame.
        SLink link(row.icVersion);
        EXPECT_EQ(golden, row.write(link));
        // The stored golden is fed in, not the bytes just written, so an error shared by writer
        // and reader can't cancel itself out.
        EXPECT_EQ(0, link.port.Feed(golden));
        EXPECT_EQ(1u, link.Handled());
        // Every field read back: the received message writes the same frame again.
        EXPECT_EQ(golden, row.rewriteLast(link));
    }
}

TEST(ProtocolFrames, WorkedExamplesByteForByte)
{
    // Two links are needed because a message takes its version from the protocol object it was
    // built on: the stroke example carries 3 in its third word and the parameter example carries
    // 2.
    SLink link(3);
    SLink link2(2);
    U::CReqText text(link.ui);
    text.SetText("abc", 3);
    I::CReqStrokeEnable enable(link.ic);
    enable.m_enable = true;
    I::CReqSetInstrParam param(link2.ic);
    param.m_param = 0;
    param.m_value = 5;
    M::CReqUpstreamEnable upstream(link.midix);
    upstream.m_enable = true;
    C::CRpyProtocol reply(link.ctrl);
    reply.m_present[12] = reply.m_present[6] = true;
    reply.m_version[12] = 10;
    reply.m_version[6] = 1;
    const C::CQryProtocol query(link.ctrl);
    const U::CReqBegin begin(link.ui);
    // The table holds references, so the messages above are named locals that live until the loop
    // ends. The lengths can be checked by hand: the text frame has 16 header bytes, 3 single
    // bytes, a 4-byte text length, 3 characters and 2 of CRC, which is 28 or 0x1C.
    const struct {
        const char* name;
        const Tumo::Port::CMsgBase& msg;
        const char* hex;
    } cases[] = {
        {"control query", query, "00000012 00000007 00000000 00000002 6791"},
        // The writer lists protocols in ascending id order; the received example lists
        // 12 before 6 (read in ProtocolReplyYieldsOnlyTheListedProtocols).
        {"control reply", reply, "00000017 00000007 00000000 00000003 0206010C0A 3B18"},
        {"ui begin", begin, "00000012 00000006 00000001 00000000 06A1"},
        {"ui text", text, "0000001C 00000006 00000001 00000006 000000 00000003 616263 210C"},
        {"stroke enable v3", enable, "00000013 0000000A 00000003 00000010 01 C5CB"},
        {"instr param v2", param, "00000017 0000000A 00000002 00000004 00 00000005 A0D4"},
        {"upstream enable", upstream, "00000013 0000000D 00000000 00000000 01 14A2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reported count must equal the size of the frame, CRC included.
        uint32_t written = 0;
        const Bytes expected = FromHex(c.hex);
        EXPECT_EQ(expected, WriteFrame(c.msg, &written));
        EXPECT_EQ(expected.size(), written);
    }
}

TEST(ProtocolFrames, ProtocolReplyYieldsOnlyTheListedProtocols)
{
    SLink link;
    // The body reads as a count of 2, then id 12 with version 10, then id 6 with version 1. The
    // reader stores by id, so a list that isn't in ascending order is accepted.
    ASSERT_EQ(0, link.port.Feed(FromHex("00000017 00000007 00000000 00000003 020C0A0601 FDE2")));
    const auto& reply = link.ctrl.Last<C::CRpyProtocol>();
    ASSERT_TRUE(reply);
    for (int id = 0; id < 16; ++id) {
        EXPECT_EQ(id == 6 || id == 12, reply->m_present[id]) << id;
        // Ids missing from the list stay at version 0, so the present flag is what tells a
        // protocol with version 0 from one that isn't there.
        EXPECT_EQ(id == 12 ? 10 : id == 6 ? 1 : 0, reply->m_version[id]) << id;
    }
}

TEST(ProtocolFrames, NoteOnExampleAndRebootMask)
{
    SLink link;
    // Three 32-bit words follow the header: 0, 0x3C for note 60 and 0x64 for 100. The length is 16
    // + 12 + 2 = 30, or 0x1E.
    ASSERT_EQ(0, link.port.Feed(FromHex("0000001E 0000000D 00000000 00000002 00000000 0000003C 00000064 6B3A")));
    const auto& on = link.midix.Last<M::CNoteOn>();
    ASSERT_TRUE(on);
    EXPECT_EQ(60u, on->m_note);
    EXPECT_EQ(100u, on->m_third);

    C::CReqReboot reboot(link.ctrl);
    reboot.m_value = 0x85;
    // Index 16 is the first byte after the four header words. The value is cut to seven bits on
    // this framing too: 0x85 & 0x7F is 0x05.
    EXPECT_EQ(0x05, WriteFrame(reboot)[16]);
}

TEST(ProtocolFrames, DefaultsOfNewMessages)
{
    SLink link;
    // A new message isn't all zeros: result, status and parameter fields can start at other
    // values, such as 3 here. Code that wants to send 0 has to set it, and changing a default
    // changes what is sent for a field left alone.
    EXPECT_EQ(3, I::CAckSetInstr(link.ic).m_result);
    const I::CQryGetNoteParam query(link.ic);
    EXPECT_EQ(0, query.m_note);
    EXPECT_EQ(2, query.m_param);
    EXPECT_EQ(1u, M::CAckUpstreamEnable(link.midix).m_result);
    EXPECT_EQ(1u, U::CAckBegin(link.ui).m_status);
    const C::CRpyVersionSpec spec(link.ctrl);
    EXPECT_EQ(3, spec.m_kind);
    EXPECT_EQ(0xFFFF, spec.m_first);
    EXPECT_EQ(1, C::CRpyVersion(link.ctrl).m_e);
}
