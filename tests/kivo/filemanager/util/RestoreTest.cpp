// The restore of missing sounds over a real library engine (index written by the test,
// files served by a local HTTP server), a fake manager under the engine, partition models
// under the restore, and fake suggestion list, dialog and transcode jobs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include "RestoreFakes.h"
#include "TranscodeFixture.h"
#include "UtilTestModel.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/util/Restore.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/support/FakeLibraryManager.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"

using Kivo::FileManager::Util::CRestore;
using Kivo::FileManager::TLocations;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::Protocol::FileTransfer::TDepList;

namespace {

// These indices follow the order in which the fixture's constructor names the partitions; the two
// must change together.
constexpr int32_t kRestorePiano = 0;
constexpr int32_t kRestoreSamples = 1;
constexpr int32_t kRestoreProgram = 2;
constexpr uint32_t kBlock = 4096;
// Counted on top of a file's bytes before rounding up to whole blocks, so a one-block file can
// hold 4096 - 64 = 4032 bytes.
constexpr uint32_t kOverhead = 64;

// A stored container of at least kb KiB, as the library would publish it.
std::string LibraryContainer(const std::filesystem::path& scratch, const std::string& name, int64_t kb)
{
    // The payload alone has the full kb KiB; what the container adds comes on top, hence at least.
    return FmTest::ServedContainer(scratch / ("served-" + name), std::vector<unsigned char>(size_t(kb * 1024), 0x33));
}

// Two partition models stand side by side. Those of m_command are the restore's and supply free
// room, dependencies and protected names; those of m_manager belong to the engine and tell which
// files the instrument already has. A test calls Start, serves what may be downloaded, calls
// Restore, and then Settle to let the arrivals through.
class RestoreTest : public VaskTest::CLibraryTest {
protected:
    RestoreTest()
    {
        Kivo::Product::GetCurrentProduct()->OnPartitionList(FmUtilTest::CNames({"Piano", "Samp Lib", "Program"}));
        for (const char* name : {"Piano", "Samp Lib", "Program"}) {
            Kivo::FileManager::CPartition& model = m_command.AddPartition(name, {10});
            model.GetBanks().m_blockSize = kBlock;
            model.GetBanks().m_fileOverhead = kOverhead;
            // 1000 blocks are 4,096,000 bytes, enough for the small files here, so the auto-delete
            // step stays out of the way unless a test lowers the number.
            model.GetUsage().m_freeBlocks = 1000;
            // Added in the same order as the command's partitions, so that one index means the
            // same partition on both sides.
            m_manager.AddPartition(name);
        }
    }
    ~RestoreTest() override
    {
        // The restore holds a plain pointer to the engine and has to go first. The engine must
        // then be idle before it is cut off from the manager, because running downloads may still
        // use it.
        m_restore.reset();
        // Null when a test ends without having called Start.
        if (m_engine) {
            WaitIdle(*m_engine);
            m_engine->SetManager(nullptr);
        }
    }

