// The protocol manager's file-manager seam answered by the real file manager, driven as
// the protocol manager drives it, against the simulated instrument on the loopback port.
#include <gtest/gtest.h>

#include <algorithm>

#include "kivo/product/ModelsTovin.h"
#include "tests/kivo/protocolmanager/filemanager/SimAdapterFixture.h"

namespace Kivo::ProtocolManager {
namespace {

using Kivo::Protocol::FileTransfer::SFileLocation;

// Each test gets its file manager from Connect, so the calls go through the interface the protocol
// manager uses and not through the concrete class.
class FileManagerAdapterTest : public Testing::CSimAdapterFixture {
protected:
    // Direct access to the simulated instrument's storage, for preparing content and checking what
    // really happened there. The partition must exist, because the result is dereferenced at once.
    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }

    // Through the installed factory, as the protocol manager does it; synchronised.
    std::unique_ptr<IFileManager> Connect()
    {
        // Null when no factory is installed. The tests assert on Connect's result before they use
        // it.
        std::unique_ptr<IFileManager> fm = CreateFileManager(m_port, &m_config, *m_cache);
        if (!fm)
            return nullptr;
        // Set before the connection starts, so that the "ContentChanged" notice of the
        // synchronisation is recorded.
        fm->SetBackChannel(&m_back);
        // A result of 0 means that the synchronisation has begun; the traffic runs in Pump, and
        // IsReady holds afterwards. These checks are EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(fm->OnInstrumentConnected(), 0);
        SimTest::Pump();
        EXPECT_TRUE(fm->IsReady());
        return fm;
    }
};

// Follows one file from the instrument into the model and out again, checking after the delete
// that the simulated storage and the model agree.
TEST_F(FileManagerAdapterTest, FactoryMakesTheCacheAndAFileManagerThatSynchronisesAndDeletes)
{
    ASSERT_NE(m_cache, nullptr);
    EXPECT_EQ(m_cache->GetLimit(), 1024);
    EXPECT_EQ(m_cache->GetCurrentSize(), 0);

    SimInstrument::SSimFile file;
    file.name = "Bells";
    file.bytes.assign(1000, 7);
    // The key is bank and location, so this file is the one addressed below as SFileLocation(0, 0,
    // 3).
    Part(0).files[{0, 3}] = file;

    std::unique_ptr<IFileManager> fm = Connect();
    ASSERT_NE(fm, nullptr);
    EXPECT_TRUE(fm->IsAvailable());
    ASSERT_GT(fm->GetPartitionCount(), 0);
    EXPECT_EQ(fm->GetPartitionList().GetPartitionCount(), fm->GetPartitionCount());
    EXPECT_EQ(fm->GetPartitionList().GetPartitionName(0), wxString(Part(0).name));
    EXPECT_EQ(m_back.Take(), std::vector<std::string>{"ContentChanged"});

    SCacheInfo info;
    fm->GetCacheInfo(info);
    EXPECT_EQ(info.m_folder, m_cache->GetFolder());

    ASSERT_EQ(fm->AddCallback(0, &m_listener), 0);
    // Asks for the contents of the partition. The model is examined only after Pump, when the file
    // manager is ready again.
    ASSERT_EQ(fm->GetPartitionState(0), 0);
    SimTest::Pump();
    ASSERT_TRUE(fm->IsReady());
    const SFileLocation at(0, 0, 3);
    Kivo::FileManager::CPartition::CFile* model = nullptr;
    ASSERT_EQ(fm->GetPartitionConst(0).GetFileAtLocation(at, model), 0);
    EXPECT_EQ(model->GetName(), "Bells");
    EXPECT_EQ(fm->GetPartitionFiles(0).GetListedFileCount(), 1U);

    // Discards the notices from reading the partition, so the log taken below belongs to the
    // delete.
    m_listener.Take();
    ASSERT_EQ(fm->Delete({at}), 0);
    SimTest::Pump();
    EXPECT_TRUE(fm->IsReady());
    EXPECT_TRUE(Part(0).files.empty());
    const std::vector<std::string> log = m_listener.Take();
    // Searches for the completion notice and does not compare the whole log, so other notices
    // around it do not matter.
    EXPECT_NE(std::find(log.begin(), log.end(), "Completed 5 0 Delete completed successfully."), log.end());
    EXPECT_EQ(fm->GetPartitionFiles(0).GetListedFileCount(), 0U);
    fm.reset();
    SimTest::Pump();
}

TEST_F(FileManagerAdapterTest, WithoutAFactoryNothingIsMade)
{
    // Puts a null factory in place of the installed one. Both creation functions must then return
    // null, which is how a caller learns that there is no file manager.
    Kivo::TScopedService<IFileManagerFactory> none{nullptr};
    EXPECT_EQ(CreateFileCache(wxString(), 1024), nullptr);
    EXPECT_EQ(CreateFileManager(m_port, &m_config, *m_cache), nullptr);
}

TEST_F(FileManagerAdapterTest, TheFlagBytesOfAnInvalidIndexReadZero)
{
    std::unique_ptr<IFileManager> fm = Connect();
    ASSERT_NE(fm, nullptr);
    // Covers an index below the range, one above it, and a valid index in a partition that does
    // not exist.
    EXPECT_EQ(fm->GetPartitionFlagByte(0, -1), 0);
    EXPECT_EQ(fm->GetPartitionFlagByte(0, 14), 0);
    EXPECT_EQ(fm->GetPartitionFlagByte(40, 0), 0);
}

TEST_F(FileManagerAdapterTest, DownloadLocationsAndMoveChecksGoThroughTheSynchronisedModel)
{
    std::unique_ptr<IFileManager> fm = Connect();
    ASSERT_NE(fm, nullptr);
    struct SCase {
        SFileLocation asked;
        SFileLocation expected;
    } const cases[] = {
        {{0, -2, 5}, {0, -1, 5}},
        {{0, 2, 5}, {0, 2, 5}},
        {{0, -1, -1}, {0, -1, -1}},
    };
    // A bank of -2 comes back as -1 with its location of 5 kept, while bank 2 and the pair -1, -1
    // come back unchanged.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.asked.m_bank);
        const Kivo::FileManager::SDownloadDestination d = fm->GetDownloadLocation(c.asked);
        EXPECT_EQ(d.m_location.m_partition, c.expected.m_partition);
        EXPECT_EQ(d.m_location.m_bank, c.expected.m_bank);
        EXPECT_EQ(d.m_location.m_location, c.expected.m_location);
        EXPECT_EQ(d.m_otherBank, 0);
    }
    wxString text;
    // Moving nothing is allowed.
    EXPECT_TRUE(fm->CheckMoveAllowed({}, {}, text));
    int32_t partition = -1;
    EXPECT_FALSE(fm->FindBundlePartition(wxS("nosuchbundle"), partition));
    // A failed search leaves the caller's value alone.
    EXPECT_EQ(partition, -1);
}

