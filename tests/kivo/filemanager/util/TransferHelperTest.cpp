/*
 * Checks the helper that requests downloads and keeps a queue of items waiting for their files.
 * Add makes a URL pending, OnDownloadComplete settles it and tells the owner, and TakeReady hands
 * over queued items whose file is present and whose download is not pending. Most tests hold the
 * engine's worker at a gate and make the reports themselves, which fixes the order of events. The
 * last test lets a real worker download from a local server while the test thread keeps using the
 * helper.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kivo/filemanager/util/TransferHelper.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/support/FakeLibraryManager.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/NumberedName.h"

using Kivo::FileManager::Util::CTransferHelper;
using Kivo::FileManager::Util::ITransferHelper;
using Kivo::FileManager::Util::STransferItem;

namespace {

// Records reports that may come from the engine's worker thread while the test thread reads them,
// so both sides take the mutex.
class CArrivals : public ITransferHelper {
public:
    void OnFileDownloaded(const wxString& url, bool failed) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.emplace_back(url, failed);
    }
    // Returns a copy made under the lock, so the caller can compare it while further reports
    // arrive.
    std::vector<std::pair<wxString, bool>> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<wxString, bool>> m_calls;
};

// The size is only what the item declares; it need not match the file that Arrive writes.
STransferItem Item(const wxString& url, const wxString& partition = "Samp Lib", int64_t size = 100)
{
    STransferItem item;
    item.m_url = url;
    item.m_partitionName = partition;
    item.m_size = size;
    return item;
}

std::vector<wxString> Urls(const std::vector<STransferItem>& items)
{
    std::vector<wxString> urls;
    for (const STransferItem& item : items)
        urls.push_back(item.m_url);
    return urls;
}

// An engine whose data folder is the fake manager's cache; its worker can be held so that
// queued downloads wait while the test plays the worker's reports by hand.
class TransferHelperTest : public VaskTest::CLibraryTest {
protected:
    void SetUp() override
    {
        m_engine = MakeEngine();
        m_engine->SetManager(&m_manager);
        // Arrive writes straight into this folder, so it has to exist before a test plays a
        // finished download.
        std::filesystem::create_directories(DataFolder());
    }
    void TearDown() override
    {
        // The gate must open first: with the worker still held, waiting for the engine to become
        // idle would never end. The manager is detached last, when no job can still be using it.
        m_gate->Open();
        WaitIdle(*m_engine);
        m_engine->SetManager(nullptr);
    }
    // Call this before the first Add. The blocking job then sits ahead of the downloads, and none
    // can start until the gate opens. The job captures the shared pointer by value, so the gate
    // lives as long as the job does.
    void HoldWorker()
    {
        Kivo::SoundLibrary::SDownloadJob job;
        job.body = [gate = m_gate] { gate->Wait(); };
        m_engine->Enqueue(job);
    }
    std::filesystem::path DataFolder() const { return m_dir / "cache" / "Data"; }
    void Arrive(const std::string& name) { VaskTest::WriteText(DataFolder() / name, "sample"); }

    // Declared before m_engine, so it is destroyed after the engine that was given its address.
    VaskTest::CFakeManager m_manager{wxString::FromUTF8((m_dir / "cache").string())};
    std::unique_ptr<Kivo::SoundLibrary::CSoundLibrary> m_engine;
    std::shared_ptr<VaskTest::CGate> m_gate = std::make_shared<VaskTest::CGate>();
    CArrivals m_owner;
};

TEST_F(TransferHelperTest, ResultListsResetOnlyWhenNothingIsPending)
{
    HoldWorker();
    CTransferHelper helper(&m_owner, m_engine.get());
    helper.Add("http://lib/a.vsmp4", 1);
    helper.Add("http://lib/b.vsmp4", 1);
    // The empty URL marks a start notice. It must neither settle a pending download nor reach the
    // owner, which is why the list of calls at the end has three entries and not four.
    helper.OnDownloadComplete("", false);  // a start notice changes nothing
    helper.OnDownloadComplete("http://lib/a.vsmp4", false);
    EXPECT_TRUE(helper.IsDownloadDone("http://lib/a.vsmp4"));

    // b is still pending: a further request keeps the lists.
    helper.Add("http://lib/c.vsmp4", 1);
    // With a already settled, b and c are the remaining pending URLs; reporting both empties the
    // pending set without touching the results gathered so far.
    helper.OnDownloadComplete("http://lib/b.vsmp4", true);
    helper.OnDownloadComplete("http://lib/c.vsmp4", false);
    EXPECT_TRUE(helper.IsDownloadDone("http://lib/a.vsmp4"));
    EXPECT_TRUE(helper.IsFailed("http://lib/b.vsmp4"));
    EXPECT_FALSE(helper.IsFailed("http://lib/a.vsmp4"));

    // Everything was reported: the next request starts a clean batch.
    helper.Add("http://lib/d.vsmp4", 1);
    // Adding d cleared both lists, the finished and the failed one, although neither a nor b was
    // requested again.
    EXPECT_FALSE(helper.IsDownloadDone("http://lib/a.vsmp4"));
    EXPECT_FALSE(helper.IsFailed("http://lib/b.vsmp4"));

    // Every report reaches the owner, failed ones marked.
    EXPECT_EQ(m_owner.Calls(), (std::vector<std::pair<wxString, bool>>{{"http://lib/a.vsmp4", false},
                                                                       {"http://lib/b.vsmp4", true},
                                                                       {"http://lib/c.vsmp4", false}}));
}

TEST_F(TransferHelperTest, UrlAddedTwiceLeavesPendingWithItsFirstReport)
{
    HoldWorker();
    CTransferHelper helper(&m_owner, m_engine.get());
    helper.Add("http://lib/a.vsmp4", 1);
    // Pending URLs are not counted per request. If this second Add needed a report of its own, a
    // would remain pending, the request for z would keep the lists, and the last check would fail.
    helper.Add("http://lib/a.vsmp4", 1);
    helper.OnDownloadComplete("http://lib/a.vsmp4", false);
    // Nothing pending any more, so this request resets the lists.
    helper.Add("http://lib/z.vsmp4", 1);
    EXPECT_FALSE(helper.IsDownloadDone("http://lib/a.vsmp4"));
}

TEST_F(TransferHelperTest, TakeReadyHandsOverEveryItemOfAPresentFile)
{
    CTransferHelper helper(&m_owner, m_engine.get());
    // No download is requested in this test, so the presence of the file alone decides whether an
    // item is ready. The same URL is queued twice to show that one file releases both items.
    helper.EnqueueTransfer(Item("http://lib/Strings.vsmp4"));
    helper.EnqueueTransfer(Item("http://lib/Piano.vsmp4"));
    helper.EnqueueTransfer(Item("http://lib/Strings.vsmp4"));

    EXPECT_TRUE(helper.TakeReady().empty());
    // An empty take leaves the queue as it was; items leave it only when they are handed over.
    EXPECT_EQ(helper.GetQueueCount(), 3u);

    Arrive("Strings.vsmp4");
    EXPECT_EQ(Urls(helper.TakeReady()),
              (std::vector<wxString>{"http://lib/Strings.vsmp4", "http://lib/Strings.vsmp4"}));
    EXPECT_EQ(helper.GetQueueCount(), 1u);
    // The two Strings items were removed as they were taken, so a second call does not return them
    // again, and Piano is still without a file.
    EXPECT_TRUE(helper.TakeReady().empty());

    helper.ClearQueue();
    EXPECT_EQ(helper.GetQueueCount(), 0u);
}

TEST_F(TransferHelperTest, ItemsOfAPendingDownloadWaitForItsReport)
{
    HoldWorker();
    CTransferHelper helper(&m_owner, m_engine.get());
    helper.Add("http://lib/Strings.vsmp4", 1);
    helper.EnqueueTransfer(Item("http://lib/Strings.vsmp4"));
    helper.EnqueueTransfer(Item("http://lib/Piano.vsmp4"));
    // A file of that name is there already, but the download will replace it.
    Arrive("Strings.vsmp4");
    Arrive("Piano.vsmp4");
    // Both files are present, but only Strings has a pending download. Piano was never requested
    // through Add, so nothing holds it back.
    EXPECT_EQ(Urls(helper.TakeReady()), (std::vector<wxString>{"http://lib/Piano.vsmp4"}));
    helper.OnDownloadComplete("http://lib/Strings.vsmp4", false);
    EXPECT_EQ(Urls(helper.TakeReady()), (std::vector<wxString>{"http://lib/Strings.vsmp4"}));
    EXPECT_EQ(helper.GetQueueCount(), 0u);
}

TEST_F(TransferHelperTest, FailedDownloadDropsItsItems)
{
    HoldWorker();
    CTransferHelper helper(&m_owner, m_engine.get());
    helper.Add("http://lib/Strings.vsmp4", 1);
    helper.EnqueueTransfer(Item("http://lib/Strings.vsmp4"));
    helper.EnqueueTransfer(Item("http://lib/Strings.vsmp4"));
    helper.EnqueueTransfer(Item("http://lib/Piano.vsmp4"));
    helper.OnDownloadComplete("http://lib/Strings.vsmp4", true);
    // One failed report removes both Strings items and leaves Piano, 3 - 2 = 1.
    EXPECT_EQ(helper.GetQueueCount(), 1u);
    // A file that turns up after the failure changes nothing, since its items have already left
    // the queue. Piano stays behind because its own file never arrives.
    Arrive("Strings.vsmp4");
    EXPECT_TRUE(helper.TakeReady().empty());
    EXPECT_TRUE(helper.IsFailed("http://lib/Strings.vsmp4"));
    EXPECT_EQ(m_owner.Calls(), (std::vector<std::pair<wxString, bool>>{{"http://lib/Strings.vsmp4", true}}));
}

TEST_F(TransferHelperTest, QueuedSizePerPartition)
{
    CTransferHelper helper(&m_owner, m_engine.get());
    helper.EnqueueTransfer(Item("http://lib/a.vsmp4", "Samp Lib", 3'000'000'000));
    helper.EnqueueTransfer(Item("http://lib/b.vsmp4", "Samp Lib", 2'000'000'000));
    helper.EnqueueTransfer(Item("http://lib/c.vpno", "Piano", -1));
    helper.EnqueueTransfer(Item("http://lib/d.vpno", "Piano", -1));
    // 3,000,000,000 + 2,000,000,000 exceeds 32 bits, so the sum must be kept in 64. Negative sizes
    // are added as they stand, -1 + -1 = -2, and a partition with no queued items gives 0.
    EXPECT_EQ(helper.GetQueuedSize("Samp Lib"), 5'000'000'000);
    EXPECT_EQ(helper.GetQueuedSize("Piano"), -2);
    EXPECT_EQ(helper.GetQueuedSize("Program"), 0);
}

TEST_F(TransferHelperTest, DestroyedHelperIsNeverCalledByItsQueuedDownloads)
{
    HoldWorker();
    auto helper = std::make_unique<CTransferHelper>(&m_owner, m_engine.get());
    helper->Add("http://127.0.0.1:1/a.vsmp4", 1);
    helper->Add("http://127.0.0.1:1/b.vsmp4", 1);
    // The helper goes while both downloads are still queued behind the gate, so they run only
    // after their listener is gone.
    helper.reset();
    // The freed helper would be reached here (AddressSanitizer) if it were still listening.
    m_gate->Open();
    // The empty list below means something only once the queued downloads have run, so the engine
    // has to be idle first.
    WaitIdle(*m_engine);
    EXPECT_TRUE(m_owner.Calls().empty());
}

// A stored container, as the library would publish it.
std::string ContainerBytes(const std::filesystem::path& scratch, int seed)
{
    // The seed goes into both the file name and the 64 payload bytes, so seeds 1 to 24 give
    // containers that differ from one another.
    return FmTest::ServedContainer(scratch / VaskTest::NumberedName("c", seed, ".vsmp4"),
                                   std::vector<unsigned char>(64, static_cast<unsigned char>(seed)));
}

// The GUI thread requests and takes files while the worker downloads and reports.
TEST(TransferHelperThreads, GuiThreadAddsAndTakesWhileTheWorkerReports)
{
    VaskTest::CScratchDir dir;
    VaskTest::CLocalHttpServer server;
    VaskTest::CPostedTasks posted;
    VaskTest::CScriptedPrompt prompt;
    VaskTest::CFakeManager manager(wxString::FromUTF8((dir / "cache").string()));
    Kivo::SoundLibrary::CSoundLibrary engine(wxString::FromUTF8(dir.Path().string()), "http://127.0.0.1:1/",
                                             posted.Poster(), &prompt);
    engine.SetManager(&manager);

    constexpr int kFiles = 24;
    std::vector<wxString> urls;
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = "/f" + std::to_string(i) + ".vsmp4";
        server.SetRoute(path, VaskTest::Answer(200, ContainerBytes(dir.Path(), i + 1)));
        urls.push_back(wxString::FromUTF8(server.Url(path)));
    }

    // Declared outside the block below, so it outlives the helper that reports to it and can still
    // be read afterwards.
    CArrivals owner;
    {
        CTransferHelper helper(&owner, &engine);
        std::vector<STransferItem> taken;
        for (const wxString& url : urls) {
            helper.EnqueueTransfer(Item(url));
            helper.Add(url, 1);
            // Taking inside the loop makes the queue shrink on this thread while the worker
            // settles downloads on its own. What is ready in a given round depends on timing, so
            // the items are gathered and counted at the end.
            for (const STransferItem& item : helper.TakeReady())
                taken.push_back(item);
            // The result is not needed; the call is there to read the queue while reports may be
            // coming in.
            helper.GetQueuedSize("Samp Lib");
        }
        auto gate = std::make_shared<VaskTest::CGate>();
        Kivo::SoundLibrary::SDownloadJob last;
        // Queued behind the downloads, this job opens the gate once the worker gets to it, so the
        // wait below ends after the downloads have been dealt with.
        last.body = [gate] { gate->Open(); };
        engine.Enqueue(last);
        gate->Wait();
        // Collects the items whose downloads finished after the last round of the loop.
        for (const STransferItem& item : helper.TakeReady())
            taken.push_back(item);

        // Equal counts together with an empty queue rule out an item being lost or handed over
        // twice without another going missing.
        EXPECT_EQ(taken.size(), urls.size());
        EXPECT_EQ(helper.GetQueueCount(), 0u);
        for (const wxString& url : urls)
            EXPECT_TRUE(helper.IsDownloadDone(url)) << url;
    }
    // One report per URL is expected, whichever side of the loop it arrived on.
    EXPECT_EQ(owner.Calls().size(), urls.size());
    engine.SetManager(nullptr);
}

}  // namespace