    // The library lists these files (name served at /lib/name), then the restore is made.
    void Start(const std::vector<std::pair<std::string, int64_t>>& files)
    {
        std::vector<FmUtilTest::SLibraryFile> listed;
        for (const auto& [name, kb] : files)
            listed.push_back({m_server.Url("/lib/" + name), kb});
        // The index has to be on disk before the engine is made. It lists addresses whether or not
        // they are served, so a listed name without a Serve call is a download that fails.
        VaskTest::WriteText(IndexPath(), FmUtilTest::LibraryIndexXml(listed));
        m_engine = MakeEngine();
        m_engine->SetManager(&m_manager);
        std::filesystem::create_directories(DataFolder());
        // The test keeps m_suggested because the list itself moves into the restore and can no
        // longer be reached.
        m_restore = std::make_unique<CRestore>(&m_owner, std::make_unique<FmUtilTest::CFakeSuggestions>(m_suggested),
                                               &m_dialog, m_engine.get(), m_jobs.Factory());
        m_restore->SetCommand(&m_command);
    }
    void Serve(const std::string& name, int64_t kb)
    {
        // Serve decides what the server delivers, independently of the size that Start put in the
        // index.
        m_server.SetRoute("/lib/" + name, VaskTest::Answer(200, LibraryContainer(m_dir.Path(), name, kb)));
    }
    // Every download has reported; then the GUI thread runs what was queued to it.
    void Settle()
    {
        WaitIdle(*m_engine);
        // Arrivals are queued as events for the GUI thread. No event loop runs in the test, so
        // they are handled here and not before.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    std::filesystem::path DataFolder() const { return m_dir.Path() / "cache" / "Data"; }
    wxString InData(const std::string& name) const { return wxString::FromUTF8((DataFolder() / name).string()); }
    // A few bytes of text will do, as the fake manager merely records the paths it is given.
    void PutInData(const std::string& name) { VaskTest::WriteText(DataFolder() / name, "sample"); }
    // Joins the paths of all transfers handed to the manager in their order, including those it
    // refused.
    std::vector<wxString> Sent() const
    {
        std::vector<wxString> paths;
        for (const auto& download : m_manager.downloads)
            paths.insert(paths.end(), download.paths.begin(), download.paths.end());
        return paths;
    }
    std::vector<VaskTest::CScriptedPrompt::SBox>& Boxes() { return m_model.m_prompt.m_prompt.m_boxes; }
    // Gives the restore's side of a partition; files that the engine should find on the instrument
    // go into m_manager.partitions instead.
    Kivo::FileManager::CPartition& Model(int32_t p) { return m_command.GetPartition(p); }

    FmUtilTest::CConversionModel m_model;
    FmUtilTest::CFakeCommand m_command;
    VaskTest::CFakeManager m_manager{wxString::FromUTF8((m_dir / "cache").string())};
    VaskTest::CLocalHttpServer m_server;
    FmUtilTest::CFakeJobs m_jobs;
    std::shared_ptr<FmUtilTest::CFakeSuggestions::SState> m_suggested =
        std::make_shared<FmUtilTest::CFakeSuggestions::SState>();
    FmUtilTest::CFakeAutoDelete m_dialog;
    FmUtilTest::CRestoreOwner m_owner;
    std::unique_ptr<Kivo::SoundLibrary::CSoundLibrary> m_engine;
    std::unique_ptr<CRestore> m_restore;
};

TEST_F(RestoreTest, WithoutCommandNothingHappens)
{
    Start({{"Strings.vsmp4", 1}});
    m_restore->SetCommand(nullptr);
    // Ghost is not in the library and would bring up the box about missing dependencies. Without a
    // command the call returns 2 before it gets that far.
    EXPECT_EQ(m_restore->Restore({{"Strings", kRestoreSamples}, {"Ghost", kRestoreSamples}}, {}, kRestoreSamples), 2);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_restore->BuildSuggestions({}, kRestoreSamples, 1), 2);
}

TEST_F(RestoreTest, NamesUnknownToTheLibraryGiveOnlyTheBox)
{
    Start({{"Strings.vsmp4", 1}});
    // The names are passed as Zither, Alto and listed in sorted order in the box. Finding none of
    // them still counts as 0.
    EXPECT_EQ(m_restore->Restore({{"Zither", kRestoreSamples}, {"Alto", kRestoreSamples}}, {}, kRestoreSamples), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text,
              "The following missing dependencies could not be found in the Sound Library \n\nAlto\nZither\n");
    EXPECT_EQ(Boxes()[0].m_title, "");
    EXPECT_EQ(Boxes()[0].m_style, wxOK | wxICON_INFORMATION);
    // Waits for downloads that should not exist; checked earlier, the empty request list would
    // prove nothing.
    Settle();
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(m_dialog.shown.empty());
}

TEST_F(RestoreTest, DataFolderFilesGoWithoutDownloadAndInstrumentFilesAreSkipped)
{
    // The library lists nothing, so the data folder is the one place where these names can be
    // found.
    Start({});
    PutInData("Bells.vsmp4");
    PutInData("Organ.vsmp4");
    // Organ is in the data folder as well; being on the instrument is what keeps it from being
    // sent.
    m_manager.partitions[kRestoreSamples]->AddFile(FmUtilTest::CFakeCommand::MakeFile({kRestoreSamples, 0, 0}, "Organ"));

    EXPECT_EQ(m_restore->Restore({{"Bells", kRestoreSamples}, {"Organ", kRestoreSamples}}, {}, kRestoreSamples), 0);
    Settle();
    EXPECT_EQ(Sent(), std::vector<wxString>{InData("Bells.vsmp4")});
    // The transfer names the partition, with -1 for the other two parts of the location.
    EXPECT_EQ(m_manager.downloads.at(0).location, SFileLocation(kRestoreSamples, -1, -1));
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RestoreTest, RefusedTransferShowsTheRestoreError)
{
    Start({});
    PutInData("Bells.vsmp4");
    m_manager.downloadResult = 5;
    m_manager.refusal = "Unknown file stream type: 0";
    // A file already in the data folder is sent within the call, so the refusal shows in its
    // result and the box is there without Settle.
    EXPECT_EQ(m_restore->Restore({{"Bells", kRestoreSamples}}, {}, kRestoreSamples), 2);
    ASSERT_EQ(Boxes().size(), 1u);
    // The file as the library names it and the instrument's reason, not the cache's path.
    EXPECT_EQ(Boxes()[0].m_text, "Unable to restore Bells.vsmp4: Unknown file stream type: 0");
    EXPECT_EQ(Boxes()[0].m_title, "Restore error");
    EXPECT_EQ(Boxes()[0].m_style, wxOK | wxICON_ERROR);
}

TEST_F(RestoreTest, ArrivalsAreSentFromTheGuiThreadAndFailedDownloadsAreReported)
{
    Start({{"Strings.vsmp4", 2}, {"Horn.vsmp4", 1}});
    Serve("Strings.vsmp4", 2);  // Horn is not served: its download fails
    // 0 says that the downloads were started, not that they succeeded; Horn's failure comes later
    // and goes to the owner as text, without a box.
    EXPECT_EQ(m_restore->Restore({{"Horn", kRestoreSamples}, {"Strings", kRestoreSamples}}, {}, kRestoreSamples), 0);
    WaitIdle(*m_engine);
    EXPECT_TRUE(Sent().empty());  // the worker only queued the arrival
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(Sent(), std::vector<wxString>{InData("Strings.vsmp4")});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_owner.texts, std::vector<wxString>{"Unable to restore Horn.vsmp4: the download failed"});
}

