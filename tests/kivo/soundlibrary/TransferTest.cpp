/*
 * Drives the engine's queued downloads against a local HTTP server and checks the file left on
 * disk, the status kept for the url, the listener calls and the status bar text. A typical test
 * sets a route, queues a download, waits until the engine is idle and only then looks at results,
 * since the work is not done when the queue call returns. In these tests status 0 is waiting, 1
 * downloading, 2 failed, 3 complete and 9 cancelled before it started. Failing downloads must
 * leave an existing target as it was, with no temporary file beside it.
 */
#include <gtest/gtest.h>

#include "kivo/filesystem/OutputFile.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"

using Kivo::SoundLibrary::CSoundLibrary;
using Kivo::SoundLibrary::SDownloadStatus;

namespace VaskTest {
namespace {

// Repeatable bytes that run through all 256 values, zero included, before they repeat, because 131
// is odd: 7, 138, 13 and so on. Text handling or a cut at a zero byte would spoil the comparison.
std::string Body(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = char((i * 131 + 7) & 0xFF);
    return body;
}

// Records the status of one url every time progress is reported.
class CStatusProbe : public Kivo::SoundLibrary::IProgressBarDispatcher {
public:
    CStatusProbe(CSoundLibrary& engine, wxString url) : m_engine(engine), m_url(std::move(url)) {}
    // The progress numbers are ignored; each call is only a moment to sample the status. A status
    // is stored when it differs from the last one stored, so samples of 1, 1, 1, 3 leave 1, 3.
    void Dispatch(double, double) override
    {
        std::vector<SDownloadStatus> list;
        m_engine.GetStatusList(list);
        // Locked only after the engine has answered, so the probe never holds its own mutex while
        // calling into the engine.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : list)
            if (entry.url == m_url && (seen.empty() || seen.back() != entry.status))
                seen.push_back(entry.status);
    }
    // Read by the test without the lock, which is fine only once the engine is idle and reports no
    // more progress.
    std::vector<int32_t> seen;

private:
    CSoundLibrary& m_engine;
    wxString m_url;
    std::mutex m_mutex;
};

class SoundLibraryTransfer : public CLibraryTest {
protected:
    void SetUp() override
    {
        m_engine = MakeEngine(m_server.Url("/"));
        m_engine->SetStatusBarDispatcher(&m_statusBar);
    }
    // Ends the engine while the server and the status bar it points to still exist.
    void TearDown() override { m_engine.reset(); }

    // Looks up the url exactly as it was queued and returns the first match.
    int32_t StatusOf(const std::string& url)
    {
        std::vector<SDownloadStatus> list;
        m_engine->GetStatusList(list);
        for (const auto& entry : list)
            if (entry.url == wxString::FromUTF8(url))
                return entry.status;
        // Not one of the statuses the tests expect, so a url missing from the list fails the
        // comparison instead of passing for a waiting job.
        return -100;
    }
    // What was asked of the server besides the index.
    std::vector<std::string> FileRequests() const
    {
        std::vector<std::string> requests = m_server.Requests();
        // Removes every index request, however many there were, so the tests can compare the rest
        // exactly.
        std::erase(requests, "/ostrel_sound_libraries.xml");
        return requests;
    }
    // Queues a download to a file and waits for it.
    void Fetch(const std::filesystem::path& target, const std::string& url, CRecordingListener* listener = nullptr)
    {
        // The wait also protects the listener, which is usually a local of the calling test and
        // must outlive the job.
        m_engine->QueueDownloadToFile(wxString::FromUTF8(target.string()), wxString::FromUTF8(url), listener);
        WaitIdle(*m_engine);
    }

