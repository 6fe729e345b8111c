// The control client: the protocol-list query, its reply and its time-out.
#include "kivo/protocol/ctrl/CtrlProtocol.h"
#include "tests/kivo/protocol/ClientTestUtil.h"

using namespace ClientTest;
using Kivo::Protocol::Ctrl::CCtrlProtocol;

namespace {

// The first word counts the whole frame: 0x17 is 23, made of 16 header bytes, 5 body bytes and 2
// CRC bytes. The body is a count of 2 followed by id and version pairs, 0C 0A for protocol 12
// version 10 and 06 01 for protocol 6 version 1.
const char* const kReply = "00000017 00000007 00000000 00000003 020C0A0601 FDE2";

class CCtrlListener : public Kivo::Protocol::Ctrl::ICtrlProtocol {
public:
    void OnFinished(int32_t result) override
    {
        m_results.push_back(result);
        // The pointer lives in the listener, not in the client, so it can still be cleared after
        // the delete; a second call would then delete nothing.
        if (m_deleteOnFinish) {
            delete m_deleteOnFinish;
            m_deleteOnFinish = nullptr;
        }
    }
    std::vector<int32_t> m_results;
    CCtrlProtocol* m_deleteOnFinish = nullptr;
};

class CtrlProtocol : public CClientTest {
protected:
    CCtrlListener m_listener;
};

}  // namespace

TEST_F(CtrlProtocol, QueryAndReply)
{
    CCtrlProtocol client(m_port, &m_listener);
    for (int id = 0; id < 16; ++id) {
        EXPECT_FALSE(client.HasProtocol(id));
        // Before a reply the version is -1; once a list has arrived, a protocol missing from it
        // gives 0 instead.
        EXPECT_EQ(-1, client.GetProtocolVersion(id));
    }
    EXPECT_EQ(0, client.QueryProtocols());
    // The second query is refused with 2 while the first is outstanding, and the single captured
    // frame shows that it sent nothing.
    EXPECT_EQ(2, client.QueryProtocols());
    ASSERT_EQ(1u, m_port.m_sent.size());
    EXPECT_EQ(FromHex("00000012 00000007 00000000 00000002 6791"), m_port.m_sent[0]);

    ASSERT_EQ(0, m_port.Feed(FromHex(kReply)));
    EXPECT_EQ(std::vector<int32_t>{0}, m_listener.m_results);
    for (int id = 0; id < 16; ++id) {
        EXPECT_EQ(id == 6 || id == 12, client.HasProtocol(id)) << id;
        EXPECT_EQ(id == 12 ? 10 : id == 6 ? 1 : 0, client.GetProtocolVersion(id)) << id;
    }
    // A reply nobody asked for changes nothing.
    ASSERT_EQ(0, m_port.Feed(Frame(7, 0, 3, {1, 13, 0})));
    EXPECT_EQ(1u, m_listener.m_results.size());
    EXPECT_FALSE(client.HasProtocol(13));
    // The reply must have ended the wait, or this would add a second result.
    Expire();
    EXPECT_EQ(1u, m_listener.m_results.size());
}

TEST_F(CtrlProtocol, TimeoutEndsTheQueryOnceAndALateReplyIsIgnored)
{
    CCtrlProtocol client(m_port, &m_listener);
    ASSERT_EQ(0, client.QueryProtocols());
    m_clock.Advance(Kivo::Port::kReplyTimeoutMs - 1);
    EXPECT_TRUE(m_listener.m_results.empty());
    m_clock.Advance(1);
    EXPECT_EQ(std::vector<int32_t>{1}, m_listener.m_results);
    ASSERT_EQ(0, m_port.Feed(FromHex(kReply)));
    EXPECT_EQ(std::vector<int32_t>{1}, m_listener.m_results);
    // The late list is not stored either, so a timed-out query leaves no protocols known.
    EXPECT_FALSE(client.HasProtocol(12));
    // Still outstanding until the port reopens.
    EXPECT_EQ(2, client.QueryProtocols());
    m_port.BroadcastOpen();
    EXPECT_EQ(0, client.QueryProtocols());
}

TEST_F(CtrlProtocol, PortEventsDropTheReply)
{
    CCtrlProtocol client(m_port, &m_listener);
    client.QueryProtocols();
    m_port.Feed(FromHex(kReply));
    // Closing takes the client back to the state before any reply, hence -1 and not 0, but leaves
    // it registered with the port.
    m_port.BroadcastClose();
    EXPECT_FALSE(client.HasProtocol(12));
    EXPECT_EQ(-1, client.GetProtocolVersion(12));
    EXPECT_TRUE(m_port.IsRegistered(client));
}

TEST_F(CtrlProtocol, DestroyedInsideOnFinished)
{
    // Reply path and time-out path; the sanitizers report any use after the delete.
    for (bool reply : {true, false}) {
        SCOPED_TRACE(reply);
        CCtrlListener listener;
        auto* client = new CCtrlProtocol(m_port, &listener);
        listener.m_deleteOnFinish = client;
        client->QueryProtocols();
        if (reply)
            m_port.Feed(FromHex(kReply));
        else
            Expire();
        EXPECT_EQ(1u, listener.m_results.size());
        EXPECT_EQ(nullptr, listener.m_deleteOnFinish);
        // Deleting the client must also take its protocol, 7, off the port.
        EXPECT_FALSE(m_port.HasProtocol(7));
    }
}
