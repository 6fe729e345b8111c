// The instrument-control client: requests, acknowledgements, strokes, port events.
#include "kivo/protocol/instrctrl/InstrCtrl.h"
#include "tests/kivo/protocol/ClientTestUtil.h"

using namespace ClientTest;
using namespace Kivo::Protocol::InstrCtrl;

namespace {

// Turns each callback into a value that can be compared: results become the code and its text, and
// strokes become kind * 100 + fourth byte, so 209 is kind 2 with 9. The fourth byte must stay
// below 100 for this to be unambiguous.
class CInstrCtrlListener : public IInstrCtrl {
public:
    void OnResult(int32_t code, const wxString& text) override
    {
        m_results.push_back(std::to_string(code) + " " + text.ToStdString());
    }
    void OnStrokeEvent(const CStrokeEvent& e) override { m_strokes.push_back(e.GetKind() * 100 + e.GetFourth()); }
    std::vector<std::string> m_results;
    std::vector<int> m_strokes;
};

// Keeps the stroke events posted to it.
class CStrokeTarget : public wxEvtHandler {
public:
    // The events are copied, since a posted event is destroyed once it has been handled.
    CStrokeTarget() { Bind(EVT_INSTRCTRL_STROKE, [this](CStrokeEvent& e) { m_events.push_back(e); }); }
    std::vector<CStrokeEvent> m_events;
};

// The 7 comes back as GetThird and the bytes 0, 0, 1, 2 as the big-endian GetWord, 0x102. The body
// is 19 bytes long, or 20 with the fourth byte that version 3 adds.
Bytes StrokeBody(uint8_t kind, uint8_t fourth, bool withFourth)
{
    Bytes body = {kind, 0, 7, 0, 0, 1, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    if (withFourth)
        body.push_back(fourth);
    return body;
}

class InstrCtrl : public CClientTest {
protected:
    CInstrCtrlListener m_listener;
};

}  // namespace

TEST_F(InstrCtrl, RequestFrames)
{
    CInstrCtrl three(m_port, 3, &m_listener);
    three.SetStrokeEnable(true);
    EXPECT_EQ(kICWaitStrokeEnable, three.GetState());
    CInstrCtrl two(m_port, 2, &m_listener);  // replaces the first in the port's table
    two.SetInstrParam(5);
    EXPECT_EQ(kICWaitInstrParam, two.GetState());
    ASSERT_EQ(2u, m_port.m_sent.size());
    // The first word is the length of the whole frame, itself included: 16 bytes of header, 1 of
    // body and 2 at the end make 19, or 0x13. Protocol 10, the client's version and the message id
    // follow, all big-endian.
    EXPECT_EQ(FromHex("00000013 0000000A 00000003 00000010 01 C5CB"), m_port.m_sent[0]);
    EXPECT_EQ(FromHex("00000017 0000000A 00000002 00000004 00 00000005 A0D4"), m_port.m_sent[1]);
    EXPECT_TRUE(IsVersionSupported(2));
    EXPECT_TRUE(IsVersionSupported(3));
    EXPECT_FALSE(IsVersionSupported(4));
}

TEST_F(InstrCtrl, NoteParametersWaitForAnOpenPort)
{
    CInstrCtrl client(m_port, 3, &m_listener);
    int32_t map[128] = {};
    // Calls made before the port opens are dropped, not queued: the three frames counted below all
    // come from the calls after BroadcastOpen.
    client.SetNoteParam0(60, 1);
    client.SetNoteParamMap1(map);
    EXPECT_TRUE(m_port.m_sent.empty());
    m_port.BroadcastOpen();
    client.SetNoteParam0(60, 1);
    client.SetNoteParam1(61, -1);
    client.SetNoteParamMap0(map);
    ASSERT_EQ(3u, m_port.m_sent.size());
    EXPECT_EQ(24u, m_port.m_sent[0].size());
    // The header takes 16 bytes, so index 17 is the second byte of the body.
    EXPECT_EQ(1, m_port.m_sent[1][17]);  // parameter 1
    // 16 bytes of header, 1 byte, 128 entries of 4 bytes and 2 closing bytes make 531.
    EXPECT_EQ(531u, m_port.m_sent[2].size());
    // Note parameters are not acknowledged, so they start neither a wait nor a timer.
    EXPECT_EQ(kICIdle, client.GetState());
    EXPECT_FALSE(client.IsTimeoutRunning());
}

TEST_F(InstrCtrl, StrokeAcknowledgements)
{
    const struct {
        uint8_t result;
        const char* report;
    } cases[] = {{0, "0 Success"}, {3, "3 StrokePlayedEnable failed"}};
    for (const auto& c : cases) {
        CInstrCtrlListener listener;
        CInstrCtrl client(m_port, 3, &listener);
        client.SetStrokeEnable(true);
        ASSERT_EQ(0, m_port.Feed(Frame(10, 3, 17, {c.result})));
        EXPECT_EQ(std::vector<std::string>{c.report}, listener.m_results);
        // A refusal ends the wait just as a success does, so the client can take the next request.
        EXPECT_EQ(kICIdle, client.GetState());
        EXPECT_FALSE(client.IsTimeoutRunning());
        // A duplicate finds nothing outstanding.
        ASSERT_EQ(0, m_port.Feed(Frame(10, 3, 17, {c.result})));
        EXPECT_EQ(1u, listener.m_results.size());
    }
}

TEST_F(InstrCtrl, AcknowledgementsOnlyCompleteTheirOwnRequest)
{
    CInstrCtrl client(m_port, 3, &m_listener);
    m_port.BroadcastOpen();
    ASSERT_EQ(0, m_port.Feed(Frame(10, 3, 17, {0})));  // nothing outstanding
    client.SetInstrParam(1);
    // Message 17 acknowledges the stroke request; the parameter request, message 4, is answered by
    // 5. The wrong one must leave both the state and the timer alone, and the expiry below proves
    // that the timer was still running.
    ASSERT_EQ(0, m_port.Feed(Frame(10, 3, 17, {0})));  // answers another request
    EXPECT_EQ(kICWaitInstrParam, client.GetState());
    EXPECT_TRUE(m_listener.m_results.empty());
    Expire();
    EXPECT_EQ(std::vector<std::string>{"8 Timeout: No reply from synth"}, m_listener.m_results);
    EXPECT_EQ(kICTimedOut, client.GetState());
    ASSERT_EQ(0, m_port.Feed(Frame(10, 3, 5, {0})));  // late, after the time-out
    EXPECT_EQ(kICTimedOut, client.GetState());
}

TEST_F(InstrCtrl, TimeoutWithoutListener)
{
    CStrokeTarget target;
    CInstrCtrl client(m_port, 3, &target);
    m_port.BroadcastOpen();
    client.SetStrokeEnable(false);
    Expire();
    // Without a listener the time-out does not move the client to kICTimedOut, yet the wait is
    // over: the acknowledgement that follows no longer brings it to idle.
    EXPECT_EQ(kICWaitStrokeEnable, client.GetState());
    ASSERT_EQ(0, m_port.Feed(Frame(10, 3, 17, {0})));  // after the time-out: ignored
    EXPECT_EQ(kICWaitStrokeEnable, client.GetState());
}

TEST_F(InstrCtrl, StrokeEvents)
{
    // Kind bytes 0 and 1 are kept, and 7 is reported as 2. The fourth byte counts only for a
    // version-3 client: one of version 2 reports 0 for it even when the frame carries a 9.
    const struct {
        int32_t version;
        uint32_t header;
        uint8_t kind;
        bool withFourth;
        int expected;  // kind * 100 + fourth byte
    } cases[] = {
        {3, 3, 0, true, 9}, {3, 3, 1, true, 109}, {3, 3, 7, true, 209},
        {2, 3, 1, true, 100},  // a version-3 frame read by a version-2 client
        {2, 2, 7, false, 200},
    };
    for (const auto& c : cases) {
        CInstrCtrlListener listener;
        CStrokeTarget target;
        CInstrCtrl withListener(m_port, c.version, &listener);
        ASSERT_EQ(0, m_port.Feed(Frame(10, c.header, 256, StrokeBody(c.kind, 9, c.withFourth))));
        EXPECT_EQ(std::vector<int>{c.expected}, listener.m_strokes);
        // Takes the place of withListener in the port's table, so the second frame goes to the
        // target.
        CInstrCtrl withTarget(m_port, c.version, &target);
        ASSERT_EQ(0, m_port.Feed(Frame(10, c.header, 256, StrokeBody(c.kind, 9, c.withFourth))));
        EXPECT_TRUE(target.m_events.empty());  // posted, not processed at once
        RunPending();
        ASSERT_EQ(1u, target.m_events.size());
        EXPECT_EQ(c.expected / 100, target.m_events[0].GetKind());
        EXPECT_EQ(0, target.m_events[0].GetClosed());
        EXPECT_EQ(0x102, target.m_events[0].GetWord());
        EXPECT_EQ(7, target.m_events[0].GetThird());
    }
}

TEST_F(InstrCtrl, PortEvents)
{
    CStrokeTarget target;
    {
        CInstrCtrl client(m_port, 3, &target);
        m_port.BroadcastOpen();
        EXPECT_EQ(kICIdle, client.GetState());
        m_port.BroadcastClose();
        EXPECT_EQ(kICPortClosed, client.GetState());
        RunPending();
        // Only the close posts an event; the open before it leaves none. The close is recognised
        // by GetClosed, and its other fields hold fixed fillers instead of stroke data.
        ASSERT_EQ(1u, target.m_events.size());
        const CStrokeEvent& e = target.m_events[0];
        EXPECT_EQ(1, e.GetKind());
        EXPECT_EQ(1, e.GetClosed());
        EXPECT_EQ(-1, e.GetWord());
        EXPECT_EQ(-1, e.GetThird());
        EXPECT_EQ(0, e.GetFourth());
    }
    CInstrCtrl client(m_port, 3, &m_listener);
    m_port.BroadcastError({2, 0});  // port closed: reported
    m_port.BroadcastOpen();
    m_port.BroadcastError({3, 0});  // idle: quiet
    client.SetStrokeEnable(true);
    m_port.BroadcastError({4, 0});  // waiting: reported
    Expire();
    m_port.BroadcastError({2, 0});  // after the time-out: quiet
    // Whether a port error is reported depends on the state: it is while the port is closed or a
    // reply is awaited, and is not when idle or timed out. Error 3 is therefore missing, and error
    // 2 appears once although it was raised twice.
    EXPECT_EQ((std::vector<std::string>{"1 Message CRC error", "1 Unknown protocol",
                                        "8 Timeout: No reply from synth"}),
              m_listener.m_results);
}

TEST_F(InstrCtrl, InstrumentNames)
{
    Tumo::Protocol::InstrCtrl::SName name;
    ToInstrumentName(wxString(std::string(70, 'a')), name);
    // Longer names are cut to 64 characters instead of being refused.
    EXPECT_EQ(64u, name.Length());
    ToInstrumentName(wxString::FromUTF8("Fl\xc3\xbcgel \xd0\x96 \xe2\x82\xac"), name);
    // The text is stored one byte per character in Windows-1252, where the euro sign is 0x80. The
    // Cyrillic letter has no place there and becomes a question mark, which the way back cannot
    // undo.
    EXPECT_EQ(std::string("Fl\xfcgel ? \x80"), name.text);
    EXPECT_EQ(wxString::FromUTF8("Fl\xc3\xbcgel ? \xe2\x82\xac"), FromInstrumentName(name));
}
