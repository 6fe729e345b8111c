// The host's reaction to each fault switch of the simulated instrument, on the manual
// clock: time-outs are reached by advancing it, never by waiting.
#include "kivo/protocol/ctrl/CtrlProtocol.h"
#include "kivo/protocol/midix/MIDIX.h"
#include "kivo/protocol/ui/UIProtocol.h"
#include "tests/support/SimTestUtil.h"

using namespace SimTest;
using namespace SimInstrument;

namespace {

constexpr int32_t kCtrl = 7;

class CListener : public Kivo::Protocol::Ctrl::ICtrlProtocol {
public:
    void OnFinished(int32_t result) override { m_results.push_back(result); }
    std::vector<int32_t> m_results;
};

// A control client and a watcher on the loopback port.
class FaultSwitch : public CSimTest {
protected:
    FaultSwitch() { m_port.RegisterProtocol(m_watcher); }

    // Arms the fault for the next control reply and runs one query.
    void Query(SFault fault)
    {
        fault.protocolId = kCtrl;
        m_sim.Arm(fault);
        ASSERT_EQ(0, m_client.QueryProtocols());
        Pump();
    }

    CPortWatcher m_watcher{m_port};
    CListener m_listener;
    Kivo::Protocol::Ctrl::CCtrlProtocol m_client{m_port, &m_listener};
};

}  // namespace

TEST_F(FaultSwitch, DroppedReplyTimesOutAtSixtySeconds)
{
    Query({EFault::kDrop});
    m_clock.Advance(Kivo::Port::kReplyTimeoutMs - 1);
    Pump();
    EXPECT_TRUE(m_listener.m_results.empty());
    m_clock.Advance(1);
    EXPECT_EQ(std::vector<int32_t>{1}, m_listener.m_results);
}

TEST_F(FaultSwitch, ReplyFaultsTheHostIgnoresOrRejects)
{
    const struct {
        const char* name;
        EFault fault;
        std::vector<int32_t> results;        // after pumping, then after the time-out
        std::vector<std::string> portEvents;  // what the watcher heard
    } cases[] = {
        {"duplicate", EFault::kDuplicate, {0}, {"open"}},
        {"corrupt CRC", EFault::kCorruptCrc, {1}, {"open", "error 2 Message CRC error"}},
        {"wrong length", EFault::kWrongLength, {1}, {"open", "error 3 Buffer size error"}},
        {"bad header version", EFault::kBadVersion, {1}, {"open"}},
        {"unknown message id", EFault::kUnknownId, {1}, {"open"}},
        {"truncated body", EFault::kTruncate, {1}, {"open"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_port.BroadcastOpen();  // a fresh client state per case
        m_listener.m_results.clear();
        m_watcher.m_events = {"open"};
        Query({c.fault});
        Expire();
        Pump();
        EXPECT_EQ(c.results, m_listener.m_results);
        EXPECT_EQ(c.portEvents, m_watcher.m_events);
    }
}

TEST_F(FaultSwitch, DelayedReply)
{
    Query({EFault::kDelay, -1, -1, 1, 1500});
    EXPECT_TRUE(m_listener.m_results.empty());
    m_clock.Advance(1500);
    Pump();
    EXPECT_EQ(std::vector<int32_t>{0}, m_listener.m_results);

    // Held past the time-out: the late reply does not end the query a second time.
    m_port.BroadcastOpen();
    m_listener.m_results.clear();
    Query({EFault::kDelay, -1, -1, 1, 70000});
    Expire();
    m_clock.Advance(10000);
    Pump();
    EXPECT_EQ(std::vector<int32_t>{1}, m_listener.m_results);
    EXPECT_FALSE(m_client.HasProtocol(12));
}

TEST_F(FaultSwitch, StallStopsAnsweringForItsTime)
{
    Query({EFault::kStall, -1, -1, 1, 90000});
    Expire();
    EXPECT_EQ(std::vector<int32_t>{1}, m_listener.m_results);
    m_port.BroadcastOpen();
    ASSERT_EQ(0, m_client.QueryProtocols());  // still within the stall
    Pump();
    m_clock.Advance(30000);
    ASSERT_EQ(2, m_client.QueryProtocols());
    m_port.BroadcastOpen();
    ASSERT_EQ(0, m_client.QueryProtocols());  // the stall is over
    Pump();
    EXPECT_EQ((std::vector<int32_t>{1, 0}), m_listener.m_results);
}

TEST_F(FaultSwitch, DisconnectAfterFrames)
{
    m_sim.Arm({EFault::kDisconnect, kCtrl, -1, 2});
    ASSERT_EQ(0, m_client.QueryProtocols());
    Pump();
    EXPECT_EQ((std::vector<std::string>{"open"}), m_watcher.m_events);
    m_port.BroadcastOpen();
    ASSERT_EQ(0, m_client.QueryProtocols());
    Pump();
    EXPECT_EQ((std::vector<std::string>{"open", "open", "close"}), m_watcher.m_events);
    EXPECT_FALSE(m_port.IsConnected());
    EXPECT_FALSE(m_client.HasProtocol(12));  // the close dropped the reply
}

TEST_F(FaultSwitch, WrongStatusAndFaultsByMessageId)
{
    class CUIListener : public Kivo::Protocol::UI::IUIFinish {
    public:
        void OnBeginFinished(int32_t f) override { m_calls.push_back("begin " + std::to_string(f)); }
        void OnEndFinished(int32_t f) override { m_calls.push_back("end " + std::to_string(f)); }
        void OnInfoFinished(int32_t f, uint32_t, const Kivo::Protocol::UI::SDisplay*) override
        {
            m_calls.push_back("info " + std::to_string(f));
        }
        std::vector<std::string> m_calls;
    } listener;
    Kivo::Protocol::UI::CUIProtocol ui(m_port, &listener);
    // Only the end acknowledgement (message id 3) is spoiled.
    m_sim.Arm({EFault::kWrongStatus, 6, 3, 1});
    ui.Begin();
    Pump();
    ui.End();
    Pump();
    ui.Begin();
    Pump();
    EXPECT_EQ((std::vector<std::string>{"begin 0", "end 1", "begin 0"}), listener.m_calls);
}

TEST_F(FaultSwitch, DuplicateAcknowledgementReachesTheListenerOnce)
{
    class CListenerM : public Kivo::Protocol::MIDIX::IMIDIX {
    public:
        void OnResult(int32_t code) override { m_results.push_back(code); }
        void OnEvent(const Kivo::Protocol::MIDIX::CMIDIXEvent&) override {}
        std::vector<int32_t> m_results;
    } listener;
    Kivo::Protocol::MIDIX::CMIDIX midix(m_port, &listener);
    m_sim.Arm({EFault::kDuplicate, 13, 1, 1});
    midix.EnableUpstream(true);
    Pump();
    EXPECT_EQ(std::vector<int32_t>{0}, listener.m_results);
    // The frame log shows the acknowledgement twice.
    int acks = 0;
    for (const auto& e : m_sim.GetLog())
        acks += e.toHost && ReadHead(e.frame).protocolId == 13 ? 1 : 0;
    EXPECT_EQ(2, acks);
}
