// The generation engine over scripted codec jobs and instrument actions: every path with
// what it shows, the progress mapping, cancel in both phases, the transfer decision, the
// download result, the generated size on open and the refused second generation.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/datetime.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "audio/StrokeCache.h"
#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"
#include "import/AudioFile.h"
#include "kivo/codec/util/EncodeBundle.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/filesystem/OutputFile.h"
#include "kivo/thread/ThreadBase.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "tests/src/tab/logic/EngineProject.h"
#include "tests/src/tab/logic/GenerateFakes.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace TabLogicTest;
using TabLogic::CGenerateEngine;

// Members are built in this order and destroyed in reverse. The names need the version and the
// scratch folder first, and the engine comes after the jobs, actions and progress it is built on,
// so it is gone before any of them.
struct SGenerate {
    SEngineProject project;
    CRecord record;
    Kivo::TScopedService<Project::IAppShell> shellGuard{record};
    VaskTest::CScriptedPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard{prompt};
    // A raw pointer that the fixture does not delete. The record it reports to is a member, so the
    // destructor has to detach both the listener and the panel before the record dies.
    Progress::CProgress* progress = Progress::CProgress::Create();
    CFakeJobs jobs;
    CFakeActions actions;
    CListener listener;
    CGenerateEngine engine{jobs, actions, progress};
    Kivo::Codec::CodecVersion version = Codec::GetCodecVersion(Codec::GetCodecVersionList(), 3);
    Codec::EncodeOutputNames names{version, wxString::FromUTF8((project.dir / "Piano").string())};

    // Without a zone the project holds no stroke at all, which is how a row reaches the "Nothing
    // to generate." path.
    explicit SGenerate(bool withZone = true)
    {
        progress->SetPanel(&record);
        progress->SetListener(true, &record);
        if (withZone) {
            EXPECT_TRUE(project.AddFocusedStroke("Piano C4", 60));
        }
        // Drops whatever attaching the progress and adding the stroke recorded, so the expected
        // event lists begin with the first event of Generate.
        record.Clear();
    }
    ~SGenerate()
    {
        progress->SetListener(false, nullptr);
        progress->SetPanel(nullptr);
    }
    bool Generate(bool transfer) { return engine.Generate(version, names, transfer, &listener); }
    wxString Path() const { return names.GetFileName(); }
    // The generated size as the project stores it in its system parameter. Tests compare it with
    // the real file size, or with 0 when nothing was generated.
    double Size() const { return project.manager.GetProject().GetSystemParam(Project::kSystemVsmpSize).GetNumber(); }
};

// Replaces every {path} by the full path and every {name} by its last part, so "/a/b.txt" gives
// "/a/b.txt" and "b.txt". Each search restarts at the beginning of the text, so a value must not
// contain its own key.
std::string Fill(std::string text, const wxString& path)
{
    const std::string full = path.utf8_string();
    const std::string name = wxFileName(path).GetFullName().utf8_string();
    for (auto [key, value] : {std::pair<std::string, std::string>{"{path}", full}, {"{name}", name}}) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    }
    return text;
}

// Marks rows where the run is over before the encoder could report. It is a test value outside the
// result codes used here, and Finish is not called for it.
constexpr int kNoFinish = -1;
constexpr const char* kOpenBox =
    "Unable to open {path}.\n\nPlease verify that the output folder is not read-only (such as a CD/DVD), and that "
    "{name} is not marked as read-only.\n\nIf this does not solve the problem, please save your project in another "
    "folder and re-generate the instrument.";

// One run of the engine: the first fields after the name script the fakes and the Generate call,
// and those from "returned" on are what must be seen afterwards.
struct SPathRow {
    const char* name;
    bool zone;
    CFakeJobs::EConvert convert;
    // What the fake answers when the encode is started. Nonzero ends the run inside Generate, so
    // the caller gets false, while the same failure reported later through Finish comes after
    // Generate has returned true.
    int32_t start;
    int32_t finish;  // the encoder's report, or kNoFinish
    bool transfer;
    bool connected;
    // The fake's answer to the download request: 0 leaves the transfer running, 1 means already up
    // to date, 2 an error and 3 cancelled at once. It matters only in rows that ask for a transfer
    // with the instrument connected.
    int download;
    // Tells only whether the encode was started. The "unable to open" and "cancelled while
    // encoding" rows return true and still finish as failed.
    bool returned;
    const char* states;  // every application-state event, "state:text:percent"
    const char* cursor;
    const char* box;  // the "Generate Failed" box's text, or null
    const char* listener;
    // The state after the whole row: 3 is transferring, reached only when the download request
    // leaves a transfer running, and 0 is idle.
    int engineState;
};