TEST_F(FileManagerAdapterTest, Tovin3RelabelsThePianoBanksAfterEveryDescriptorUpdate)
{
    // The layout is changed before Connect, so the partition list already reports this name and
    // these six banks.
    SimInstrument::SSimPartition& piano = Part(1);
    piano.name = "Piano";
    piano.banks.clear();
    for (int b = 0; b < 6; ++b)
        piano.banks.push_back({"Bank " + std::to_string(b), 8});

    std::unique_ptr<IFileManager> fm = Connect();
    ASSERT_NE(fm, nullptr);
    ASSERT_EQ(fm->GetPartitionList().GetPartitionName(1), "Piano");

    Kivo::Product::SCaps caps;
    caps.m_modelId = 38;
    caps.m_osVersion = 254;
    caps.m_build = 1;
    caps.m_keyboardVariant = 3;
    Kivo::Product::CTovin3 tovin(caps);
    // Installs a hook on the partition named "Piano" and leaves partition 0 without one. The
    // labels themselves change later, when the descriptor is read.
    tovin.OnPartitionList(fm->GetPartitionList());
    EXPECT_NE(fm->GetPartitionConst(1).GetPostInfoHook(), nullptr);
    EXPECT_EQ(fm->GetPartitionConst(0).GetPostInfoHook(), nullptr);

    // Reads the descriptor twice, because a relabelling done just once could be overwritten by the
    // next read. Banks 3 and 5 must carry the new labels both times.
    for (int update = 0; update < 2; ++update) {
        SCOPED_TRACE(update);
        ASSERT_EQ(fm->GetPartitionState(1), 0);
        SimTest::Pump();
        ASSERT_TRUE(fm->IsReady());
        const auto& banks = fm->GetPartitionConst(1).GetBanks().m_banks;
        EXPECT_EQ(banks[3].GetLabel(), "Clav");
        EXPECT_EQ(banks[5].GetLabel(), "Misc");
        // This bank keeps the name the instrument reported, so the hook replaces particular labels
        // and not the whole list.
        EXPECT_EQ(banks[4].GetLabel(), "Bank 4");
    }
}

}  // namespace
}  // namespace Kivo::ProtocolManager
