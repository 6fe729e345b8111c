/*
 * These tests call the sound library engine from the test thread while its worker handles queued
 * downloads. The first mixes queueing, index updates, queries, cancelling and listener changes
 * over several rounds against a local HTTP server, then waits for idle. The second has a listener
 * withdraw itself from within a notification. Listeners record what they hear, and the checks
 * follow once the worker is idle or the listener is removed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/kivo/soundlibrary/LibraryFixture.h"
#include "tests/kivo/soundlibrary/LocalHttpServer.h"
#include "tests/support/NumberedName.h"

using Kivo::SoundLibrary::CSoundLibrary;

namespace VaskTest {
namespace {

// Fails the test if called after it was removed.
class CGuardedListener : public Kivo::SoundLibrary::ISoundLibraryListener {
public:
    void OnLibraryUpdated() override
    {
        // The flags are atomic because the notification can arrive on another thread than the one
        // that sets removed.
        EXPECT_FALSE(removed.load());
        ++calls;
    }
    void OnDownloadComplete(const wxString&, bool) override {}
    std::atomic<bool> removed{false};
    std::atomic<int> calls{0};
};

class SoundLibraryThreads : public CLibraryTest {};

TEST_F(SoundLibraryThreads, GuiThreadWorksWhileJobsRun)
{
    CLocalHttpServer server;
    std::string body(40000, 'q');
    // The rounds below ask for /f0 up to /f12 (i + round, at most 9 + 3), so each request has a
    // route.
    for (int i = 0; i < 20; ++i)
        server.SetRoute("/f" + std::to_string(i), Answer(200, body));
    WriteText(IndexPath(), ReadText(DataDir() / "index.xml"));
    auto engine = MakeEngine(server.Url("/"));
    CRecordingStatusBar statusBar;
    engine->SetStatusBarDispatcher(&statusBar);

    for (int round = 0; round < 4; ++round) {
        CGuardedListener listener;
        engine->AddListener(&listener);
        for (int i = 0; i < 10; ++i) {
            // The file names f0 to f9 return in each round while the url moves on by one, so a
            // later round can queue a target that an earlier one still has in work.
            engine->QueueDownloadToFile(wxString::FromUTF8((m_dir / VaskTest::NumberedName("f", i)).string()),
                                        server.Url("/f" + std::to_string(i + round)), nullptr);
            if (i % 3 == 0)
                engine->RequestIndexUpdate(false);
            std::vector<Kivo::SoundLibrary::SDownloadStatus> list;
            // The results of these queries are not checked. They are here to read the shared lists
            // while the worker changes them.
            engine->GetStatusList(list);
            engine->IsQueued(server.Url("/f3"));
            std::vector<Kivo::SoundLibrary::SItem> items;
            engine->GetItems(12, "sample", 0xFFFF, items);
            engine->FindItemByFileName("Strings_A", 0, 1);
        }
        engine->RemoveListener(&listener);
        // Set after RemoveListener has returned: from then on no call may arrive, since the
        // listener is destroyed at the end of this round.
        listener.removed = true;
        // Rounds 0 and 2 cancel their downloads, while 1 and 3 let them run on into what follows.
        if (round % 2 == 0)
            engine->CancelDownloads();
        engine->ClearStatus(1);
    }
    WaitIdle(*engine);
    // Starts at -1 so that a call that writes nothing fails the check. The batch count is not
    // wanted, hence the null pointer.
    int32_t waiting = -1;
    engine->GetQueueCounts(&waiting, nullptr);
    EXPECT_EQ(0, waiting);
    // statusBar was declared after the engine and would be destroyed before it, so the engine,
    // which holds its address, has to go first.
    engine.reset();
}

// Withdraws itself from the engine during the start notice of its download.
class CWithdrawingListener : public Kivo::SoundLibrary::ISoundLibraryListener {
public:
    void OnLibraryUpdated() override {}
    void OnDownloadComplete(const wxString& url, bool) override
    {
        calls.push_back(url.utf8_string());
        // Calls back into the engine from inside its own notification, so the engine has to cope
        // with its listener entry vanishing during the call.
        engine->WithdrawDownloadListener(this);
    }
    CSoundLibrary* engine = nullptr;
    std::vector<std::string> calls;  // worker thread; read after it went idle
};

TEST_F(SoundLibraryThreads, WithdrawnDownloadListenerHearsNoMore)
{
    auto engine = MakeEngine();
    CWithdrawingListener listener;
    listener.engine = engine.get();
    CRecordingListener other;
    engine->QueueDownloadToFile(wxString::FromUTF8((m_dir / "a.bin").string()), "http://127.0.0.1:1/a.bin",
                                &listener);
    engine->QueueDownloadToFile(wxString::FromUTF8((m_dir / "b.bin").string()), "http://127.0.0.1:1/b.bin",
                                &other);
    WaitIdle(*engine);
    // One call in total: the later notice for the same download must not arrive after the
    // withdrawal.
    EXPECT_EQ(listener.calls, std::vector<std::string>{""});
    // Other listeners keep hearing their own downloads.
    EXPECT_EQ(other.Calls().size(), 2u);
}

}  // namespace
}  // namespace VaskTest