// Macros rather than constants, because the compiler joins adjacent string literals: GEN " |
// 7::-1" becomes one literal that fits the const char* fields of the table.
#define GEN "2:Buffering...:0 | 2:Generating...:-1"
#define DONE GEN " | 3:Generate completed.:-1"

// Drives the engine through scripted fakes without an event loop. The fake conversion completes
// inside Generate, so by the time Generate returns the run has either ended or is waiting for
// Finish.
TEST(GenerateEngineTest, EveryPathWithWhatItShows)
{
    using C = CFakeJobs;
    // A cancelled and a failed conversion look the same to the user: the bare state 7 with no text
    // and no box. Failures of the encoder show a box as well, except for code 7, a cancel, which
    // only sets the status text.
    const SPathRow rows[] = {
        {"no enabled zone", false, C::kConvertOk, 0, kNoFinish, false, false, 0, false,
         "0:Nothing to generate.:-1 | 7:No Zones Enabled:-1", "", nullptr, "finished(1,empty)", 0},
        {"conversion cancelled", true, C::kConvertCancelled, 0, kNoFinish, false, false, 0, false,
         "2:Buffering...:0 | 7::-1", "busy | idle", nullptr, "started,finished(1,empty)", 0},
        {"conversion failure", true, C::kConvertThrows, 0, kNoFinish, false, false, 0, false,
         "2:Buffering...:0 | 7::-1", "busy | idle", nullptr, "started,finished(1,empty)", 0},
        {"start failure", true, C::kConvertOk, 1, kNoFinish, false, false, 0, false,
         GEN " | 7::-1 | 7:Generate failed: Encoding failed:-1", "busy | idle", "Encoding failed",
         "started,finished(1,empty)", 0},
        {"generated alone", true, C::kConvertOk, 0, 0, false, false, 0, true, DONE " | 3:Generate complete.:-1",
         "busy | idle", nullptr, "started,finished(0,file)", 0},
        {"generated, instrument connected", true, C::kConvertOk, 0, 0, false, true, 0, true,
         DONE " | 3:Generate complete.:-1 | 0::-1", "busy | idle", nullptr, "started,finished(0,file)", 0},
        {"transfer asked, not connected", true, C::kConvertOk, 0, 0, true, false, 0, true,
         DONE " | 3:Generate complete. Not downloading since synth is not connected.:-1", "busy | idle", nullptr,
         "started,finished(0,file)", 0},
        {"transfer started", true, C::kConvertOk, 0, 0, true, true, 0, true,
         DONE " | 4:Initiating file transfer...:0", "busy | idle", nullptr, "started,finished(0,file)", 3},
        {"instrument up to date", true, C::kConvertOk, 0, 0, true, true, 1, true,
         DONE " | 4:Initiating file transfer...:0 | 5:Synth is up to date:-1", "busy | idle", nullptr,
         "started,finished(0,file)", 0},
        {"download error", true, C::kConvertOk, 0, 0, true, true, 2, true,
         DONE " | 4:Initiating file transfer...:0 | 7:Download error:-1", "busy | idle", nullptr,
         "started,finished(0,file)", 0},
        {"download cancelled at once", true, C::kConvertOk, 0, 0, true, true, 3, true,
         DONE " | 4:Initiating file transfer...:0", "busy | idle", nullptr, "started,finished(0,file)", 0},
        {"unable to open", true, C::kConvertOk, 0, 2, false, false, 0, true,
         GEN " | 7::-1 | 7:Generate failed: Unable to open {path}:-1", "busy | idle", kOpenBox,
         "started,finished(1,empty)", 0},
        {"cancelled while encoding", true, C::kConvertOk, 0, 7, true, true, 0, true,
         GEN " | 7::-1 | 7:Generate cancelled.:-1", "busy | idle", nullptr, "started,finished(1,empty)", 0},
    };
    for (const SPathRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row, so no state, box or file of one path can leak into the next.
        SGenerate g(row.zone);
        g.jobs.m_convert = row.convert;
        g.jobs.m_startResult = row.start;
        g.actions.m_available = row.connected;
        g.actions.m_result = row.download;
        const bool started = g.Generate(row.transfer);
        EXPECT_EQ(started, row.returned);
        // Stands for the encoder's report arriving later. Everything checked below is the sum of
        // both halves, the Generate call and this finish.
        if (row.finish != kNoFinish)
            g.jobs.Finish(row.finish);
        EXPECT_EQ(g.record.Only("state:"), Fill(row.states, g.Path()));
        // The row without zones expects an empty list: it is refused before the busy cursor is
        // set. All the others must return to idle, whatever way they end.
        EXPECT_EQ(g.record.Only("cursor:"), row.cursor);
        EXPECT_EQ(g.listener.m_calls, row.listener);
        EXPECT_EQ(g.engine.GetState(), row.engineState);
        if (row.box) {
            // An assertion that stops the test, since the lines below index the first box.
            ASSERT_EQ(g.prompt.m_boxes.size(), 1u);
            EXPECT_EQ(g.prompt.m_boxes[0].m_text.utf8_string(), Fill(row.box, g.Path()));
            EXPECT_EQ(g.prompt.m_boxes[0].m_title, "Generate Failed");
            EXPECT_EQ(g.prompt.m_boxes[0].m_style, long(wxOK | wxICON_ERROR));
        } else {
            EXPECT_TRUE(g.prompt.m_boxes.empty());
        }
        // Compared through std::string, because two const char* would be compared by address. Only
        // successful rows have a file whose path and size can be checked.
        if (row.listener == std::string("started,finished(0,file)")) {
            EXPECT_EQ(g.listener.m_path, g.Path());
            EXPECT_EQ(g.Size(), double(wxFileName::GetSize(g.Path()).GetValue()));
        }
        // The request is made once the encode succeeds, whatever the instrument then answers, so
        // the up-to-date, error and cancelled rows count too. The last row asks for a transfer
        // while connected, but its encode ends with 7 and nothing may be downloaded.
        if (row.transfer && row.connected && row.finish == 0) {
            EXPECT_EQ(g.actions.m_downloads, std::vector<wxString>{g.Path()});
        } else {
            EXPECT_TRUE(g.actions.m_downloads.empty());
        }
    }
}

