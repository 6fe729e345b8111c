// The engine against a server that redirects too far or the wrong way, sends more than it
// announced or than the index lists, stalls, or serves an index too large to parse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/soundlibrary/Transfer.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"

using Kivo::SoundLibrary::CSoundLibrary;

namespace VaskTest {
namespace {

// Byte i is 29 * i plus i / 509, cut to eight bits, so byte 9 is 261 & 0xFF = 5. The product alone
// repeats every 256 bytes; the second term shifts the sequence at each multiple of 509, so a lost
// or doubled block shows up in a comparison. A shorter pattern is a prefix of a longer one, which
// the /cut.vsmp case relies on.
std::string Pattern(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = char((i * 29 + i / 509) & 0xFF);
    return body;
}

// Builds an index with one library holding one file. The url goes into the attribute as it is, so
// it must hold no quote, ampersand or angle bracket.
std::string IndexListing(const std::string& url, int sizeKb)
{
    return "<ostrel><sound_libraries><lib type=\"sample\"><bank><instrument><item version=\"5\"><file url=\"" + url +
           "\" size_kb=\"" + std::to_string(sizeKb) + "\"/></item></instrument></bank></lib></sound_libraries></ostrel>";
}

// Peak resident memory in bytes since the last ResetPeakMemory; -1 when not known.
int64_t PeakMemory()
{
    // The VmHWM line gives kilobytes, hence the factor 1024. Six characters skip the label; stoll
    // passes over the blanks after it and stops before the unit.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// On Linux, writing 5 to clear_refs drops the peak back to the memory resident now. The flush
// forces the write before the stream's state is read; without it a refused write would still
// return true.
bool ResetPeakMemory()
{
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return bool(refs);
}

// Runs one engine against a local server whose routes each test sets. The engine is declared last
// because it is given the server's address and a pointer to the status bar, and both must outlive
// it.
class SoundLibraryUntrustedServer : public CLibraryTest {
protected:
    void SetUp() override
    {
        m_engine = MakeEngine(m_server.Url("/"));
        m_engine->SetStatusBarDispatcher(&m_statusBar);
    }
    void TearDown() override { m_engine.reset(); }

    // Fetches at once, outside the queue and without listing a size. The result code is the return
    // value, and the failure's text goes into reason when one is passed.
    int32_t Get(const std::filesystem::path& target, const std::string& url, wxString* reason = nullptr)
    {
        return m_engine->Download(wxString::FromUTF8(target.string()), wxString::FromUTF8(url), reason);
    }
    // Lists url in the index at sizeKb, then fetches it through the queue into target.
    void FetchListed(const std::filesystem::path& target, const std::string& url, int sizeKb)
    {
        // The index must be on disk and loaded before the download is queued, or the size would
        // not be known for this url. The queue call returns nothing, so callers read the outcome
        // from the target and the status bar, and only after the wait.
        WriteText(IndexPath(), IndexListing(url, sizeKb));
        m_engine->LoadIndex();
        m_engine->ClearStatus(0);
        m_engine->QueueDownloadToFile(wxString::FromUTF8(target.string()), wxString::FromUTF8(url), nullptr);
        WaitIdle(*m_engine);
    }

    CLocalHttpServer m_server;
    CRecordingStatusBar m_statusBar;
    std::unique_ptr<CSoundLibrary> m_engine;
};

// Every refused or endless redirect must leave the old file in place, leave no temporary file and
// send no request beyond the refused answer.
TEST_F(SoundLibraryUntrustedServer, RedirectsAreCountedAndStayOnTheirSchemeHostAndPort)
{
    using namespace Kivo::SoundLibrary;
    // The same host on another port.
    CLocalHttpServer other;
    // This route would answer with a real file, so following a redirect here by mistake would
    // change the target and show in this server's request list.
    other.SetRoute("/0", Answer(200, "another file"));
    m_server.SetRoute("/port", Answer(302, "", {"Location: " + other.Url("/0")}));
    // A chain of n redirects /n -> /n-1 -> ... -> /0, which holds the file.
    m_server.SetRoute("/0", Answer(200, "the file"));
    // Five redirects are allowed. From /5 the requests are /5 to /0, six in all, and the file
    // arrives. From /6 the sixth request is /1, whose answer would be the sixth redirect, so /0 is
    // not asked for.
    for (int i = 1; i <= 6; ++i)
        m_server.SetRoute("/" + std::to_string(i), Answer(302, "", {"Location: /" + std::to_string(i - 1)}));
    // The loop needs no detection of its own: it runs into the same limit after six requests. It
    // also mixes 301 with 302, and one answer carries a body that must not end up in the target.
    m_server.SetRoute("/loop-a", Answer(302, "", {"Location: /loop-b"}));
    m_server.SetRoute("/loop-b", Answer(301, "moved", {"Location: /loop-a"}));
    // The port is the server's own and only the host name differs, so a refusal has to come from
    // comparing the names.
    const std::string otherHost = "http://localhost:" + std::to_string(m_server.Port());
    m_server.SetRoute("/away", Answer(302, "", {"Location: " + otherHost + "/0"}));
    m_server.SetRoute("/away.xml", Answer(302, "", {"Location: " + otherHost + "/0"}));
    m_server.SetRoute("/port.xml", Answer(302, "", {"Location: " + other.Url("/0")}));
    const struct {
        std::string path;
        int32_t result;
        // Requests that reach m_server for this row, the first one included; a redirect refused at
        // once therefore counts 1.
        size_t requests;
        std::string reason;  // the failure's text
        bool index = false;  // the path is the index document's address, fetched as the index
    } cases[] = {
        {"/5", 0, 6, ""},
        {"/6", kResultTooManyRedirects, 6, "The server redirected too many times"},
        {"/loop-a", kResultTooManyRedirects, 6, "The server redirected too many times"},
        {"/away", kResultRedirectRefused, 1,
         "Redirect to " + otherHost + "/0 refused: it leaves the library's address"},
        {"/port", kResultRedirectRefused, 1, "Redirect to " + other.Url("/0") + " refused: it leaves the library's address"},
        {"/away.xml", kResultRedirectRefused, 1,
         "Redirect to " + otherHost + "/0 refused: it leaves the library's address", true},
        {"/port.xml", kResultRedirectRefused, 1,
         "Redirect to " + other.Url("/0") + " refused: it leaves the library's address", true},
    };
    for (const auto& c : cases) {
        const std::filesystem::path target = c.index ? std::filesystem::path(IndexPath()) : m_dir / "r.bin";
        // Old content in the target shows that a failed transfer did not truncate or replace it.
        WriteText(target, "previous");
        if (c.index) {
            // The old engine is ended first, since a plain assignment would build the new one
            // while the old one still ran. The replacement also serves the rows that follow, which
            // is why the index rows stand last.
            m_engine.reset();
            m_engine = MakeEngine(m_server.Url(c.path));
        }
        // The server keeps the requests of all rows, so each row is judged by the difference.
        const size_t before = m_server.Requests().size();
        wxString reason;
        if (c.index) {
            // The update runs in the background; its result and reason are valid to read only once
            // the engine is idle.
            m_engine->RequestIndexUpdate(true);
            WaitIdle(*m_engine);
            EXPECT_EQ(c.result, m_engine->GetLastIndexResult()) << c.path;
            reason = m_engine->GetLastIndexReason();
        } else {
            EXPECT_EQ(c.result, Get(target, m_server.Url(c.path), &reason)) << c.path;
        }
        EXPECT_EQ(c.reason, reason.utf8_string()) << c.path;
        EXPECT_EQ(c.result == 0 ? "the file" : "previous", ReadText(target)) << c.path;
        EXPECT_FALSE(TempLeftBeside(target)) << c.path;
        EXPECT_EQ(c.requests, m_server.Requests().size() - before) << c.path;
    }
    // The refusal comes before any connection: the other port saw no request from any row.
    EXPECT_TRUE(other.Requests().empty());
}

TEST_F(SoundLibraryUntrustedServer, RedirectRules)
{
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://a.example/x", "http://a.example/y", true},
        {"http://a.example/x", "http://A.EXAMPLE:80/y", true},
        {"https://a.example/x", "https://a.example/y", true},
        {"https://a.example:443/x", "https://a.example/y?z", true},
        {"http://a.example:8080/x", "http://a.example:8080/y", true},
        // Another scheme, host or port, even over https.
        {"http://a.example/x", "https://a.example/y", false},
        {"http://a.example/x", "https://b.example/y", false},
        {"https://a.example/x", "https://B.example:8443/y", false},
        {"https://a.example/x", "https://a.example:8443/y", false},
        {"http://a.example:8080/x", "http://a.example:8081/y", false},
        {"http://a.example:8080/x", "http://a.example/y", false},
        {"http://a.example/x", "http://b.example/y", false},
        {"https://a.example/x", "http://a.example/y", false},
        {"https://a.example/x", "http://b.example/y", false},
        {"http://a.example/x", "ftp://a.example/y", false},
        {"http://a.example/x", "file:///etc/passwd", false},
        {"http://a.example/x", "not an address", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, Kivo::SoundLibrary::IsRedirectAllowed(c.from, c.to)) << c.from << " -> " << c.to;
}

TEST_F(SoundLibraryUntrustedServer, IndexSizeBoundsEveryBodyAnnouncedOrNot)
{
    using Kivo::SoundLibrary::kSizeMargin;
    using Kivo::SoundLibrary::kSizeSlack;
    // 445,376 bytes are listed as 435 kB (445,440 bytes): the index rounds, it is no lower bound.
    const std::string exact = Pattern(445376);
    SRoute unannounced = Answer(200, exact);
    unannounced.announcedLength = SRoute::kNoLength;
    // One byte above the highest size accepted for a 435 kB entry. With no length announced, the
    // excess can only be noticed while the body arrives.
    SRoute tooLong = Answer(200, Pattern(435 * 1024 + kSizeSlack + kSizeMargin + 1));
    tooLong.announcedLength = SRoute::kNoLength;
    SRoute announcedTooLong = Answer(200, Pattern(435 * 1024 + kSizeSlack + kSizeMargin + 1));
    // The server sends 600,000 bytes but announces 445,376. Only the announced part is taken, and
    // as a prefix of the same pattern it equals the exact file.
    SRoute announcedLonger = Answer(200, Pattern(600000));
    announcedLonger.announcedLength = 445376;
    // The body ends after 1,000 of 445,376 announced bytes. It is within the size limit, so the
    // missing rest alone must fail it.
    SRoute announcedShort = Answer(200, Pattern(1000));
    announcedShort.announcedLength = 445376;
    m_server.SetRoute("/length.vsmp", Answer(200, exact));
    m_server.SetRoute("/none.vsmp", unannounced);
    m_server.SetRoute("/long.vsmp", tooLong);
    m_server.SetRoute("/cut.vsmp", announcedLonger);
    m_server.SetRoute("/short.vsmp", announcedShort);
    m_server.SetRoute("/longer.vsmp", announcedTooLong);
    const struct {
        const char* path;
        bool arrives;
        const char* failure;
    } cases[] = {
        {"/length.vsmp", true, ""},
        {"/none.vsmp", true, ""},
        {"/cut.vsmp", true, ""},
        {"/long.vsmp", false, "Failed to download file long.vsmp. Error = 63"},
        {"/short.vsmp", false, "Failed to download file short.vsmp. Error = 18"},
        {"/longer.vsmp", false, "Failed to download file longer.vsmp. Error = 63"},
    };
    for (const auto& c : cases) {
        const auto target = m_dir / "sound.vsmp";
        WriteText(target, "previous");
        FetchListed(target, m_server.Url(c.path), 435);
        if (c.arrives) {
            EXPECT_EQ(exact, ReadText(target)) << c.path;
        } else {
            EXPECT_EQ("previous", ReadText(target)) << c.path;
            // The queue gives no result code to the test, so the recorded status text is the
            // evidence. Both oversized bodies end with the same number, announced or not.
            EXPECT_TRUE(m_statusBar.Has(c.failure, true)) << c.path;
        }
        EXPECT_FALSE(TempLeftBeside(target)) << c.path;
    }
}

TEST_F(SoundLibraryUntrustedServer, AnnouncedBodyPastTheListedSizeIsRefusedBeforeItsFirstByte)
{
    // A 20 kB entry served as 300 MB.
    SRoute huge = Answer(200, "x");
    huge.generatedSize = int64_t(300) << 20;
    m_server.SetRoute("/huge.vsmp", huge);
    const auto target = m_dir / "huge.vsmp";
    WriteText(target, "previous");
    // Calls the transfer directly, since its hooks show how many bytes came in, which the engine's
    // own calls do not.
    Kivo::SoundLibrary::STransferHooks hooks;
    hooks.indexSize = 20 * 1024;
    int64_t received = 0;
    // Keeps the latest running total. It stays 0 when the announced 314,572,800 bytes are turned
    // down against the 20,480 listed.
    hooks.onChunk = [&](int64_t total, int64_t) { received = total; };
    const auto options = Kivo::SoundLibrary::MakeTransferOptions(wxString(m_server.Url("/huge.vsmp")), "", nullptr);
    EXPECT_EQ(Kivo::SoundLibrary::kResultTooLarge,
              Kivo::SoundLibrary::RunTransfer(options, wxString::FromUTF8(target.string()), hooks, nullptr, 0));
    EXPECT_EQ(0, received);
    EXPECT_EQ("previous", ReadText(target));
    EXPECT_FALSE(TempLeftBeside(target));
}

// An address without an index entry ("library get", a file the index gives no size for) is
// bounded too: an announced body past the ceiling is refused before its first byte.
TEST_F(SoundLibraryUntrustedServer, AnUnlistedBodyPastTheCeilingIsRefusedBeforeItsFirstByte)
{
    using Kivo::SoundLibrary::kMaxUnlistedBody;
    SRoute huge = Answer(200, "x");
    huge.generatedSize = int64_t(300) << 20;
    // Guards the premise: if the ceiling were raised to 300 MiB or more, the refusal below would
    // no longer be what is tested.
    ASSERT_GT(huge.generatedSize, kMaxUnlistedBody);
    m_server.SetRoute("/huge.vsmp", huge);
    const auto target = m_dir / "huge.vsmp";
    WriteText(target, "previous");
    EXPECT_EQ(Kivo::SoundLibrary::kResultTooLarge, Get(target, m_server.Url("/huge.vsmp")));
    EXPECT_EQ("previous", ReadText(target));
    EXPECT_FALSE(TempLeftBeside(target));
    EXPECT_EQ("The server's answer is larger than allowed",
              Kivo::SoundLibrary::DescribeTransferResult(Kivo::SoundLibrary::kResultTooLarge));
}

TEST_F(SoundLibraryUntrustedServer, ATransferUnderTheRateFloorForAWholeWindowStalls)
{
    // One byte every 50 ms (20 bytes a second), and half a body then nothing.
    SRoute trickle;
    trickle.kind = SRoute::kTrickle;
    trickle.body = Pattern(2000);
    trickle.trickleMillis = 50;
    SRoute stall;
    stall.kind = SRoute::kStall;
    stall.body = Pattern(2000);
    m_server.SetRoute("/trickle.vsmp", trickle);
    m_server.SetRoute("/stall.vsmp", stall);
    m_server.SetRoute("/fine.vsmp", Answer(200, Pattern(300000)));
    // In a window of 400 ms the trickle delivers about eight bytes, so it fails although it never
    // falls silent. Its 2,000 bytes would otherwise take some 100 seconds.
    m_engine->SetStallWindowForTests(400);
    for (const char* name : {"trickle.vsmp", "stall.vsmp", "fine.vsmp"}) {
        SCOPED_TRACE(name);
        const auto target = m_dir / "sound.vsmp";
        WriteText(target, "previous");
        // 300 kB is 307,200 bytes, enough for the largest of the three bodies, so the size limit
        // plays no part here.
        FetchListed(target, m_server.Url(std::string("/") + name), 300);
        if (std::string(name) == "fine.vsmp") {
            EXPECT_EQ(Pattern(300000), ReadText(target));
        } else {
            EXPECT_TRUE(m_statusBar.Has("Failed to download file " + std::string(name) + ". The download stalled", true));
            EXPECT_EQ("previous", ReadText(target));
        }
        EXPECT_FALSE(TempLeftBeside(target));
    }
}

TEST_F(SoundLibraryUntrustedServer, OversizedIndexIsRefusedBeforeItIsParsed)
{
    // The cached index lists one library and the served one lists none, so the library count at
    // the end tells which of them the engine holds.
    const std::string cached = IndexListing(m_server.Url("/cached.vsmp"), 1);
    // A well-formed index padded to 65 MiB, with and without a Content-Length.
    for (const bool announced : {true, false}) {
        SRoute huge = Answer(200, "<ostrel><sound_libraries/></ostrel>");
        huge.generatedSize = int64_t(65) << 20;
        if (!announced)
            huge.announcedLength = SRoute::kNoLength;
        m_server.SetRoute("/ostrel_sound_libraries.xml", huge);
        WriteText(IndexPath(), cached);
        // Where the peak cannot be reset, it may still hold an earlier, higher value, so the
        // memory check is skipped.
        const bool measured = ResetPeakMemory();
        const int64_t before = PeakMemory();
        m_engine->RequestIndexUpdate(true);
        WaitIdle(*m_engine);
        if (measured && before > 0) {
            // The limit of 100 MiB leaves room for the 65 MiB document once, but not for two full
            // copies of it.
            EXPECT_LT(PeakMemory() - before, int64_t(100) << 20) << announced;
        }
        EXPECT_EQ(cached, ReadText(IndexPath())) << announced;
        EXPECT_FALSE(TempLeftBeside(IndexPath())) << announced;
        EXPECT_EQ(1u, m_engine->GetIndex().libraries.size()) << announced;
    }

    // A cached document above the bound is not read at all.
    {
        // The blanks follow a complete index, so the file stays well-formed and only its size,
        // just over 64 MiB, can keep it from loading. The block closes the stream, so everything
        // is on disk before the engine starts.
        std::ofstream out(IndexPath(), std::ios::binary | std::ios::trunc);
        out << cached;
        const std::string blanks(1 << 20, ' ');
        for (int i = 0; i < 64; ++i)
            out << blanks;
    }
    // A fresh engine is needed, as the fixture's one already holds the cached library.
    auto engine = MakeEngine();
    EXPECT_TRUE(engine->GetIndex().libraries.empty());
}

}  // namespace
}  // namespace VaskTest
