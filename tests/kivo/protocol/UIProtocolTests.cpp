// The user-interface client: requests, replies, time-outs and port errors.
#include "kivo/protocol/ui/UIProtocol.h"
#include "tests/kivo/protocol/ClientTestUtil.h"

using namespace ClientTest;
using namespace Kivo::Protocol::UI;

namespace {

class CUIListener : public IUIFinish {
public:
    void OnBeginFinished(int32_t failed) override { m_calls.push_back("begin " + std::to_string(failed)); }
    void OnEndFinished(int32_t failed) override { m_calls.push_back("end " + std::to_string(failed)); }
    void OnInfoFinished(int32_t failed, uint32_t count, const SDisplay*) override
    {
        m_calls.push_back("info " + std::to_string(failed) + " " + std::to_string(count));
    }
    std::vector<std::string> m_calls;
};

Bytes Status(uint32_t s)
{
    return {uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s)};
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An info reply with status 0 and n displays (i+1, second, 0).
Bytes InfoReply(uint8_t n, uint8_t second = 1)
{
    Bytes body = Status(0);
    body.push_back(n);
    for (uint8_t i = 0; i < n; ++i)
        body.insert(body.end(), {uint8_t(i + 1), second, 0});
    return Frame(6, 1, 5, body);
}

class UIProtocol : public CClientTest {
protected:
    void Info(uint8_t n, uint8_t second = 1)
    {
        ASSERT_EQ(kUISent, m_client.QueryInfo());
        ASSERT_EQ(0, m_port.Feed(InfoReply(n, second)));
        m_listener.m_calls.clear();
        m_port.m_sent.clear();
    }

    CUIListener m_listener;
    CUIProtocol m_client{m_port, &m_listener};
};

}  // namespace

TEST_F(UIProtocol, BeginAndTextFrames)
{
    EXPECT_EQ(kUISent, m_client.Begin());
    ASSERT_EQ(1u, m_port.m_sent.size());
    EXPECT_EQ(FromHex("00000012 00000006 00000001 00000000 06A1"), m_port.m_sent[0]);
    EXPECT_EQ(kUIBusy, m_client.Begin());
    ASSERT_EQ(0, m_port.Feed(Frame(6, 1, 1, Status(0))));
    EXPECT_EQ(std::vector<std::string>{"begin 0"}, m_listener.m_calls);

    Info(2);
    EXPECT_EQ(kUISent, m_client.Text("abc"));
    ASSERT_EQ(1u, m_port.m_sent.size());
    EXPECT_EQ(FromHex("0000001C 00000006 00000001 00000006 000000 00000003 616263 210C"), m_port.m_sent[0]);
}

TEST_F(UIProtocol, TextsAreCutAndConverted)
{
    Info(1);
    const struct {
        wxString text;
        std::string sent;
    } cases[] = {
        {wxString(std::string(40, 'x')), std::string(32, 'x')},
        {wxString::FromUTF8("Caf\xc3\xa9"), "Caf\xe9"},
        {wxString::FromUTF8("\xd0\x96" "ar"), ""},  // no Windows-1252 form: length 0
        {"", ""},
    };
    for (const auto& c : cases) {
        m_port.m_sent.clear();
        ASSERT_EQ(kUISent, m_client.Text(c.text));
        ASSERT_EQ(1u, m_port.m_sent.size());
        const Bytes& f = m_port.m_sent[0];
        ASSERT_EQ(25 + c.sent.size(), f.size());
        EXPECT_EQ(c.sent.size(), f[22]);
        EXPECT_EQ(c.sent, std::string(f.begin() + 23, f.end() - 2));
    }
}

TEST_F(UIProtocol, TextAndProgressNeedADisplay)
{
    EXPECT_EQ(kUINoDisplay, m_client.Text("abc"));
    EXPECT_EQ(kUINoDisplay, m_client.Progress(5));
    EXPECT_TRUE(m_port.m_sent.empty());
    EXPECT_EQ(kUISent, m_client.TextAt("abc", 3));
    EXPECT_EQ(kUISent, m_client.ProgressAt(7, 2));
    ASSERT_EQ(2u, m_port.m_sent.size());
    EXPECT_EQ(3, m_port.m_sent[0][16]);
    EXPECT_EQ((Bytes{2, 0, 0, 7}), Bytes(m_port.m_sent[1].begin() + 16, m_port.m_sent[1].begin() + 20));
}