// Every other result code: its text in the box, then "Generate failed: ..." as status.
TEST(GenerateEngineTest, EncoderFailureTexts)
{
    // Codes 0, 2 and 7 are handled differently and stand in the table of paths above. The 42 is a
    // code without a text of its own and must fall back to the general one.
    const std::pair<int32_t, const char*> codes[] = {
        {1, "Encoding failed"},
        {4, "Encoding failed to expand"},
        {5, "Encoding failed: Bandwidth too low"},
        {6, "Encoding failed: Multiple samples in zone"},
        {8, "Encoding failed: File is up to date"},
        {9, "Encoding failed: Invalid loop settings"},
        {42, "Unknown encoding failure"},
    };
    for (const auto& [code, text] : codes) {
        SCOPED_TRACE(code);
        SGenerate g;
        ASSERT_TRUE(g.Generate(false));
        g.jobs.Finish(code);
        ASSERT_EQ(g.prompt.m_boxes.size(), 1u);
        EXPECT_EQ(g.prompt.m_boxes[0].m_text, text);
        EXPECT_EQ(g.prompt.m_boxes[0].m_title, "Generate Failed");
        // The bare state 7 comes first and the one with the text second. The box shows the text
        // alone, the status adds "Generate failed: " in front.
        EXPECT_EQ(g.record.Only("state:"), GEN " | 7::-1 | 7:Generate failed: " + std::string(text) + ":-1");
        EXPECT_EQ(g.listener.m_calls, "started,finished(1,empty)");
        // Cancelling is enabled once and switched off twice on this path; the comparison covers
        // the repeated "off" too.
        EXPECT_EQ(g.record.Only("cancel:"), "on | off | off");
        EXPECT_EQ(g.engine.GetState(), CGenerateEngine::kStateIdle);
    }
}

