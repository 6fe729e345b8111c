// A completed download is kept in the local file cache only where the partition's files
// can be found there again: cache on, a name index and checksums in the file records.
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"

namespace Kivo::FileManager::Testing {
namespace {

// Runs one download per case against a manager with its own cache, and then looks in the cache for
// the file by name and by checksum.
class DownloadCacheTest : public CManagerFixture {
protected:
    // A file manager on the fake client over a cache of its own; partition 1 empty.
    void MakeWithCache(bool enabled, CFileCache& cache)
    {
        Kivo::ProtocolManager::SFileManagerConfig config;
        config.m_cacheOption = enabled;
        Make(config, 10, &cache);
        Synchronise(2);
    }

    VaskTest::CScratchDir m_dir;
};

TEST_F(DownloadCacheTest, OnlyACompletedDownloadOfACacheablePartitionIsKept)
{
    struct SCase {
        std::string what;
        bool enabled;
        bool cacheable;
        bool duplicateNames;
        int32_t status;
        bool cached;
    };
    // Each row after the first changes a single condition of the row that is kept, so a failing
    // row points to the condition that was missed.
    const SCase cases[] = {
        {"kept", true, true, false, 0, true},
        {"cache off", false, true, false, 0, false},
        {"no checksums", true, false, false, 0, false},
        {"no name index", true, true, true, 0, false},
        {"failed", true, true, false, 1, false},
    };
    FmTest::WriteContainer(m_dir / "Pad.vsmp", 1, "vsmp", 0xFFFF, -1, FmTest::Payload(5000));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        VaskTest::CScratchDir folder;
        CFileCache cache(FmTest::Wx(folder.Path()), CFileCache::kMinLimit);
        MakeWithCache(c.enabled, cache);
        // This is a copy of the descriptor; the changed flags count only once SetDescriptor has
        // stored it.
        SPartitionInfo info = m_manager->GetPartitionConst(1).GetDescriptor();
        info.SetCRCFlag(c.cacheable);
        info.m_flags[7] = c.duplicateNames;
        m_manager->GetPartition(1).SetDescriptor(info);

        CLocalFileCollection files;
        files.Add(FmTest::Wx(m_dir / "Pad.vsmp"));
        SDownloadDestination destination;
        destination.m_location = SFileLocation(1, -1, -1);
        ASSERT_EQ(m_manager->Download(destination, files, 0), 0) << m_manager->GetErrorText();
        // Partition 1 is empty, so the open destination becomes 0:0. Drive leaves the Download
        // unanswered, and the test reports its start and its end with the status of the case.
        ASSERT_EQ(Drive(), (std::vector<std::string>{"Begin 1", "Download 1:0:0"}));
        m_manager->OnDownloadStarted();
        m_manager->OnDownloadCompleted(c.status, SFileLocation(1, 0, 0), 0.0, c.status ? "Bad" : "");
        const std::map<wxString, int64_t> entries = cache.GetEntries();
        EXPECT_EQ(entries.count("Pad.vsmp"), c.cached ? 1u : 0u);
        bool found = false;
        // The key joins the name with the checksum of the local file, so this lookup is stricter
        // than the search by name above.
        const int32_t crc = int32_t(CLocalFile::Create(FmTest::Wx(m_dir / "Pad.vsmp"))->GetMetaData()->GetCRC());
        ASSERT_EQ(cache.IsInCache(SCacheKey{"Pad.vsmp", crc}, found), 0);
        EXPECT_EQ(found, c.cached);
        // The manager was given the address of this case's cache, so it has to go before the cache
        // and its folder are destroyed at the end of the loop body.
        m_manager.reset();
    }
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
