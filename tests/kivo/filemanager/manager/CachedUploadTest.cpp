// Uploads the file cache serves, against the fake client: the copy's outcomes and a
// copy that outlives its step or its file manager.
#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/CopyAsync.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/product/GenericPartitions.h"
#include "kivo/product/ProductFactory.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/kivo/thread/ThreadTestUtil.h"
#include "tests/support/Gate.h"

namespace Kivo::FileManager::Testing {
namespace {

namespace fs = std::filesystem;
using TLines = std::vector<std::string>;

bool HasLine(const TLines& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// A file manager with the file cache on; partition 0 is cacheable and its "Bells" (type
// vsmp) is in the cache under a header that names bank 1 location 9.
class CachedUploadTest : public CManagerFixture {
protected:
    CachedUploadTest()
    {
        for (const char* name : {"Part0", "Part1"})
            Kivo::Product::GetCurrentProduct()->AddPartition(new Kivo::Product::SPartitionSettings(
                name, Kivo::Product::CFileSpec("vsmp", Kivo::FileStream::CTag("vsmp"))));
        fs::create_directories(m_dir / "src");
        FmTest::WriteContainer(m_dir / "src" / "Bells.vsmp", 1, "vsmp", 1, 9, m_payload);
        Prepare();
    }
    ~CachedUploadTest() override
    {
        m_cache.SetCopyHook(nullptr);
        m_manager.reset();
        EXPECT_TRUE(ThreadTest::WaitJobsGone());
    }

    // A new synchronised file manager on the cache, which holds "Bells".
    void Prepare()
    {
        Kivo::ProtocolManager::SFileManagerConfig config;
        config.m_cacheOption = true;
        Make(config, 10, &m_cache);
        Synchronise(2);
        Kivo::Product::GetCurrentProduct()->OnPartitionList(m_manager->GetPartitionList());
        CPartition& model = m_manager->GetPartition(0);
        SPartitionInfo info = model.GetDescriptor();
        info.SetCRCFlag(true);
        model.SetDescriptor(info);
        model.SetValid(true);

        fs::create_directories(m_up);
        CLocalFileRef source = CLocalFile::Create(FmTest::Wx(m_dir / "src" / "Bells.vsmp"));
        const int32_t crc = int32_t(source->GetMetaData()->GetCRC());
        source->ReleaseFileHandle();
        EXPECT_EQ(m_cache.Add(source), 0);
        model.AddFile(CFile(m_first, "Bells", crc, int32_t(m_payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 0,
                            400, 0, 0));
    }

    // Starts the upload up to the cache copy; the client has sent only Begin.
    void StartCachedUpload()
    {
        ASSERT_EQ(m_manager->Upload({m_first}, 0, FmTest::Wx(m_up)), 0);
        m_manager->OnBeginSent(0, 0, "");
        ASSERT_EQ(m_client->TakeCalls(), TLines{"Begin 0"});
        ASSERT_TRUE(HasLine(m_listener.Take(), "Started 0 4 Found Bells in cache..."));
    }

    // The copy's report comes through a 1 ms timer once the worker is done.
    void ReportCopy()
    {
        ASSERT_TRUE(ThreadTest::PumpUntil([this] { return m_clock.RunningTimers() > 0; }));
        m_clock.Advance(1);
    }

    VaskTest::CScratchDir m_dir;
    const fs::path m_up = m_dir / "up";
    const std::vector<unsigned char> m_payload = FmTest::Payload(6000, 5);
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CFileCache m_cache{FmTest::Wx(m_dir / "cache"), 1024};

private:
    Kivo::Product::CProductFactory m_factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_productGuard{m_factory};
};

TEST_F(CachedUploadTest, TheCopysOutcomeCompletesTheUpload)
{
    struct SCase {
        const char* what;
        int failCopy;
        int failRename;  // the copy renames first, the header rewrite second
        int32_t cancel;
        const char* completion;
    };
    const SCase cases[] = {
        {"served", 0, 0, 0, "Completed 3 0 Upload completed successfully."},
        {"cancelled", 0, 0, 1, "Completed 3 1 Upload cancelled."},
        {"copy failed", 1, 0, 0, "Completed 3 2 Upload failed: File cache copy error!"},
        {"header not rewritten", 0, 2, 0, "Completed 3 2 Upload failed: File cache meta data update error!"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_up);
        Prepare();
        FmTest::CFaultyOps ops;
        ops.failCopy = c.failCopy;
        ops.failRename = c.failRename;
        Kivo::TScopedService<IFileOps> guard(ops);
        StartCachedUpload();
        m_listener.m_cancel = c.cancel;
        ReportCopy();
        m_listener.m_cancel = 0;
        EXPECT_TRUE(HasLine(m_listener.Take(), c.completion));
        const TLines calls = Drive();
        EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("Upload", 0) == 0;
        }));
        EXPECT_TRUE(m_manager->IsIdle());
        if (c.failCopy == 0 && c.failRename == 0 && c.cancel == 0) {
            EXPECT_EQ(FmTest::ListFolder(m_up), TLines{"Bells.vsmp"});
            CLocalFileRef written = CLocalFile::Create(FmTest::Wx(m_up / "Bells.vsmp"));
            ASSERT_NE(written->GetStream(nullptr, false), nullptr);
            EXPECT_EQ(written->GetMetaData()->GetBank(), 0);
            EXPECT_EQ(written->GetMetaData()->GetLocation(), 1);
            written->ReleaseFileHandle();
        } else {
            EXPECT_TRUE(FmTest::ListFolder(m_up).empty());
        }
    }
}

// The step is gone before the copy reports (the link dropped, or the file manager was
// deleted): the copy's file is removed and nothing reaches a deleted object.
TEST_F(CachedUploadTest, ACopyThatOutlivesItsStepLeavesNoFile)
{
    for (const bool deleteManager : {false, true}) {
        SCOPED_TRACE(deleteManager);
        Prepare();
        VaskTest::CGate gate;
        std::atomic<bool> copying{false};
        m_cache.SetCopyHook([&](const Kivo::FileManager::CCopyThread&) {
            copying = true;
            gate.Wait();
        });
        StartCachedUpload();
        ASSERT_TRUE(ThreadTest::PumpUntil([&] { return copying.load(); }));
        if (deleteManager)
            m_manager.reset();
        else
            m_manager->OnDisconnected();
        gate.Open();
        ReportCopy();
        m_cache.SetCopyHook(nullptr);
        EXPECT_TRUE(FmTest::ListFolder(m_up).empty());
        EXPECT_FALSE(m_cache.IsCopyRunning());
    }
}

// The file manager goes while the cache copies: it withdraws at once, so the copy stops
// before writing anything and reports to nobody.
TEST_F(CachedUploadTest, DeletedManagerStopsTheCopy)
{
    std::atomic<bool> copying{false};
    std::atomic<bool> sawStop{false};
    m_cache.SetCopyHook([&](const Kivo::FileManager::CCopyThread& job) {
        copying = true;
        sawStop = FmTest::SpinUntil([&] { return job.IsStopping(); });
    });
    StartCachedUpload();
    ASSERT_TRUE(ThreadTest::PumpUntil([&] { return copying.load(); }));
    m_manager.reset();
    ReportCopy();
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(m_cache.IsCopyRunning());
    EXPECT_TRUE(FmTest::ListFolder(m_up).empty());
    EXPECT_TRUE(m_listener.Take().empty());
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