TEST(GenerateEngineTest, OneBarOverBothPhasesAndCancelInEach)
{
    {
        SCOPED_TRACE("progress");
        SGenerate g;
        // Traced through the mapping: 40 percent of buffering shows as 20 and 100 as 50; then 40
        // percent of generating shows as 50 + 20 = 70 and 100 as 100.
        g.jobs.m_convertPercents = {40, 100};
        ASSERT_TRUE(g.Generate(false));
        g.jobs.m_progress->OnPercent(40);
        g.jobs.m_progress->OnPercent(100);
        // SetAppState shows its 0 first; buffering maps to 0..50, generating to 50..100.
        EXPECT_EQ(g.record.Only("gauge:"), "0 | 20 | 50 | 70 | 100");
        g.jobs.Finish(0);
        // A late report after the finish must not move the bar. Mapped as before it would have
        // added another 70 to the list.
        g.jobs.m_progress->OnPercent(40);
        EXPECT_EQ(g.record.Only("gauge:"), "0 | 20 | 50 | 70 | 100");
    }
    {
        SCOPED_TRACE("cancel while buffering reaches the converter");
        SGenerate g;
        // Runs inside the fake conversion, so the request is made while Generate is still on the
        // stack and Generate itself has to return false.
        g.jobs.m_duringConvert = [&g] { g.record.RequestCancel(); };
        g.jobs.m_convertPercents = {10};
        EXPECT_FALSE(g.Generate(false));
        // StartEncode is absent, as a cancelled conversion never gets to the encoder, but the
        // input is still released.
        EXPECT_EQ(g.jobs.Calls(), "Convert,CancelConvert,ReleaseInput");
        EXPECT_EQ(g.listener.m_calls, "started,finished(1,empty)");
        // The 5 in the middle event is the converter's 10 percent mapped to the first half of the
        // bar.
        EXPECT_EQ(g.record.Only("state:"), "2:Buffering...:0 | 2::5 | 7::-1");
    }
    {
        SCOPED_TRACE("cancel while generating stops the encoder with 7");
        SGenerate g;
        ASSERT_TRUE(g.Generate(false));
        // The user's request followed by a progress report from the encoder. The test never calls
        // Finish here; the run ends through CancelEncode alone.
        g.record.RequestCancel();
        g.jobs.m_progress->OnPercent(50);
        EXPECT_EQ(g.jobs.Calls(), "Convert,StartEncode,CancelEncode,ReleaseInput");
        EXPECT_EQ(g.record.Only("text:"), "Buffering... | Generating... | Generate cancelled.");
        EXPECT_EQ(g.listener.m_calls, "started,finished(1,empty)");
    }
}

// Plays the instrument's final answer twice, first during a transfer, where it sets the status,
// then with the engine idle, where a stray answer must not show any status.
TEST(GenerateEngineTest, DownloadResultInAndOutsideTheTransfer)
{
    struct SRow {
        int kind;
        const char* text;
        const char* state;
    };
    // Kinds 0 and 1 have fixed texts and ignore the row's empty one; kind 2 shows the text it is
    // given.
    const SRow rows[] = {
        {0, "", "5:Download completed successfully.:100"},
        {1, "", "8:Cancelled By User:-1"},
        {2, "Instrument is busy", "7:Instrument is busy:-1"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.kind);
        SGenerate g;
        g.actions.m_available = true;
        ASSERT_TRUE(g.Generate(true));
        g.jobs.Finish(0);
        // The precondition for the first half: the status is shown only if the engine is still
        // transferring at this point.
        ASSERT_EQ(g.engine.GetState(), CGenerateEngine::kStateTransferring);
        g.record.Clear();
        g.engine.OnDownloadResult(row.kind, row.text);
        EXPECT_EQ(g.record.Only("state:"), row.state);
        EXPECT_EQ(g.record.Only("cursor:"), "idle");
        EXPECT_EQ(g.engine.GetState(), CGenerateEngine::kStateIdle);
        // Outside a transfer only the cursor and the state are touched.
        g.record.Clear();
        // The same call as before, but the first one has already returned the engine to idle.
        g.engine.OnDownloadResult(row.kind, row.text);
        EXPECT_EQ(g.record.Only("state:"), "");
        EXPECT_EQ(g.record.Only("cursor:"), "idle");
    }
}