TEST_F(RestoreTest, FileSmallerThanItsRoundedIndexSizeIsRestoredWhole)
{
    // 445,376 bytes, listed as 435 kB (445,440 bytes).
    const size_t overhead =
        FmTest::ServedContainer(m_dir / "probe", std::vector<unsigned char>(1000, 0x33)).size() - 1000;
    // The payload is the wanted size less what the container adds, which was measured on a
    // 1000-byte probe. The assertion below fails should that amount depend on the payload.
    const std::string file =
        FmTest::ServedContainer(m_dir / "served", std::vector<unsigned char>(445376 - overhead, 0x5a));
    ASSERT_EQ(file.size(), 445376u);
    Start({{"Strings.vsmp4", 435}});
    // The server's answer is 64 bytes shorter than the 435 * 1024 = 445,440 bytes in the index.
    // That gap must not be taken for a broken download.
    m_server.SetRoute("/lib/Strings.vsmp4", VaskTest::Answer(200, file));
    EXPECT_EQ(m_restore->Restore({{"Strings", kRestoreSamples}}, {}, kRestoreSamples), 0);
    Settle();
    EXPECT_EQ(Sent(), std::vector<wxString>{InData("Strings.vsmp4")});
    EXPECT_EQ(VaskTest::ReadText(DataFolder() / "Strings.vsmp4"), file);
    EXPECT_TRUE(m_owner.texts.empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RestoreTest, DestroyedRestoreNeverReceivesItsQueuedArrival)
{
    Start({{"Strings.vsmp4", 1}});
    Serve("Strings.vsmp4", 1);
    EXPECT_EQ(m_restore->Restore({{"Strings", kRestoreSamples}}, {}, kRestoreSamples), 0);
    WaitIdle(*m_engine);  // the arrival is queued
    // Placed between queuing and delivery: destroying the restore earlier would leave no event to
    // drop, and later the event would already have been handled.
    m_restore.reset();
    // A delivered event would reach freed memory here (AddressSanitizer).
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(Sent().empty());
}

// One way through the auto-delete step: how much room there is, what is offered for deletion, how
// the user answers, and what has to follow.
struct SRoomCase {
    const char* label;
    // Counted in blocks. Each of the two files is 8 KiB: 8192 + 64 bytes take 3 blocks, so 0 is
    // short and 1000 is plenty.
    int32_t freeSamples;
    int32_t freePianos;
    std::vector<std::string> offeredSamples;
    std::vector<std::string> offeredPianos;
    int dialogAnswer;
    int questionAnswer;
    // 0 when the restore goes on, 2 when the dialog is cancelled, 3 when the question after it is
    // declined.
    int32_t result;
    const char* question;  // nullptr: none asked
    bool deleted;
    bool downloads;
};

class RestoreRoom : public RestoreTest, public testing::WithParamInterface<SRoomCase> {};

TEST_P(RestoreRoom, DecidesTheAutoDeleteStep)
{
    const SRoomCase& c = GetParam();
    Start({{"Strings.vsmp4", 8}, {"Grand.vpno", 8}});
    Model(kRestoreSamples).GetUsage().m_freeBlocks = c.freeSamples;
    Model(kRestorePiano).GetUsage().m_freeBlocks = c.freePianos;
    // Runs on across both lists, so every offered file gets a location number of its own.
    int32_t location = 0;
    for (const std::string& name : c.offeredSamples)
        m_suggested->offers[kRestoreSamples].push_back(
            FmUtilTest::CFakeCommand::MakeFile({kRestoreSamples, 0, location++}, wxString::FromUTF8(name)));
    for (const std::string& name : c.offeredPianos)
        m_suggested->offers[kRestorePiano].push_back(
            FmUtilTest::CFakeCommand::MakeFile({kRestorePiano, 0, location++}, wxString::FromUTF8(name)));
    m_dialog.answer = c.dialogAnswer;
    m_model.m_prompt.m_prompt.m_answers = {c.questionAnswer};
    TLocations deleted;
    // Records what the restore asks the command to delete, and reports success so that it carries
    // on.
    m_command.m_onDelete = [&deleted](const TLocations& locations) {
        deleted = locations;
        return 0;
    };

    EXPECT_EQ(m_restore->Restore({{"Grand", kRestorePiano}, {"Strings", kRestoreSamples}}, {}, kRestoreSamples),
              c.result);

    const size_t offered = c.offeredSamples.size() + c.offeredPianos.size();
    // One dialog covers all partitions that are short, with their offers together: in
    // TwoPartitions it shows 4 files.
    ASSERT_EQ(m_dialog.shown.size(), offered ? 1u : 0u);
    if (offered) {
        EXPECT_EQ(m_dialog.shown[0].files, offered);
    }
    if (c.question) {
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].m_text, wxString::FromUTF8(c.question));
        EXPECT_EQ(Boxes()[0].m_title, "Delete");
        EXPECT_EQ(Boxes()[0].m_style, wxYES_NO | wxNO_DEFAULT);
    } else {
        EXPECT_TRUE(Boxes().empty());
    }
    EXPECT_EQ(deleted.size(), c.deleted ? offered : 0u);
    // The owner hears of a declined question but not of a cancelled dialog.
    EXPECT_EQ(m_owner.texts, c.result == 3 ? std::vector<wxString>{"Delete cancelled"} : std::vector<wxString>{});
    WaitIdle(*m_engine);
    // Neither file is served, yet each request is recorded. Where the step is called off there are
    // none at all, not even for Grand, whose partition has room in those cases.
    EXPECT_EQ(m_server.Requests().size(), c.downloads ? 2u : 0u);
}

