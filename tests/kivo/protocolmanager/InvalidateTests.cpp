// The invalidation batcher on the manual clock.
#include <gtest/gtest.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/protocolmanager/Invalidate.h"

using namespace Kivo::ProtocolManager;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

// Each hand-over as text: "P2" for a partition entry, "F2.1.4" for a file entry.
class CSink : public IInvalidate {
public:
    // Remembers the start, so the offers carry the milliseconds since the sink was made, such as
    // "50: F1.2.3".
    explicit CSink(Kivo::IClock& clock) : m_clock(clock), m_start(clock.MonotonicMillis()) {}
    // Accepting takes two things: answering true and clearing the batcher. The entries are turned
    // into text first, since Clear discards them. A refusal leaves them pending for the next
    // offer.
    bool OnInvalidate(std::vector<CInvalidate::SEntry>& entries) override
    {
        std::string list;
        for (const auto& e : entries) {
            const SFileLocation& l = e.m_location;
            list += (list.empty() ? "" : " ") + (e.m_wholePartition ? "P" + std::to_string(l.m_partition)
                                                                      : "F" + std::to_string(l.m_partition) + "." +
                                                                            std::to_string(l.m_bank) + "." +
                                                                            std::to_string(l.m_location));
        }
        m_offers.push_back(std::to_string(m_clock.MonotonicMillis() - m_start) + ": " + list);
        if (m_accept)
            m_batcher->Clear();
        return m_accept;
    }

    Kivo::IClock& m_clock;
    int64_t m_start;
    CInvalidate* m_batcher = nullptr;
    bool m_accept = true;
    std::vector<std::string> m_offers;
};

class Invalidate : public testing::Test {
protected:
    // Declared in the order of use: the clock is installed before the sink and batcher are made,
    // and the batcher gets a finished sink.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    CSink m_sink{m_clock};
    CInvalidate m_batcher{&m_sink};

    // Sink and batcher point at each other, so the way back can be set only when both exist.
    void SetUp() override { m_sink.m_batcher = &m_batcher; }
    using Offers = std::vector<std::string>;
};

}  // namespace

TEST_F(Invalidate, OneFileNoticedThriceIsHandedOverOnce)
{
    // A repeated notice adds nothing, so the timer keeps the first notice's deadline.
    for (int i = 0; i < 3; ++i) {
        m_batcher.AddFile({1, 2, 3});
        // The notices come at 0, 20 and 40 ms. The steps 20 + 20 + 9 end at 49, one short of the
        // first notice's deadline.
        m_clock.Advance(i < 2 ? 20 : 9);
    }
    EXPECT_TRUE(m_sink.m_offers.empty());
    m_clock.Advance(1);
    EXPECT_EQ(Offers{"50: F1.2.3"}, m_sink.m_offers);
    EXPECT_FALSE(m_batcher.IsPending());
    m_clock.Advance(1000);
    EXPECT_EQ(1u, m_sink.m_offers.size());
}

TEST_F(Invalidate, PartitionNoticesCoverTheirFiles)
{
    m_batcher.AddFile({2, 0, 1});
    m_batcher.AddFile({3, 0, 1});
    m_batcher.AddPartition(1);
    m_clock.Advance(30);
    m_batcher.AddFile({2, 0, 5});  // restarts the 50 ms
    m_batcher.AddFile({2, 0, 1});  // already pending
    m_batcher.AddPartition(2);     // replaces both files of partition 2
    m_batcher.AddFile({2, 4, 4});  // covered
    m_batcher.AddFile({1, 4, 4});  // covered
    m_batcher.AddPartition(2);     // already pending
    EXPECT_TRUE(m_batcher.IsPartitionPending(2));
    EXPECT_TRUE(m_batcher.IsFilePending({3, 0, 1}));
    EXPECT_FALSE(m_batcher.IsFilePending({3, 0, 2}));
    m_clock.Advance(49);
    EXPECT_TRUE(m_sink.m_offers.empty());
    m_clock.Advance(1);
    // The new file at 30 ms moved the deadline from 50 to 80; the later notices, already pending
    // or covering, did not hold it up. The surviving file keeps its place ahead of the partitions.
    EXPECT_EQ(Offers{"80: F3.0.1 P1 P2"}, m_sink.m_offers);
}

TEST_F(Invalidate, RefusedListsAreOfferedEvery500Ms)
{
    m_sink.m_accept = false;
    m_batcher.AddFile({0, 1, 2});
    m_batcher.AddPartition(4);
    // A single advance runs through three deadlines: 50, then 500 more after each refusal. The
    // clock shows each deadline's own time during its offer.
    m_clock.Advance(1050);
    EXPECT_EQ((Offers{"50: F0.1.2 P4", "550: F0.1.2 P4", "1050: F0.1.2 P4"}), m_sink.m_offers);
    // A new notice during the wait brings the hand-over back to 50 ms.
    m_clock.Advance(100);
    // The clock stands at 1150 and the next retry would be due at 1550. The new notice brings it
    // forward to 1200, and the refused entries go along.
    m_batcher.AddFile({5, 0, 0});
    m_sink.m_accept = true;
    m_clock.Advance(50);
    EXPECT_EQ("1200: F0.1.2 P4 F5.0.0", m_sink.m_offers.back());
    EXPECT_FALSE(m_batcher.IsPending());
}

TEST_F(Invalidate, FlushOffersAtOnce)
{
    // With nothing pending the sink is not asked at all, and the answer is false as it is after a
    // refusal.
    EXPECT_FALSE(m_batcher.Flush());
    EXPECT_TRUE(m_sink.m_offers.empty());
    m_sink.m_accept = false;
    m_batcher.AddPartition(2);  // a bank notice of partition 2
    EXPECT_FALSE(m_batcher.Flush());
    EXPECT_EQ(Offers{"0: P2"}, m_sink.m_offers);
    // A partition entry leaves bank and location unset at -1.
    EXPECT_EQ(-1, m_batcher.GetEntries()[0].m_location.m_bank);
    EXPECT_EQ(-1, m_batcher.GetEntries()[0].m_location.m_location);
    m_sink.m_accept = true;
    m_clock.Advance(499);
    EXPECT_EQ(1u, m_sink.m_offers.size());
    // The refused flush at 0 started the usual wait of 500 ms, so the entry is offered again
    // without another call.
    m_clock.Advance(1);
    EXPECT_EQ("500: P2", m_sink.m_offers.back());
}

TEST_F(Invalidate, ClearDiscardsEverything)
{
    m_batcher.AddFile({1, 1, 1});
    m_batcher.AddPartition(3);
    m_batcher.Clear();
    EXPECT_FALSE(m_batcher.IsPending());
    m_clock.Advance(1000);
    EXPECT_TRUE(m_sink.m_offers.empty());
    // Clear stops the timer as well, so no empty list is offered later.
    EXPECT_EQ(0u, m_clock.RunningTimers());
}
