/*
 * Walks the file manager through connecting to an instrument: reset, partition list and, on
 * request, the content version. The fixture's fake client records the requests, and the tests
 * mostly play the instrument by calling the manager's reply methods themselves. A reply counts
 * only in the request state that waits for it, so the order of these calls matters. Results are
 * read from the client's calls, the request state, the listener's lines and the back channel's
 * lines; taking a log also empties it, so each check sees only what came since the last one.
 */
#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace Kivo::FileManager::Testing {
namespace {

using TLines = std::vector<std::string>;

class SynchronisationTest : public CManagerFixture {};

struct SConnectCase {
    int32_t version;
    TLines firstCalls;
    int32_t stateAfterConnect;
};

TEST_F(SynchronisationTest, ConnectFakesTheResetOnlyBelowVersionFive)
{
    // Version 5 is the first that is sent a real Reset. Version 4 goes straight on to the
    // partition list, as if the reset had already been answered.
    const SConnectCase cases[] = {
        {4, {"QueryPartitionList"}, kStateWaitPartitionList},
        {5, {"Reset"}, kStateWaitReset},
        {10, {"Reset"}, kStateWaitReset},
    };
    for (const SConnectCase& c : cases) {
        SCOPED_TRACE(c.version);
        // Each row starts over with a manager of its own version.
        Make({}, c.version);
        EXPECT_EQ(m_manager->OnInstrumentConnected(), 0);
        EXPECT_EQ(m_client->TakeCalls(), c.firstCalls);
        EXPECT_EQ(m_manager->GetRequestState(), c.stateAfterConnect);
        EXPECT_EQ(m_listener.Take(), TLines{"State -2 3 Instrument connected."});
        if (c.version >= 5) {
            // Only from version 5 on is a reset reply outstanding. Its arrival is what triggers
            // the list request, which version 4 has already made.
            m_client->Post([](auto& l) { l.OnResetSent(0, "Success"); });
            m_client->RunReplies();
            EXPECT_EQ(m_client->TakeCalls(), TLines{"QueryPartitionList"});
        }
        const TPartitionTable table = MakeTable(3);
        m_manager->OnPartitionListCompleted(0, table, 3, "Success");
        EXPECT_TRUE(m_manager->IsIdle());
        EXPECT_EQ(m_manager->GetPartitionCount(), 3);
        EXPECT_EQ(m_manager->GetPartitionConst(2).GetName(), "Part2");
        EXPECT_EQ(m_back.Take(), TLines{"ContentChanged"});
    }
}

TEST_F(SynchronisationTest, ResetFailures)
{
    // The client refuses with status 3, which the listener's line spells out as "Busy", while the
    // caller gets kGenericError.
    m_client->Refuse("Reset", 3);
    EXPECT_EQ(m_manager->OnInstrumentConnected(), ICommand::kGenericError);
    EXPECT_EQ(m_listener.Take(),
              (TLines{"State -2 3 Instrument connected.", "State -2 5 Unable to execute SendResetAsync: Busy"}));
    EXPECT_EQ(m_manager->GetErrorText(), "Unable to execute SendResetAsync: Busy");

    // A failed reset is reported, but the list is still asked for.
    m_client->Accept("Reset");
    ASSERT_EQ(m_manager->OnInstrumentConnected(), 0);
    m_listener.Take();
    m_manager->OnResetSent(1, "Error");
    EXPECT_EQ(m_listener.Take(),
              TLines{"State -2 5 Unable to initialize protocol. Please re-connect instrument and try again."});
    // A single Reset is listed: the refused attempt above was not recorded as a call.
    EXPECT_EQ(m_client->TakeCalls(), (TLines{"Reset", "QueryPartitionList"}));
    EXPECT_EQ(m_manager->GetRequestState(), kStateWaitPartitionList);
}

TEST_F(SynchronisationTest, UnsendableListReturnsToIdleWithTheGenericText)
{
    m_client->Refuse("QueryPartitionList", 4);
    ASSERT_EQ(m_manager->OnInstrumentConnected(), 0);
    m_listener.Take();
    // The reset reply makes the manager ask for the list at once, so the refusal is met inside
    // this call. It is reported twice, first with the client's reason and then with the generic
    // one, and the second text is the one GetErrorText keeps.
    m_manager->OnResetSent(0, "Success");
    EXPECT_TRUE(m_manager->IsIdle());
    EXPECT_EQ(m_listener.Take(), (TLines{"State -2 5 Unable to execute GetPartitionListAsync: Partition error",
                                         "State -2 5 Unable to execute GetPartitionListAsync: Generic error"}));
    EXPECT_TRUE(m_manager->GetErrorText().EndsWith("Generic error"));
}

TEST_F(SynchronisationTest, FailedListKeepsTheCountButNotTheDescriptors)
{
    ASSERT_EQ(m_manager->OnInstrumentConnected(), 0);
    m_manager->OnResetSent(0, "Success");
    m_listener.Take();
    // The reply carries a failure status together with a filled table of 4. The count is taken
    // over, but the descriptors are not, so partition 1 is "Undefined" instead of "Part1".
    m_manager->OnPartitionListCompleted(3, MakeTable(4), 4, "Busy");
    EXPECT_EQ(m_listener.Take(), TLines{"State -2 5 PartitionList failed: 3"});
    EXPECT_EQ(m_manager->GetPartitionCount(), 4);
    EXPECT_EQ(m_manager->GetPartitionConst(1).GetName(), "Undefined");
    EXPECT_EQ(m_back.Take(), TLines{"ContentChanged"});
    // An empty descriptor has no block size: commands on it must not count blocks.
    EXPECT_EQ(m_manager->GetCommandRef().GetPartitionCount(), 4);
}

TEST_F(SynchronisationTest, RepliesOutsideTheirStateAreIgnored)
{
    // After this the manager is idle and waits for no reply, so the three below all come out of
    // turn. Taking the list would show as a count of 5 instead of 2.
    Synchronise(2);
    m_manager->OnResetSent(0, "Success");
    m_manager->OnPartitionListCompleted(0, MakeTable(5), 5, "Success");
    m_manager->OnContentVersion(7);
    EXPECT_EQ(m_manager->GetPartitionCount(), 2);
    EXPECT_TRUE(m_client->TakeCalls().empty());
    EXPECT_TRUE(m_back.Take().empty());
}

TEST_F(SynchronisationTest, ListLongerThanTheTableIsClipped)
{
    ASSERT_EQ(m_manager->OnInstrumentConnected(), 0);
    m_manager->OnResetSent(0, "Success");
    // The reply claims 40 partitions but the table holds 32, so the count is cut to 32 and index
    // 31 is the last real one.
    m_manager->OnPartitionListCompleted(0, MakeTable(32), 40, "Success");
    EXPECT_EQ(m_manager->GetPartitionCount(), 32);
    EXPECT_EQ(m_manager->GetPartitionConst(31).GetName(), "Part31");
    // Indexes beyond the table share one empty model.
    CPartition& outside = m_manager->GetPartition(32);
    EXPECT_EQ(&outside, &m_manager->GetPartition(-1));
    EXPECT_EQ(&outside, &m_manager->GetPartition(1000));
    EXPECT_EQ(outside.GetName(), "Undefined");
}

TEST_F(SynchronisationTest, ContentVersion)
{
    // Below version 8 the reply is faked at once.
    Make({}, 7);
    Synchronise();
    // The return value is an error although an answer, version 0, has already gone to the back
    // channel during the call. A caller must not conclude from the error that no answer came.
    EXPECT_EQ(m_manager->QueryContentVersion(), ICommand::kUnknownError);
    EXPECT_TRUE(m_manager->IsIdle());
    EXPECT_EQ(m_back.Take(), TLines{"ContentVersion 0"});
    EXPECT_TRUE(m_client->TakeCalls().empty());

    Make({}, 8);
    Synchronise();
    EXPECT_EQ(m_manager->QueryContentVersion(), 0);
    EXPECT_EQ(m_client->TakeCalls(), TLines{"QueryContentVersion"});
    EXPECT_EQ(m_manager->GetRequestState(), kStateWaitContentVersion);
    // While the first query waits for its reply, a second one is turned away, and the reply to the
    // first is still accepted afterwards.
    EXPECT_EQ(m_manager->QueryContentVersion(), ICommand::kNotReady);
    m_manager->OnContentVersion(12);
    EXPECT_TRUE(m_manager->IsIdle());
    EXPECT_EQ(m_back.Take(), TLines{"ContentVersion 12"});
}

TEST_F(SynchronisationTest, UnsendableContentVersionReturnsToIdle)
{
    Synchronise();
    m_client->Refuse("QueryContentVersion", 3);
    EXPECT_EQ(m_manager->QueryContentVersion(), ICommand::kGenericError);
    EXPECT_EQ(m_listener.Take(), TLines{"State -2 5 Unable to execute GetContentVersionAsync: Busy"});
    EXPECT_TRUE(m_manager->IsIdle());
    // The failed query must leave nothing pending that would keep an update from beginning.
    EXPECT_TRUE(m_manager->BeginUpdate());
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
