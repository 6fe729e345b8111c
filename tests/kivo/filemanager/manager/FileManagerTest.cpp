/*
 * Drives a file manager against a fake client and checks connection state, callback registration,
 * batch updates, folder names and settings. The tests bring partitions up with Synchronise, which
 * leaves the logs empty, and then compare result codes, models and recorded lines. Taking a log
 * empties it, so an expectation sees just the lines since the previous one. A query stays open
 * until a test drives the replies, and some tests rely on that to keep the manager busy.
 */
#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace Kivo::FileManager::Testing {
namespace {

using TManagerLines = std::vector<std::string>;

class FileManagerTest : public CManagerFixture {};

TEST_F(FileManagerTest, DisconnectDropsTheModels)
{
    Synchronise(3);
    EXPECT_TRUE(m_manager->IsAvailable());
    m_manager->OnDisconnected();
    EXPECT_FALSE(m_manager->IsAvailable());
    EXPECT_EQ(m_manager->GetPartitionCount(), 0);
    // The lookup still has to answer after the disconnect; a model named Undefined stands in for
    // the dropped Part0.
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetName(), "Undefined");
    EXPECT_EQ(m_listener.Take(), TManagerLines{"State -2 4 Instrument disconnected."});
    // Synchronising again builds fresh models.
    Synchronise(1);
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetName(), "Part0");
}

TEST_F(FileManagerTest, InvalidationGoesToTheBackChannel)
{
    Synchronise();
    m_manager->OnInvalidatePartition(1);
    // Expected below as "InvalidatePartition 0": a bank invalidation reaches the back channel as
    // one for its whole partition, and bank 4 is dropped.
    m_manager->OnInvalidateBank(0, 4);
    m_manager->OnInvalidateFile(1, 2, 3);
    EXPECT_EQ(m_back.Take(), (TManagerLines{"InvalidatePartition 1", "InvalidatePartition 0", "InvalidateFile 1:2:3"}));
}

TEST_F(FileManagerTest, AddCallback)
{
    Synchronise();
    CRecordingListener other;
    // The fixture registered m_listener for partition 0, so partition 1 is still free. The next
    // call, with a different listener for the same partition, is refused.
    EXPECT_EQ(m_manager->AddCallback(1, &m_listener), 0);
    EXPECT_TRUE(m_manager->GetPartitionConst(1).IsWatched());
    EXPECT_EQ(m_manager->AddCallback(1, &other), ICommand::kArgumentError);
    EXPECT_EQ(m_manager->AddCallback(32, &m_listener), ICommand::kArgumentError);
    EXPECT_EQ(m_manager->AddCallback(-1, &m_listener), ICommand::kArgumentError);
    // Left unanswered, so a command is pending and the registration below gets kNotReady with the
    // same arguments that succeeded above.
    ASSERT_EQ(m_manager->QueryContentVersion(), 0);
    EXPECT_EQ(m_manager->AddCallback(1, &m_listener), ICommand::kNotReady);
}

TEST_F(FileManagerTest, PartitionChecks)
{
    Synchronise(2);
    // Partition 5 was not reported: its descriptor is empty.
    struct SCase {
        int32_t partition;
        // Widens the accepted numbers: 33 is an argument error without it and passes with it,
        // while 34 fails even then.
        bool every;
        int32_t result;
    };
    const SCase cases[] = {
        {0, false, 0}, {1, false, 0}, {5, false, ICommand::kNotRegistered}, {-1, false, ICommand::kArgumentError},
        {32, false, ICommand::kArgumentError}, {33, false, ICommand::kArgumentError}, {33, true, 0},
        {34, true, ICommand::kArgumentError},
    };
    // The checks run on a set built by hand, not on the manager's. Its partitions 0 and 1 have
    // descriptors, so 5 is in range but not registered, which gives a different code from -1 or
    // 32.
    CPartitionSet set;
    set.Create(false);
    set.SetCount(2);
    set.Get(0).SetDescriptor(MakeTable(2)[0]);
    set.Get(1).SetDescriptor(MakeTable(2)[1]);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.partition);
        EXPECT_EQ(set.Check(c.partition, c.every), c.result);
    }
}