TEST_F(UIProtocol, InfoKeepsEightDisplaysAndSetsTheStyle)
{
    ASSERT_EQ(kUISent, m_client.QueryInfo());
    ASSERT_EQ(0, m_port.Feed(InfoReply(10, 2)));
    EXPECT_EQ(std::vector<std::string>{"info 0 8"}, m_listener.m_calls);
    EXPECT_EQ(8u, m_client.GetDisplayCount());
    m_port.m_sent.clear();
    EXPECT_EQ(kUISent, m_client.Progress(50));
    ASSERT_EQ(1u, m_port.m_sent.size());
    EXPECT_EQ(1, m_port.m_sent[0][17]);  // the display's second value is above 1
}

TEST_F(UIProtocol, RepliesAndTheirStates)
{
    const struct {
        const char* name;
        uint32_t (CUIProtocol::*request)();
        Bytes reply;
        const char* call;
    } cases[] = {
        {"begin refused", &CUIProtocol::Begin, Frame(6, 1, 1, Status(5)), "begin 1"},
        {"end refused", &CUIProtocol::End, Frame(6, 1, 3, Status(2)), "end 1"},
        {"end", &CUIProtocol::End, Frame(6, 1, 3, Status(0)), "end 0"},
        {"info refused", &CUIProtocol::QueryInfo, Frame(6, 1, 5, Cat(Status(1), {0})), "info 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_listener.m_calls.clear();
        ASSERT_EQ(kUISent, (m_client.*c.request)());
        ASSERT_EQ(0, m_port.Feed(c.reply));
        EXPECT_EQ(std::vector<std::string>{c.call}, m_listener.m_calls);
        EXPECT_EQ(kUIIdle, m_client.GetState());
        EXPECT_FALSE(m_client.IsTimeoutRunning());
    }
}

TEST_F(UIProtocol, TimeoutsAndPortErrorsEndTheWaitingRequest)
{
    const struct {
        uint32_t (CUIProtocol::*request)();
        const char* call;
    } requests[] = {{&CUIProtocol::Begin, "begin 1"}, {&CUIProtocol::End, "end 1"},
                    {&CUIProtocol::QueryInfo, "info 1 0"}};
    for (bool timeout : {true, false}) {
        for (const auto& r : requests) {
            SCOPED_TRACE(r.call);
            m_listener.m_calls.clear();
            ASSERT_EQ(kUISent, (m_client.*r.request)());
            if (timeout)
                Expire();
            else
                m_port.BroadcastError({2, 0});
            EXPECT_EQ(std::vector<std::string>{r.call}, m_listener.m_calls);
            EXPECT_EQ(kUIIdle, m_client.GetState());
            Expire();  // nothing more to report
            EXPECT_EQ(1u, m_listener.m_calls.size());
        }
    }
    m_port.BroadcastError({2, 0});  // while idle: nothing
    EXPECT_EQ(1u, m_listener.m_calls.size());
    EXPECT_EQ(kUISent, m_client.Begin());
}

TEST_F(UIProtocol, RepliesNotAwaitedAreIgnored)
{
    ASSERT_EQ(0, m_port.Feed(Frame(6, 1, 3, Status(0))));  // end acknowledged while idle
    EXPECT_TRUE(m_listener.m_calls.empty());
    ASSERT_EQ(kUISent, m_client.Begin());
    m_clock.Advance(1000);
    ASSERT_EQ(0, m_port.Feed(Frame(6, 1, 3, Status(0))));  // not the awaited reply
    ASSERT_EQ(0, m_port.Feed(Frame(6, 2, 1, Status(0))));  // version 2
    EXPECT_TRUE(m_listener.m_calls.empty());
    EXPECT_TRUE(m_client.IsTimeoutRunning());
    m_clock.Advance(Kivo::Port::kReplyTimeoutMs - 1000);
    EXPECT_EQ(std::vector<std::string>{"begin 1"}, m_listener.m_calls);
}
