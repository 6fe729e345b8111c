// The protocol manager's commands: joining running work, refusals while busy, the update
// batch, uploads, the upload folder and the routing of downloads.
#include "tests/support/ManagerTestUtil.h"

#include <algorithm>
#include <cstdlib>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filesystem/StandardFolders.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/Feature.h"
#include "tests/support/QuietFeature.h"

using namespace PMTest;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::ProtocolManager::CManager;

namespace {

// One file, in partition 1, bank 0, location 1; the log shows it as "1.0.1".
const Kivo::FileManager::TLocations kOne = {SFileLocation(1, 0, 1)};

class ManagerCommands : public CManagerFixture {
protected:
    // Brings the manager to idle with a file manager in place, then empties both logs, so a test
    // sees only the lines its own commands cause.
    void Connected()
    {
        Make(10);
        Synchronise();
        m_frame.Take();
        Fm().m_calls.clear();
    }
    // A queue that waits in the file manager.
    void Busy()
    {
        // The request stays unanswered until a test calls Ready, which keeps the manager in its
        // running state. A failed ASSERT leaves only this helper and not the test, so the test
        // would go on.
        ASSERT_EQ(0, m_pm->GetPartitionState(4));
        Fm().m_calls.clear();
        m_frame.Take();
    }
};

}  // namespace

TEST_F(ManagerCommands, WithoutAConnection)
{
    // There is no Synchronise here, so the commands find no file manager and answer without one.
    Make();
    EXPECT_EQ(CManager::kNotConnected, m_pm->Delete(kOne));
    EXPECT_EQ("Not connected", S(m_pm->GetResultText(CManager::kNotConnected)));
    EXPECT_EQ(CManager::kNotConnected, m_pm->AddCallback(0, &m_frame.m_null));
    EXPECT_EQ(CManager::kNotConnected, m_pm->FollowPartitions());
    EXPECT_FALSE(m_pm->IsAvailable());
    EXPECT_FALSE(m_pm->IsUpdating());
    EXPECT_FALSE(m_pm->EndUpdate());
    EXPECT_EQ(0, m_pm->GetPartitionCount());
}