// The question names a lone file but gives a count for several, and joins the nouns when two
// partitions are involved: 2 pianos and 2 samples become 4 pianos/samples.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRoom,
    testing::Values(
        SRoomCase{"EnoughRoom", 1000, 1000, {}, {}, wxID_OK, wxYES, 0, nullptr, false, true},
        SRoomCase{"ShortRefused", 0, 1000, {"A", "B", "C"}, {}, wxID_OK, wxNO, 3,
                  "Are you sure you want to delete these 3 samples?", false, false},
        SRoomCase{"OneFile", 0, 1000, {"Old Pad"}, {}, wxID_OK, wxYES, 0, "Are you sure you want to delete Old Pad?",
                  true, true},
        SRoomCase{"TwoPartitions", 0, 0, {"A", "B"}, {"P", "Q"}, wxID_OK, wxYES, 0,
                  "Are you sure you want to delete these 4 pianos/samples?", true, true},
        SRoomCase{"DialogCancelled", 0, 1000, {"A"}, {}, wxID_CANCEL, wxYES, 2, nullptr, false, false}),
    [](const testing::TestParamInfo<SRoomCase>& info) { return std::string(info.param.label); });

TEST_F(RestoreTest, MoreThanFourGiBFreeIsNotShort)
{
    // 3072 KiB are the 3 MiB for which the truncated number would be too small.
    Start({{"Strings.vsmp4", 3072}});
    // 4 GiB + 1 MiB free: in 32 bits that would read as 1 MiB, short of 3 MiB.
    Model(kRestoreSamples).GetUsage().m_freeBlocks = int32_t((4ll * 1024 * 1024 * 1024 + 1024 * 1024) / kBlock);
    // The block count, 1,048,832, fits in 32 bits; it is the product with the block size that
    // needs 64.
    EXPECT_EQ(m_restore->GetRoom(kRestoreSamples), 4ll * 1024 * 1024 * 1024 + 1024 * 1024);
    EXPECT_EQ(m_restore->Restore({{"Strings", kRestoreSamples}}, {}, kRestoreSamples), 0);
    // Suggestions are built when room is lacking, so an empty record shows that the partition was
    // judged large enough.
    EXPECT_TRUE(m_suggested->builds.empty());
    EXPECT_TRUE(m_dialog.shown.empty());
}