    CLocalHttpServer m_server;
    CRecordingStatusBar m_statusBar;
    // Declared last, so it is also destroyed first if TearDown has not already emptied it.
    std::unique_ptr<CSoundLibrary> m_engine;
};

TEST_F(SoundLibraryTransfer, FileArrivesWholeWithItsStatusAndListenerCalls)
{
    const std::string body = Body(300000);
    m_server.SetRoute("/files/piano.bin", Answer(200, body));
    const std::string url = m_server.Url("/files/piano.bin");
    CStatusProbe probe(*m_engine, wxString::FromUTF8(url));
    m_engine->SetProgressBarDispatcher(&probe);
    CRecordingListener listener;
    const auto target = m_dir / "out.bin";
    // A job that blocks on the gate keeps the queue busy, so the download behind it can be seen
    // waiting. Without it the transfer might start before status 0 is read.
    CGate hold;
    Kivo::SoundLibrary::SDownloadJob holding;
    holding.body = [&] { hold.Wait(); };
    m_engine->Enqueue(holding);
    m_engine->QueueDownloadToFile(wxString::FromUTF8(target.string()), wxString::FromUTF8(url), &listener);
    EXPECT_EQ(0, StatusOf(url));
    // Must come before the wait, or the holding job would never finish and neither would WaitIdle.
    hold.Open();
    WaitIdle(*m_engine);

    EXPECT_EQ(body, ReadText(target));
    EXPECT_FALSE(TempLeftBeside(target));
    EXPECT_EQ(3, StatusOf(url));
    // Downloading with every chunk; the last report may already see it done.
    ASSERT_FALSE(probe.seen.empty());
    EXPECT_EQ(1, probe.seen.front());
    EXPECT_LE(probe.seen.size(), 2u);
    // Accepts 1 or 3 as the last status seen and nothing else: a 1 is mapped to 3 before the
    // comparison, and any other value is compared as it is.
    EXPECT_EQ(3, probe.seen.back() == 1 ? 3 : probe.seen.back());
    // Two calls are expected, the first with an empty url and the second with the url and a flag
    // that is true on failure.
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"", false}, {url, false}}), listener.Calls());
    EXPECT_TRUE(m_statusBar.Has("Downloading file piano.bin complete", false));
    EXPECT_GT(m_engine->GetDownloadRate(), 0);
}

TEST_F(SoundLibraryTransfer, NotFoundFailsWithItsStatus)
{
    // The answer has a body, which must not end up in the target file.
    m_server.SetRoute("/files/gone.bin", Answer(404, "a page explaining the 404"));
    const std::string url = m_server.Url("/files/gone.bin");
    const auto target = m_dir / "gone.bin";
    CRecordingListener listener;
    Fetch(target, url, &listener);
    EXPECT_EQ(2, StatusOf(url));
    EXPECT_TRUE(m_statusBar.Has("Failed to download file gone.bin. Error = 404", true));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(TempLeftBeside(target));
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"", false}, {url, true}}), listener.Calls());
}

TEST_F(SoundLibraryTransfer, BlanksAreEscapedButTheStatusKeepsTheGivenUrl)
{
    // The route exists only under the escaped path, so the download succeeds only if the blank is
    // sent as %20. The status is still looked up with the blank in it.
    m_server.SetRoute("/files/a%20b.bin", Answer(200, "blank"));
    const std::string url = m_server.Url("/files/a b.bin");
    Fetch(m_dir / "ab.bin", url);
    EXPECT_EQ(std::vector<std::string>{"/files/a%20b.bin"}, FileRequests());
    EXPECT_EQ(3, StatusOf(url));
    EXPECT_EQ("blank", ReadText(m_dir / "ab.bin"));
}

TEST_F(SoundLibraryTransfer, AnswersThatAreNotACompleteFileFail)
{
    // Promises 5000 bytes but delivers 1000, so the transfer has to be judged by the announced
    // length and not by the 200 alone.
    SRoute shortBody = Answer(200, Body(1000));
    shortBody.announcedLength = 5000;
    SRoute earlyClose = Answer(200, Body(1000));
    earlyClose.kind = SRoute::kEarlyClose;
    // A redirect without a Location header leaves nothing to follow, so its own body must not pass
    // for the file.
    SRoute unfollowed = Answer(302, "moved");
    const struct {
        const char* path;
        SRoute route;
    } cases[] = {
        {"/short", shortBody}, {"/early", earlyClose}, {"/nocontent", Answer(204, "")},
        {"/notmodified", Answer(304, "")}, {"/moved", unfollowed},
    };
    for (const auto& c : cases) {
        m_server.SetRoute(c.path, c.route);
        const auto target = m_dir / "kept.bin";
        // Put back before each case, so every answer is tested against an existing file that has
        // to survive it.
        WriteText(target, "previous");
        Fetch(target, m_server.Url(c.path));
        EXPECT_EQ(2, StatusOf(m_server.Url(c.path))) << c.path;
        EXPECT_EQ("previous", ReadText(target)) << c.path;
        EXPECT_FALSE(TempLeftBeside(target)) << c.path;
    }
}

