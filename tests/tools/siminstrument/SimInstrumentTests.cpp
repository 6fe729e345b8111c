// The host's clients against the simulated instrument over the loopback port.
#include "kivo/protocol/ctrl/CtrlProtocol.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/protocol/instrctrl/InstrCtrl.h"
#include "kivo/protocol/midix/MIDIX.h"
#include "kivo/protocol/ui/UIProtocol.h"
#include "tests/support/SimTestUtil.h"
#include "tests/tumo/Recorders.h"

using namespace SimTest;
using namespace SimInstrument;

namespace {

// Keeps every result rather than the last one, so a comparison with the whole vector also catches
// a callback that comes twice.
class CCtrlListener : public Kivo::Protocol::Ctrl::ICtrlProtocol {
public:
    void OnFinished(int32_t result) override { m_results.push_back(result); }
    std::vector<int32_t> m_results;
};

// Writes the three kinds of callback into one list of strings, so a single comparison checks both
// their content and their order across kinds. Of the display data only the count is kept.
class CUIListener : public Kivo::Protocol::UI::IUIFinish {
public:
    void OnBeginFinished(int32_t f) override { m_calls.push_back("begin " + std::to_string(f)); }
    void OnEndFinished(int32_t f) override { m_calls.push_back("end " + std::to_string(f)); }
    void OnInfoFinished(int32_t f, uint32_t n, const Kivo::Protocol::UI::SDisplay*) override
    {
        m_calls.push_back("info " + std::to_string(f) + " " + std::to_string(n));
    }
    std::vector<std::string> m_calls;
};

// Results and events share one list, so a result that arrives after the event it should precede
// fails the comparison. A note-on for note 60 at 100 reads "event 0 60 100".
class CMIDIXListener : public Kivo::Protocol::MIDIX::IMIDIX {
public:
    void OnResult(int32_t code) override { m_calls.push_back("result " + std::to_string(code)); }
    void OnEvent(const Kivo::Protocol::MIDIX::CMIDIXEvent& e) override
    {
        m_calls.push_back("event " + std::to_string(e.GetKind()) + " " + std::to_string(e.GetNote()) + " " +
                          std::to_string(e.GetValue()));
    }
    std::vector<std::string> m_calls;
};

// Results and strokes go into the same list, which lets a test see whether a request made after a
// stroke brought a further result.
class CInstrListener : public Kivo::Protocol::InstrCtrl::IInstrCtrl {
public:
    void OnResult(int32_t code, const wxString& text) override
    {
        m_calls.push_back(std::to_string(code) + " " + text.ToStdString());
    }
    void OnStrokeEvent(const Kivo::Protocol::InstrCtrl::CStrokeEvent& e) override
    {
        m_calls.push_back("stroke " + std::to_string(e.GetKind()) + " " + std::to_string(e.GetFourth()));
    }
    std::vector<std::string> m_calls;
};

class SimLink : public CSimTest {};

// Only the protocol table is replaced; the rest of the identity keeps its defaults. The table is
// taken by value and moved on, so callers can pass a braced list.
SIdentity WithProtocols(std::vector<SProtocolEntry> protocols)
{
    SIdentity id;
    id.protocols = std::move(protocols);
    return id;
}

}  // namespace

TEST_F(SimLink, ConfiguredProtocolTableIsReadBack)
{
    for (const auto& table : {std::vector<SProtocolEntry>{{12, 10}, {6, 1}, {13, 0}},
                              std::vector<SProtocolEntry>{{10, 3}, {7, 0}, {12, 4}}}) {
        // Each table gets its own instrument, port and client, so nothing remembered from the
        // first reply can satisfy the checks of the second.
        CSimInstrument sim(WithProtocols(table));
        CLoopbackPort port(sim);
        sim.Plug();
        Pump();
        CCtrlListener listener;
        Kivo::Protocol::Ctrl::CCtrlProtocol client(port, &listener);
        ASSERT_EQ(0, client.QueryProtocols());
        Pump();
        EXPECT_EQ(std::vector<int32_t>{0}, listener.m_results);
        // Counting over all 16 ids catches a protocol reported without being configured; the loop
        // below catches a missing one. Entry 13 with version 0 shows that presence can't be
        // derived from a non-zero version.
        int present = 0;
        for (int id = 0; id < 16; ++id)
            present += client.HasProtocol(id) ? 1 : 0;
        EXPECT_EQ(static_cast<int>(table.size()), present);
        for (const auto& p : table) {
            EXPECT_TRUE(client.HasProtocol(p.id)) << p.id;
            EXPECT_EQ(p.version, client.GetProtocolVersion(p.id)) << p.id;
        }
    }
}

