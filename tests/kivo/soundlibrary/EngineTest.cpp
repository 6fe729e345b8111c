/*
 * These tests cover the sound library engine from its pure helpers up to its worker. The helper
 * tests check status texts, percentages, transfer options and file names as tables. The fixture
 * tests make an engine in a scratch folder and look at its status list, job queue and startup,
 * with gates to hold the worker at a known point and RunPosted to deliver what it posted for the
 * GUI thread. The last test deals with the process-wide instance and so has to change HOME for a
 * while and restore it.
 */
#include <gtest/gtest.h>

#include "kivo/app/Services.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/soundlibrary/Transfer.h"
#include "tests/kivo/soundlibrary/LibraryFixture.h"

using Kivo::SoundLibrary::CSoundLibrary;
using Kivo::SoundLibrary::SDownloadStatus;

namespace VaskTest {
namespace {

class SoundLibraryEngine : public CLibraryTest {};

// Reduces the list to its status codes in list order, so one comparison checks both which entries
// remain and how they are ordered.
std::vector<int32_t> Codes(const std::vector<SDownloadStatus>& list)
{
    std::vector<int32_t> codes;
    for (const auto& entry : list)
        codes.push_back(entry.status);
    return codes;
}

TEST(SoundLibraryTables, StatusTextsAndTransferStates)
{
    // The position in the array is the status code, so the order of the texts is part of the
    // check. Codes outside 0 to 9 give the fallback text, negative ones too.
    const char* texts[] = {"Waiting For Download", "Downloading", "Download Failed", "Download Done", "Queued",
                           "Erasing...", "Transfer To Instrument", "Transfer Complete", "Transfer Error", "Aborted"};
    for (int code = 0; code < 10; ++code)
        EXPECT_EQ(texts[code], CSoundLibrary::GetStatusText(code));
    EXPECT_EQ("Unknown Status", CSoundLibrary::GetStatusText(10));
    EXPECT_EQ("Unknown Status", CSoundLibrary::GetStatusText(-1));

    // Pairs of transfer state and expected status code. States 0 and 4 both count as complete (7),
    // 1 to 3 map to 4 to 6, and values outside that range become the error code 8.
    const std::pair<int32_t, int32_t> states[] = {{0, 7}, {4, 7}, {1, 4}, {2, 5}, {3, 6}, {5, 8}, {-1, 8}};
    for (const auto& [flag, status] : states)
        EXPECT_EQ(status, CSoundLibrary::TransferStateToStatus(flag)) << flag;
}

TEST(SoundLibraryTables, OverallPercentCountsEarlierJobsAsDone)
{
    // The third of four jobs at 50 %: two waiting behind it... one waiting.
    EXPECT_DOUBLE_EQ(62.5, CSoundLibrary::ComputeOverallPercent(4, 1, 50.0));
    // The arguments are batch size, jobs waiting and percent of the current job. The finished jobs
    // are batch - waiting - 1, so the case above gives (2 + 0.5) / 4 = 62.5 % and this one (0 + 0)
    // / 4.
    EXPECT_DOUBLE_EQ(0.0, CSoundLibrary::ComputeOverallPercent(4, 3, 0.0));
    EXPECT_DOUBLE_EQ(100.0, CSoundLibrary::ComputeOverallPercent(1, 0, 100.0));
}

TEST(SoundLibraryTables, TransferOptionsVerifyAndCap)
{
    // The limit is a whole number in thousands, so "250" gives 250000. Text with anything after
    // the digits, negative numbers, an empty text and a null pointer all give 0.
    const struct {
        const char* limit;
        int64_t expected;
    } cases[] = {{nullptr, 0}, {"250", 250000}, {"250k", 0}, {"", 0}, {"-3", 0}, {"x", 0}};
    for (const auto& c : cases) {
        const auto options = Kivo::SoundLibrary::MakeTransferOptions("https://host/a b", "", c.limit);
        EXPECT_EQ(c.expected, options.maxRecvSpeed) << (c.limit ? c.limit : "unset");
        // These options do not depend on the limit, so they are checked again for each case,
        // including the malformed ones.
        EXPECT_EQ(1, options.verifyPeer);
        EXPECT_EQ(2, options.verifyHost);
        EXPECT_EQ(604800, options.caCacheTimeout);
        EXPECT_EQ(0, options.followLocation);
        EXPECT_EQ(5, options.maxRedirects);
        EXPECT_EQ(30, options.connectTimeout);
        EXPECT_EQ(1, options.lowSpeedLimit);
        EXPECT_EQ(60, options.lowSpeedTime);
        EXPECT_TRUE(options.caInfo.empty());
        EXPECT_EQ("http,https", options.protocols);
    }
    EXPECT_EQ("/tmp/ca.pem", Kivo::SoundLibrary::MakeTransferOptions("https://h/", "/tmp/ca.pem", nullptr).caInfo);
    // Each blank becomes %20 and the rest of the address stays as it is.
    EXPECT_EQ("https://h/a%20b%20c.vpno", Kivo::SoundLibrary::EscapeBlanks("https://h/a b c.vpno"));
}

TEST(SoundLibraryTables, SafeFileNames)
{
    // The literal is split after \x01 because a hex escape takes in as many hex digits as follow,
    // and 'b' is one: unsplit it would be the single character 0x1B.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\x01" "b", "a\tb"})
        EXPECT_FALSE(Kivo::SoundLibrary::IsSafeFileName(bad)) << bad;
    // The length is given because a plain C string would end at the zero byte and the name would
    // be just "a".
    EXPECT_FALSE(Kivo::SoundLibrary::IsSafeFileName(wxString("a\0b", 3)));
    // "..hidden" has to pass: just the exact names "." and ".." are refused, not names that begin
    // with dots.
    for (const char* good : {"Bright Upright.vpno", "..hidden", "a.b.c", "Strings_A.vsmp"})
        EXPECT_TRUE(Kivo::SoundLibrary::IsSafeFileName(good)) << good;
}

TEST_F(SoundLibraryEngine, ConstructionMakesTheDownloadFolder)
{
    auto engine = MakeEngine();
    EXPECT_TRUE(std::filesystem::is_directory(TempFolder()));
    EXPECT_EQ(wxString::FromUTF8(IndexPath()), engine->GetIndexPath());
    EXPECT_TRUE(engine->GetDataFolder().empty());
    // Posted calls are run before the check, since an error report still waiting in the queue
    // would otherwise go unnoticed.
    m_posted.RunPosted();
    EXPECT_TRUE(m_prompt.boxes.empty());
}

TEST_F(SoundLibraryEngine, UncreatableDownloadFolderIsReportedOnTheGuiThread)
{
    // The user-data folder runs through a regular file.
    WriteText(m_dir / "file", "x");
    CSoundLibrary engine(wxString::FromUTF8((m_dir / "file").string()), kClosedEndpoint, m_posted.Poster(), &m_prompt);
    WaitIdle(engine);
    // The failure is known by now, but the message box must wait for the GUI thread. It appears
    // once RunPosted plays that part.
    EXPECT_TRUE(m_prompt.boxes.empty());
    m_posted.RunPosted();
    ASSERT_EQ(1u, m_prompt.boxes.size());
    EXPECT_EQ("Error Initializing Sound Library", m_prompt.boxes[0].title);
    EXPECT_EQ("Error initializing Sound Library. Can not create directory " + (m_dir / "file").string() +
                  "/DownloadTemp/",
              m_prompt.boxes[0].text);
}

TEST_F(SoundLibraryEngine, StatusListRules)
{
    auto engine = MakeEngine();
    // A new url keeps the bytes it was given, even -1; a known one ignores 0 and below.
    engine->SetStatus("u1", 0, -1);
    std::vector<SDownloadStatus> list;
    engine->GetStatusList(list);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(-1, list[0].bytesDone);
    // SetStatus is given no title, so a new entry shows its url as the title and has an unknown
    // size of -1.
    EXPECT_EQ("u1", list[0].title);
    EXPECT_EQ(-1, list[0].size);
    engine->SetStatus("u1", 1, 500);
    // Neither 0 nor -1 replaces the 500 bytes known from the call before.
    engine->SetStatus("u1", 1, 0);
    engine->SetStatus("u1", 1, -1);
    engine->GetStatusList(list);
    EXPECT_EQ(500, list[0].bytesDone);

    // ClearStatus(1) keeps the active entries in their order.
    engine->ClearStatus(0);
    // Code 3 is a finished download and 4 a queued transfer: these two go, while 0, 8 and 1 stay
    // in their order. The codes are mixed so that a sort or a swap during removal would show.
    const int32_t codes[] = {0, 3, 4, 8, 1};
    for (int i = 0; i < 5; ++i)
        engine->SetStatus(wxString::Format("c%d", i), codes[i], -1);
    engine->ClearStatus(1);
    std::vector<SDownloadStatus> raw;
    engine->ClearStatus(7);  // any other mode does nothing
    engine->GetStatusList(raw);
    // Without an instrument a "Queued" entry cannot be found there.
    EXPECT_EQ((std::vector<int32_t>{0, 8, 1}), Codes(raw));
    engine->ClearStatus(0);
    engine->GetStatusList(raw);
    EXPECT_TRUE(raw.empty());
}

TEST_F(SoundLibraryEngine, ReplacedTitleAfterSharedTitlesAndClears)
{
    using Kivo::SoundLibrary::kDownloadDone;
    using Kivo::SoundLibrary::kWaitingForDownload;
    auto engine = MakeEngine();
    // Takes a fresh copy of the list at each call, so the checks see its state at that moment.
    auto urls = [&engine] {
        std::vector<SDownloadStatus> list;
        engine->GetStatusList(list);
        std::vector<wxString> out;
        for (const auto& entry : list)
            out.push_back(entry.url);
        return out;
    };
    // SetStatus adds by address, so two entries can share a title; a replacement takes the
    // first of them.
    engine->ReplaceStatusEntry({"a", "T", "", "", kWaitingForDownload, 1, 0});
    // Adds an entry with both url and title "T", as SetStatus looks for the url "T" and "a" has
    // another one. Now two entries share the title, and the next replacement removes "a", the
    // first, and appends "b".
    engine->SetStatus("T", kDownloadDone, -1);
    engine->ReplaceStatusEntry({"b", "T", "", "", kWaitingForDownload, 1, 0});
    EXPECT_EQ((std::vector<wxString>{"T", "b"}), urls());
    engine->ReplaceStatusEntry({"c", "T", "", "", kWaitingForDownload, 1, 0});
    EXPECT_EQ((std::vector<wxString>{"b", "c"}), urls());
    // A finished entry, so that ClearStatus(1) removes it and leaves "b" and "c".
    engine->ReplaceStatusEntry({"d", "U", "", "", kDownloadDone, 1, 0});
    // Cleared entries no longer count: the title is replaced once, and only while it is there.
    engine->ClearStatus(1);
    // The title "U" left with "d", so "e" is simply added. "f" then finds "b" as the first entry
    // titled "T" and replaces it, which leaves c, e, f.
    engine->ReplaceStatusEntry({"e", "U", "", "", kWaitingForDownload, 1, 0});
    engine->ReplaceStatusEntry({"f", "T", "", "", kWaitingForDownload, 1, 0});
    EXPECT_EQ((std::vector<wxString>{"c", "e", "f"}), urls());
    engine->ClearStatus(0);
    engine->ReplaceStatusEntry({"g", "T", "", "", kWaitingForDownload, 1, 0});
    EXPECT_EQ((std::vector<wxString>{"g"}), urls());
}

TEST_F(SoundLibraryEngine, ReplacedTitleMovesToTheEnd)
{
    auto engine = MakeEngine();
    for (const char* url : {"a", "b", "c"})
        engine->AddStatusEntry(url, 0, 10);
    // The same url again: the old entry is dropped and the new one goes to the end with its own
    // size, so the order becomes b, c, a.
    engine->AddStatusEntry("a", 0, 20);
    std::vector<SDownloadStatus> list;
    engine->GetStatusList(list);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ("b", list[0].url);
    EXPECT_EQ("c", list[1].url);
    EXPECT_EQ("a", list[2].url);
    EXPECT_EQ(20, list[2].size);
    EXPECT_EQ(0, list[2].bytesDone);
}

TEST_F(SoundLibraryEngine, QueuedJobsRunInOrderAndTheBatchCounts)
{
    auto engine = MakeEngine();
    CGate hold;
    CGate started;
    std::vector<int> order;
    std::mutex orderMutex;
    Kivo::SoundLibrary::SDownloadJob first;
    // Holds the worker inside the first job until the gate opens. Without this the jobs queued
    // next could finish before they are counted.
    first.body = [&] {
        started.Open();
        hold.Wait();
    };
    first.url = "first";
    engine->Enqueue(first);
    // Once the job has started it counts as current and no longer as waiting, which makes the 0
    // below certain.
    started.Wait();
    EXPECT_TRUE(engine->IsCurrentDownload("first"));
    int32_t waiting = 0;
    int32_t batchBefore = 0;
    engine->GetQueueCounts(&waiting, &batchBefore);
    EXPECT_EQ(0, waiting);
    // A lower bound, since the batch may also include jobs the engine queued by itself.
    EXPECT_GE(batchBefore, 1);
    for (int i = 0; i < 3; ++i) {
        Kivo::SoundLibrary::SDownloadJob job;
        // i is captured by value because the loop variable is gone when the worker runs the job.
        // The other captures are references to locals that live until after WaitIdle.
        job.body = [&, i] {
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(i);
        };
        job.url = wxString::Format("job%d", i);
        engine->Enqueue(job);
    }
    EXPECT_TRUE(engine->IsQueued("job2"));
    int32_t batch = 0;
    engine->GetQueueCounts(&waiting, &batch);
    EXPECT_EQ(3, waiting);
    // The batch counts the three new jobs on top of the running one, while waiting counts just the
    // three.
    EXPECT_EQ(batchBefore + 3, batch);
    hold.Open();
    WaitIdle(*engine);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), order);
    EXPECT_FALSE(engine->IsQueued("job2"));
    EXPECT_FALSE(engine->IsCurrentDownload("job2"));
}