TEST_F(SoundLibraryTransfer, RedirectIsFollowed)
{
    m_server.SetRoute("/old", Answer(302, "", {"Location: /new"}));
    m_server.SetRoute("/new", Answer(200, "moved here"));
    Fetch(m_dir / "r.bin", m_server.Url("/old"));
    EXPECT_EQ("moved here", ReadText(m_dir / "r.bin"));
    // The status stays under the url that was asked for, not the one the redirect led to.
    EXPECT_EQ(3, StatusOf(m_server.Url("/old")));
}

TEST_F(SoundLibraryTransfer, DownloadsFromOneServerShareAConnection)
{
    // A server of its own, so that requests the engine sends to the fixture's server cannot add to
    // the connection count.
    CLocalHttpServer server;
    server.SetKeepAlive(true);
    const std::vector<std::string> names = {"a", "b", "c"};
    // Each body repeats its own letter, so an answer mixed up on the shared connection would be
    // noticed.
    for (const std::string& name : names)
        server.SetRoute("/" + name + ".bin", Answer(200, std::string(100000, name[0])));
    // Fetch waits each time, so the downloads run one after another and a single connection can
    // serve all three.
    for (const std::string& name : names)
        Fetch(m_dir / (name + ".bin"), server.Url("/" + name + ".bin"));
    for (const std::string& name : names)
        EXPECT_EQ(std::string(100000, name[0]), ReadText(m_dir / (name + ".bin")));
    EXPECT_EQ(1, server.Connections());
}

TEST_F(SoundLibraryTransfer, UnwritableTargetsFail)
{
    m_server.SetRoute("/f.bin", Answer(200, Body(200000)));
    // The target's folder path runs through a regular file.
    WriteText(m_dir / "plain", "x");
    // No folder can be created below a regular file, so this fails whatever the user's permissions
    // are.
    Fetch(m_dir / "plain" / "f.bin", m_server.Url("/f.bin"));
    EXPECT_EQ(2, StatusOf(m_server.Url("/f.bin")));

    // A write that fails part-way (a full disk): nothing is renamed into place.
    const auto target = m_dir / "f.bin";
    WriteText(target, "previous");
    // 70000 falls inside the 200000-byte body, so part of the file has already been handled when
    // the fault strikes.
    m_engine->SetWriteFaultForTests(70000);
    // Both halves of the test use the same url and expect status 2, so the first failure's entry
    // must not be there to satisfy the second check.
    m_engine->ClearStatus(0);
    Fetch(target, m_server.Url("/f.bin"));
    EXPECT_EQ(2, StatusOf(m_server.Url("/f.bin")));
    EXPECT_EQ("previous", ReadText(target));
    EXPECT_FALSE(TempLeftBeside(target));
    EXPECT_TRUE(m_statusBar.Has(
        "Failed to download file f.bin. cannot write " + target.string() + ": The file could not be written", true));
}