TEST_F(SimLink, LoopbackPostsEverythingInOrder)
{
    CPortWatcher watcher(m_port);
    m_port.RegisterProtocol(watcher);  // open already: told at once
    EXPECT_EQ(std::vector<std::string>{"open"}, watcher.m_events);
    CCtrlListener listener;
    Kivo::Protocol::Ctrl::CCtrlProtocol client(m_port, &listener);
    client.QueryProtocols();
    EXPECT_TRUE(m_sim.GetLog().empty());  // nothing travels from inside Send
    Pump();
    ASSERT_EQ(2u, m_sim.GetLog().size());
    EXPECT_FALSE(m_sim.GetLog()[0].toHost);
    // Four 32-bit words and two trailing bytes make 18 bytes, which is the 0x12 in the first word.
    EXPECT_EQ(TumoTest::FromHex("00000012 00000007 00000000 00000002 6791"), m_sim.GetLog()[0].frame);
    EXPECT_TRUE(m_sim.GetLog()[1].toHost);
    const TumoTest::Bytes& reply = m_sim.GetLog()[1].frame;
    ASSERT_EQ(25u, reply.size());
    // Of the 25 bytes, the 16 of the header and the last 2 are cut off, leaving 7: the count 3,
    // then id and version pairs 6:1, 12:10 and 13:0, in ascending order of id.
    EXPECT_EQ(TumoTest::FromHex("03 06 01 0C 0A 0D 00"), TumoTest::Bytes(reply.begin() + 16, reply.end() - 2));
    EXPECT_EQ(0xC000u, m_port.GetBufferSize());
    const Kivo::USB::SDeviceInfo info = m_port.GetDeviceInfo();
    EXPECT_EQ(kSimVendorId, info.GetVendorId());
    EXPECT_EQ(35, info.GetModelId());
    EXPECT_EQ(440, info.GetVersion());
    EXPECT_EQ("Simulated Instrument", info.GetProductName());

    m_sim.Unplug();
    Pump();
    EXPECT_EQ((std::vector<std::string>{"open", "close"}), watcher.m_events);
    // A send while unplugged fails at once and is reported, posted.
    uint8_t buffer[32];
    // The stream takes its size in bits, hence 8 * 32 = 256 for this buffer.
    Tumo::CBitStreamO s(buffer, 8 * sizeof buffer);
    Tumo::Protocol::Ctrl::CQryProtocol(client).Write(s);
    EXPECT_EQ(-1, watcher.Send(s));
    Pump();
    EXPECT_EQ("error 6 Send failed", watcher.m_events.back());
}

TEST_F(SimLink, UserInterfaceShowsInTheRecord)
{
    CUIListener listener;
    Kivo::Protocol::UI::CUIProtocol client(m_port, &listener);
    ASSERT_EQ(0u, client.QueryInfo());
    Pump();
    ASSERT_EQ(0u, client.Begin());
    Pump();
    // The three bytes at the end are the UTF-8 form of the euro sign, so the text has to survive
    // the trip with a character outside ASCII. Text, progress and end are queued without a pump
    // between them and rely on the port keeping their order.
    ASSERT_EQ(0u, client.Text(wxString::FromUTF8("Sending \xe2\x82\xac")));
    ASSERT_EQ(0u, client.Progress(42));
    ASSERT_EQ(0u, client.End());
    Pump();
    // Text and progress leave no entry here: only the info, begin and end requests are answered
    // through the listener. Their effect is therefore checked in the instrument's record below.
    EXPECT_EQ((std::vector<std::string>{"info 0 2", "begin 0", "end 0"}), listener.m_calls);
    const SUIRecord& r = m_sim.GetUIRecord();
    EXPECT_EQ(1, r.infos);
    EXPECT_EQ(1, r.begins);
    EXPECT_EQ(1, r.ends);
    EXPECT_EQ(wxString::FromUTF8("Sending \xe2\x82\xac"), r.lastText);
    EXPECT_EQ(0, r.lastTextDisplay);
    EXPECT_EQ(42, r.lastProgress);
    EXPECT_EQ(1, r.lastProgressStyle);  // display 0 announces a second value of 2
}

TEST_F(SimLink, UpstreamNotes)
{
    CMIDIXListener listener;
    Kivo::Protocol::MIDIX::CMIDIX client(m_port, &listener);
    // The refused note is dropped, not kept for later: the list compared below holds no second
    // note-on.
    EXPECT_FALSE(m_sim.SendNoteOn(60, 100));  // not enabled yet
    client.EnableUpstream(true);
    Pump();
    EXPECT_TRUE(m_sim.IsUpstreamEnabled());
    EXPECT_TRUE(m_sim.SendNoteOn(60, 100));
    EXPECT_TRUE(m_sim.SendNoteOff(60, 0));
    Pump();
    EXPECT_EQ((std::vector<std::string>{"result 0", "event 0 60 100", "event 1 60 0"}), listener.m_calls);
    m_sim.Unplug();
    Pump();
    // The unplug itself reaches the listener as an event of kind 2 with note and value zero,
    // although the instrument sent no note.
    EXPECT_EQ("event 2 0 0", listener.m_calls.back());
}