TEST_F(FileManagerTest, CancelledBatchRestoresTheModels)
{
    Synchronise(2);
    AddFile(SFileLocation(0, 0, 1), "Bells");
    AddFile(SFileLocation(1, 0, 1), "Drums");
    ASSERT_TRUE(m_manager->BeginUpdate());
    EXPECT_FALSE(m_manager->BeginUpdate());
    EXPECT_TRUE(m_manager->IsUpdating());
    CPartition& live = m_manager->GetPartition(0);
    live.DeleteFile(SFileLocation(0, 0, 1));
    live.SetDirty(true);
    ASSERT_TRUE(m_manager->CancelUpdate());
    EXPECT_FALSE(m_manager->IsUpdating());
    // The deleted Bells is back. Partition 1 was not touched by the batch, yet the cancel restores
    // and reports it too.
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetFileCount(), 1u);
    // Every restored partition is reported once, and nothing reached the instrument.
    EXPECT_EQ(m_listener.Take(), (TManagerLines{"Partition 0 0 1 Partition cache update: Download 1",
                                                "Partition 1 0 1 Partition cache update: Download 1"}));
    EXPECT_TRUE(m_client->TakeCalls().empty());
    EXPECT_FALSE(m_manager->GetPartitionConst(0).IsDirty());
}

TEST_F(FileManagerTest, EndedBatchKeepsItsChanges)
{
    Synchronise(2);
    AddFile(SFileLocation(0, 0, 1), "Bells");
    EXPECT_FALSE(m_manager->EndUpdate());
    ASSERT_TRUE(m_manager->BeginUpdate());
    CPartition& live = m_manager->GetPartition(0);
    live.DeleteFile(SFileLocation(0, 0, 1));
    live.SetDirty(true);
    ASSERT_TRUE(m_manager->EndUpdate());
    EXPECT_EQ(m_manager->GetPartitionConst(0).GetFileCount(), 0u);
    // Unlike a cancel, ending a batch reports just the partition that was changed and marked
    // dirty, so partition 1 stays silent. The file count in the line is already 0.
    EXPECT_EQ(m_listener.Take(), TManagerLines{"Partition 0 0 0 Partition cache update: Download 1"});
    // No batch open: cancelling only asks a running queue to stop.
    EXPECT_TRUE(m_manager->CancelUpdate());
    EXPECT_TRUE(m_listener.Take().empty());
}

TEST_F(FileManagerTest, BatchNeedsAnIdleManager)
{
    EXPECT_FALSE(m_manager->BeginUpdate());  // link down
    Make({}, 8);
    Synchronise();
    // Left unanswered, so the link is up but a command is pending when the batch is requested.
    ASSERT_EQ(m_manager->QueryContentVersion(), 0);
    EXPECT_FALSE(m_manager->BeginUpdate());
}