// A full disk at the temporary file's first write or at its close: the target stays as it was,
// nothing is left beside it, and the status line names the system's reason.
TEST_F(SoundLibraryTransfer, AFullDiskLeavesTheTargetAndNamesTheReason)
{
    using Kivo::FileSystem::EWriteFault;
    m_server.SetRoute("/f.bin", Answer(200, Body(200000)));
    // A folder that holds nothing but the target, so the exact listing below would reveal a
    // leftover under any name.
    const auto folder = m_dir / "full";
    std::filesystem::create_directories(folder);
    const auto target = folder / "f.bin";
    for (const EWriteFault fault : {EWriteFault::kWrite, EWriteFault::kClose}) {
        SCOPED_TRACE(fault == EWriteFault::kWrite ? "write" : "close");
        WriteText(target, "previous");
        m_engine->ClearStatus(0);
        // Armed just before the fetch and switched off with 0 right after it, so the fault cannot
        // reach the WriteText of the next round or the closing fetch.
        Kivo::FileSystem::FailWriteAt(fault, 1);
        Fetch(target, m_server.Url("/f.bin"));
        Kivo::FileSystem::FailWriteAt(fault, 0);
        EXPECT_EQ(2, StatusOf(m_server.Url("/f.bin")));
        EXPECT_EQ("previous", ReadText(target));
        EXPECT_EQ(VaskTest::ListNames(folder), std::vector<std::string>{"f.bin"});
        // The file written is named, never its temporary file.
        EXPECT_TRUE(m_statusBar.Has(
            "Failed to download file f.bin. cannot write " + target.string() + ": No space left on device", true));
    }
    // With the fault off, the same engine and url must work again, which shows that a full disk
    // leaves no lasting state behind.
    Fetch(target, m_server.Url("/f.bin"));
    EXPECT_EQ(Body(200000), ReadText(target));
}

TEST_F(SoundLibraryTransfer, BodyShorterThanTheIndexSizeArrives)
{
    // The index gives the file as 1 KB while the server sends 100 bytes. The download must still
    // count as complete, so the index size is no test of completeness.
    WriteText(IndexPath(), "<ostrel><sound_libraries><lib type=\"sample\"><bank><instrument><item version=\"5\">"
                           "<file url=\"" + m_server.Url("/small.vsmp") + "\" size_kb=\"1\"/></item></instrument>"
                           "</bank></lib></sound_libraries></ostrel>");
    m_engine->LoadIndex();
    m_server.SetRoute("/small.vsmp", Answer(200, Body(100)));
    Fetch(m_dir / "small.vsmp", m_server.Url("/small.vsmp"));
    EXPECT_EQ(3, StatusOf(m_server.Url("/small.vsmp")));
    EXPECT_EQ(Body(100), ReadText(m_dir / "small.vsmp"));
}

TEST_F(SoundLibraryTransfer, CancelStopsTheRunningAndTheWaitingJobs)
{
    // A dripping answer keeps the first job running long enough for the cancel to hit it in
    // mid-transfer.
    SRoute drip = Answer(200, Body(100000));
    drip.kind = SRoute::kDrip;
    m_server.SetRoute("/drip.bin", drip);
    const auto target = m_dir / "drip.bin";
    WriteText(target, "previous");
    CRecordingListener listener;
    m_engine->QueueDownloadToFile(wxString::FromUTF8(target.string()), m_server.Url("/drip.bin"), &listener);
    // These paths have no route and are never to be asked for; the jobs exist only to be waiting
    // when the cancel comes.
    for (const char* name : {"/w1", "/w2", "/w3"})
        m_engine->QueueDownloadToFile(wxString::FromUTF8((m_dir / "w").string()), m_server.Url(name), nullptr);
    // Without this wait the cancel could arrive before the first job had started, and that job
    // would then count as waiting too.
    m_server.WaitForDrip();
    m_engine->CancelDownloads();
    WaitIdle(*m_engine);

    std::vector<SDownloadStatus> list;
    m_engine->GetStatusList(list);
    // The entries are expected in the order queued: the running job at 0, then /w1 to /w3 at 1 to
    // 3.
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(m_server.Url("/drip.bin"), list[0].url);
    // The interrupted transfer ends as failed, while the jobs that never started get 9 below.
    EXPECT_EQ(2, list[0].status);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(m_server.Url(wxString::Format("/w%d", i).utf8_string()), list[i].url);
        EXPECT_EQ(9, list[i].status);
    }
    EXPECT_EQ("previous", ReadText(target));
    EXPECT_FALSE(TempLeftBeside(target));
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"", false}, {m_server.Url("/drip.bin"), true}}),
              listener.Calls());
    // Each match adds 1, so this checks that four stopped jobs still produce one message, not one
    // each.
    int cancelled = 0;
    for (const auto& text : m_statusBar.Texts())
        cancelled += text.first == "Downloads Cancelled";
    EXPECT_EQ(1, cancelled);
    EXPECT_EQ(std::vector<std::string>{"/drip.bin"}, FileRequests());

    // A job queued after the cancel runs normally, and so does a transfer on another thread.
    m_server.SetRoute("/after.bin", Answer(200, "after"));
    Fetch(m_dir / "after.bin", m_server.Url("/after.bin"));
    EXPECT_EQ("after", ReadText(m_dir / "after.bin"));
    EXPECT_EQ(3, StatusOf(m_server.Url("/after.bin")));
    // Cancelling while nothing runs must not leave a mark that stops the next transfer, here a
    // direct one on the test's own thread.
    m_engine->CancelDownloads();
    EXPECT_EQ(0, m_engine->Download(wxString::FromUTF8((m_dir / "direct.bin").string()), m_server.Url("/after.bin")));
    EXPECT_EQ("after", ReadText(m_dir / "direct.bin"));
}