TEST(GenerateEngineTest, CancelledTransferAndDisconnection)
{
    SGenerate g;
    g.actions.m_available = true;
    ASSERT_TRUE(g.Generate(true));
    g.jobs.Finish(0);
    g.record.Clear();
    // A cancel reported during the transfer changes only what is shown. The engine stays in the
    // transferring state, and so keeps refusing new generations, until a result or a disconnection
    // ends it.
    g.engine.OnDownloadCancelled();
    EXPECT_EQ(g.record.Only("state:"), "8::-1");
    EXPECT_EQ(g.engine.GetState(), CGenerateEngine::kStateTransferring);
    // With the instrument gone no download result can be waited for, so this has to free the
    // engine and the cursor by itself.
    g.engine.OnDisconnected();
    EXPECT_EQ(g.engine.GetState(), CGenerateEngine::kStateIdle);
    EXPECT_EQ(g.record.Only("cursor:"), "idle");
    // A new generation may start again.
    EXPECT_TRUE(g.Generate(false));
}

// A failed or cancelled encode leaves the previous good file as it was: the encoder wrote
// beside it, and the engine deletes nothing.
TEST(GenerateEngineTest, PreviousFileSurvivesFailures)
{
    // One code for each kind of bad end: an ordinary encoder failure, an output that cannot be
    // opened, and a cancel.
    for (int32_t code : {8, 2, 7}) {
        SCOPED_TRACE(code);
        SGenerate g;
        const std::string previous = "previous good sample file";
        VaskTest::WriteText(g.Path().utf8_string(), previous);
        ASSERT_TRUE(g.Generate(false));
        g.jobs.Finish(code);
        EXPECT_EQ(VaskTest::ReadText(g.Path().utf8_string()), previous);
        // The old file is still on disk, but it is not the result of this run, so its size must
        // not be taken over.
        EXPECT_EQ(g.Size(), 0.0);
    }
}

// A generation or a transfer under way refuses a second one, which changes nothing; the
// first then completes normally.
TEST(GenerateEngineTest, SecondGenerateWhileBusyIsRefused)
{
    // With false the engine is left waiting for the encoder; with true the first encode is
    // finished and its download is running.
    for (bool transferring : {false, true}) {
        SCOPED_TRACE(transferring ? "while transferring" : "while encoding");
        SGenerate g;
        g.actions.m_available = transferring;
        ASSERT_TRUE(g.Generate(transferring));
        if (transferring)
            g.jobs.Finish(0);
        // Snapshots taken before the refused call. Equal values afterwards prove that it started
        // no job and showed nothing.
        const std::string calls = g.jobs.Calls();
        const std::string listener = g.listener.m_calls;
        const size_t lines = g.record.m_lines.size();
        // A listener of its own, so that even a "started" sent to the refused caller would be
        // noticed.
        CListener second;
        EXPECT_FALSE(g.engine.Generate(g.version, g.names, false, &second));
        EXPECT_EQ(g.jobs.Calls(), calls);
        EXPECT_EQ(g.record.m_lines.size(), lines);
        EXPECT_EQ(second.m_calls, "");
        if (transferring) {
            g.engine.OnDownloadResult(0, "");
            // Takes the last event of the list: rfind finds the final bar and + 2 skips it and the
            // space, so "a | b" gives "b".
            EXPECT_EQ(g.record.Only("state:").substr(g.record.Only("state:").rfind('|') + 2),
                      "5:Download completed successfully.:100");
        } else {
            g.jobs.Finish(0);
            // The first listener's calls simply go on from where they were, so the refused call
            // has not replaced it in the engine.
            EXPECT_EQ(g.listener.m_calls, listener + ",finished(0,file)");
        }
        EXPECT_EQ(g.engine.GetState(), CGenerateEngine::kStateIdle);
    }
}