TEST_F(ManagerCommands, JoinAndIdleOnlyWhileBusy)
{
    Connected();
    Busy();
    // Copy refuses and says why; Erase refuses and leaves the last error.
    EXPECT_EQ(1, m_pm->Copy(kOne, kOne));
    EXPECT_EQ("Instrument is not ready", S(m_pm->GetErrorText()));
    // The text read after Erase is neither Copy's nor the "kept" of the file manager. Convert has
    // replaced Copy's text, and Erase then refuses without setting or fetching one.
    m_pm->Convert(kOne);
    Fm().m_calls.clear();
    Fm().m_lastError = "kept";
    EXPECT_EQ(1, m_pm->Erase(1));
    EXPECT_EQ("No detailed error information available (USB::CManager).", S(m_pm->GetErrorText()));
    const struct {
        const char* name;
        std::function<int32_t()> call;
    } refused[] = {
        {"Format", [&] { return m_pm->Format(1); }},
        {"GetPartitionState", [&] { return m_pm->GetPartitionState(1); }},
        {"RefreshPartitionStates", [&] { return m_pm->RefreshPartitionStates(); }},
        {"FollowPartitions", [&] { return m_pm->FollowPartitions(); }},
        {"SetFocus", [&] { return m_pm->SetFocus(SFileLocation(1, 0, 1)); }},
        {"GetFocus", [&] { return m_pm->GetFocus(1); }},
        {"UploadStream", [&] { return m_pm->UploadStream(SFileLocation(1, 0, 1), nullptr); }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // All of them answer 1, and the check after the loop shows that none reached the file
        // manager.
        EXPECT_EQ(1, r.call());
    }
    EXPECT_TRUE(Fm().m_calls.empty());
    // Delete joins the running queue: its entry runs at once and answers its own result.
    Fm().m_answers["Delete"] = 6;
    // The 6 is the file manager's own answer, passed back by the call itself. The error text is
    // then fetched from the file manager too, which is why "kept" appears now and not before.
    EXPECT_EQ(6, m_pm->Delete(kOne));
    EXPECT_EQ(Log{"Delete [1.0.1]"}, Fm().m_calls);
    EXPECT_EQ("kept", S(m_pm->GetErrorText()));
    // A failed entry does not end the queue it joined.
    EXPECT_EQ(CManager::kRunning, m_pm->GetState());
}

TEST_F(ManagerCommands, AddCallbackRegistersOncePerPartition)
{
    Connected();
    EXPECT_EQ(0, m_pm->AddCallback(3, &m_frame.m_null));
    // A second registration for the same partition succeeds but is not sent on: the log has one
    // line for partition 3.
    EXPECT_EQ(0, m_pm->AddCallback(3, &m_frame.m_null));
    EXPECT_EQ(0, m_pm->AddCallback(4, &m_frame.m_null));
    // Valid partitions are 0 to 31. The first value on either side is refused with 5 before the
    // file manager hears of it.
    EXPECT_EQ(5, m_pm->AddCallback(32, &m_frame.m_null));
    EXPECT_EQ(5, m_pm->AddCallback(-1, &m_frame.m_null));
    EXPECT_EQ((Log{"AddCallback 3", "AddCallback 4"}), Fm().m_calls);
}

// Followers that joined after the synchronisation: change notices on, then the listing,
// as a command queue that ends in a ready notification of its own.
TEST_F(ManagerCommands, FollowPartitionsQueuesNoticesThenListing)
{
    Connected();
    ASSERT_EQ(0, m_pm->AddCallback(4, &m_frame.m_null));
    // Registering a callback is itself a call to the file manager, so it is cleared before the
    // queue is looked at.
    Fm().m_calls.clear();
    ASSERT_EQ(0, m_pm->FollowPartitions());
    EXPECT_EQ(CManager::kRunning, m_pm->GetState());
    EXPECT_EQ(Log{"busy"}, m_frame.Take());
    EXPECT_EQ(Log{"EnableInvalidation"}, Fm().m_calls);
    // The first step was sent at once. Its ready notice releases the second, and the next one ends
    // the queue with "idle 0". Sending both at once would list the partitions before the notices
    // are known to be on.
    Ready();
    EXPECT_EQ((Log{"EnableInvalidation", "RefreshPartitionStates"}), Fm().m_calls);
    Ready();
    EXPECT_TRUE(m_pm->IsIdle());
    EXPECT_EQ(Log{"idle 0"}, m_frame.Take());
}

TEST_F(ManagerCommands, UpdateBatch)
{
    Connected();
    EXPECT_TRUE(m_pm->BeginUpdate());
    // Outside a batch the roll-back touches nothing.
    EXPECT_FALSE(m_pm->EndUpdate());
    EXPECT_EQ(Log{"BeginUpdate"}, Fm().m_calls);
    // The fake reports an open batch only through this flag. BeginUpdate does not set it, so the
    // EndUpdate above still found none.
    Fm().m_updating = true;
    // The two names cross over between the layers: EndUpdate here reaches the file manager as
    // CancelUpdate and rolls back, while CancelUpdate below reaches it as EndUpdate and keeps the
    // changes.
    EXPECT_TRUE(m_pm->EndUpdate());
    EXPECT_EQ((Log{"BeginUpdate", "CancelUpdate"}), Fm().m_calls);
    Fm().m_calls.clear();
    // Keeping the batch is a queue step that ends it in the file manager.
    EXPECT_TRUE(m_pm->CancelUpdate());
    EXPECT_EQ(Log{"EndUpdate"}, Fm().m_calls);
}

TEST_F(ManagerCommands, UploadChecksAndTheFolderDialog)
{
    Connected();
    // An empty list is refused with 5 even though a folder is given, and the frame is not asked
    // for one.
    EXPECT_EQ(5, m_pm->Upload({}, 0, "/x"));
    EXPECT_EQ("Internal Error: Nothing to upload.", S(m_pm->GetErrorText()));
    // Without a folder the frame is asked to choose one. The call ends with 3 and nothing is
    // queued.
    EXPECT_EQ(3, m_pm->Upload(kOne, 0, ""));
    EXPECT_EQ(Log{"folder Please select the folder where the uploaded files will be placed."}, m_frame.Take());
    EXPECT_TRUE(Fm().m_calls.empty());
}

TEST_F(ManagerCommands, UploadFolderRefusesOnlyWhatLiesInsideTheTemporaryFolder)
{
    const wxString base = wxFileName::CreateTempFileName("pmfolders");
    // CreateTempFileName creates the file to reserve its name. It has to go before a folder can
    // take that name.
    wxRemoveFile(base);
    const wxString tmp = base + "/tmp";
    for (const wxString& dir : {base, tmp, tmp + "/inner", base + "/tmp-samples", base + "/tmp2"})
        ASSERT_TRUE(wxMkdir(dir));
    const char* old = std::getenv("TMPDIR");
    // The value is copied because a later setenv may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", tmp.utf8_string().c_str(), 1);
    // The cases make sense only if the manager's temporary folder is the one made here.
    ASSERT_EQ(tmp, Kivo::FileSystem::GetTempFolder());

    Make();
    // "tmp-samples" and "tmp2" begin with the same characters as the temporary folder but lie
    // beside it, so comparing the path text without its separator would refuse them. The folder
    // itself, one inside it, a missing one and an empty name are refused.
    const struct {
        wxString folder;
        bool accepted;
    } cases[] = {
        {base + "/tmp-samples", true}, {tmp, false},         {tmp + "/inner", false},
        {base + "/missing", false},    {base + "/tmp2", true}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(S(c.folder));
        // Sets a known folder before each case, so a refusal shows as base left in place. Base is
        // accepted itself: it contains the temporary folder but does not lie inside it.
        m_pm->SetUploadFolder(base);
        m_pm->SetUploadFolder(c.folder);
        EXPECT_EQ(c.accepted ? c.folder : base, m_pm->GetUploadFolder());
    }

    // The saved text cannot tell an unset variable from an empty one, so the pointer decides
    // whether to restore or to remove it.
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    wxFileName::Rmdir(base, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(ManagerCommands, DownloadFilesGoesToAPartitionThatTakesThem)
{
    Connected();
    Fm().m_partitionCount = 5;
    Fm().m_refusingPartitions = {0, 1};
    // Partition 2 keeps out of download checks (the first flag the instrument sends); the
    // second flag of partition 3 does not matter here.
    Fm().m_flagBytes[{2, 0}] = 1;
    Fm().m_flagBytes[{3, 1}] = 1;
    Kivo::FileManager::CLocalFileCollection files;
    files.Add("/nowhere/a.wav");
    files.Add("/nowhere/b.wav");
    // A file location within a refusing partition is final: 11 comes back, and no other partition
    // is tried.
    EXPECT_EQ(11, m_pm->DownloadFiles(SFileLocation(1, 0, 2), files, 0));
    Fm().m_calls.clear();
    m_frame.Take();
    // With bank and location unset, another partition may take the files. The given partition 1 is
    // asked first, then the rest from 0: partition 0 refuses, 1 is not asked again, 2 is passed
    // over for its flag and 3 accepts.
    EXPECT_EQ(0, m_pm->DownloadFiles(SFileLocation(1, -1, -1), files, 0));
    EXPECT_EQ((Log{"GetDownloadLocation 1.-1.-1", "CheckFileExtensions 1", "CheckFileExtensions 0",
                   "CheckFileExtensions 3", "CheckFileTypes 3.-1.-1 files=2", "Download 3.-1.-1 0 0 files=2"}),
              Fm().m_calls);
    const Log log = m_frame.Take();
    ASSERT_FALSE(log.empty());
    // The frame is told of the new target, partition 3 with no bank, before any other line.
    EXPECT_EQ("target 3 -1", log.front());
    // No partition takes them.
    Fm().m_refusingPartitions = {0, 1, 2, 3, 4};
    EXPECT_EQ(11, m_pm->DownloadFiles(SFileLocation(1, -1, -1), files, 0));
}

namespace {

// Bundle and backup features that write what they are asked to the frame's log.
template <class T>
class TLoggingFeature : public VaskTest::TQuietFeature<T> {
public:
    // Writes to the frame's log, so calls to a feature and message boxes land in one list and
    // their order can be compared.
    explicit TLoggingFeature(Log& log) : m_log(log) {}
    void OnCancel() override {}
    void OnError(const Kivo::ProtocolManager::SQueueError&) override {}
    void OnProtocolManagerReady() override {}
    void OnResume() override {}

protected:
    Log& m_log;
};

class CLoggingBundle : public TLoggingFeature<Kivo::FileManager::Feature::IBundleFeature> {
public:
    using TLoggingFeature::TLoggingFeature;
    int32_t Download(const Kivo::FileManager::CLocalFileRef&, const SFileLocation& l,
                     Kivo::FileManager::CLocalFileCollection&) override
    {
        m_log.push_back("bundle to " + Loc(l));
        return 0;
    }
    int32_t Upload(const Kivo::FileManager::TLocations&, const Kivo::FileManager::CLocalFileRef&, int32_t) override
    {
        return 0;
    }
};

class CLoggingBackup : public TLoggingFeature<Kivo::FileManager::Feature::IBackupFeature> {
public:
    using TLoggingFeature::TLoggingFeature;
    int32_t StartBackup() override { return 0; }
    int32_t Restore() override { return 0; }
    // The archive path is logged in full, so the tests can check which file was passed on.
    int32_t StartRestore(const wxString& archive) override
    {
        m_log.push_back("restore " + S(archive));
        return 0;
    }
};

// Takes the usual identity and changes only the model id, to get a product with a partition that
// has bundles.
SimInstrument::SIdentity WithSetLists()
{
    SimInstrument::SIdentity id = Identity(140);
    id.modelId = 39;
    return id;
}

// A model whose "Set List" partition has bundles.
class ManagerFeatureRoutes : public CManagerFixture {
protected:
    // The name is set in the constructor, before a test calls Make, so the file managers made
    // later already have it.
    ManagerFeatureRoutes() : CManagerFixture(WithSetLists()) { m_fmFactory.partitionNames = {"Set List"}; }
};

}  // namespace

TEST_F(ManagerFeatureRoutes, BundleAndRestoreRoutes)
{
    using namespace Kivo::ProtocolManager;
    Make(10, kFeatureBundle | kFeatureBackup);
    Synchronise();
    // The fakes are put in after Synchronise because creating the features there replaces those
    // held before.
    m_pm->GetFeatureHandler().SetFeature(kFeatureBundle, std::make_unique<CLoggingBundle>(m_frame.log));
    m_pm->GetFeatureHandler().SetFeature(kFeatureBackup, std::make_unique<CLoggingBackup>(m_frame.log));
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    int32_t bundled = -1;
    // Looks for the first of the 32 slots whose partition has bundles. A slot may be empty, so it
    // is checked for null before it is used. If none fits, bundled stays -1 and the assertion
    // below stops the test.
    for (uint32_t i = 0; i < 32 && bundled < 0; ++i)
        if (product->GetPartitionAt(i) && product->GetPartitionAt(i)->HasBundle())
            bundled = int32_t(i);
    ASSERT_GE(bundled, 0);
    ASSERT_FALSE(product->GetBackupExtension().empty());
    Fm().m_bundlePartition = bundled;
    Fm().m_flagByte = 1;
    Kivo::FileManager::CLocalFileCollection bundle;
    bundle.Add("/nowhere/set.bnd");
    Fm().m_calls.clear();
    m_frame.Take();

    // Idle: the features take them.
    EXPECT_EQ(0, m_pm->DownloadFiles(SFileLocation(bundled, -1, -1), bundle, 0));
    EXPECT_EQ(Log{"bundle to " + std::to_string(bundled) + ".-1.-1"}, m_frame.Take());
    // Without a bundle partition, the archive goes by its extension to the backup feature,
    // although it was dropped on partition 0.
    Fm().m_bundlePartition = -1;
    Kivo::FileManager::CLocalFileCollection archive;
    archive.Add("/nowhere/old." + product->GetBackupExtension());
    EXPECT_EQ(0, m_pm->DownloadFiles(SFileLocation(0, -1, -1), archive, 0));
    EXPECT_EQ(Log{"restore /nowhere/old." + S(product->GetBackupExtension())}, m_frame.Take());

    // Busy: the boxes, and nothing queued.
    ASSERT_EQ(0, m_pm->GetPartitionState(4));
    m_frame.Take();
    Fm().m_calls.clear();
    // The answer is 0 as in the idle case, so a caller cannot tell the refusal from the result.
    // Only the box tells the user.
    EXPECT_EQ(0, m_pm->DownloadFiles(SFileLocation(0, -1, -1), archive, 0));
    Fm().m_bundlePartition = bundled;
    EXPECT_EQ(0, m_pm->DownloadFiles(SFileLocation(bundled, -1, -1), bundle, 0));
    // Both boxes carry the title "Bundle Download", the one about the restore too. They come in
    // the order of the two calls.
    EXPECT_EQ((Log{"box Bundle Download: The Restore operation cannot be started right now.\n\nThe Vask Sound Manager "
                   "is currently busy downloading other files.\nPlease wait until these tasks have finished, then "
                   "try again.",
                   "box Bundle Download: The Bundle cannot be downloaded right now.\n\nThe Vask Sound Manager is "
                   "currently busy downloading other files.\nPlease wait until these tasks have finished, then try "
                   "again."}),
              m_frame.Take());
    // The file manager is asked for the target location, but no check or download follows.
    EXPECT_EQ((Log{"GetDownloadLocation 0.-1.-1", "GetDownloadLocation " + std::to_string(bundled) + ".-1.-1"}),
              Fm().m_calls);
}

// A dropped archive is a backup whatever the letter case of its extension; a name that
// only contains the extension is not.
TEST_F(ManagerFeatureRoutes, RestoreTakesTheBackupExtensionInAnyLetterCase)
{
    using namespace Kivo::ProtocolManager;
    Make(10, kFeatureBackup);
    Synchronise();
    m_pm->GetFeatureHandler().SetFeature(kFeatureBackup, std::make_unique<CLoggingBackup>(m_frame.log));
    const wxString ext = Kivo::Product::GetCurrentProduct()->GetBackupExtension();
    ASSERT_FALSE(ext.empty());
    // Lowers the whole extension and then raises its first letter, which gives a spelling between
    // the all-lower and all-upper forms.
    wxString mixed = ext.Lower();
    mixed[0] = wxToupper(mixed[0]);

    // The refused names fail in three ways: a letter too many, no dot before the extension, and
    // the extension in the middle of the name.
    struct SCase {
        wxString name;
        bool restored;
    } const cases[] = {
        {"old." + ext, true},          {"OLD." + ext.Upper(), true},  {"x." + mixed, true},
        {"old." + ext + "x", false},   {"old" + ext, false},          {"old." + ext + ".txt", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(S(c.name));
        Kivo::FileManager::CLocalFileCollection archive;
        archive.Add("/nowhere/" + c.name);
        // Drops what the case before has left, so heard holds only the lines of this one.
        m_frame.Take();
        m_pm->DownloadFiles(SFileLocation(0, -1, -1), archive, 0);
        const Log heard = m_frame.Take();
        // Searches for the exact line, because a name that is no backup takes the ordinary way and
        // may leave other lines.
        const bool restored = std::find(heard.begin(), heard.end(), "restore /nowhere/" + S(c.name)) != heard.end();
        EXPECT_EQ(c.restored, restored);
    }
}

TEST_F(ManagerFeatureRoutes, DownloadsRecheckFilesThatDependOnThePartition)
{
    Make(10);
    Synchronise();
    // One partition stands for both ends: the one downloaded into and the one that uses it.
    Kivo::Product::SPartition* model = Kivo::Product::GetCurrentProduct()->GetPartitionAt(0);
    Fm().m_partitionCount = 1;
    Fm().m_flagByte = 1;
    Fm().m_missingDependency = true;
    // Puts a file at the location that the downloads below use, so there is one whose dependencies
    // can be found missing.
    Fm().m_partition.AddFile(Kivo::Protocol::FileTransfer::CFile(SFileLocation(0, 0, 3)));
    Kivo::ProtocolManager::CManager::CDummyNotifyer listener;
    ASSERT_EQ(0, m_pm->AddCallback(0, &listener));
    Kivo::FileManager::CLocalFileCollection files;
    files.Add("/nowhere/a.wav");

    // The file is read again only when others use the partition and the recheck is not switched
    // off. The rows cover neither flag, both, and the first alone.
    struct SCase {
        const char* name;
        bool usedByOthers;
        bool noRecheck;
        bool reread;
    } const cases[] = {{"nobody uses it", false, false, false},
                       {"the user is left out", true, true, false},
                       {"the user is read again", true, false, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the live entry of the current product, so both flags are set anew for each case.
        model->m_usedByOthers = c.usedByOthers;
        model->m_noRecheck = c.noRecheck;
        ASSERT_EQ(0, m_pm->Download({SFileLocation(0, 0, 3), 0}, files, 0));
        // Clears the download's own calls, so whatever follows Ready comes from the recheck.
        Fm().m_calls.clear();
        m_frame.Take();
        Ready();
        if (!c.reread) {
            EXPECT_TRUE(Fm().m_calls.empty());
            // Without a recheck the queue ends as usual, and the frame hears "idle 0".
            EXPECT_EQ(Log{"idle 0"}, m_frame.Take());
            continue;
        }
        // The file that misses a dependency is read again at once, as a quiet queue.
        EXPECT_EQ((Log{"SplitDependencies 0.0.3", "GetFileInfo [0.0.3]"}), Fm().m_calls);
        // The manager is running, yet the frame has heard neither an idle nor a new busy line: the
        // recheck follows the download without a gap. This row comes last, so the queue that is
        // left running meets no further Download.
        EXPECT_TRUE(m_frame.log.empty());
        EXPECT_EQ(CManager::kRunning, m_pm->GetState());
    }
}