TEST_F(SoundLibraryEngine, StopWorkerDropsWaitingJobsAndIsIdempotent)
{
    auto engine = MakeEngine();
    CGate hold;
    CGate started;
    bool ranLater = false;
    Kivo::SoundLibrary::SDownloadJob first;
    first.body = [&] {
        started.Open();
        hold.Wait();
    };
    engine->Enqueue(first);
    Kivo::SoundLibrary::SDownloadJob later;
    later.body = [&] { ranLater = true; };
    engine->Enqueue(later);
    // The first job must be running and not merely queued, or StopWorker could drop it along with
    // the later one.
    started.Wait();
    // The gate is opened by a second thread because this one is busy in StopWorker, while the
    // worker is held in the first job.
    std::thread opener([&] { hold.Open(); });
    engine->StopWorker();
    opener.join();
    // A second stop with the worker already gone has to return without harm.
    engine->StopWorker();
    EXPECT_FALSE(ranLater);
}

}  // namespace
}  // namespace VaskTest

namespace VaskTest {
namespace {

// The process-wide engine is the installed one; without one it is made on first use with the
// endpoint the test main set (a closed loopback port), and freeing it leaves the slot empty.
TEST(SoundLibrarySingleton, MadeOnFirstUseWithTheProcessEndpoint)
{
    CScratchDir home;
    const char* previous = std::getenv("HOME");
    // Copied into a string because setenv can invalidate the pointer that getenv returned. Later
    // previous just tells whether the variable was set at all.
    const std::string saved = previous ? previous : "";
    setenv("HOME", home.Path().c_str(), 1);
    // The test needs an empty service slot to start with, or GetInstance would return an engine
    // left by another test.
    ASSERT_EQ(nullptr, Kivo::TService<CSoundLibrary>::Get());
    {
        CSoundLibrary own(wxString::FromUTF8(home.Path().string()), "http://127.0.0.1:2/");
        // install is declared after own and so destroyed first, which takes the engine out of the
        // slot before it ceases to exist.
        Kivo::TScopedService<CSoundLibrary> install(own);
        EXPECT_EQ(&own, CSoundLibrary::GetInstance());
        CSoundLibrary::FreeInstance();  // not the one GetInstance made: it stays
        EXPECT_EQ(&own, CSoundLibrary::GetInstance());
        own.StopWorker();
    }
    EXPECT_EQ(nullptr, Kivo::TService<CSoundLibrary>::Get());
    CSoundLibrary* engine = CSoundLibrary::GetInstance();
    ASSERT_NE(nullptr, engine);
    // A second call returns the same engine instead of making another.
    EXPECT_EQ(engine, CSoundLibrary::GetInstance());
    // The index address is the process endpoint with the file name appended, not the port 2
    // endpoint of the engine used above.
    EXPECT_EQ("http://127.0.0.1:1/ostrel_sound_libraries.xml", engine->GetIndexUrl());
    // Shows that the folder came from the changed HOME, so the test leaves the real home folder
    // alone.
    EXPECT_TRUE(engine->GetDownloadFolder().StartsWith(wxString::FromUTF8(home.Path().string())));
    EXPECT_EQ(engine, Kivo::TService<CSoundLibrary>::Get());
    engine->StopWorker();
    // This engine was made by GetInstance, so FreeInstance does destroy it. The pointer engine
    // must not be used after this.
    CSoundLibrary::FreeInstance();
    EXPECT_EQ(nullptr, Kivo::TService<CSoundLibrary>::Get());
    // A variable that was not set before is removed again, as setting it to an empty text would
    // not be the same state.
    if (previous)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
}  // namespace VaskTest