// On open, the file's size is taken only when the file is not older than the project. The same
// file of 1234 bytes is given different times, and only its time decides the outcome.
TEST(GenerateEngineTest, GeneratedSizeOnOpen)
{
    SEngineProject p;
    ASSERT_TRUE(p.AddFocusedStroke("Piano C4", 60));
    const wxString path = wxString::FromUTF8((p.dir / "Piano.vsmp").string());
    VaskTest::WriteText(path.utf8_string(), std::string(1234, 'x'));
    const int64_t date = p.Get().GetModifyDate();
    ASSERT_GT(date, 0);
    struct SRow {
        const char* name;
        int64_t fileSeconds;
        double size;
    };
    // The comparison includes equality: a file with exactly the project's date counts as generated
    // from it, one ten seconds older gives 0.
    const SRow rows[] = {
        {"newer than the project", date + 10, 1234},
        {"as old as the project", date, 1234},
        {"older than the project", date - 10, 0},
        {"beyond the 32-bit range counts as -1", 2147483647, 0},
        {"far beyond", 4000000000LL, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The project's date is in seconds and wxDateTime takes milliseconds, hence the factor of
        // 1000. The null leaves the creation time alone.
        const wxDateTime time(wxLongLong(row.fileSeconds * 1000));
        ASSERT_TRUE(wxFileName(path).SetTimes(&time, &time, nullptr));
        CGenerateEngine::UpdateGeneratedSize(p.Get(), path);
        EXPECT_EQ(p.Get().GetSystemParam(Project::kSystemVsmpSize).GetNumber(), row.size);
    }
    CGenerateEngine::UpdateGeneratedSize(p.Get(), path + ".missing");
    EXPECT_EQ(p.Get().GetSystemParam(Project::kSystemVsmpSize).GetNumber(), 0.0);
}

// A real encode of one more focused stroke ("Piano E4") by the codec jobs on a console event
// loop, with a stroke cache of the test's own installed (no background rendering). The
// listener ends the loop when the encode finishes and keeps the file it was handed.
struct SRealEncode {
    class CExit : public CListener {
    public:
        explicit CExit(wxEventLoopBase& loop) : m_loop(loop) {}
        void OnEncodeFinished(bool failed, const Kivo::FileManager::CLocalFileRef& file) override
        {
            CListener::OnEncodeFinished(failed, file);
            // Holding the reference keeps the file object usable after the callback, so a test can
            // question it once the loop has ended.
            m_file = file;
            m_loop.Exit(0);
        }
        wxEventLoopBase& m_loop;
        Kivo::FileManager::CLocalFileRef m_file;
    };

    SRealEncode() { cache.SetBackgroundRendering(false); }
    // Adds the stroke and generates; returns once the encode has finished and every job
    // thread has left.
    ::testing::AssertionResult Run()
    {
        if (!g.project.AddFocusedStroke("Piano E4", 64))
            return ::testing::AssertionFailure() << "the stroke was not added";
        // Generate comes back before the media headers have been read. The rest of the encode
        // depends on answers delivered by the loop, so the loop must run next.
        if (!engine.Generate(g.version, g.names, false, &listener))
            return ::testing::AssertionFailure() << g.record.Only("");
        loop->Run();
        // The listener ends the loop from inside the finish callback, when job threads may still
        // be on their way out. They must be gone before the members they use are destroyed.
        Kivo::Thread::CThreadBase::WaitUntilAllLeft(10000);
        return ::testing::AssertionSuccess();
    }

    NAudio::CStrokeCache cache;
    Kivo::TScopedService<NAudio::CStrokeCache> cacheGuard{cache};
    SGenerate g;
    // Declared before the listener, which keeps a reference to it.
    std::unique_ptr<wxEventLoopBase> loop{wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop()};
    CExit listener{*loop};
    TabLogic::CCodecJobs jobs;
    // A second engine beside the idle one in g: it runs the real codec jobs but shares the
    // fixture's scripted actions, progress and record.
    CGenerateEngine engine{jobs, g.actions, g.progress};
};

// The real codec jobs on a console event loop: the file appears and vsmpSize is its size
// on disk, not the statistics' payload. The strokes built for the file are not left in the
// program's cache (each would hold its whole rendering).
TEST(GenerateEngineTest, RealEncodeReportsTheFilesSize)
{
    SRealEncode encode;
    ASSERT_TRUE(encode.Run());
    SGenerate& g = encode.g;
    NAudio::CStrokeCache& cache = encode.cache;
    TabLogic::CCodecJobs& jobs = encode.jobs;
    EXPECT_EQ(encode.listener.m_calls, "started,finished(0,file)");
    ASSERT_TRUE(wxFileName::FileExists(g.Path()));
    const double bytes = double(wxFileName::GetSize(g.Path()).GetValue());
    EXPECT_EQ(g.Size(), bytes);
    ASSERT_NE(jobs.GetBundle(), nullptr);
    Kivo::Codec::Util::SEncodeStats stats;
    jobs.GetBundle()->GetStats(stats);
    // Shows that the two figures really differ: the coded payload is smaller than the file, so a
    // size taken from the statistics would fail the check above.
    EXPECT_LT(double(stats.m_codedBytes), bytes);
    EXPECT_TRUE(cache.GetEntries().empty());
    EXPECT_EQ(cache.GetMemoryTotal(), 0u);
}

// A full disk under the sample file: one "Generate Failed" box says which file could not be
// written and why, and the toolkit shows nothing of its own (no log window).
TEST(GenerateEngineTest, AFullDiskIsOneBoxWithTheFileAndTheReason)
{
    SRealEncode encode;
    SGenerate& g = encode.g;
    // Mounted inside the scratch folder and declared after encode, so it is destroyed before the
    // folder that contains it.
    VaskTest::CFullDisk disk(g.project.dir / "full");
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    // Redirects the output to the small disk. The source WAV files stay in the scratch folder
    // outside it, so adding the second stroke still works once the disk is full.
    g.names = Codec::EncodeOutputNames(g.version, wxString::FromUTF8((g.project.dir / "full" / "Piano").string()));
    disk.Fill();
    VaskTest::CLogCapture log;
    ASSERT_TRUE(encode.Run());
    // Messages logged by other threads are buffered until the main thread flushes them; without
    // this the check below could miss them.
    wxLog::FlushActive();
    EXPECT_TRUE(log.m_messages.empty()) << log.m_messages.front();
    ASSERT_EQ(g.prompt.m_boxes.size(), 1u);
    EXPECT_EQ(g.prompt.m_boxes[0].m_title, "Generate Failed");
    EXPECT_EQ(g.prompt.m_boxes[0].m_text,
              "Encoding failed\n\ncannot write " + g.Path() + ": No space left on device");
    // The status line keeps to the short text. The file and the system's reason appear in the box
    // only.
    EXPECT_EQ(g.record.Only("text:"), "Buffering... | Generating... | Generate failed: Encoding failed");
    EXPECT_FALSE(wxFileName::FileExists(g.Path()));
    // The temporary file beside the target must be gone as well, or a failed run would keep
    // occupying the full disk.
    EXPECT_FALSE(wxFileName::FileExists(g.Path() + ".tmp"));
}

// A sample file the system will not create (a read-only folder; the file layer's seam stands in
// for the permission, which root would ignore): the box names the file and the system's reason.
TEST(GenerateEngineTest, AnOutputFileThatCannotBeOpenedIsToldWithItsReason)
{
    SRealEncode encode;
    SGenerate& g = encode.g;
    // Done here instead of through Run(), so that the fault can be armed after the stroke is in
    // place and before the generation starts.
    ASSERT_TRUE(g.project.AddFocusedStroke("Piano E4", 64));
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kOpen, 1, EACCES);
    // The loop is entered only if the generation was accepted. After a refusal nothing would ever
    // call Exit and the test would hang.
    if (encode.engine.Generate(g.version, g.names, false, &encode.listener))
        encode.loop->Run();
    // Disarms the fault before any assertion can leave the test early, since the setting is not
    // tied to this fixture and would reach later tests.
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kOpen, 0);
    Kivo::Thread::CThreadBase::WaitUntilAllLeft(10000);
    ASSERT_EQ(g.prompt.m_boxes.size(), 1u);
    EXPECT_EQ(g.prompt.m_boxes[0].m_title, "Generate Failed");
    // The same text as in the table of paths, followed here by the reason, which the real jobs
    // supply and the fake ones do not.
    EXPECT_EQ(g.prompt.m_boxes[0].m_text.utf8_string(),
              Fill(kOpenBox, g.Path()) + "\n\ncannot write " + g.Path().utf8_string() + ": " + std::strerror(EACCES));
    EXPECT_FALSE(wxFileName::FileExists(g.Path()));
}