TEST_F(SimLink, StrokeNotifications)
{
    // The fixture's own instrument stays out of this test; a second one is built whose table holds
    // just protocol 10 at version 3.
    CSimInstrument sim(WithProtocols({{10, 3}}));
    CLoopbackPort port(sim);
    sim.Plug();
    Pump();
    CInstrListener listener;
    Kivo::Protocol::InstrCtrl::CInstrCtrl client(port, 3, &listener);
    EXPECT_EQ(Kivo::Protocol::InstrCtrl::kICIdle, client.GetState());
    client.SetStrokeEnable(true);
    Pump();
    // Four different values are sent, so fields that were swapped on the way would show in the
    // listener's "stroke 2 9".
    EXPECT_TRUE(sim.SendStroke(7, 1, 2, 9));
    Pump();
    client.SetInstrParam(12);
    Pump();
    EXPECT_EQ(12, sim.GetInstrCtrl()->GetInstrParam());
    // The one "0 Success" stands before the stroke and so belongs to the enable request. Setting
    // the parameter reports no result, which is why its arrival is read from the instrument
    // instead.
    EXPECT_EQ((std::vector<std::string>{"0 Success", "stroke 2 9"}), listener.m_calls);
    EXPECT_EQ(Kivo::Protocol::InstrCtrl::kICIdle, client.GetState());
}

TEST_F(SimLink, RebootIsAnUnplug)
{
    CPortWatcher watcher(m_port);
    m_port.RegisterProtocol(watcher);
    TumoTest::CCtrlRecorder control(&m_port);
    Tumo::Protocol::Ctrl::CReqReboot reboot(control);
    SimInstrument::Reply(reboot);
    Pump();
    // The first "open" comes from registering on a port that is already open; the reboot adds the
    // "close" and the second "open", both within one pump.
    EXPECT_EQ((std::vector<std::string>{"open", "close", "open"}), watcher.m_events);
}

TEST(SimIdentity, ProtocolLists)
{
    // On failure the output must be empty, as the zero counts show. Ids end at 15 and versions at
    // 255, so "16:1" and "3:256" are refused, while a trailing comma is accepted and adds no
    // entry.
    const struct {
        const char* text;
        bool ok;
        size_t count;
    } cases[] = {
        {"12:10,6:1,13:0", true, 3}, {"7:0", true, 1},   {"", false, 0},      {"12", false, 0},
        {"12:", false, 0},           {":3", false, 0},   {"16:1", false, 0},  {"12:x", false, 0},
        {"12:10,", true, 1},         {"1:2:3", false, 0}, {"-1:0", false, 0}, {"3:256", false, 0},
    };
    for (const auto& c : cases) {
        std::vector<SProtocolEntry> out;
        EXPECT_EQ(c.ok, ParseProtocols(c.text, out)) << c.text;
        EXPECT_EQ(c.count, out.size()) << c.text;
    }
    std::vector<SProtocolEntry> out;
    ASSERT_TRUE(ParseProtocols("12:10,6:1", out));
    // The parser keeps the order of the text: 6 stays second although it is the smaller id.
    EXPECT_EQ(6, out[1].id);
    EXPECT_EQ(1, out[1].version);
}

TEST_F(SimLink, DeviceRecordFilledFromTheReply)
{
    // What a port manager does with the answer: the identity, then the protocol part.
    CCtrlListener listener;
    Kivo::Protocol::Ctrl::CCtrlProtocol client(m_port, &listener);
    client.QueryProtocols();
    Pump();
    Kivo::USB::SDeviceInfo info = m_port.GetDeviceInfo();
    // All 16 ids are copied, absent ones too, so that an unlisted protocol ends up with version 0
    // in the record.
    for (int id = 0; id < 16; ++id) {
        info.SetHasProtocol(id, client.HasProtocol(id));
        info.SetProtocolVersion(id, client.GetProtocolVersion(id));
    }
    EXPECT_TRUE(info.HasProtocol(12));
    EXPECT_EQ(10, info.GetProtocolVersion(12));
    EXPECT_EQ(0, info.GetProtocolVersion(10));  // not listed
    EXPECT_TRUE(info.Matches(Kivo::USB::CDeviceFilter(35, 0)));
}