TEST_F(FileManagerTest, SubFolderNames)
{
    Synchronise(1);
    SPartitionInfo info = MakeTable(1)[0];
    info.m_name = "Samp Lib";
    info.m_banks[0].SetName("Pads/Strings");
    info.m_banks[1].SetName("..");
    m_manager->GetPartition(0).SetDescriptor(info);
    const wxString sep(wxFILE_SEP_PATH);
    struct SCase {
        int32_t mode;
        int32_t partition;
        int32_t bank;
        wxString expected;
    };
    // A slash becomes an underscore, so "Pads/Strings" stays one folder level; a bank named ".."
    // would lead to the parent folder and becomes "Unnamed". There are two banks, so bank 2 is the
    // first out of range and yields the error text.
    const SCase cases[] = {
        {1, 0, 0, "Samp Lib" + sep + "Pads_Strings"},
        {2, 0, 0, "Samp Lib" + sep + "Pads_Strings"},
        {1, 0, 1, "Samp Lib" + sep + "Unnamed"},
        {1, 0, 2, "GetSubFolderNameError"},
        {1, 0, -1, "GetSubFolderNameError"},
        {1, 32, 0, "GetSubFolderNameError"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(m_manager->GetSubFolderName(c.mode, c.partition, c.bank), c.expected);
    }
    info.m_name = "../x";
    m_manager->GetPartition(0).SetDescriptor(info);
    EXPECT_EQ(m_manager->GetSubFolderName(1, 0, 0), ".._x" + sep + "Pads_Strings");
}

TEST_F(FileManagerTest, CacheSettingsAndAccessors)
{
    Kivo::ProtocolManager::SFileManagerConfig config;
    config.m_cacheOption = true;
    config.m_cacheFolder = "/tmp/cache";
    config.m_cacheLimit = 2048;
    Make(config, 4);
    Kivo::ProtocolManager::SCacheInfo info;
    m_manager->GetCacheSettings(info);
    EXPECT_TRUE(info.m_cacheOption);
    EXPECT_EQ(info.m_folder, "/tmp/cache");
    EXPECT_EQ(info.m_limit, 2048);
    info.m_cacheOption = false;
    EXPECT_EQ(m_manager->SetCacheSettings(info), 1);
    EXPECT_FALSE(m_manager->IsCacheEnabled());

    // The answer depends on the file transfer version: false here, true once version 5 is set
    // below.
    EXPECT_FALSE(m_manager->HasProgress(9));
    m_manager->SetFileTransferVersion(5);
    EXPECT_TRUE(m_manager->HasProgress(9));
    m_manager->SetUploadFolder("/home/u");
    EXPECT_EQ(m_manager->GetUploadFolder(), "/home/u");
    EXPECT_EQ(m_manager->GetResultText(16), "Partition is not registered");
    EXPECT_EQ(m_manager->GetCommandRef().Get(), m_manager.get());
}

TEST_F(FileManagerTest, UniqueNamesReachEveryModel)
{
    Kivo::ProtocolManager::SFileManagerConfig config;
    config.m_uniqueNames = true;
    Make(config);
    Synchronise(2);
    EXPECT_TRUE(m_manager->GetPartitionConst(0).GetUniqueNames());
    // The list reported two partitions, but the setting must also reach the models that no report
    // filled, up to the last one.
    EXPECT_TRUE(m_manager->GetPartitionConst(31).GetUniqueNames());
}

}  // namespace
}  // namespace Kivo::FileManager::Testing

namespace Kivo::FileManager::Testing {
namespace {

// Renames bank 1 of every descriptor it sees.
class CBankLabelHook final : public Kivo::Product::IPostInfoHook {
public:
    void OnPartitionInfo(Kivo::Product::IPartitionDescriptor& descriptor) override
    {
        descriptor.SetBankLabel(1, "Clav");
    }
};

TEST_F(FileManagerTest, PartitionListViewAttachesHooks)
{
    Synchronise(2);
    const Kivo::Product::IPartitionList& list = m_manager->GetPartitionList();
    EXPECT_EQ(list.GetPartitionCount(), 2);
    EXPECT_EQ(list.GetPartitionName(1), "Part1");
    CBankLabelHook hook;
    list.SetPostInfoHook(1, &hook);
    // Partition 40 is out of range, so the hook must be ignored rather than stored.
    list.SetPostInfoHook(40, &hook);
    EXPECT_EQ(m_manager->GetPartitionConst(40).GetPostInfoHook(), nullptr);
    // Every later descriptor of partition 1 passes the hook.
    ASSERT_EQ(m_manager->GetPartitionState(1), 0);
    // The reply carries a fresh MakeTable row, which sets bank names but no labels. "Clav" can
    // therefore only come from the hook, which ran on the descriptor before the model kept it.
    Drive();
    EXPECT_EQ(m_manager->GetPartitionConst(1).GetDescriptor().m_banks[1].GetLabel(), "Clav");
    EXPECT_NE(m_manager->GetPartitionConst(0).GetDescriptor().m_banks[1].GetLabel(), "Clav");
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