// The file handed to the listener was read back on the finish job's thread: its record and
// CRC are known without touching the disk again on the GUI thread (the file is gone when the
// listener asks), and the CRC is the one a fresh read of the file gives.
TEST(GenerateEngineTest, TheFinishedFilesCrcIsReadOffTheGuiThread)
{
    SRealEncode encode;
    ASSERT_TRUE(encode.Run());
    SGenerate& g = encode.g;
    SRealEncode::CExit& listener = encode.listener;
    ASSERT_TRUE(listener.m_file);
    // The reference value comes from a separate file object in a scope of its own. Its handle is
    // released before the file is deleted below.
    uint32_t fresh = 0;
    {
        Kivo::FileManager::CLocalFileRef again = Kivo::FileManager::CLocalFile::Create(g.Path());
        int32_t error = 0;
        Kivo::FileStream::CMetaData* meta = again->GetMetaData(&error);
        ASSERT_TRUE(meta && error == 0);
        fresh = meta->GetCRC();
        again->ReleaseFileHandle();
    }
    ASSERT_NE(fresh, 0xFFFFFFFFu);
    // From here on the listener's file object can answer only from what it already holds.
    ASSERT_TRUE(wxRemoveFile(g.Path()));
    int32_t error = 0;
    Kivo::FileStream::CMetaData* meta = listener.m_file->GetMetaData(&error);
    ASSERT_TRUE(meta && error == 0);
    EXPECT_EQ(meta->GetCRC(), fresh);
}

