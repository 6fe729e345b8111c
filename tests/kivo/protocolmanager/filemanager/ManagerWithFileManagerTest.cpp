// The whole protocol manager on the simulated USB bus with the real file manager behind
// the factory.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <algorithm>

namespace {

using Kivo::ProtocolManager::IFileManager;

// Connects the protocol manager to a simulated instrument and checks what the real file manager
// then holds about its partitions. Each test shapes the simulated storage first, then runs Make,
// Plug and Rescan, and settles until the manager is idle before it looks at the result. The
// constructor taking an identity lets a derived fixture run the same path against another model.
class ManagerWithFileManager : public PMTest::CRealFileManagerFixture {
protected:
    ManagerWithFileManager() = default;
    explicit ManagerWithFileManager(SimInstrument::SIdentity identity) : CRealFileManagerFixture(std::move(identity))
    {
    }
};

TEST_F(ManagerWithFileManager, ConnectsAndListsTheInstrumentsPartitions)
{
    // The layout the simulated model's catalogue entry accepts.
    m_sim.GetFileTransfer()->SetContentVersion(0);
    Make();
    m_sim.Plug();
    Rescan();
    // Bounded to five rounds, so a manager that stays busy shows up as failed checks below instead
    // of a hang.
    for (int i = 0; i < 5 && !m_pm->IsIdle(); ++i)
        Settle();
    // The link stays up and the partition list came from the instrument (the whole
    // synchronisation is followed end to end elsewhere).
    const PMTest::Log log = m_frame.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "content"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "disconnected"), log.end());

    IFileManager* fm = m_pm->GetFileManager();
    ASSERT_NE(fm, nullptr);
    const auto& partitions = m_sim.GetFileTransfer()->GetStorage().Partitions();
    // Asserted rather than expected, since the loop below uses the simulator's indices to address
    // the file manager's partitions.
    ASSERT_EQ(fm->GetPartitionCount(), int32_t(partitions.size()));
    for (size_t p = 0; p < partitions.size(); ++p)
        EXPECT_EQ(fm->GetPartitionConst(int32_t(p)).GetName(), wxString(partitions[p].name));
}

SimInstrument::SIdentity Tovin3Identity()
{
    SimInstrument::SIdentity id;
    id.modelId = 38;
    id.version = 254;
    id.keyboardVariant = 3;
    return id;
}

class Tovin3WithFileManager : public ManagerWithFileManager {
protected:
    Tovin3WithFileManager() : ManagerWithFileManager(Tovin3Identity()) {}
};

TEST_F(Tovin3WithFileManager, TheCatalogueHooksThePianoPartitionOfTheRealFileManager)
{
    // Reshaped before the connection, so the file manager reads this layout from the instrument.
    // The banks are called "Bank 0" to "Bank 5", so the labels checked at the end cannot be names
    // the instrument sent.
    SimInstrument::SSimPartition& piano = *m_sim.GetFileTransfer()->GetStorage().Get(1);
    piano.name = "Piano";
    piano.banks.clear();
    for (int b = 0; b < 6; ++b)
        piano.banks.push_back({"Bank " + std::to_string(b), 8});
    Make();
    m_sim.Plug();
    Rescan();
    for (int i = 0; i < 5 && !m_pm->IsIdle(); ++i)
        Settle();
    IFileManager* fm = m_pm->GetFileManager();
    ASSERT_NE(fm, nullptr);
    ASSERT_GT(fm->GetPartitionCount(), 1);
    EXPECT_EQ(fm->GetPartitionConst(1).GetName(), "Piano");
    EXPECT_NE(fm->GetPartitionConst(1).GetPostInfoHook(), nullptr);
    // Partition 0 is the counter-check: the hook belongs to the piano partition and is not put on
    // every partition.
    EXPECT_EQ(fm->GetPartitionConst(0).GetPostInfoHook(), nullptr);

    // Asks for the partition's state first; the Settle after it lets the exchange finish before
    // the bank labels are read.
    ASSERT_EQ(fm->GetPartitionState(1), 0);
    Settle();
    const auto& banks = fm->GetPartitionConst(1).GetBanks().m_banks;
    EXPECT_EQ(banks[3].GetLabel(), "Clav");
    EXPECT_EQ(banks[5].GetLabel(), "Misc");
}

}  // namespace
