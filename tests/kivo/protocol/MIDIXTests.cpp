// The MIDI extension client: enable requests, notes, acknowledgements, time-outs.
#include "kivo/protocol/midix/MIDIX.h"
#include "tests/kivo/protocol/ClientTestUtil.h"

using namespace ClientTest;
using namespace Kivo::Protocol::MIDIX;

namespace {

std::vector<std::string> g_order;

class CMIDIXListener : public IMIDIX {
public:
    void OnResult(int32_t code) override { g_order.push_back("result " + std::to_string(code)); }
    void OnEvent(const CMIDIXEvent& e) override
    {
        g_order.push_back("listener " + std::to_string(e.GetKind()) + " " + std::to_string(e.GetNote()) + " " +
                          std::to_string(e.GetValue()));
    }
};

class CMIDIXTarget : public wxEvtHandler {
public:
    CMIDIXTarget()
    {
        Bind(EVT_MIDIX, [](CMIDIXEvent& e) {
            g_order.push_back("target " + std::to_string(e.GetKind()) + " " + std::to_string(e.GetNote()) + " " +
                              std::to_string(e.GetValue()));
        });
    }
};

// The client with a listener and, in the second form, an event target: the protocol
// manager's client takes the listener; a view's takes the target. Both forms are tested.
class MIDIX : public CClientTest {
protected:
    void SetUp() override { g_order.clear(); }
    CMIDIXListener m_listener;
    CMIDIXTarget m_target;
};

Bytes Note(uint32_t version, uint32_t msg)
{
    return Frame(13, version, msg, FromHex("00000000 0000003C 00000064"));
}

}  // namespace

TEST_F(MIDIX, EnableUpstreamFrame)
{
    CMIDIX client(m_port, &m_listener);
    client.EnableUpstream(true);
    ASSERT_EQ(1u, m_port.m_sent.size());
    EXPECT_EQ(FromHex("00000013 0000000D 00000000 00000000 01 14A2"), m_port.m_sent[0]);
    EXPECT_TRUE(client.IsTimeoutRunning());
}

TEST_F(MIDIX, NotesReachTheTargetBeforeTheListener)
{
    CMIDIX withTarget(m_port, &m_target);
    ASSERT_EQ(0, m_port.Feed(FromHex("0000001E 0000000D 00000000 00000002 00000000 0000003C 00000064 6B3A")));
    CMIDIX withListener(m_port, &m_listener);
    ASSERT_EQ(0, m_port.Feed(Note(0, 5)));
    ASSERT_EQ(0, m_port.Feed(Note(1, 2)));  // version 1: dropped
    ASSERT_EQ(0, m_port.Feed(Note(0, 8)));  // id 8: dropped
    EXPECT_EQ((std::vector<std::string>{"target 0 60 100", "listener 1 60 100"}), g_order);
}

TEST_F(MIDIX, AcknowledgementsAndTimeouts)
{
    const struct {
        const char* name;
        bool target;
        bool ack;
        uint8_t result;
        std::vector<std::string> expected;
    } cases[] = {
        {"ack 0, listener", false, true, 0, {"result 0"}},
        {"ack 2, listener", false, true, 2, {"result 2"}},
        {"ack 0, target", true, true, 0, {"target 3 0 0"}},
        {"time-out, listener only", false, false, 0, {"result 8"}},
        {"time-out, target", true, false, 0, {"target 4 0 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_order.clear();
        std::unique_ptr<CMIDIX> client = c.target ? std::make_unique<CMIDIX>(m_port, &m_target)
                                                  : std::make_unique<CMIDIX>(m_port, &m_listener);
        client->EnableUpstream(true);
        if (c.ack)
            ASSERT_EQ(0, m_port.Feed(Frame(13, 0, 1, {0, 0, 0, c.result})));
        else
            Expire();
        EXPECT_EQ(c.expected, g_order);
        EXPECT_FALSE(client->IsTimeoutRunning());
        // A duplicate or late acknowledgement finds nothing outstanding.
        ASSERT_EQ(0, m_port.Feed(Frame(13, 0, 1, {0, 0, 0, 0})));
        EXPECT_EQ(c.expected, g_order);
    }
}

TEST_F(MIDIX, PortClosed)
{
    CMIDIX withTarget(m_port, &m_target);
    m_port.BroadcastClose();
    CMIDIX withListener(m_port, &m_listener);
    m_port.BroadcastClose();
    EXPECT_EQ((std::vector<std::string>{"target 2 0 0", "listener 2 0 0"}), g_order);
}