// The media files' headers are read on a job, not on the GUI thread, and the answer comes
// back through the event loop: with every file readable the encode follows; with one gone
// the generation ends as a failed conversion, before anything is written.
TEST(GenerateEngineTest, MediaHeadersAreReadOffTheGuiThread)
{
    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    Kivo::TScopedService<NAudio::CStrokeCache> cacheGuard(cache);
    SGenerate g;
    ASSERT_TRUE(g.project.AddFocusedStroke("Piano E4", 64));
    // Takes its loop through a pointer set after construction, because each round makes a new
    // loop.
    class CExit : public CListener {
    public:
        void OnEncodeFinished(bool failed, const Kivo::FileManager::CLocalFileRef& file) override
        {
            CListener::OnEncodeFinished(failed, file);
            if (m_loop)
                m_loop->Exit(0);
        }
        wxEventLoopBase* m_loop = nullptr;
    };
    // The order matters: the second round deletes a source file that the first round needs, and
    // both share one project.
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "a media file gone" : "every media file there");
        if (missing) {
            ASSERT_TRUE(std::filesystem::remove(g.project.dir / "Piano C4.wav"));
        }
        // Removes the first round's output, so that finding no file after the failed round means
        // something. Removing a file that is not there is not an error.
        std::filesystem::remove(g.Path().utf8_string());
        std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
        CExit listener;
        listener.m_loop = loop.get();
        TabLogic::CCodecJobs jobs;
        CGenerateEngine engine(jobs, g.actions, g.progress);
        g.record.Clear();
        // The count belongs to the calling thread, so an unchanged value after the run shows that
        // none of the opens happened here.
        const uint64_t opens = CAudioFile::GetOpenCountOnThisThread();
        ASSERT_TRUE(engine.Generate(g.version, g.names, false, &listener)) << g.record.Only("");
        EXPECT_EQ(listener.m_calls, "started") << "answered through the event loop";
        EXPECT_EQ(engine.GetState(), CGenerateEngine::kStateBuffering);
        loop->Run();
        Kivo::Thread::CThreadBase::WaitUntilAllLeft(10000);
        EXPECT_EQ(CAudioFile::GetOpenCountOnThisThread(), opens);
        EXPECT_EQ(engine.GetState(), CGenerateEngine::kStateIdle);
        if (missing) {
            EXPECT_EQ(listener.m_calls, "started,finished(1,empty)");
            // 25 and 50 are the first half of the bar at 50 and 100 percent of buffering: the
            // phase reports its progress to the end and only then fails, without ever showing
            // "Generating...".
            EXPECT_EQ(g.record.Only("state:"), "2:Buffering...:0 | 2::25 | 2::50 | 7::-1");
            EXPECT_EQ(g.record.Only("cursor:"), "busy | idle");
            EXPECT_FALSE(wxFileName::FileExists(g.Path()));
            EXPECT_FALSE(wxFileName::FileExists(g.Path() + ".tmp"));
        } else {
            EXPECT_EQ(listener.m_calls, "started,finished(0,file)");
            EXPECT_TRUE(wxFileName::FileExists(g.Path()));
        }
    }
}

}  // namespace