TEST_F(SoundLibraryTransfer, StalledServerIsCancelledAndTheEngineEndsWithoutWaiting)
{
    // The server starts the answer and then stops sending, so the transfer can end only by being
    // cancelled.
    SRoute stall = Answer(200, Body(100000));
    stall.kind = SRoute::kStall;
    m_server.SetRoute("/stall.bin", stall);
    const auto target = m_dir / "s.bin";
    m_engine->QueueDownloadToFile(wxString::FromUTF8(target.string()), m_server.Url("/stall.bin"), nullptr);
    // Makes sure the transfer is under way, so the cancel has to break into a stalled read and not
    // just drop a queued job.
    m_server.WaitForDrip(1);
    m_engine->CancelDownloads();
    WaitIdle(*m_engine);
    EXPECT_EQ(2, StatusOf(m_server.Url("/stall.bin")));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(TempLeftBeside(target));

    // Destroyed in the middle of a transfer that will never end by itself.
    m_engine->QueueDownloadToFile(wxString::FromUTF8(target.string()), m_server.Url("/stall.bin"), nullptr);
    // The count is 2 because the cancelled transfer was the first; waiting for 1 again could
    // return before the second one has begun.
    m_server.WaitForDrip(2);
    // The destructor must break off the transfer by itself, or the test would hang here. TearDown
    // later resets an already empty pointer, which does nothing.
    m_engine.reset();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(TempLeftBeside(target));
}

TEST_F(SoundLibraryTransfer, NamesThatCannotBeFileNamesAreRefused)
{
    // The last part of the url becomes the file name, so these cover the two dot names, a
    // backslash and a control character.
    for (const char* path : {"/x/..", "/x/a\\b", "/x/.", "/x/a\tb"}) {
        const std::string url = m_server.Url(path);
        m_engine->QueueDownloadToTempFolder(wxString::FromUTF8(url), nullptr, 0);
        WaitIdle(*m_engine);
        EXPECT_EQ(2, StatusOf(url)) << path;
    }
    // Nothing was requested, so the names are refused before the server is contacted.
    EXPECT_TRUE(FileRequests().empty());
    // Reports each leftover by its path, which says more than a failed check for an empty folder.
    for (const auto& entry : std::filesystem::directory_iterator(TempFolder()))
        ADD_FAILURE() << entry.path();
}

TEST_F(SoundLibraryTransfer, CacheModeWithoutAManagerIsAFailedHandOver)
{
    m_server.SetRoute("/Strings.vsmp", Answer(200, "not stored anywhere"));
    CRecordingListener listener;
    // The last argument is 1 here and 0 in the test above; with 1 the downloaded file is to be
    // handed to the local cache.
    m_engine->QueueDownloadToTempFolder(m_server.Url("/Strings.vsmp"), &listener, 1);
    WaitIdle(*m_engine);
    // The server answered 200, so the failure comes from the hand-over alone, and it still decides
    // the status and the listener's flag.
    EXPECT_EQ(2, StatusOf(m_server.Url("/Strings.vsmp")));
    EXPECT_TRUE(m_statusBar.Has("Error: Failed to add Strings.vsmp to local cache. Error = 2", true));
    // The file had arrived before the hand-over failed, so it has to be removed again.
    EXPECT_TRUE(std::filesystem::is_empty(TempFolder()));
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"", false}, {m_server.Url("/Strings.vsmp"), true}}),
              listener.Calls());
}

}  // namespace
}  // namespace VaskTest