TEST_F(RestoreTest, SizesOnTheInstrument)
{
    Start({{"Pad.vsmp3", 1000}, {"Choir.vsmp4", 1000}});
    const int64_t fiveGiB = 5ll * 1024 * 1024 * 1024;
    struct SCase {
        int64_t bytes;
        int64_t expected;
    };
    // 4032 + 64 fills one block exactly, and one byte more takes a second. An empty file still
    // needs a block for its overhead, and -1 for an unknown size passes through. 5 GiB is a whole
    // number of blocks, so the overhead costs one more.
    for (const SCase& c : {SCase{0, 4096}, SCase{4032, 4096}, SCase{4033, 8192}, SCase{-1, -1},
                           SCase{fiveGiB, fiveGiB + 4096}})
        EXPECT_EQ(m_restore->RoundToAllocation(kRestoreSamples, c.bytes), c.expected) << c.bytes;
    // There is no partition 7, which gives -1 like an unknown size.
    EXPECT_EQ(m_restore->RoundToAllocation(7, 100), -1);

    // A version 3 sample on a model that takes version 4 only grows by 1 % (1,024,000 bytes
    // become 1,034,240, 253 blocks instead of 251).
    EXPECT_EQ(m_restore->GetLibraryFileSizeIn("Pad", kRestoreSamples), 253 * 4096);
    // 1,024,000 bytes are exactly 250 blocks; the overhead brings the 251st. Already version 4,
    // Choir does not grow.
    EXPECT_EQ(m_restore->GetLibraryFileSizeIn("Choir", kRestoreSamples), 251 * 4096);
    // No partition is passed here; it has to follow from the file name.
    EXPECT_EQ(m_restore->GetLibraryFileSize("Choir.vsmp4"), 251 * 4096);
    EXPECT_EQ(m_restore->GetLibraryFileSizeIn("Ghost", kRestoreSamples), -1);

    // A local file past 4 GiB (sparse) keeps its whole size.
    const std::filesystem::path big = m_dir.Path() / "Big.vsmp4";
    { std::ofstream(big.string()).put('x'); }
    std::filesystem::resize_file(big, uint64_t(fiveGiB));
    EXPECT_EQ(m_restore->GetLocalFileSize(wxString::FromUTF8(big.string())), fiveGiB + 4096);
    EXPECT_EQ(m_restore->GetLocalFileSize(wxString::FromUTF8((m_dir.Path() / "None.vsmp4").string())), -1);
    EXPECT_EQ(m_restore->GetLocalFileSize(wxString::FromUTF8(big.string()) + ".unknownext"), -1);
}

