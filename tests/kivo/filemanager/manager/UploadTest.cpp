// Uploads into local folders against the fake client: temporary files, final names,
// sub-folders, refusals and what a failed upload leaves behind.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filesystem/OutputFile.h"
#include "kivo/product/GenericPartitions.h"
#include "kivo/product/ProductFactory.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/support/FullDisk.h"

namespace Kivo::FileManager::Testing {
namespace {

namespace fs = std::filesystem;
using TCalls = std::vector<std::string>;

// Matches whole lines, not parts of them, so callers have to give the complete text of a line.
bool Contains(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Two partitions whose files the model names "vsmp"; partition 0 has four banks, bank 3
// named "Clav". The fake client's upload fills the record with m_sent and writes m_payload.
class UploadTest : public CManagerFixture {
protected:
    // The order matters: the product must know both partitions before it is handed the manager's
    // list, and the four banks are set last because reading the partition state would put them
    // back to two.
    UploadTest()
    {
        Kivo::Product::CProductBase& product = *Kivo::Product::GetCurrentProduct();
        for (const char* name : {"Part0", "Part1"})
            product.AddPartition(new Kivo::Product::SPartitionSettings(
                name, Kivo::Product::CFileSpec("vsmp", Kivo::FileStream::CTag("vsmp"))));
        SynchroniseTwoFiles();
        product.OnPartitionList(m_manager->GetPartitionList());
        SetFourBanks("Part0", "Clav");
        fs::create_directories(m_up);
        // Stands in for the transfer: the record gives the manager the instrument's name for the
        // file, then the payload is written. The temporary file is gone once a run has ended, so
        // its presence is noted here, in the middle of the transfer. An empty m_expectTemp counts
        // as seen.
        m_client->m_onUpload = [this](CFile& record, Kivo::Stream::IOutput& out) {
            record = m_sent;
            out.Write(m_payload.data(), m_payload.size());
            m_tempSeen = m_expectTemp.empty() || fs::exists(m_expectTemp);
        };
    }

    // Partition 0 gets four banks (a state refresh leaves it two again).
    void SetFourBanks(const wxString& partition, const wxString& bank3)
    {
        // Works on a copy of the descriptor and puts it back whole. Banks 0 and 1 stay as they
        // are; banks 2 and 3 get 10 locations each, which makes places such as 0:3:7 usable.
        SPartitionInfo info = m_manager->GetPartitionConst(0).GetDescriptor();
        info.m_name = partition;
        info.m_bankCount = 4;
        for (size_t bank = 2; bank < 4; ++bank)
            info.m_banks[bank].SetLocationCount(10);
        info.m_banks[3].SetName(bank3);
        SetDescriptor(info);
    }

    void SetDescriptor(const SPartitionInfo& info)
    {
        CPartition& model = m_manager->GetPartition(0);
        // The valid flag is saved and restored around the change, so a new descriptor does not
        // alter whether the model counts as read.
        const bool valid = model.IsValid();
        model.SetDescriptor(info);
        model.SetValid(valid);
    }

    // What the instrument reports for the file at location.
    void Send(const SFileLocation& location, const wxString& name)
    {
        m_sent = CFile(location, name, 0, int32_t(m_payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 0, 400, 0, 0);
    }

    wxString Up() const { return FmTest::Wx(m_up); }

    VaskTest::CScratchDir m_dir;
    // Built from m_dir, which therefore has to be declared before it.
    const fs::path m_up = m_dir / "up";
    std::vector<unsigned char> m_payload = FmTest::Payload(5000);
    CFile m_sent;
    // Set by a test before it starts the upload; left empty, the check for the temporary file is
    // skipped.
    fs::path m_expectTemp;
    bool m_tempSeen = false;

private:
    // The guard refers to the factory, so the factory has to be declared first. Both exist before
    // the constructor's body runs, which asks for the current product.
    Kivo::Product::CProductFactory m_factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_guard{m_factory};
};

TEST_F(UploadTest, Bank3Location7InMode1GoesThroughATemporaryFileInTheBankFolder)
{
    const SFileLocation at(0, 3, 7);
    AddFile(at, "Chimes");
    Send(at, "Chimes");
    // Mode 1 adds a folder for the partition and one for the bank, and the temporary name carries
    // the location: 7 gives ".entry_7.temp".
    m_expectTemp = m_up / "Part0" / "Clav" / ".entry_7.temp";
    ASSERT_EQ(m_manager->Upload({at}, 1, Up()), 0) << m_manager->GetErrorText();
    // Drive answers the client's requests until the run is over and returns the calls made. One
    // Begin and one End enclose the transfer and the refresh of the partition state.
    EXPECT_EQ(Drive(), (TCalls{"Begin 0", "Upload 0:3:7", "QueryPartitionState 0", "End 0"}));
    EXPECT_TRUE(m_tempSeen);

    const fs::path final = m_up / "Part0" / "Clav" / "Chimes.vsmp";
    EXPECT_EQ(FmTest::ListFolder(final.parent_path()), TCalls{"Chimes.vsmp"});
    const std::vector<unsigned char> bytes = VaskTest::ReadBytes(final);
    // The container puts its header before the payload, so the payload is compared with the last
    // 5000 bytes. The size is asserted first because the step back from the end would otherwise
    // leave the buffer.
    ASSERT_GT(bytes.size(), m_payload.size());
    EXPECT_TRUE(std::equal(m_payload.begin(), m_payload.end(), bytes.end() - std::ptrdiff_t(m_payload.size())));
    // Reading the file back shows that the container records where it came from, bank 3 and
    // location 7. The stream is opened before the metadata is asked for, and the handle is given
    // back afterwards.
    CLocalFileRef written = CLocalFile::Create(FmTest::Wx(final));
    ASSERT_NE(written->GetStream(nullptr, false), nullptr) << written->GetErrorText();
    EXPECT_EQ(written->GetMetaData()->GetBank(), 3);
    EXPECT_EQ(written->GetMetaData()->GetLocation(), 7);
    written->ReleaseFileHandle();

    const std::vector<std::string> log = m_listener.Take();
    EXPECT_TRUE(Contains(log, "Completed 3 0 Upload completed successfully."));
    EXPECT_EQ(log.back(), "State -2 0 Ready");
}

TEST_F(UploadTest, SubFolderNamesAreMadeSafe)
{
    struct SCase {
        const char* partition;
        const char* bank;
        int32_t mode;
        fs::path folder;
    };
    // Separators of both kinds turn into underscores, so "../.." becomes the single folder
    // ".._..", while a name that is just "." or ".." is replaced by "Unnamed". Partition and bank
    // names are treated alike, in mode 1 as well as in mode 2.
    const SCase cases[] = {
        {"Part0", "Clav", 1, "Part0/Clav"},
        {"..", "..", 1, "Unnamed/Unnamed"},
        {"../..", ".", 1, ".._../Unnamed"},
        {"Part0", "a/b", 2, "Part0/a_b"},
        {"Part0", "..", 2, "Part0/Unnamed"},
        {"Part0", "x\\..", 1, "Part0/x_.."},
    };
    const SFileLocation at(0, 3, 7);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.folder.string());
        fs::remove_all(m_up);
        fs::create_directories(m_up);
        // The run of the previous row ended with a partition state refresh, so the banks, their
        // names and the file are set up again. The banks come first, since the file goes into bank
        // 3.
        SetFourBanks(c.partition, c.bank);
        AddFile(at, "Chimes");
        Send(at, "Chimes");
        m_expectTemp = m_up / c.folder / ".entry_7.temp";
        m_tempSeen = false;
        ASSERT_EQ(m_manager->Upload({at}, c.mode, Up()), 0);
        Drive();
        EXPECT_TRUE(m_tempSeen);
        EXPECT_TRUE(fs::exists(m_up / c.folder / "Chimes.vsmp"));
        // A ".." that got through would have made a folder beside "up", and it would be listed
        // here.
        EXPECT_EQ(FmTest::ListFolder(m_dir.Path()), TCalls{"up"});
    }
}

// Whatever the instrument calls its file, the upload lands in the target folder and a
// file beside that folder is never touched.
TEST_F(UploadTest, InstrumentNamesNeverLeaveTheTargetFolder)
{
    // The final names are built like the folder names: separators and the tab character become
    // underscores, and an empty name, "." or ".." becomes "Unnamed". So "../x" ends as
    // ".._x.vsmp".
    const std::vector<std::pair<wxString, std::string>> cases = {
        {"../x", ".._x.vsmp"}, {"/etc/x", "_etc_x.vsmp"}, {"a/b", "a_b.vsmp"},     {"", "Unnamed.vsmp"},
        {"..", "Unnamed.vsmp"}, {".", "Unnamed.vsmp"},    {"a\\b", "a_b.vsmp"}, {"tab\there", "tab_here.vsmp"},
    };
    // This is the very file that "../x" would overwrite if the name were used as it came.
    VaskTest::WriteText(m_dir / "x.vsmp", "canary");
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(expected);
        fs::remove_all(m_up);
        fs::create_directories(m_up);
        // Only the name sent with the transfer changes between the rows; the model's entry for the
        // file is not touched by the test, so the local name is seen to come from the instrument's
        // record.
        Send(m_first, name);
        ASSERT_EQ(m_manager->Upload({m_first}, 0, Up()), 0);
        Drive();
        EXPECT_EQ(FmTest::ListFolder(m_up), TCalls{expected});
        EXPECT_EQ(FmTest::ListFolder(m_dir.Path()), (TCalls{"up", "x.vsmp"}));
        EXPECT_EQ(VaskTest::ReadText(m_dir / "x.vsmp"), "canary");
        EXPECT_EQ(m_listener.Take().back(), "State -2 0 Ready");
    }
}

TEST_F(UploadTest, AnEmptyFolderMeansTheUploadFolder)
{
    // This folder is used in place of the empty one passed to Upload below.
    m_manager->SetUploadFolder(Up());
    Send(m_first, "Bells");
    ASSERT_EQ(m_manager->Upload({m_first}, 0, ""), 0);
    Drive();
    EXPECT_EQ(FmTest::ListFolder(m_up), TCalls{"Bells.vsmp"});
}

TEST_F(UploadTest, RefusalsQueueNothingAndMakeNoFolder)
{
    struct SCase {
        const char* what;
        TLocations locations;
        int32_t mode;
        // A function and not a plain value, because the loop empties m_up before each row and
        // whatever a row prepares there has to be made after that.
        std::function<wxString()> folder;
        int32_t result;
    };
    const auto up = [this] { return Up(); };
    // A folder that is missing or not set gives 10, a file in the way of a sub-folder 7, and a bad
    // mode or location 5. In the last row the first location is good, yet the request is refused
    // as a whole.
    const SCase cases[] = {
        {"missing folder", {m_first}, 0, [this] { return FmTest::Wx(m_dir / "nowhere"); }, 10},
        {"no upload folder", {m_first}, 0, [] { return wxString(); }, 10},
        {"a file where the bank folder goes", {m_first}, 1,
         [this] {
             // Mode 1 needs a folder of this name for the partition, and a plain file now has its
             // place.
             VaskTest::WriteText(m_up / "Part0", "a file");
             return Up();
         },
         7},
        {"bank beyond the table", {SFileLocation(0, 5, 1)}, 1, up, 5},
        {"unknown folder mode", {m_first}, 3, up, 5},
        {"partition above 31", {SFileLocation(40, 0, 1)}, 0, up, 5},
        {"unset location", {SFileLocation(0, 0, -1)}, 0, up, 5},
        {"second location bad", {m_first, SFileLocation(0, 7, 1)}, 2, up, 5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_up);
        fs::create_directories(m_up);
        const wxString folder = c.folder();
        EXPECT_EQ(m_manager->Upload(c.locations, c.mode, folder), c.result);
        // The error text must be the one belonging to the returned code, not one left over from an
        // earlier row.
        EXPECT_EQ(m_manager->GetErrorText(), m_manager->GetResultText(c.result));
        EXPECT_TRUE(m_client->TakeCalls().empty());
        EXPECT_TRUE(m_manager->IsIdle());
        EXPECT_TRUE(m_listener.Take().empty());
        // The row with result 7 puts a file into the folder itself, so only the others can expect
        // it to be empty.
        if (c.result != 7) {
            EXPECT_TRUE(FmTest::ListFolder(m_up).empty());
        }
    }
}

TEST_F(UploadTest, ASecondUploadJoinsTheRunningOne)
{
    m_manager->SetUploadFolder(Up());
    Send(m_first, "Bells");
    ASSERT_EQ(m_manager->Upload({m_first}, 0, ""), 0);
    ASSERT_EQ(m_client->TakeCalls(), TCalls{"Begin 0"});
    // Accepted while the first upload still waits for its Begin; the file is added to that run
    // instead of starting another.
    EXPECT_EQ(m_manager->Upload({m_second}, 0, ""), 0);
    m_manager->OnBeginSent(0, 0, "");
    EXPECT_EQ(m_client->TakeCalls(), TCalls{"Upload 0:0:1"});
    // The record has to be changed before the first upload is completed, because the completion
    // starts the second transfer at once and the fake client then sends whatever m_sent holds.
    Send(m_second, "Drums");
    m_manager->OnUploadCompleted(0, m_first, 0, "");
    // Both files share one Begin, one state refresh and one End.
    EXPECT_EQ(Drive(), (TCalls{"Upload 0:0:2", "QueryPartitionState 0", "End 0"}));
    EXPECT_EQ(FmTest::ListFolder(m_up), (TCalls{"Bells.vsmp", "Drums.vsmp"}));
}

// A failed, cancelled, timed-out or cut-off upload leaves neither its temporary file nor
// a changed local file behind.
TEST_F(UploadTest, AnUploadThatDoesNotCompleteLeavesTheLocalFilesAsTheyWere)
{
    struct SCase {
        const char* what;
        std::function<void(CFileManager&)> end;
        const char* stateLine;  // null: no state-5 report
    };
    // Each row ends the transfer from the manager's side by hand: status 1 is a failure with the
    // given text, status 2 a cancellation, and the last two cut the run off without a completion.
    const SCase cases[] = {
        {"failed", [](CFileManager& m) { m.OnUploadCompleted(1, SFileLocation(0, 0, 1), 0, "Bad"); },
         "State -2 5 Upload failed: Bad"},
        {"cancelled", [](CFileManager& m) { m.OnUploadCompleted(2, SFileLocation(0, 0, 1), 0, ""); }, nullptr},
        {"timed out", [](CFileManager& m) { m.OnError("Timeout: No reply from synth", "Timeout"); },
         "State -2 5 Timeout: No reply from synth"},
        {"disconnected", [](CFileManager& m) { m.OnDisconnected(); }, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row needs a manager of its own, since the last one leaves it disconnected. The new
        // fake client knows nothing of the constructor's handler, so the handler is set again.
        Make(Kivo::ProtocolManager::SFileManagerConfig{});
        SynchroniseTwoFiles();
        m_client->m_onUpload = [this](CFile& record, Kivo::Stream::IOutput& out) {
            record = m_sent;
            // Only 100 of the 5000 bytes arrive, so what lies in the temporary file is a fragment
            // that must never get the final name.
            out.Write(m_payload.data(), 100);
        };
        fs::remove_all(m_up);
        fs::create_directories(m_up);
        VaskTest::WriteText(m_up / "Bells.vsmp", "keep me");
        Send(m_first, "Bells");
        ASSERT_EQ(m_manager->Upload({m_first}, 0, Up()), 0);
        m_manager->OnBeginSent(0, 0, "");
        ASSERT_EQ(m_client->TakeCalls(), (TCalls{"Begin 0", "Upload 0:0:1"}));
        // Proves that the temporary file was there, so its absence below comes from cleaning up
        // and not from its never having been made.
        EXPECT_TRUE(fs::exists(m_up / ".entry_1.temp"));
        c.end(*m_manager);
        // Answers whatever requests the manager still makes to recover from the failure.
        Drive();
        EXPECT_EQ(FmTest::ListFolder(m_up), TCalls{"Bells.vsmp"});
        EXPECT_EQ(VaskTest::ReadText(m_up / "Bells.vsmp"), "keep me");
        const std::vector<std::string> log = m_listener.Take();
        if (c.stateLine) {
            EXPECT_TRUE(Contains(log, c.stateLine));
        }
    }
}

TEST_F(UploadTest, AnExistingFileIsReplacedUnlessNamesMayRepeat)
{
    for (const bool duplicates : {false, true}) {
        SCOPED_TRACE(duplicates);
        fs::remove_all(m_up);
        fs::create_directories(m_up);
        VaskTest::WriteText(m_up / "Bells.vsmp", "older");
        SPartitionInfo info = m_manager->GetPartitionConst(0).GetDescriptor();
        // Flag 7 of the descriptor decides what happens when the name is taken: set, the older
        // file stays and the new one becomes "Bells#1.vsmp"; clear, the new file takes the older
        // one's place.
        info.m_flags[7] = duplicates;
        SetDescriptor(info);
        Send(m_first, "Bells");
        ASSERT_EQ(m_manager->Upload({m_first}, 0, Up()), 0);
        Drive();
        if (duplicates) {
            EXPECT_EQ(FmTest::ListFolder(m_up), (TCalls{"Bells#1.vsmp", "Bells.vsmp"}));
            EXPECT_EQ(VaskTest::ReadText(m_up / "Bells.vsmp"), "older");
        } else {
            EXPECT_EQ(FmTest::ListFolder(m_up), TCalls{"Bells.vsmp"});
            EXPECT_NE(VaskTest::ReadText(m_up / "Bells.vsmp"), "older");
        }
    }
}

TEST_F(UploadTest, LocalFailuresEndTheRunWithTheirTexts)
{
    // The temporary file cannot be made.
    fs::create_directories(m_up / ".entry_1.temp");
    // A folder already has the temporary file's name, so opening it fails although Upload itself
    // is accepted: the file is made only later in the run.
    Send(m_first, "Bells");
    ASSERT_EQ(m_manager->Upload({m_first}, 0, Up()), 0);
    Drive();
    const wxString temp = FmTest::Wx(m_up / ".entry_1.temp");
    EXPECT_TRUE(Contains(m_listener.Take(), "State -2 5 Upload failed: Unable to open file " + temp.utf8_string()));
    // The error text ends in ": File error", which the listener's line does not have.
    EXPECT_EQ(m_manager->GetErrorText(), "Unable to open file " + temp + ": File error");
    // The clean-up after a failure must not remove something the run did not create. The test
    // takes it away itself so that the next upload can open its temporary file.
    EXPECT_TRUE(fs::is_directory(m_up / ".entry_1.temp"));
    fs::remove(m_up / ".entry_1.temp");

    // The final name is taken by a folder: the upload fails with the reason and the folder stays.
    fs::create_directories(m_up / "Bells.vsmp" / "inside");
    // The same manager takes a new upload without reconnecting, so the first failure has left it
    // usable.
    ASSERT_EQ(m_manager->Upload({m_first}, 0, Up()), 0);
    Drive();
    const std::vector<std::string> log = m_listener.Take();
    // Here the transfer succeeds and only the last step, giving the file its final name, fails.
    // The text appears in the Completed line as well as in the state line.
    const std::string failed = "Upload failed: Unable to access local file: cannot replace " +
                               FmTest::Wx(m_up / "Bells.vsmp").utf8_string() + ": Is a directory";
    EXPECT_TRUE(Contains(log, "Completed 3 2 " + failed)) << ::testing::PrintToString(log);
    EXPECT_TRUE(Contains(log, "State -2 5 " + failed)) << ::testing::PrintToString(log);
    EXPECT_EQ(FmTest::ListFolder(m_up), TCalls{"Bells.vsmp"});
    EXPECT_TRUE(fs::is_directory(m_up / "Bells.vsmp" / "inside"));
}

TEST_F(UploadTest, AnUploadIntoAFullDiskFailsWithTheSystemsReasonAndLeavesNothing)
{
    // Set up before "Bells.vsmp" is written, so that the old file lies on the small disk too.
    // Where such a disk cannot be mounted the test is skipped, not failed.
    VaskTest::CFullDisk disk(m_up);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    VaskTest::WriteText(m_up / "Bells.vsmp", "keep me");
    // The old file has to be written before this, while there is still room for it.
    disk.Fill();
    Send(m_first, "Bells");
    ASSERT_EQ(m_manager->Upload({m_first}, 0, Up()), 0);
    Drive();
    const std::vector<std::string> log = m_listener.Take();
    // The temporary file that could not be written is named with the reason.
    const std::string failed = "Completed 3 2 Upload failed: Unable to access local file: " +
                               FmTest::Wx(m_up / ".entry_1.temp").utf8_string() + ": No space left on device";
    EXPECT_TRUE(Contains(log, failed)) << ::testing::PrintToString(log);
    EXPECT_EQ(VaskTest::ListNames(m_up), TCalls{"Bells.vsmp"});
    EXPECT_EQ(VaskTest::ReadText(m_up / "Bells.vsmp"), "keep me");
}

// A write into the temporary file that fails: the upload fails, names the file and the
// system's reason, and leaves nothing in the folder, whether the transfer noticed (it ends
// with its own text, "Unable to write to stream") or not.
TEST_F(UploadTest, AFailedWriteOfTheUploadNamesTheFileAndTheReason)
{
    const std::string reason = FmTest::Wx(m_up / ".entry_1.temp").utf8_string() + ": No space left on device";
    // With status 0 the transfer claims success, and the manager has to notice the failed write
    // itself and use its own text. With status 1 the transfer's text "Bad" comes first. Both are
    // followed by the file and the system's reason.
    const struct {
        int32_t status;    // the transfer's
        const char* text;  // the upload's, before the file and the reason
    } cases[] = {{0, "Unable to access local file"}, {1, "Bad"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Send(m_first, "Bells");
        ASSERT_EQ(m_manager->Upload({m_first}, 0, Up()), 0);
        // Armed only after Upload has been accepted, so it strikes a write made during the run.
        Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 1);
        Drive({{"Upload", c.status}});
        // The setting belongs to no object of this test, so it is switched off before anything
        // else writes a file; left on, it could reach into the next round or another test.
        Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 0);
        const std::vector<std::string> log = m_listener.Take();
        const std::string failed = "Completed 3 2 Upload failed: " + std::string(c.text) + ": " + reason;
        EXPECT_TRUE(Contains(log, failed)) << ::testing::PrintToString(log);
        EXPECT_EQ(VaskTest::ListNames(m_up), TCalls{});
    }
}

TEST_F(UploadTest, BankUploadTakesTheBanksFilesInLocationOrder)
{
    // Location 4 is added before location 2, so an upload in the order of adding would be told
    // apart from one in location order.
    AddFile(SFileLocation(0, 1, 4), "Pad");
    AddFile(SFileLocation(0, 1, 2), "Organ");
    struct SCase {
        int32_t partition;
        int32_t bank;
        const char* folder;
        int32_t result;
        TCalls uploads;
    };
    // The rows below keep plain pointers into this string, so it has to outlive them.
    const std::string up = Up().utf8_string();
    // Bank -2 takes the files of all banks, in order of bank and then location. Bank 2 was given
    // no files and is refused with 5, as are bank -1, partition -1 and an empty folder; Upload
    // answers 10 when it has no folder to fall back on.
    const SCase cases[] = {
        {0, 1, up.c_str(), 0, {"Upload 0:1:2", "Upload 0:1:4"}},
        {0, -2, up.c_str(), 0, {"Upload 0:0:1", "Upload 0:0:2", "Upload 0:1:2", "Upload 0:1:4"}},
        {0, 2, up.c_str(), 5, {}},
        {0, -1, up.c_str(), 5, {}},
        {-1, 0, up.c_str(), 5, {}},
        {0, 0, "", 5, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.partition) + ":" + std::to_string(c.bank));
        Send(m_first, "Any");
        EXPECT_EQ(m_manager->UploadBank(c.partition, c.bank, wxString::FromUTF8(c.folder), 0), c.result);
        TCalls uploads;
        for (const std::string& call : Drive()) {
            // Keeps the transfers and drops the Begin, state and End calls around them. A refused
            // row makes no calls, so its list stays empty.
            if (call.rfind("Upload", 0) == 0)
                uploads.push_back(call);
        }
        EXPECT_EQ(uploads, c.uploads);
    }

    // The delete is started but not driven to its end, so the manager is busy. An upload can join
    // a running upload, but a bank upload is turned away while a delete is running.
    ASSERT_EQ(m_manager->Delete({m_first}), 0);
    EXPECT_EQ(m_manager->UploadBank(0, 0, Up(), 0), 1);
    EXPECT_EQ(m_manager->GetErrorText(), "Instrument is not ready");
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