TEST_F(RestoreTest, SoundsOfTheSelectedFilesAreProtected)
{
    Start({{"Strings.vsmp4", 8}});
    // With no room at all the restore has to look for files to delete, which is when the protected
    // names are handed over.
    Model(kRestoreSamples).GetUsage().m_freeBlocks = 0;
    const wxString flute = wxString::FromUTF8("Fl\xC3\xBBte");
    Model(kRestoreSamples).AddFile(FmUtilTest::CFakeCommand::MakeFile({kRestoreSamples, 0, 0}, flute));
    Model(kRestoreSamples).AddFile(FmUtilTest::CFakeCommand::MakeFile({kRestoreSamples, 0, 1}, "Pad"));
    Model(kRestoreSamples).AddFile(FmUtilTest::CFakeCommand::MakeFile({kRestoreSamples, 0, 2}, "Spare"));
    CFile song = FmUtilTest::CFakeCommand::MakeFile({kRestoreProgram, 0, 0}, "Song");
    TDepList deps(2);
    for (auto& dep : deps) {
        dep.m_partition = kRestoreSamples;
        dep.m_state = 0;  // named
    }
    // The dependency holds the instrument's 5 bytes while the partition's file has a wide string
    // made from UTF-8; both must come out as the same name to be protected.
    deps[0].SetName("Fl\xFBte", 5);  // Windows-1252 bytes
    deps[1].SetName("Pad", 3);
    song.SetDependencies(deps);
    // Marks the dependency list as read, so that its entries count as known.
    song.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
    Model(kRestoreProgram).AddFile(song);

    // The second selected location is in partition 5, which does not exist and has to be passed
    // over. The result is ignored because the fake list's record is what is checked.
    m_restore->Restore({{"Strings", kRestoreSamples}}, {SFileLocation(kRestoreProgram, 0, 0), SFileLocation(5, 0, 0)},
                       kRestoreSamples);
    ASSERT_EQ(m_suggested->excluded.size(), 1u);
    EXPECT_EQ(m_suggested->excluded[0].first, "Samp Lib");
    // Spare is not used by Song and is missing from the set, so it may still be suggested for
    // deletion.
    EXPECT_EQ(m_suggested->excluded[0].second, (std::set<wxString>{flute, "Pad"}));
    ASSERT_EQ(m_suggested->builds.size(), 1u);
    // Strings needs 8192 + 64 bytes, rounded up to 3 blocks; with nothing free, the whole amount
    // is asked for.
    EXPECT_EQ(m_suggested->builds[0], (std::pair<int32_t, int64_t>{kRestoreSamples, 3 * 4096}));
}

TEST_F(RestoreTest, Version3SampleIsConvertedQuietlyThenSent)
{
    Start({{"Pad.vsmp3", 1}, {"Reed.vsmp3", 1}, {"Viola.vsmp3", 1}});
    Serve("Pad.vsmp3", 1);
    Serve("Reed.vsmp3", 1);
    Serve("Viola.vsmp3", 1);
    EXPECT_EQ(m_restore->Restore({{"Pad", kRestoreSamples}, {"Reed", kRestoreSamples}, {"Viola", kRestoreSamples}},
                                 {}, kRestoreSamples),
              0);
    Settle();
    // One job per arrived file, in the order of the names passed to Restore: 0 is Pad, 1 is Reed,
    // 2 is Viola.
    ASSERT_EQ(m_jobs.m_jobs.size(), 3u);
    EXPECT_EQ(m_jobs.At(0).m_sources, std::vector<wxString>{InData("Pad.vsmp3")});
    EXPECT_TRUE(Boxes().empty());  // quiet
    // The version 3 files themselves are not sent; the transfer waits for the converted ones.
    EXPECT_TRUE(Sent().empty());

    // The job's output reaches the data folder through the file cache, then the instrument.
    const auto output = [this](const std::string& name) {
        // Written outside the data folder, so the path found in Sent shows that the output was
        // brought there first.
        const std::filesystem::path out = m_dir.Path() / "converted" / name;
        std::filesystem::create_directories(out.parent_path());
        std::ofstream(out, std::ios::binary) << LibraryContainer(m_dir.Path(), name, 1);
        return std::vector<wxString>{wxString::FromUTF8(out.string())};
    };
    // Set before Finish, which hands the outputs over to the restore.
    m_jobs.At(0).m_outputs = output("Pad.vsmp4");
    m_jobs.At(0).Finish(0);
    EXPECT_EQ(Sent(), std::vector<wxString>{InData("Pad.vsmp4")});
    EXPECT_TRUE(Boxes().empty());

    // A converted file the instrument refuses.
    m_manager.downloadResult = 5;
    m_jobs.At(2).m_outputs = output("Viola.vsmp4");
    m_jobs.At(2).Finish(0);
    ASSERT_EQ(Boxes().size(), 1u);
    // The message names the sound without its extension and speaks of a repair, unlike the box for
    // a file that was sent without conversion.
    EXPECT_EQ(Boxes()[0].m_text, "Unable to repair Viola");
    EXPECT_EQ(Boxes()[0].m_title, "Repair error");

    // With no download waiting, the job's progress is the owner's.
    m_jobs.At(1).m_listener->OnTranscodeProgress(40);
    EXPECT_EQ(m_owner.progress, std::vector<uint32_t>{40});
    // A job that ends with a code other than 0 sends nothing and is reported to the owner as text,
    // without a box.
    m_jobs.At(1).Finish(3);
    EXPECT_EQ(Sent().size(), 2u);  // Pad, and Viola's refused attempt
    EXPECT_EQ(m_owner.texts.back(), "Transcode failed");
}

}  // namespace
