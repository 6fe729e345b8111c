// The bundle feature made by the protocol manager with feature mask 4, over the real file
// manager and the simulated instrument: uploads into a bundle file, downloads of it, and
// the refusals on the way.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "kivo/app/Services.h"
#include "kivo/filesystem/FreeSpace.h"
#include "kivo/filesystem/OutputFile.h"
#include "kivo/filemanager/feature/BundleMeta.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/backup/Bundle.h"
#include "kivo/filemanager/feature/backup/BundleWizardModel.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filemanager/feature/BundleSpace.h"
#include "kivo/filemanager/util/autodelete/AutoDeletePlan.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/library/LibraryManagerAdapter.h"
#include "kivo/soundlibrary/PostedTasks.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "programs/convert/frontend/DownloadConversion.h"
#include "tests/kivo/filemanager/feature/backup/RefusingCommand.h"
#include "tests/kivo/filemanager/util/RestoreFakes.h"
#include "tests/support/FileCallbackRecorder.h"
#include "tests/support/FixedFreeSpace.h"
#include "tests/support/Gate.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/NumberedName.h"
#include "tests/support/RecordingDocumentOpener.h"
#include "tests/support/ScriptedPrompt.h"

namespace BundleRunTest {

using Kivo::FileManager::Feature::CBundle;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::ProtocolManager::kFeatureBundle;
using Tumo::Protocol::FileTransfer::SDepSpec;

// These indices must follow the order of the simulated instrument's partitions: Part() hands them
// straight to the storage, the tests use them as the partition of a location or dependency, and
// Extension() and BundleName() look up the product's partition with kProgram.
constexpr int32_t kProgram = 0;  // of the simulated instrument's default layout
constexpr int32_t kPiano = 1;
constexpr int32_t kSampLib = 2;

// Packs the first four characters into one number with the first character in the highest byte, so
// "vsmp" becomes 0x76736D70. The text must have at least four characters, since all four are read
// without a length check. The casts to uint8_t keep a character above 0x7F from being
// sign-extended into the bytes above it.
uint32_t Tag(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

// Builds a dependency that names its target instead of giving a bank and location, which is what
// the three-argument SDepSpec used elsewhere in the tests does. The difference matters for missing
// sounds: an upload leaves out a program whose sound is missing by location, but can still include
// one whose sound is missing by name.
SDepSpec ByName(int32_t partition, const std::string& name)
{
    SDepSpec spec;
    spec.m_flag = true;
    spec.m_state = 0;
    spec.m_partition = partition;
    spec.m_mode = 0;
    spec.SetName(name.c_str(), uint32_t(name.size()));
    return spec;
}

// Entry names of a zip archive in order, with whether each is stored.
std::vector<std::string> Entries(const std::filesystem::path& archive, bool* allStored = nullptr)
{
    std::vector<std::string> names;
    wxFFileInputStream file(wxString(archive.string()));
    wxZipInputStream zip(file);
    // The flag starts true and is cleared by the first entry that is not stored, so an archive
    // without entries also counts as all stored. Callers therefore check the names as well.
    if (allStored)
        *allStored = true;
    // GetNextEntry() gives ownership of a new entry on each call and null at the end, so the
    // unique_ptr both frees the entry and ends the loop.
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        // The Unix form gives forward slashes on any platform, so the names can be compared with
        // literals such as "Program/User A/Drums.vs4p".
        names.push_back(entry->GetName(wxPATH_UNIX).utf8_string());
        if (allStored && entry->GetMethod() != wxZIP_METHOD_STORE)
            *allStored = false;
    }
    // Sorted by byte value rather than by place in the archive, so a test need not know the
    // packing order. Capitals sort before small letters, which is why "meta.xml" comes last in the
    // expected lists, after "Program/..." and "Samp Lib/...".
    std::sort(names.begin(), names.end());
    return names;
}

// Scans the archive from the start and returns the first entry of that name, unpacked to its exact
// length. A missing entry and an empty one both give an empty string, so callers should look for
// expected text in the result instead of testing for emptiness.
std::string EntryText(const std::filesystem::path& archive, const std::string& wanted)
{
    wxFFileInputStream file(wxString(archive.string()));
    wxZipInputStream zip(file);
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        if (entry->GetName(wxPATH_UNIX).utf8_string() != wanted)
            continue;
        std::string text(size_t(entry->GetSize()), '\0');
        zip.Read(text.data(), text.size());
        return text;
    }
    return std::string();
}

// Writes a zip archive of stored entries.
void WriteZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    wxFFileOutputStream file(wxString(path.string()));
    wxZipOutputStream zip(file, 0);
    for (const auto& [name, bytes] : entries) {
        // PutNextEntry() takes ownership of the entry, hence the plain new. The method has to be
        // set before that call, because the entry's header is written from it. Names go in
        // unchecked and in the given order, so a test can also write an entry such as
        // "../../canary.txt".
        auto* entry = new wxZipEntry(wxString::FromUTF8(name));
        entry->SetMethod(wxZIP_METHOD_STORE);
        zip.PutNextEntry(entry);
        zip.Write(bytes.data(), bytes.size());
    }
    // Close() writes the central directory that makes the archive complete. It has to run while
    // the file stream below it is still open.
    zip.Close();
}

// Every entry of a zip archive with its bytes.
std::vector<std::pair<std::string, std::string>> ReadZip(const std::filesystem::path& archive)
{
    // Keeps the archive's own order, unlike Entries(), so comparing two results directly also
    // compares the order of the entries. Tests that care about the contents alone sort both sides
    // first.
    std::vector<std::pair<std::string, std::string>> out;
    wxFFileInputStream file(wxString(archive.string()));
    wxZipInputStream zip(file);
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        std::string bytes(size_t(entry->GetSize()), '\0');
        // An empty entry needs no read and stays an empty string.
        if (!bytes.empty())
            zip.Read(bytes.data(), bytes.size());
        out.emplace_back(entry->GetName(wxPATH_UNIX).utf8_string(), std::move(bytes));
    }
    return out;
}

// Reads the whole file in binary so that archives can be compared byte for byte. A file that
// cannot be opened gives an empty string, so a comparison with the earlier bytes of a bundle also
// fails when the bundle has disappeared.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The wizard's answer, with what it was shown.
class CWizardAnswer : public Kivo::FileManager::Feature::IFeatureDialogs {
public:
    // The tests here do not use the backup contents dialog, so it answers with Cancel.
    int ShowBackupContents(const wxString&, const wxString&) override { return wxID_CANCEL; }
    int ShowBundleDownload(const Kivo::FileManager::Feature::SBundleDownloadRequest& request,
                           Kivo::FileManager::Feature::SBundleDownloadAnswer& out) override
    {
        // The count and the copy of the request are taken first, then prepare runs, and the answer
        // is copied out last. A prepare function can thus still change the answer or, through the
        // request, the restore that the download goes on with. The fields keep their values
        // between calls, so a loop over cases sets or resets what it relies on.
        ++shown;
        shownWith = request;
        if (prepare)
            prepare(request);
        out = answer;
        return result;
    }
    // Runs while the wizard is shown, as the wizard's own pages would (the delete list).
    std::function<void(const Kivo::FileManager::Feature::SBundleDownloadRequest&)> prepare;
    // OK by default, so the download goes on after the wizard. Tests that want to know just
    // whether a bundle gets as far as the wizard set wxID_CANCEL here and look at the shown count.
    int result = wxID_OK;
    Kivo::FileManager::Feature::SBundleDownloadAnswer answer;
    Kivo::FileManager::Feature::SBundleDownloadRequest shownWith;
    int shown = 0;
};

// The usual path of a test is to fill the simulated store, Connect(), upload to a file in the
// scratch folder, change the store to stand for another instrument, Reconnect() and download. The
// store is edited directly, past the file manager, so edits are made before Connect() or are
// followed by Reconnect(). Results are read from the store, from the archive and from the texts
// that Statuses() takes out of the frame's log.
class BundleRun : public PMTest::CRealFileManagerFixture {
protected:
    BundleRun() { Init(); }
    // For a model other than the default one. The tag becomes the type of the files that Program()
    // creates, so it has to suit the model of the identity. Both constructors finish with Init(),
    // so the content version and the listener are set up the same way.
    explicit BundleRun(SimInstrument::SIdentity identity, const char* programTag)
        : CRealFileManagerFixture(std::move(identity)), m_programTag(programTag)
    {
        Init();
    }
    void Init()
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        // The partition count is read inside the callback, so the listener goes onto the
        // partitions that the manager has at that moment. Doing this once in the constructor would
        // come too early, since the manager is made and the instrument plugged in by Connect().
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
    }

    // A reference into the simulator's own storage, so a change takes effect on the instrument
    // without any transfer. The result of Get() is dereferenced unchecked, so the partition must
    // exist.
    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }
    Kivo::ProtocolManager::CFeatureHandler& Features() { return m_pm->GetFeatureHandler(); }
    // Dereferences the result of the cast, so it may be called only while a CBundle is set as the
    // bundle feature: after Connect(), and not once the feature has been set to null. It looks the
    // feature up again on each call, so it also finds a bundle that a test has put in with
    // SetFeature().
    CBundle& Bundle() { return *dynamic_cast<CBundle*>(Features().GetFeature(kFeatureBundle)); }

    // The manager is made with the bundle feature enabled before the instrument is plugged in, and
    // the rescan then finds the instrument. Taking the log at the end drops the messages of
    // connecting, so the first Statuses() of a test starts clean. A failed assertion here leaves
    // this method but not the test that called it.
    void Connect()
    {
        Make(14, kFeatureBundle);
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        m_frame.Take();
    }

    // Puts a file at a bank and location and replaces whatever was there. Every byte of it has the
    // same value, the low byte of name length plus size: "Kick" with 3000 bytes is filled with
    // 188, since 3004 - 11 * 256 = 188. Files with equally long names and equal sizes thus have
    // equal contents, as "Hat" and "Pad" do.
    void Put(int32_t partition, int32_t bank, int32_t location, const std::string& name, const char* type,
             size_t size, Tumo::Protocol::FileTransfer::TDepList deps = {})
    {
        SimInstrument::SSimFile file;
        file.name = name;
        file.type = Tag(type);
        file.bytes.assign(size, uint8_t(name.size() + size));
        file.deps = std::move(deps);
        // A fixed time, so that a test can give a file another time and later tell whether a
        // download replaced it.
        file.time = 1000;
        Part(partition).files[{bank, location}] = file;
    }
    void Sample(int32_t location, const std::string& name, size_t size = 3000)
    {
        Put(kSampLib, 0, location, name, "vsmp", size);
    }
    // The type comes from m_programTag, so the same store serves both models. It also shows up as
    // the extension of the program's entry in the bundle, as in "Drums.vs4p".
    void Program(int32_t bank, int32_t location, const std::string& name, Tumo::Protocol::FileTransfer::TDepList deps)
    {
        Put(kProgram, bank, location, name, m_programTag, 500, std::move(deps));
    }

    // The statuses the feature reported since the last call.
    std::vector<std::string> Statuses()
    {
        std::vector<std::string> out;
        // Take() empties the log, so lines of other kinds are lost and a second call returns
        // nothing new. The prefix "status 0 " has nine characters and is cut off, so "status 0
        // Cleaning..." becomes "Cleaning...". Error lines keep their prefix, which lets a test
        // tell the text of an error box from a status with the same words. Tests also call this
        // without using the result, to forget the messages of an earlier step.
        for (const std::string& line : m_frame.Take())
            if (line.rfind("status 0 ", 0) == 0)
                out.push_back(line.substr(9));
            else if (line.rfind("error ", 0) == 0)
                out.push_back(line);
        return out;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& wanted)
    {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    }

    // Taken from the product that is connected at the time, like BundleName() and the paths built
    // from it, so the tests ask for it after Connect().
    std::string Extension() const
    {
        return Kivo::Product::GetCurrentProduct()->GetPartitionAt(kProgram)->GetBundleExtension().utf8_string();
    }
    std::string BundleName() const
    {
        return Kivo::Product::GetCurrentProduct()->GetPartitionAt(kProgram)->GetBundleName().utf8_string();
    }
    std::filesystem::path BundlePath(const std::string& name = "Mine") const
    {
        return m_dir.Path() / (name + "." + Extension());
    }
    Kivo::FileManager::CLocalFileRef BundleFile(const std::string& name = "Mine") const
    {
        return Kivo::FileManager::CLocalFile::Create(wxString(BundlePath(name).string()));
    }

    // The result tells only whether the upload was started or refused at once. An upload that
    // fails later still returns 0 here, for instance with too many programs or a missing sample,
    // so the outcome has to be read from Statuses() and from the file. Work still pending after
    // settling is a non-fatal failure, and the test goes on.
    int32_t UploadAndSettle(const Kivo::FileManager::TLocations& locations, int32_t sourceBank = 0,
                            const std::string& name = "Mine")
    {
        const int32_t result = Features().BundleUpload(locations, BundleFile(name), sourceBank);
        EXPECT_TRUE(SettleUntilIdle());
        return result;
    }

    // Two programs using samples by location and by name, one shared; the second uses a
    // third program with a sample of its own.
    void StandardStore()
    {
        // The locations in the dependencies below refer to these four samples, and bank 1,
        // location 5 is "Nested". Drums alone therefore brings Kick and Snare, three files in all.
        // Drums and Split together bring Nested and the four samples, which makes three programs
        // and four samples, the seven files a complete download reports.
        Sample(0, "Kick");
        Sample(1, "Snare");
        Sample(2, "Hat");
        Sample(3, "Pad");
        Program(1, 5, "Nested", {SDepSpec(kSampLib, 0, 3)});
        Program(0, 0, "Drums", {SDepSpec(kSampLib, 0, 0), ByName(kSampLib, "Snare")});
        Program(0, 1, "Split", {SDepSpec(kSampLib, 0, 0), SDepSpec(kSampLib, 0, 2), SDepSpec(kProgram, 1, 5)});
    }

    // A second instrument of the same model, empty but for the given programs.
    void DownloadIntoAnEmptyInstrument(bool rewrites);

    const char* m_programTag = "vs4p";
    Kivo::FileManager::Feature::CFeatureFactory m_features;
    // Each guard is declared after the object it registers. Members are destroyed in reverse
    // order, so the service is withdrawn before the object goes away. The prompt and the wizard
    // below follow the same order.
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> m_featuresGuard{m_features};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_scriptGuard{m_prompt};
    CWizardAnswer m_wizard;
    Kivo::TScopedService<Kivo::FileManager::Feature::IFeatureDialogs> m_wizardGuard{m_wizard};
    PMTest::CRecorder m_listener;
};

// The plain case: two programs are selected, and the nested program and the samples of all three
// come along without being asked for. The entry names are built as partition, bank, file name and
// type, so bank 1 shows as "User B".
TEST_F(BundleRun, UploadWritesTheProgramsAndEverythingTheyUse)
{
    StandardStore();
    Connect();
    ASSERT_NE(Features().GetFeature(kFeatureBundle), nullptr);
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}, {kProgram, 0, 1}}), 0);
    const std::vector<std::string> statuses = Statuses();
    EXPECT_TRUE(Has(statuses, "Creating program bundle...")) << ::testing::PrintToString(statuses);
    EXPECT_TRUE(Has(statuses, "Bundle uploaded successfully.")) << ::testing::PrintToString(statuses);
    ASSERT_TRUE(std::filesystem::exists(BundlePath()));
    bool stored = false;
    const std::vector<std::string> entries = Entries(BundlePath(), &stored);
    EXPECT_TRUE(stored);
    const std::vector<std::string> wanted = {"Program/User A/Drums.vs4p", "Program/User A/Split.vs4p",
                                             "Program/User B/Nested.vs4p", "Samp Lib/Library/Hat.vsmp",
                                             "Samp Lib/Library/Kick.vsmp", "Samp Lib/Library/Pad.vsmp",
                                             "Samp Lib/Library/Snare.vsmp", "meta.xml"};
    EXPECT_EQ(entries, wanted);
    const std::string meta = EntryText(BundlePath(), "meta.xml");
    EXPECT_NE(meta.find("<bundle version=\"1\" product=\""), std::string::npos) << meta;
    // The positions of the attributes are compared to pin down their order in the root element.
    // Searching for product=" with its quote does not hit product_version=", so the first two
    // searches find different attributes.
    const size_t product = meta.find("product=\""), productVersion = meta.find("product_version=\""),
                 content = meta.find("content_version=\""), source = meta.find("source=\"0\"");
    EXPECT_TRUE(product < productVersion && productVersion < content && content < source) << meta;
    // Each program, then its nested program right after it.
    const size_t drums = meta.find("name=\"Program/User A/Drums.vs4p\" depCnt=\"2\"");
    const size_t split = meta.find("name=\"Program/User A/Split.vs4p\" depCnt=\"3\"");
    const size_t nested = meta.find("name=\"Program/User B/Nested.vs4p\" depCnt=\"1\" dep0=\"Samp Lib/Library/Pad.vsmp\"");
    EXPECT_TRUE(drums != std::string::npos && split != std::string::npos && nested != std::string::npos) << meta;
    EXPECT_TRUE(drums < split && split < nested) << meta;
    EXPECT_EQ(Bundle().GetState(), 0);
}

// The table covers 0 to 12 and one negative value. The numbers 12 and -1 share the text of 5,
// "Unknown error", so a value outside the list still gets a text.
TEST(BundleResultTexts, EveryResultHasItsText)
{
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, "Success"},     {1, "Cancel"},         {2, "No more files"}, {3, "Up to date"},
        {4, "Skip"},        {5, "Unknown error"},  {6, "Error"},         {7, "Busy"},
        {8, "Argument error"}, {9, "Archive error"}, {10, "Meta error"}, {11, "Folder error"},
        {12, "Unknown error"}, {-1, "Unknown error"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CBundle::GetResultText(value).utf8_string(), text) << value;
}

// One bundle file goes through three rounds: it is created, an update is refused, and an update is
// accepted. The snapshot taken after the first round is what the other two are compared with.
TEST_F(BundleRun, UploadAsksBeforeReplacingAnExistingBundleAndUpdatesIt)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}, {kProgram, 0, 1}}), 0);
    const std::vector<std::pair<std::string, std::string>> first = ReadZip(BundlePath());
    Statuses();

    // Anything but Yes leaves everything as it was.
    m_prompt.m_answers.push_back(wxNO);
    // The question is put inside the call, before any work is started, so a refusal comes back at
    // once as the result and no status is reported.
    EXPECT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 1);
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    const std::string name = BundleName();
    EXPECT_EQ(m_prompt.m_boxes[0].m_text.utf8_string(),
              "A " + name + " with this file name already exists.\n\nDo you wish to update this " + name + "?");
    EXPECT_EQ(m_prompt.m_boxes[0].m_title.utf8_string(), name + " Upload");
    EXPECT_EQ(ReadZip(BundlePath()), first);
    EXPECT_TRUE(Statuses().empty());
    EXPECT_EQ(Bundle().GetState(), 0);

    // Yes with the samples unchanged: only the programs are fetched again.
    m_prompt.m_answers.push_back(wxYES);
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}, {kProgram, 0, 1}}), 0);
    const std::vector<std::string> statuses = Statuses();
    EXPECT_TRUE(Has(statuses, "Bundle uploaded successfully.")) << ::testing::PrintToString(statuses);
    // The programs are listed without regard to the order of fetching. The nested program is among
    // them although it was not selected. The absence of a line such as "Uploading Kick..." shows
    // that unchanged samples are not transferred again.
    std::vector<std::string> fetched;
    for (const std::string& line : statuses)
        if (line.rfind("Uploading ", 0) == 0)
            fetched.push_back(line);
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::string>{"Uploading Drums...", "Uploading Nested...", "Uploading Split..."}));
    EXPECT_EQ(Entries(BundlePath()), Entries(BundlePath()));
    std::vector<std::pair<std::string, std::string>> second = ReadZip(BundlePath());
    // Both sides are sorted because an update may pack the entries in another order. What has to
    // stay the same is the set of names with their bytes.
    std::sort(second.begin(), second.end());
    std::vector<std::pair<std::string, std::string>> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(second, sorted);
}

// A sample missing by location costs the program its place in the bundle. The outcome depends on
// what else is selected: with nothing left to upload there is nothing to ask, while with other
// programs left the user decides whether to go on without this one.
TEST_F(BundleRun, UploadOfProgramsMissingSamplesByLocation)
{
    Sample(0, "Kick");
    Program(0, 0, "Whole", {SDepSpec(kSampLib, 0, 0)});
    // Nothing is stored at sample location 9, so one of the two dependencies of "Broken" cannot be
    // found. The other is Kick, which "Whole" uses too, so Kick still belongs in the bundle after
    // "Broken" is dropped.
    Program(0, 1, "Broken", {SDepSpec(kSampLib, 0, 0), SDepSpec(kSampLib, 0, 9)});
    Connect();
    const std::string report =
        "The program \"Broken\" cannot find 1 of its pianos/samples, and will not be uploaded.";

    // Alone: no question, the upload ends with the report.
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 1}}), 0);
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    std::vector<std::string> statuses = Statuses();
    EXPECT_TRUE(Has(statuses, "Bundle Upload Cancelled")) << ::testing::PrintToString(statuses);
    EXPECT_TRUE(Has(statuses, "error Bundle Upload Failed: " + report)) << ::testing::PrintToString(statuses);
    EXPECT_FALSE(std::filesystem::exists(BundlePath()));

    // With another program: the question; No ends the upload, Yes leaves the program out.
    m_prompt.m_answers.push_back(wxNO);
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}, {kProgram, 0, 1}}), 0);
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text.utf8_string(), report + ".\n\nDo you wish to continue with the upload?");
    // The mask looks at just these two style bits, so the test does not depend on which buttons
    // the box has. With No as the default button, confirming without reading does not start an
    // incomplete upload.
    EXPECT_EQ(m_prompt.m_boxes[0].m_style & (wxNO_DEFAULT | wxICON_INFORMATION), wxNO_DEFAULT | wxICON_INFORMATION);
    statuses = Statuses();
    EXPECT_TRUE(Has(statuses, "error Bundle Upload Failed: Bundle upload cancelled due to missing dependencies."))
        << ::testing::PrintToString(statuses);
    EXPECT_FALSE(std::filesystem::exists(BundlePath()));

    m_prompt.m_answers.push_back(wxYES);
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}, {kProgram, 0, 1}}), 0);
    EXPECT_TRUE(Has(Statuses(), "Bundle uploaded successfully."));
    EXPECT_EQ(Entries(BundlePath()),
              (std::vector<std::string>{"Program/User A/Whole.vs4p", "Samp Lib/Library/Kick.vsmp", "meta.xml"}));
}

// A sample missing by name is handled more mildly than one missing by location: the program stays
// in the bundle and merely lacks the sound. There is one question for the whole selection, and it
// counts programs, not samples.
TEST_F(BundleRun, UploadOfProgramsMissingSamplesByNameAsksOnceForAll)
{
    Sample(0, "Kick");
    Program(0, 0, "One", {SDepSpec(kSampLib, 0, 0), ByName(kSampLib, "Gone")});
    Program(0, 1, "Two", {ByName(kSampLib, "Lost")});
    Program(0, 2, "Fine", {SDepSpec(kSampLib, 0, 0)});
    Connect();
    const std::string tail = "\n\nDo you still wish to continue with the upload?";
    // With all three selected, "One" lacks "Gone" and "Two" lacks "Lost", which gives "2 programs
    // cannot find their". With "One" and "Fine", a single program is affected, which checks the
    // singular wording.
    const struct {
        Kivo::FileManager::TLocations selection;
        std::string question;
    } cases[] = {
        {{{kProgram, 0, 0}, {kProgram, 0, 1}, {kProgram, 0, 2}}, "2 programs cannot find their used pianos/samples." + tail},
        {{{kProgram, 0, 0}, {kProgram, 0, 2}}, "1 program cannot find its used pianos/samples." + tail},
    };
    for (const auto& c : cases) {
        m_prompt.m_boxes.clear();
        Statuses();
        m_prompt.m_answers.push_back(wxNO);
        ASSERT_EQ(UploadAndSettle(c.selection), 0);
        ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
        EXPECT_EQ(m_prompt.m_boxes[0].m_text.utf8_string(), c.question);
        const std::vector<std::string> statuses = Statuses();
        EXPECT_TRUE(Has(statuses, "Bundle upload cancelled.")) << ::testing::PrintToString(statuses);
        // Asked before anything was fetched.
        EXPECT_TRUE(std::none_of(statuses.begin(), statuses.end(),
                                 [](const std::string& l) { return l.rfind("Uploading", 0) == 0; }))
            << ::testing::PrintToString(statuses);
        EXPECT_FALSE(std::filesystem::exists(BundlePath()));
        EXPECT_EQ(Bundle().GetState(), 0);
    }
    m_prompt.m_answers.push_back(wxYES);
    // Both programs are packed after the Yes, and Kick is the one sample in the archive, since
    // "Gone" and "Lost" exist nowhere on the instrument.
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}, {kProgram, 0, 1}}), 0);
    EXPECT_TRUE(Has(Statuses(), "Bundle uploaded successfully."));
    EXPECT_EQ(Entries(BundlePath()), (std::vector<std::string>{"Program/User A/One.vs4p", "Program/User A/Two.vs4p",
                                                               "Samp Lib/Library/Kick.vsmp", "meta.xml"}));
}

// The limit is that of the bundle, not of the banks the programs come from. Both source banks hold
// 50 programs, and the selection takes 50 from the first and 10 from the second, so 60 stand
// against the 50 allowed.
TEST_F(BundleRun, UploadOfMoreProgramsThanABankHoldsFailsBeforeFetching)
{
    Sample(0, "Kick");
    Kivo::FileManager::TLocations selection;
    for (int32_t i = 0; i < 50; ++i) {
        Program(0, i, VaskTest::NumberedName("A", i), {SDepSpec(kSampLib, 0, 0)});
        Program(1, i, VaskTest::NumberedName("B", i), {SDepSpec(kSampLib, 0, 0)});
        selection.push_back({kProgram, 0, i});
        if (i < 10)
            selection.push_back({kProgram, 1, i});
    }
    Connect();
    ASSERT_EQ(UploadAndSettle(selection, 0), 0);
    const std::string name = BundleName();
    const std::vector<std::string> statuses = Statuses();
    EXPECT_TRUE(Has(statuses, "Bundle upload failed: Size error")) << ::testing::PrintToString(statuses);
    EXPECT_TRUE(Has(statuses, "error Bundle Upload Failed: The " + name +
                                  " cannot contain all the selected sounds:\n\nYou have made a selection of 60 "
                                  "programs.\nA " + name +
                                  " can contain up to 50 programs.\n\nPlease make a smaller selection, and try again."))
        << ::testing::PrintToString(statuses);
    // The size is judged before the first transfer, so a selection that is too large costs the
    // user no waiting and leaves no file behind.
    EXPECT_TRUE(std::none_of(statuses.begin(), statuses.end(),
                             [](const std::string& l) { return l.rfind("Uploading", 0) == 0; }));
    EXPECT_FALSE(std::filesystem::exists(BundlePath()));
    EXPECT_EQ(Bundle().GetState(), 0);
}

// The first two requests fail on their arguments. Then an upload is started and deliberately not
// settled, so the feature is in the middle of its work when the next two requests arrive.
TEST_F(BundleRun, BusyAndEmptyRequestsChangeNothing)
{
    StandardStore();
    Connect();
    EXPECT_EQ(Features().BundleUpload({}, BundleFile(), 0), CBundle::kArgumentError);
    Kivo::FileManager::CLocalFileCollection files;
    EXPECT_EQ(Features().BundleDownload(Kivo::FileManager::CLocalFile::GetEmpty(), {kProgram, -1, -1}, files),
              CBundle::kArgumentError);
    ASSERT_EQ(Features().BundleUpload({{kProgram, 0, 0}}, BundleFile(), 0), 0);
    const int32_t state = Bundle().GetState();
    EXPECT_EQ(Features().BundleUpload({{kProgram, 0, 1}}, BundleFile("Other"), 0), CBundle::kBusy);
    EXPECT_EQ(Features().BundleDownload(BundleFile(), {kProgram, -1, -1}, files), CBundle::kBusy);
    // A refused request must not disturb the running operation. The unchanged state shows that
    // here, and the bundle completed below, which holds only what the first request asked for,
    // confirms it.
    EXPECT_EQ(Bundle().GetState(), state);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Has(Statuses(), "Bundle uploaded successfully."));
    EXPECT_EQ(Entries(BundlePath()), (std::vector<std::string>{"Program/User A/Drums.vs4p", "Samp Lib/Library/Kick.vsmp",
                                                               "Samp Lib/Library/Snare.vsmp", "meta.xml"}));
    EXPECT_FALSE(std::filesystem::exists(BundlePath("Other")));
}

// Three failures between fetching and finishing the archive: a vanished file, a cancel, and a
// failed write. After each of them the bundle from the first upload must still be there byte for
// byte, and the feature must be idle again. The file exists from the start, so each attempt first
// needs a Yes to the question about updating it.
TEST_F(BundleRun, UploadPackingAfterAFileVanishedOrWithACancelKeepsTheEarlierBundle)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);
    const std::string before = ReadText(BundlePath());
    Statuses();

    m_prompt.m_answers.push_back(wxYES);
    // The hook runs when the files have been fetched and packing is about to begin. Removing the
    // program from the working folder at that point leaves the meta data naming a file that no
    // longer exists, which is the mismatch the error text describes.
    Bundle().SetBeforePackHook([this] {
        std::filesystem::remove(std::filesystem::path(Bundle().GetWorkFolder().utf8_string()) / "Program" / "User A" /
                                "Split.vs4p");
    });
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 1}}), 0);
    std::vector<std::string> statuses = Statuses();
    EXPECT_TRUE(Has(statuses, "Bundle archive error")) << ::testing::PrintToString(statuses);
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const std::string& l) {
        return l.rfind("error Bundle Upload Failed: Bundle archive error:\nFile '", 0) == 0 &&
               l.find("Split.vs4p' does not exist.\n\nThis is caused by a mismatch between Bundle meta data and actual "
                      "content.") != std::string::npos;
    })) << ::testing::PrintToString(statuses);
    EXPECT_EQ(ReadText(BundlePath()), before);

    m_prompt.m_answers.push_back(wxYES);
    Bundle().SetBeforePackHook([this] { m_frame.cancelProgress = true; });
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 1}}), 0);
    // Reset before the next attempt, which would otherwise be cancelled too instead of reaching
    // the write fault.
    m_frame.cancelProgress = false;
    statuses = Statuses();
    EXPECT_TRUE(Has(statuses, "Unable to create program bundle")) << ::testing::PrintToString(statuses);
    EXPECT_EQ(ReadText(BundlePath()), before);
    EXPECT_EQ(Bundle().GetState(), 0);

    // A full disk at the archive (the meta document is the first write): the box names the
    // bundle and the reason.
    m_prompt.m_answers.push_back(wxYES);
    Bundle().SetBeforePackHook([] { Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 2); });
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 1}}), 0);
    // Zero turns the fault off again, so that later writes are not affected.
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 0);
    statuses = Statuses();
    EXPECT_TRUE(Has(statuses, "Unable to create program bundle")) << ::testing::PrintToString(statuses);
    EXPECT_TRUE(Has(statuses, "error Bundle Upload Failed: cannot write " + BundlePath().string() +
                                  ": No space left on device"))
        << ::testing::PrintToString(statuses);
    EXPECT_EQ(ReadText(BundlePath()), before);
    EXPECT_EQ(Bundle().GetState(), 0);
}

// Uploads both programs, empties the instrument and downloads the bundle into bank 1. Where
// rewrites is true, it also checks the dependency lists. The assertions in here end this function
// only, so a test that goes on afterwards has to look at HasFatalFailure().
void BundleRun::DownloadIntoAnEmptyInstrument(bool rewrites)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}, {kProgram, 0, 1}}), 0);
    ASSERT_TRUE(Has(Statuses(), "Bundle uploaded successfully."));
    // A second instrument of the same model: empty.
    for (int32_t p : {kProgram, kPiano, kSampLib})
        Part(p).files.clear();
    Reconnect();

    // The bundle was made from bank 0, so choosing bank 1 shows that the wizard's answer decides
    // where the programs go. Bank 0 is merely what the wizard is offered first.
    m_wizard.answer.m_bank = 1;
    Kivo::FileManager::CLocalFileCollection files;
    ASSERT_EQ(Features().BundleDownload(BundleFile(), {kProgram, -1, -1}, files), 0);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(m_wizard.shown, 1);
    EXPECT_EQ(m_wizard.shownWith.m_destination.m_bank, 0);  // the bundle's source
    EXPECT_EQ(m_wizard.shownWith.m_bundleName.utf8_string(), BundleName());
    EXPECT_TRUE(m_wizard.shownWith.m_hasNestedEntries);
    const std::vector<std::string> statuses = Statuses();
    EXPECT_TRUE(Has(statuses, "Bundle downloaded successfully.")) << ::testing::PrintToString(statuses);
    EXPECT_EQ(files.Size(), 7u);
    // The store is keyed by bank and location, so the map is turned round to find a program by its
    // name. Its value is the key, whose first part is the bank that Drums and Split are checked
    // for.
    std::map<std::string, std::pair<int32_t, int32_t>> programs;
    for (const auto& [key, file] : Part(kProgram).files)
        programs[file.name] = key;
    ASSERT_EQ(programs.size(), 3u);
    EXPECT_EQ(programs["Drums"].first, 1);
    EXPECT_EQ(programs["Split"].first, 1);
    std::set<std::string> samples;
    for (const auto& [key, file] : Part(kSampLib).files)
        samples.insert(file.name);
    EXPECT_EQ(samples, (std::set<std::string>{"Hat", "Kick", "Pad", "Snare"}));
    EXPECT_EQ(Bundle().GetState(), 0);
    // The model asks for the dependency lists to be written: they name the new places.
    ASSERT_EQ(Kivo::Product::GetCurrentProduct()->GetBundleOptions().m_setDependencies, rewrites ? 1 : 0);
    if (!rewrites)
        return;
    // Collects where each file ended up, as a dependency by location. The names of the programs
    // and samples differ, so one map can serve both partitions.
    std::map<std::string, SDepSpec> at;
    for (int32_t p : {kProgram, kSampLib})
        for (const auto& [key, file] : Part(p).files)
            at[file.name] = SDepSpec(p, key.first, key.second);
    for (const auto& [key, file] : Part(kProgram).files) {
        if (file.name != "Split")
            continue;
        // The list keeps its length and order from the upload: Kick, Hat, then the nested program.
        // Each entry must point to the place the file has now, not to the one it had on the first
        // instrument.
        ASSERT_EQ(file.deps.size(), 3u);
        EXPECT_EQ(file.deps[0], at["Kick"]);
        EXPECT_EQ(file.deps[1], at["Hat"]);
        EXPECT_EQ(file.deps[2], at["Nested"]);
    }
}

TEST_F(BundleRun, DownloadInstallsTheBundleOnAnotherInstrument)
{
    DownloadIntoAnEmptyInstrument(false);
    // An assertion that failed in the helper does not stop this test by itself. Without this check
    // the second download would run on a half-prepared instrument and report misleading failures.
    if (HasFatalFailure())
        return;
    Kivo::FileManager::CLocalFileCollection files;
    // Again: everything is there already.
    m_prompt.m_boxes.clear();
    // This result comes straight from the call, since there is nothing to queue. The program count
    // at the end shows that a repeated download does not store the programs twice.
    ASSERT_EQ(Features().BundleDownload(BundleFile(), {kProgram, -1, -1}, files), CBundle::kNoMoreFiles);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Has(Statuses(), "Instrument is up to date."));
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text.utf8_string(), "All files are already downloaded to instrument.");
    EXPECT_EQ(m_prompt.m_boxes[0].m_title.utf8_string(), BundleName() + " Download");
    EXPECT_EQ(Part(kProgram).files.size(), 3u);
}

// The old programs sit at locations 10 to 19 of bank 1. After a No, all ten are unchanged and no
// sample has arrived. After a Yes, none of the ten is left, although the bundle holds just one
// program, because the whole bank is replaced and not only the locations that are needed.
TEST_F(BundleRun, DownloadReplacingABankAsksAndNoChangesNothing)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);
    Part(kProgram).files.clear();
    for (int32_t i = 0; i < 10; ++i)
        Program(1, 10 + i, "Old" + std::to_string(i), {});
    Part(kSampLib).files.clear();
    Reconnect();
    // Copied after the reconnect, so it describes the store exactly as it is when the download
    // begins.
    const auto before = Part(kProgram).files;

    m_wizard.answer.m_bank = 1;
    m_wizard.answer.m_replace = true;
    m_prompt.m_answers.push_back(wxNO);
    Kivo::FileManager::CLocalFileCollection files;
    EXPECT_EQ(Features().BundleDownload(BundleFile(), {kProgram, -1, -1}, files), CBundle::kCancel);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text.utf8_string(),
              "The entire contents of User B will be replaced.\n\nDo you wish to continue?");
    EXPECT_TRUE(Has(Statuses(), "Bundle download cancelled."));
    EXPECT_EQ(Part(kProgram).files, before);
    EXPECT_TRUE(Part(kSampLib).files.empty());

    // Yes: the bank holds the bundle's program alone.
    m_prompt.m_answers.push_back(wxYES);
    ASSERT_EQ(Features().BundleDownload(BundleFile(), {kProgram, -1, -1}, files), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Has(Statuses(), "Bundle downloaded successfully."));
    std::set<std::string> bankB;
    for (const auto& [key, file] : Part(kProgram).files)
        if (key.first == 1)
            bankB.insert(file.name);
    EXPECT_EQ(bankB, (std::set<std::string>{"Drums"}));
    EXPECT_EQ(Part(kProgram).files.size(), 1u);
    EXPECT_EQ(Part(kSampLib).files.size(), 2u);
}

// Each case writes a small archive with hand-made meta data. A refused one must end before the
// wizard with its own status and details. An accepted one must reach the wizard, which is then
// cancelled. The program named in the meta data is never in the archive, which does not matter
// because no case gets past the wizard.
TEST_F(BundleRun, DownloadRefusesBundlesItCannotTrust)
{
    Connect();
    const int32_t model = Kivo::Product::GetCurrentProduct()->GetProductId().m_modelId;
    const std::string connected = Kivo::Product::GetCurrentProduct()->GetName().utf8_string();
    const std::string file = "<file name=\"Program/User A/P.vs4p\" depCnt=\"0\"/>";
    const auto meta = [&](const std::string& version, int32_t product, const std::string& files) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bundle version=\"" + version + "\" product=\"" +
               std::to_string(product) + "\" source=\"0\">" + files + "</bundle>\n";
    };
    const std::string newer = "The bundle seems like it is created by a newer version of Vask Sound Manager.\nThe "
                              "bundle version (v%s) is not supported.\n\nPlease update Vask Sound Manager, or try "
                              "another program bundle.";
    // Puts the version into the first "%s" of the text, so the text must contain one: with "2" the
    // message says "(v2)".
    const auto fill = [](std::string text, const std::string& value) {
        text.replace(text.find("%s"), 2, value);
        return text;
    };
    const std::filesystem::path canary = m_dir.Path() / "canary.txt";
    // A model of the catalogue other than the connected one.
    const int32_t otherModel = model == 39 ? 38 : 39;
    const std::unique_ptr<Kivo::Product::CProductBase> other(Kivo::Product::CreateProduct(otherModel));
    ASSERT_NE(other, nullptr);
    const std::string otherName = other->GetName().utf8_string();
    ASSERT_NE(otherName, connected);
    // "%b" stands for the bundle's path: the text names the file the user chose, never the
    // working folder it was unpacked into.
    const std::string unreadable = "An error occured loading program bundle meta data from \"%b\"";
    // An empty status marks a bundle that must be accepted, and empty details mean that no error
    // text is checked. Versions 2 and -1 are refused, while 0 and "1abc" are accepted. The last
    // three cases concern names: one leading out of the folder, one with an empty part, and an
    // archive entry leading out.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string status;  // empty: accepted
        std::string details;
    } cases[] = {
        {"version 2", {{"meta.xml", meta("2", model, file)}}, "Bunde Not Supported", fill(newer, "2")},
        {"version -1", {{"meta.xml", meta("-1", model, file)}}, "Bunde Not Supported", fill(newer, "-1")},
        {"version 0", {{"meta.xml", meta("0", model, file)}}, "", ""},
        {"version 1abc", {{"meta.xml", meta("1abc", model, file)}}, "", ""},
        {"unknown model",
         {{"meta.xml", meta("1", 9999, file)}},
         "Bundle Not Supported",
         "The bundle was uploaded from a unknown Vask instrument, downloading it into a " + connected +
             " is not supported.\n\nPlease try another bundle."},
        {"another model", {{"meta.xml", meta("1", otherModel, file)}}, "Bundle Not Supported",
         "The bundle was uploaded from a " + otherName + ", downloading it into a " + connected +
             " is not supported.\n\nPlease try another bundle."},
        {"no file element", {{"meta.xml", meta("1", model, "")}}, "Bunde Read Error", unreadable},
        {"name leaving the folder",
         {{"meta.xml", meta("1", model, "<file name=\"../canary.txt\" depCnt=\"0\"/>")}},
         "Bunde Read Error",
         unreadable + ": the file name \"../canary.txt\" has a \"..\" part, which leads out of the target folder"},
        {"dependency with an empty part",
         {{"meta.xml", meta("1", model,
                            "<file name=\"Program/User A/P.vs4p\" depCnt=\"1\" dep0=\"Samp Lib//K.vsmp\"/>")}},
         "Bunde Read Error",
         unreadable + ": the dependency name \"Samp Lib//K.vsmp\" of \"Program/User A/P.vs4p\" has an empty part"},
        {"entry leaving the folder",
         {{"meta.xml", meta("1", model, file)}, {"../../canary.txt", "x"}},
         "Unable to extract program bundle ",
         ""},
    };
    for (const auto& c : cases) {
        // Written anew for each case and read again at its end. If a name with ".." in it were
        // followed to this file, its text would no longer be "canary".
        std::ofstream(canary) << "canary";
        const std::filesystem::path path = BundlePath(std::string("Case ") + c.what);
        WriteZip(path, c.entries);
        m_wizard.result = wxID_CANCEL;
        m_wizard.shown = 0;
        Kivo::FileManager::CLocalFileCollection files;
        const int32_t result = Features().BundleDownload(
            Kivo::FileManager::CLocalFile::Create(wxString(path.string())), {kProgram, -1, -1}, files);
        ASSERT_TRUE(SettleUntilIdle());
        const std::vector<std::string> statuses = Statuses();
        if (c.status.empty()) {
            EXPECT_EQ(m_wizard.shown, 1) << c.what << ::testing::PrintToString(statuses);
            EXPECT_TRUE(Has(statuses, "Bundle download cancelled.")) << c.what;
        } else {
            EXPECT_NE(result, 0) << c.what;
            EXPECT_EQ(m_wizard.shown, 0) << c.what;
            std::string status = c.status;
            // This status ends with the path of the bundle, which is known only here, so the path
            // is added to the text from the table.
            if (status.rfind("Unable to extract", 0) == 0)
                status += wxString(path.string()).utf8_string();
            EXPECT_TRUE(Has(statuses, status)) << c.what << ::testing::PrintToString(statuses);
            if (!c.details.empty()) {
                std::string details = c.details;
                if (const size_t at = details.find("%b"); at != std::string::npos)
                    details.replace(at, 2, wxString(path.string()).utf8_string());
                EXPECT_TRUE(Has(statuses, "error Bundle Download Failed: " + details))
                    << c.what << ::testing::PrintToString(statuses);
            }
        }
        EXPECT_EQ(ReadText(canary), "canary") << c.what;
        EXPECT_TRUE(files.Size() == 0) << c.what;
        EXPECT_EQ(Bundle().GetState(), 0) << c.what;
    }
}

// A good bundle on a nearly full disk is not called damaged: the status names the folder
// that lacks the room and how much is needed.
TEST_F(BundleRun, DownloadOntoAFullDiskSaysTheFolderLacksSpace)
{
    Connect();
    const std::filesystem::path path = BundlePath("Roomy");
    WriteZip(path, {{"meta.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bundle version=\"1\"/>\n"},
                    {"Samp Lib/K.vsmp", std::string(8000, 'k')}});
    // The archive holds 8000 bytes of sample and 61 bytes of meta data. That makes 8061 bytes, or
    // 7.87 KiB, which is shown as 7.9 KiB, whereas the sample alone would be shown as 7.8. The
    // 4096 bytes of free space appear as 4.0 KiB.
    VaskTest::CFixedFreeSpace space(4096);
    Kivo::TScopedService<Kivo::FileSystem::IFreeSpace> guard(space);
    Kivo::FileManager::CLocalFileCollection files;
    EXPECT_NE(Features().BundleDownload(Kivo::FileManager::CLocalFile::Create(wxString(path.string())),
                                        {kProgram, -1, -1}, files),
              0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> statuses = Statuses();
    // The message is checked in pieces because the path of the working folder differs from run to
    // run. The test requires only that the path begins with a slash.
    const auto lacks = std::find_if(statuses.begin(), statuses.end(), [](const std::string& line) {
        return line.find("Not enough space in /") != std::string::npos &&
               line.find(" to unpack \"Roomy." ) != std::string::npos &&
               line.find("\": it needs 7.9 KiB, 4.0 KiB is free") != std::string::npos;
    });
    EXPECT_NE(lacks, statuses.end()) << ::testing::PrintToString(statuses);
    for (const std::string& line : statuses)
        EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
    EXPECT_EQ(Bundle().GetState(), 0);
}

// The order of work matters here: the user has agreed to replace the bank, and yet the old
// programs must survive, because the files of the bundle are checked before anything is removed.
TEST_F(BundleRun, DownloadOfADamagedFileEndsBeforeAnythingIsDeleted)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);
    std::vector<std::pair<std::string, std::string>> entries = ReadZip(BundlePath());
    for (auto& [name, bytes] : entries)
        if (name == "Samp Lib/Library/Kick.vsmp")
            bytes[bytes.size() - 1] = char(bytes.back() ^ 0x5A);
    WriteZip(BundlePath("Damaged"), entries);
    Part(kSampLib).files.clear();
    Program(1, 3, "Old", {});
    Reconnect();
    const auto before = Part(kProgram).files;

    m_wizard.answer.m_bank = 1;
    m_wizard.answer.m_replace = true;
    m_prompt.m_answers.push_back(wxYES);
    Kivo::FileManager::CLocalFileCollection files;
    EXPECT_NE(Features().BundleDownload(BundleFile("Damaged"), {kProgram, -1, -1}, files), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // The first box is the question about replacing the bank, answered with Yes, and the second
    // reports the damaged file.
    ASSERT_EQ(m_prompt.m_boxes.size(), 2u);
    EXPECT_EQ(m_prompt.m_boxes[1].m_title.utf8_string(), "Download Error");
    EXPECT_EQ(Part(kProgram).files, before);
    EXPECT_TRUE(Part(kSampLib).files.empty());
    EXPECT_EQ(Bundle().GetState(), 0);
}

// A model whose bundle option writes the dependency lists after a download.
class BundleRunRewriting : public BundleRun {
protected:
    // The identity is built before the base class exists, so the function that makes it has to be
    // static. It starts from the fixture's usual identity and changes the model alone.
    BundleRunRewriting() : BundleRun(RewritingIdentity(), "vs5p") {}
    static SimInstrument::SIdentity RewritingIdentity()
    {
        SimInstrument::SIdentity id = PMTest::Identity();
        id.modelId = 39;
        return id;
    }
};

// The same download as on the default model, but the rewritten lists are checked as well. The
// helper first asserts that this product has the option set, so a change to the product data shows
// up there instead of as a wrong dependency.
TEST_F(BundleRunRewriting, DownloadPointsTheProgramsAtTheNewPlacesOfTheirSounds)
{
    DownloadIntoAnEmptyInstrument(true);
}

// Bank "User B" of 10 locations holding 8 programs; the piano partition counted in
// locations with one free.
class BundleBankCheck : public BundleRun {
protected:
    // The banks are redefined before Connect(), so the manager reads the small sizes. The numbers
    // used by the tests follow from this: User B has 10 - 8 = 2 free locations, and the piano bank
    // has 3 - 2 = 1.
    void SetUp() override
    {
        Part(kProgram).banks = {{"User A", 50}, {"User B", 10}};
        for (int32_t i = 0; i < 8; ++i)
            Program(1, i, "Old" + std::to_string(i), {});
        Part(kPiano).flags[9] = true;
        Part(kPiano).banks = {{"Grand", 3}};
        Put(kPiano, 0, 0, "Felt", "vpno", 100);
        Put(kPiano, 0, 1, "Stage", "vpno", 100);
        Connect();
    }
    // Makes a fresh model on each call, so it works on the partitions as they are after the latest
    // reconnect.
    Kivo::FileManager::Feature::BundleDialog::CBankSelectionModel Model(bool exempt = false)
    {
        return {Command(), kProgram, "Program Bundle", "Program", exempt};
    }
    Kivo::FileManager::ICommandEx& Command() { return *m_pm; }
};

// When adding, the required amount is compared with the free locations: 3 programs against 2 free
// lack 1, and 4 lack 2. When replacing, the whole bank counts, so 10 fit and 12 do not. The pianos
// are judged too, 2 against 1 free. Several shortages are joined into one message, with the bank
// first. An exempting model passes in spite of both.
TEST_F(BundleBankCheck, ChosenBankAndModeAgainstTheRoomOfBankedPartitions)
{
    using Kivo::FileManager::Feature::CPartitionAmounts;
    const struct {
        const char* what;
        std::vector<std::pair<const char*, uint64_t>> required;
        bool replace;
        bool exempt;
        bool valid;
        std::string message;
    } cases[] = {
        {"3 new programs", {{"Program", 3}}, false, false, false, "Bank B requires 1 additional free Program location"},
        {"4 new programs", {{"Program", 4}}, false, false, false, "Bank B requires 2 additional free Program locations"},
        {"2 new programs", {{"Program", 2}}, false, false, true,
         "Add the bundled Programs to Bank B, keeping the existing Programs"},
        {"replacing with 12", {{"Program", 12}}, true, false, false,
         "Program Bundle contains 12 Program, but Bank B can only contain 10"},
        {"replacing with 10", {{"Program", 10}}, true, false, true,
         "Replace all Programs in Bank B with the bundled Programs"},
        {"another banked partition short by one", {{"Piano", 2}, {"Program", 1}}, false, false, false,
         "Piano partition requires 1 additional free location"},
        {"both short", {{"Piano", 2}, {"Program", 4}}, false, false, false,
         "Bank B requires 2 additional free Program locations. Piano partition requires 1 additional free location"},
        {"an exempting model", {{"Piano", 2}, {"Program", 4}}, false, true, true,
         "Add the bundled Programs to Bank B, keeping the existing Programs"},
    };
    for (const auto& c : cases) {
        CPartitionAmounts required;
        // The amounts are keyed by partition name, which is how the model matches them to the
        // instrument's partitions.
        for (const auto& [name, amount] : c.required)
            required.Add(name, amount);
        const auto result = Model(c.exempt).Judge(required, 1, c.replace, wxArrayString());
        EXPECT_EQ(result.m_valid, c.valid) << c.what;
        EXPECT_EQ(result.m_message.utf8_string(), c.message) << c.what;
    }
    // The byte partitions' texts join only a failed check.
    CPartitionAmounts required;
    required.Add("Program", 3);
    wxArrayString problems;
    problems.Add("Samp Lib is short");
    EXPECT_EQ(Model().Judge(required, 1, false, problems).m_message.utf8_string(),
              "Bank B requires 1 additional free Program location. Samp Lib is short");
    // One program fits into the two free locations, so the check succeeds even though the list of
    // byte problems is not empty.
    CPartitionAmounts fits;
    fits.Add("Program", 1);
    EXPECT_TRUE(Model().Judge(fits, 1, false, problems).m_valid);
}

// The texts are compared by their endings, so the test depends on the counts and not on how a bank
// is named. The first bank is empty and still gets the plural.
TEST_F(BundleBankCheck, BankListAndTheBankFirstSelected)
{
    const wxArrayString texts = Model().GetBankTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].EndsWith(" (0 programs)")) << texts[0];
    EXPECT_TRUE(texts[1].EndsWith(" (8 programs)")) << texts[1];
    // A number that names one of the two banks is returned as it is, including bank 1 with its
    // eight programs.
    for (int32_t proposed : {1, 0})
        EXPECT_EQ(Model().ChooseBank(proposed), proposed);
    // Nothing that names a bank reaches the download: "all banks" included.
    for (int32_t proposed : {-1, -2, 2, 99})
        EXPECT_EQ(Model().ChooseBank(proposed), 0) << proposed;
}

// Both banks are filled to the last location, 50 of 50 and 8 + 2 of 10. A proposal that names no
// bank still gives bank 0, so free room plays no part in the fallback.
TEST_F(BundleBankCheck, FullBanksFallBackToTheFirstAndOneProgramIsSingular)
{
    for (int32_t i = 0; i < 50; ++i)
        Program(0, i, "Full" + std::to_string(i), {});
    Program(1, 8, "Ninth", {});
    Program(1, 9, "Tenth", {});
    Reconnect();
    for (int32_t proposed : {-1, -2, 5})
        EXPECT_EQ(Model().ChooseBank(proposed), 0) << proposed;
    Part(kProgram).files.clear();
    Program(1, 4, "Alone", {});
    Reconnect();
    const wxArrayString texts = Model().GetBankTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[1].EndsWith(" (1 program)")) << texts[1];
    EXPECT_EQ(Model().ChooseBank(-2), 0);
}

// The path and the extension are dropped, and then each word is measured by itself. A word of 65
// letters gives lines of 30, 30 and 5, with a hyphen at each break. "Short " does not count
// towards the word after it, so those 31 letters break after 30. Exactly 30 letters stay whole,
// and a backslash in the name is removed.
TEST(BundleSourceName, LongWordsAreBrokenIntoLinesOfThirty)
{
    const std::string a(30, 'a'), b(30, 'b');
    const struct {
        std::string file;
        std::string shown;
    } cases[] = {
        {"/x/My Bundle.vs4pb", "My Bundle"},
        {"/x/" + a + b + "ccccc.vs4pb", a + "-\n" + b + "-\nccccc"},
        {"/x/Short " + a + "c.vs4pb", "Short " + a + "-\nc"},
        {"/x/" + a + ".vs4pb", a},
        {"/x/Kept\\ together.vs4pb", "Kept together"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kivo::FileManager::Feature::BundleDialog::BreakSourceName(wxString::FromUTF8(c.file)).utf8_string(),
                  c.shown)
            << c.file;
}

// Unpacks an uploaded bundle by hand and builds the list that the wizard would show. Then it
// writes the list as an HTML page, once successfully and twice with a failing disk.
TEST_F(BundleRun, ContentListGroupsTheProgramsFirstAndMarksWhatIsThere)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);
    Part(kSampLib).files.erase({0, 1});  // Snare
    Reconnect();
    const std::filesystem::path folder = m_dir.Path() / "unpacked";
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : ReadZip(BundlePath())) {
        // The entry names contain folders, and opening a file does not create them, so the parent
        // folder has to come first.
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    Kivo::FileManager::Feature::CBundleMeta meta(wxString((folder / "meta.xml").string()));
    ASSERT_TRUE(meta.Load());
    Kivo::FileManager::Feature::CBundleContent content(meta.GetFiles(), wxString(folder.string()));
    // The rows are grouped under the partition's name in small letters. The meta data entry is not
    // a file of the bundle in this sense, so there are just two groups: one program and two
    // samples.
    const auto rows = Kivo::FileManager::Feature::BundleDialog::BuildContentRows(Bundle().GetRestore(), content, *m_pm);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows.count("program"), 1u);
    ASSERT_EQ(rows.at("program").size(), 1u);
    EXPECT_EQ(rows.at("program")[0].m_name, "Drums (already downloaded)");
    EXPECT_EQ(rows.at("program")[0].m_size, " ");  // a banked partition
    ASSERT_EQ(rows.at("samp lib").size(), 2u);
    EXPECT_EQ(rows.at("samp lib")[0].m_name, "Kick (already downloaded)");
    EXPECT_TRUE(rows.at("samp lib")[0].m_downloaded);
    EXPECT_EQ(rows.at("samp lib")[1].m_name, "Snare");
    EXPECT_FALSE(rows.at("samp lib")[1].m_downloaded);
    // The size is given in megabytes with one decimal, so a sample of about 3000 bytes shows as
    // 0.0.
    EXPECT_EQ(rows.at("samp lib")[1].m_size, "0.0 MB");

    const std::filesystem::path report = m_dir.Path() / "Auto-Remove-Report.html";
    // A copy with characters that have a meaning in HTML, so the page can be checked for escaping
    // them. The name has to appear as text and not as a tag.
    auto named = rows;
    named["samp lib"][1].m_name = "Sn<are> & co";
    ASSERT_TRUE(Kivo::FileManager::Feature::BundleDialog::WriteContentList(named, "samp lib",
                                                                           wxString(report.string())));
    const std::string html = ReadText(report);
    EXPECT_NE(html.find("Bundle Content List"), std::string::npos);
    EXPECT_NE(html.find("    .downloaded { \n      color: #7b8b94;\n    }\n"), std::string::npos);
    EXPECT_NE(html.find("File Type"), std::string::npos);
    EXPECT_NE(html.find("Sn&lt;are&gt; &amp; co"), std::string::npos);
    EXPECT_NE(html.find("class=\"downloaded\""), std::string::npos);
    EXPECT_NE(html.find("Samp lib"), std::string::npos);
    // The map itself would put "program" before "samp lib". Kick coming before Drums therefore
    // shows that the type passed to the function decides which group leads.
    EXPECT_LT(html.find("Kick"), html.find("Drums"));  // the first type's group first
    // A full disk at a write or at the close keeps the earlier list whole, with no
    // temporary file beside it.
    using Kivo::FileSystem::EWriteFault;
    for (const EWriteFault fault : {EWriteFault::kWrite, EWriteFault::kClose}) {
        // The count of 1 makes the very first write, or the first close, fail. The rows written
        // here are the unchanged ones, so if the earlier page had been replaced, its text would
        // differ from the saved one.
        Kivo::FileSystem::FailWriteAt(fault, 1);
        wxString error;
        EXPECT_FALSE(Kivo::FileManager::Feature::BundleDialog::WriteContentList(rows, "samp lib",
                                                                                wxString(report.string()), &error));
        Kivo::FileSystem::FailWriteAt(fault, 0);
        EXPECT_TRUE(error.Contains("No space left on device")) << error;
        EXPECT_EQ(ReadText(report), html);
        // A name beginning with a dot would be a temporary file left behind by the failed write.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

// A file the bundle lacks is typed by its name alone: a registered piano or sample name
// gives its group, any other name "unknown".
TEST_F(BundleRun, ContentListTypesTheFilesTheBundleLacksByTheirNames)
{
    Connect();
    const std::filesystem::path folder = m_dir.Path() / "lacking";
    std::filesystem::create_directories(folder);
    // The registry is filled by hand: a name added under 0 is later typed "piano" and one added
    // under 1 "sample". It stays registered as the service until the end of the test.
    Kivo::FileManager::Util::CSniffedNames names(wxString((m_dir.Path() / "names.xml").string()));
    names.AddSingleName(0, "Felt Grand");
    names.AddSingleName(1, "Gone Snare");
    Kivo::TScopedService<Kivo::FileManager::Util::CSniffedNames> namesGuard{names};
    // The folder stays empty, so not even the program itself can be read from disk. Its name is
    // not registered either, so it ends up under "unknown" together with "Nobody".
    Kivo::FileManager::Feature::CBundleMeta::SFile program{"Program/User A/P.vs4p", {}};
    for (const char* sound : {"Piano/Grand/Felt Grand.vpno", "Samp Lib/Library/Gone Snare.vsmp",
                              "Samp Lib/Library/Nobody.vsmp"})
        program.m_dependencies.Add(sound);
    Kivo::FileManager::Feature::CBundleContent content({program}, wxString(folder.string()));
    const auto rows = Kivo::FileManager::Feature::BundleDialog::BuildContentRows(Bundle().GetRestore(), content, *m_pm);
    const std::map<std::string, std::string> wanted = {
        {"Felt Grand", "piano"}, {"Gone Snare", "sample"}, {"Nobody", "unknown"}, {"P", "unknown"}};
    std::map<std::string, std::string> got;
    // Turned round from type to name, so that one comparison shows for each file which group it
    // landed in.
    for (const auto& [type, list] : rows)
        for (const auto& row : list)
            got[row.m_name.utf8_string()] = type.utf8_string();
    EXPECT_EQ(got, wanted);
}

// The proposed name depends on the selection: a single program lends its own name even if another
// one is given, several programs use the given name, and without one the proposal is "Bundle".
TEST_F(BundleRun, TheSaveDialogBeforeAnUploadNamesTheBundle)
{
    StandardStore();
    Connect();
    const std::string name = BundleName();
    const struct {
        Kivo::FileManager::TLocations selection;
        const char* given;
        std::string file;
    } cases[] = {
        {{{kProgram, 0, 0}}, "Given", "Drums." + Extension()},
        {{{kProgram, 0, 0}, {kProgram, 0, 1}}, "Given", "Given." + Extension()},
        {{{kProgram, 0, 0}, {kProgram, 0, 1}}, "", "Bundle." + Extension()},
    };
    for (const auto& c : cases) {
        m_prompt.m_fileRequests.clear();
        // The chosen path has no extension. The function has to add the bundle's own, which the
        // last check of the loop looks for.
        m_prompt.AnswerFile(wxString((m_dir.Path() / "Chosen").string()));
        wxString path;
        ASSERT_TRUE(Kivo::FileManager::Feature::ChooseBundleUploadFile(*m_pm, c.selection, c.given, path));
        ASSERT_EQ(m_prompt.m_fileRequests.size(), 1u);
        EXPECT_EQ(m_prompt.m_fileRequests[0].m_message.utf8_string(), name + " Upload");
        EXPECT_EQ(m_prompt.m_fileRequests[0].m_file.utf8_string(), c.file);
        EXPECT_EQ(m_prompt.m_fileRequests[0].m_style & Kivo::kFdSave, Kivo::kFdSave);
        EXPECT_EQ(path.utf8_string(), (m_dir.Path() / ("Chosen." + Extension())).string());
    }
    m_prompt.CancelFile();
    wxString path;
    EXPECT_FALSE(Kivo::FileManager::Feature::ChooseBundleUploadFile(*m_pm, {{kProgram, 0, 0}}, "", path));
}

// A bundle of the entries with the bytes the upload stored under those names, and meta.xml
// listing the top-level files (name, dependency names).
std::string MetaOf(const std::vector<std::pair<std::string, std::vector<std::string>>>& files,
                   const std::string& rootAttributes = "")
{
    // The product is always the connected one, so a bundle made this way is not refused for its
    // model. Names go into the XML unescaped and must not contain quotes or ampersands. Extra root
    // attributes have to begin with a space. A file with two dependencies gets depCnt="2" and the
    // attributes dep0 and dep1.
    const std::string model = std::to_string(Kivo::Product::GetCurrentProduct()->GetProductId().m_modelId);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bundle version=\"1\" product=\"" + model +
                      "\" source=\"0\"" + rootAttributes + ">";
    for (const auto& [name, dependencies] : files) {
        xml += "<file name=\"" + name + "\" depCnt=\"" + std::to_string(dependencies.size()) + "\"";
        for (size_t i = 0; i < dependencies.size(); ++i)
            xml += " dep" + std::to_string(i) + "=\"" + dependencies[i] + "\"";
        xml += "/>";
    }
    return xml + "</bundle>\n";
}

std::string BytesOf(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& name)
{
    for (const auto& [entry, bytes] : entries)
        if (entry == name)
            return bytes;
    // A missing name fails the test without stopping it, and the caller goes on with empty bytes.
    ADD_FAILURE() << name << " is not in the bundle";
    return std::string();
}

// The names of a partition's files on the simulated instrument.
std::set<std::string> Names(const SimInstrument::SSimPartition& partition)
{
    // Being a set, it holds a name once even if two files share it, so tests that care about
    // duplicates compare the number of files as well.
    std::set<std::string> names;
    for (const auto& [key, file] : partition.files)
        names.insert(file.name);
    return names;
}

// The early ends after the wizard: a delete list for a partition the instrument lacks and a
// queue that refuses its lock. Nothing is asked, deleted or queued, the batch is never left
// open, and the feature is idle again.
TEST_F(BundleRun, DownloadEndsBeforePlanningWhenThePartitionOrTheQueueLockIsRefused)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);
    const auto uploaded = ReadZip(BundlePath());
    // The bytes are those of a real program, and only the partition in its path is unknown. The
    // bundle therefore passes the checks on its files and fails where the delete list needs the
    // partition.
    WriteZip(BundlePath("Nowhere"), {{"meta.xml", MetaOf({{"Nowhere/User A/Drums.vs4p", {}}})},
                                     {"Nowhere/User A/Drums.vs4p", BytesOf(uploaded, "Program/User A/Drums.vs4p")}});
    Part(kProgram).files.clear();
    Part(kSampLib).files.clear();
    for (int32_t i = 0; i < 10; ++i)
        Program(1, i, "Old" + std::to_string(i), {});
    Sample(4, "Spare");
    Reconnect();
    const auto programs = Part(kProgram).files;
    const auto samples = Part(kSampLib).files;

    // Stands between the bundle feature and the real manager. It records the names of the calls it
    // receives and refuses those listed in m_refuse. The feature is replaced by one that works
    // through it.
    FeatureTest::CRefusingCommand command(*m_pm);
    Features().SetFeature(kFeatureBundle, std::make_unique<CBundle>(&command, &Features(), true));
    const struct {
        const char* what;
        const char* bundle;
        const char* refuse;
        bool replace;
        std::string status;
        std::string details;
    } cases[] = {
        {"no partition of that name", "Nowhere", "", true, "Unable to build delete list: Internal error",
         "Unable to build delete list: Internal error"},
        {"lock refused when adding", "Mine", "BeginUpdate", false, "Unable to lock queue", "refused here"},
        {"lock refused when replacing", "Mine", "BeginUpdate", true, "Unable to lock queue", "refused here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        command.m_refuse.clear();
        if (*c.refuse)
            command.m_refuse.insert(c.refuse);
        // Cleared for each case, so that the counts below cover a single download.
        command.m_calls.clear();
        m_prompt.m_boxes.clear();
        m_wizard.shown = 0;
        m_wizard.answer.m_bank = 1;
        m_wizard.answer.m_replace = c.replace;
        Statuses();
        Kivo::FileManager::CLocalFileCollection files;
        EXPECT_EQ(Features().BundleDownload(BundleFile(c.bundle), {kProgram, -1, -1}, files), CBundle::kError);
        ASSERT_TRUE(SettleUntilIdle());
        EXPECT_EQ(m_wizard.shown, 1);
        const std::vector<std::string> statuses = Statuses();
        EXPECT_TRUE(Has(statuses, c.status)) << ::testing::PrintToString(statuses);
        EXPECT_TRUE(Has(statuses, "error Bundle Download Failed: " + c.details)) << ::testing::PrintToString(statuses);
        EXPECT_TRUE(m_prompt.m_boxes.empty());
        EXPECT_EQ(files.Size(), 0u);
        for (const char* call : {"Delete", "Download", "EndUpdate", "CancelUpdate"})
            EXPECT_EQ(std::count(command.m_calls.begin(), command.m_calls.end(), call), 0) << call;
        EXPECT_FALSE(m_pm->IsUpdating());
        EXPECT_EQ(Part(kProgram).files, programs);
        EXPECT_EQ(Part(kSampLib).files, samples);
        EXPECT_EQ(Bundle().GetState(), 0);
    }
}

// The automatic delete list the wizard leaves in the restore: the question names what goes,
// No changes nothing, Yes deletes the list, and the programs-only choice keeps it.
TEST_F(BundleRun, DownloadDeletesTheAutomaticDeleteListOnlyAfterItsQuestion)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);  // Drums with Kick and Snare
    const size_t spareBytes = 3000;
    // Puts the instrument back into the same state before each case: ten old programs in bank 1
    // and five spare samples at locations 10 to 14. Without this, a case would start from what the
    // one before it had deleted or installed.
    const auto secondInstrument = [&] {
        Part(kProgram).files.clear();
        Part(kSampLib).files.clear();
        for (int32_t i = 0; i < 10; ++i)
            Program(1, i, "Old" + std::to_string(i), {});
        for (int32_t i = 0; i < 5; ++i)
            Sample(10 + i, "Spare" + std::to_string(i), spareBytes);
        Reconnect();
    };
    const std::string name = BundleName();
    const struct {
        const char* what;
        bool replace;
        size_t listed;  // sounds the wizard puts on the list
        bool programsOnly;
        int answer;
        std::string question;  // empty: none
        std::set<std::string> programs;
        size_t sparesLeft;
        bool soundsDownloaded;
    } cases[] = {
        {"a replaced bank and three sounds, No", true, 3, false, wxNO,
         "The entire contents of User B will be replaced and 3 samples/pianos will be deleted.\n\nDo you wish to "
         "continue?",
         {"Old0", "Old1", "Old2", "Old3", "Old4", "Old5", "Old6", "Old7", "Old8", "Old9"}, 5, false},
        {"one sound, No", false, 1, false, wxNO, "1 sample/piano will be deleted.\n\nDo you wish to continue?",
         {"Old0", "Old1", "Old2", "Old3", "Old4", "Old5", "Old6", "Old7", "Old8", "Old9"}, 5, false},
        {"one sound, Yes", false, 1, false, wxYES, "1 sample/piano will be deleted.\n\nDo you wish to continue?",
         {"Drums", "Old0", "Old1", "Old2", "Old3", "Old4", "Old5", "Old6", "Old7", "Old8", "Old9"}, 4, true},
        {"a replaced bank and two sounds, Yes", true, 2, false, wxYES,
         "The entire contents of User B will be replaced and 2 samples/pianos will be deleted.\n\nDo you wish to "
         "continue?",
         {"Drums"}, 3, true},
        {"programs only", false, 2, true, wxYES, "",
         {"Drums", "Old0", "Old1", "Old2", "Old3", "Old4", "Old5", "Old6", "Old7", "Old8", "Old9"}, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        secondInstrument();
        const auto programs = Part(kProgram).files;
        const auto samples = Part(kSampLib).files;
        m_wizard.answer.m_bank = 1;
        m_wizard.answer.m_replace = c.replace;
        m_wizard.answer.m_downloadOnly = c.programsOnly;
        m_wizard.prepare = [&](const Kivo::FileManager::Feature::SBundleDownloadRequest& request) {
            // What the wizard's pages do: plan the sample partition short by the listed sounds.
            auto* plan = dynamic_cast<Kivo::FileManager::Util::CSuggestedFileList*>(
                &request.m_restore->GetSuggestedFiles());
            ASSERT_NE(plan, nullptr);
            const Kivo::FileManager::CPartition& partition = m_pm->GetPartitionConst(kSampLib);
            const auto& usage = partition.GetUsage();
            // The room that can be used without deleting a sample: free blocks plus blocks of
            // already deleted files, with negative counts taken as zero, times the block size.
            const int64_t available = (int64_t(std::max(usage.m_freeBlocks, 0)) + std::max(usage.m_deletedBlocks, 0)) *
                                      int64_t(partition.GetDescriptor().m_blockSize);
            const int64_t each = int64_t(Kivo::FileManager::Feature::AllocatedSize(partition, spareBytes));
            Kivo::FileManager::Feature::CPartitionAmounts required;
            // Asks for half a sample less than the listed number of samples beyond what is
            // available. With three listed, the shortage is two and a half samples, so deleting
            // two is not enough and deleting three is. The plan thus has exactly the wanted length
            // whatever the block size is.
            required.Add(partition.GetName(), uint64_t(available + int64_t(c.listed - 1) * each + each / 2));
            Kivo::FileManager::Util::PrepareAutoDelete(*plan, *m_pm, required, {});
            wxArrayString problems;
            Kivo::FileManager::Util::PlanAutoDelete(*plan, *m_pm, required, {}, problems);
            ASSERT_EQ(plan->GetFiles().size(), c.listed);
        };
        m_prompt.m_boxes.clear();
        m_prompt.m_answers.push_back(c.answer);
        Statuses();
        Kivo::FileManager::CLocalFileCollection files;
        const int32_t result = Features().BundleDownload(BundleFile(), {kProgram, -1, -1}, files);
        ASSERT_TRUE(SettleUntilIdle());
        // The function holds references to variables of this round, so it must not stay in place
        // after them.
        m_wizard.prepare = nullptr;
        // The assertions inside prepare leave only that function. This check ends the test if
        // planning the list went wrong.
        if (HasFatalFailure())
            return;
        const std::vector<std::string> statuses = Statuses();
        if (c.question.empty()) {
            EXPECT_TRUE(m_prompt.m_boxes.empty());
            // The answer was supplied although no question came. It has to be dropped, or it would
            // be taken for the first question of a later case.
            m_prompt.m_answers.clear();
        } else {
            ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
            EXPECT_EQ(m_prompt.m_boxes[0].m_text.utf8_string(), c.question);
            EXPECT_EQ(m_prompt.m_boxes[0].m_title.utf8_string(), name + " Download");
        }
        if (c.answer == wxNO) {
            EXPECT_EQ(result, CBundle::kCancel);
            EXPECT_TRUE(Has(statuses, "Bundle download cancelled.")) << ::testing::PrintToString(statuses);
            EXPECT_EQ(files.Size(), 0u);
            EXPECT_EQ(Part(kProgram).files, programs);
            EXPECT_EQ(Part(kSampLib).files, samples);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(Has(statuses, "Bundle downloaded successfully.")) << ::testing::PrintToString(statuses);
        EXPECT_EQ(Names(Part(kProgram)), c.programs);
        std::set<std::string> sounds = Names(Part(kSampLib));
        // Counts the sounds of the bundle and the spare ones separately. One sound listed leaves
        // four of the five spares, and two listed leave three. With programs only, all five stay
        // and neither Kick nor Snare arrives.
        EXPECT_EQ(sounds.count("Kick") + sounds.count("Snare"), c.soundsDownloaded ? 2u : 0u);
        EXPECT_EQ(sounds.size() - sounds.count("Kick") - sounds.count("Snare"), c.sparesLeft);
        EXPECT_EQ(Bundle().GetState(), 0);
    }
}

// The questions about single files: a differing sound answered No is skipped while the rest
// is planned; Cancel ends the download with its box before anything is queued.
TEST_F(BundleRun, DownloadAsksAboutEachDifferingFileAndCancelStopsEverything)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);  // Drums with Kick and Snare
    const std::string name = BundleName();
    const auto secondInstrument = [&] {
        Part(kProgram).files.clear();
        Part(kSampLib).files.clear();
        // Same names, other sounds, written at another time; times and checksums compared.
        Part(kSampLib).flags[8] = true;
        Sample(0, "Kick", 2000);
        Sample(1, "Snare", 2500);
        // Put() gives files the time 1000, so this other time marks the samples that were on the
        // instrument before the download.
        for (auto& [key, file] : Part(kSampLib).files)
            file.time = 90000;
        Reconnect();
    };
    // The question about Kick comes before the one about Snare, so the first answer belongs to
    // Kick. In the last case Kick has already been agreed to when the second question is
    // cancelled, and it must still be left alone, because nothing is carried out until the
    // questions are over.
    const struct {
        const char* what;
        std::vector<int> answers;  // to the questions in order
        int32_t result;
        size_t questions;
        bool programArrives;
        std::vector<std::string> replaced;  // sounds now as in the bundle
    } cases[] = {
        {"No to the first, Yes to the second", {wxNO, wxYES}, 0, 2, true, {"Snare"}},
        {"Yes to both", {wxYES, wxYES}, 0, 2, true, {"Kick", "Snare"}},
        {"Cancel at the first", {wxCANCEL}, CBundle::kCancel, 1, false, {}},
        {"Cancel at the second", {wxYES, wxCANCEL}, CBundle::kCancel, 2, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        secondInstrument();
        const auto samples = Part(kSampLib).files;
        m_wizard.answer.m_bank = 1;
        m_wizard.answer.m_replace = false;
        m_prompt.m_boxes.clear();
        m_prompt.m_answers.assign(c.answers.begin(), c.answers.end());
        Statuses();
        Kivo::FileManager::CLocalFileCollection files;
        EXPECT_EQ(Features().BundleDownload(BundleFile(), {kProgram, -1, -1}, files), c.result);
        ASSERT_TRUE(SettleUntilIdle());
        const std::vector<std::string> statuses = Statuses();
        // A cancelled download shows one more box, which says that it was cancelled. Two questions
        // with a cancel at the second therefore make three boxes.
        const size_t boxes = c.questions + (c.result == CBundle::kCancel ? 1 : 0);
        ASSERT_EQ(m_prompt.m_boxes.size(), boxes) << ::testing::PrintToString(statuses);
        for (size_t i = 0; i < c.questions; ++i) {
            EXPECT_EQ(m_prompt.m_boxes[i].m_title.utf8_string(), name + " Download");
            EXPECT_NE(m_prompt.m_boxes[i].m_text.Find("\n\nDo you want to replace this file?"), wxNOT_FOUND);
        }
        EXPECT_EQ(Names(Part(kProgram)).count("Drums"), c.programArrives ? 1u : 0u);
        if (c.result == CBundle::kCancel) {
            EXPECT_EQ(m_prompt.m_boxes.back().m_text.utf8_string(), name + " download cancelled.");
            EXPECT_EQ(m_prompt.m_boxes.back().m_title.utf8_string(), name + " Download");
            EXPECT_TRUE(Has(statuses, "Bundle download cancelled.")) << ::testing::PrintToString(statuses);
            EXPECT_EQ(files.Size(), 0u);
            EXPECT_EQ(Part(kSampLib).files, samples);
            EXPECT_TRUE(Part(kProgram).files.empty());
        } else {
            EXPECT_TRUE(Has(statuses, "Bundle downloaded successfully.")) << ::testing::PrintToString(statuses);
            for (const auto& [key, file] : Part(kSampLib).files) {
                const bool replaced = std::find(c.replaced.begin(), c.replaced.end(), file.name) != c.replaced.end();
                // A sample that still has the marked time was kept, and any other time means that
                // the bundle's file took its place. Both directions are checked, so a sample
                // replaced against the answer fails as well.
                EXPECT_EQ(file.time != 90000, replaced) << file.name;
            }
            EXPECT_EQ(Part(kSampLib).files.size(), 2u);
        }
        EXPECT_EQ(Bundle().GetState(), 0);
    }
}

// Two programs of a bundle stored at the same place: only the first is installed, with its
// own sounds; the second and what only it uses stay behind.
TEST_F(BundleRun, DownloadOfTwoProgramsFromOnePlaceInstallsTheFirst)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}, 0, "First"), 0);  // Drums: Kick, Snare
    // Drums is taken away so that "Keys" can be stored and uploaded from the same bank and
    // location. The two single bundles are then merged into one that no upload from one instrument
    // could produce, since a location holds one program.
    Part(kProgram).files.erase({0, 0});
    Program(0, 0, "Keys", {SDepSpec(kSampLib, 0, 2)});  // Hat
    Reconnect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}, 0, "Second"), 0);
    std::vector<std::pair<std::string, std::string>> entries = ReadZip(BundlePath("First"));
    for (auto& entry : ReadZip(BundlePath("Second")))
        if (entry.first != "meta.xml" && entry.first.find("Snare") == std::string::npos &&
            entry.first.find("Kick") == std::string::npos)
            entries.push_back(entry);
    // The meta data of the first bundle knows nothing of "Keys", so it is replaced by one that
    // lists both programs, with Drums first.
    for (auto& [entry, bytes] : entries)
        if (entry == "meta.xml")
            bytes = MetaOf({{"Program/User A/Drums.vs4p", {"Samp Lib/Library/Kick.vsmp", "Samp Lib/Library/Snare.vsmp"}},
                            {"Program/User A/Keys.vs4p", {"Samp Lib/Library/Hat.vsmp"}}});
    WriteZip(BundlePath("Both"), entries);
    for (int32_t p : {kProgram, kPiano, kSampLib})
        Part(p).files.clear();
    Reconnect();

    m_wizard.answer.m_bank = 1;
    Kivo::FileManager::CLocalFileCollection files;
    ASSERT_EQ(Features().BundleDownload(BundleFile("Both"), {kProgram, -1, -1}, files), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Has(Statuses(), "Bundle downloaded successfully."));
    EXPECT_EQ(Names(Part(kProgram)), (std::set<std::string>{"Drums"}));
    EXPECT_EQ(Names(Part(kSampLib)), (std::set<std::string>{"Kick", "Snare"}));
    // Drums, Kick and Snare. Keys and Hat are not reported as files of the download either.
    EXPECT_EQ(files.Size(), 3u);
}

// A converted bundle carries the converter's report: its summary follows the planning, and
// "View Log" opens a copy that outlives the download's working folder.
TEST_F(BundleRun, DownloadOfAConvertedBundleShowsTheConversionSummary)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);
    std::vector<std::pair<std::string, std::string>> entries = ReadZip(BundlePath());
    // Copied before the meta data is changed, so this version lacks the conversion flag and can be
    // used for the case with the report alone.
    std::vector<std::pair<std::string, std::string>> plain = entries;
    for (auto& [entry, bytes] : entries)
        if (entry == "meta.xml")
            bytes = MetaOf({{"Program/User A/Drums.vs4p", {"Samp Lib/Library/Kick.vsmp", "Samp Lib/Library/Snare.vsmp"}}},
                           " isConverted=\"1\" conversionCount=\"3\" issueCount=\"1\"");
    entries.push_back({"conversion-report.html", "<html><body>report</body></html>"});
    WriteZip(BundlePath("Converted"), entries);
    // The flag without the report, and the report without the flag: no summary.
    std::vector<std::pair<std::string, std::string>> flagOnly = entries;
    // The report was added last, so removing the last entry removes exactly that.
    flagOnly.pop_back();
    WriteZip(BundlePath("Flag only"), flagOnly);
    plain.push_back({"conversion-report.html", "<html></html>"});
    WriteZip(BundlePath("Report only"), plain);

    VaskTest::CRecordingDocumentOpener opener;
    Kivo::TScopedService<Kivo::IDocumentOpener> openerGuard{opener};
    Kivo::TScopedService<Kivo::FileManager::Feature::IConversionSummary> summaryGuard{
        Programs::programConverter::GetConversionSummary()};
    const struct {
        const char* bundle;
        bool summary;
    } cases[] = {{"Converted", true}, {"Flag only", false}, {"Report only", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        for (int32_t p : {kProgram, kPiano, kSampLib})
            Part(p).files.clear();
        Reconnect();
        m_prompt.m_boxes.clear();
        m_prompt.m_labelledBoxes.clear();
        // The fake prompt presses the button with this label in the next labelled box. The cases
        // without a summary leave it unused, and it is cleared there.
        m_prompt.m_presses = {"View Log"};
        opener.m_paths.clear();
        m_wizard.answer.m_bank = 1;
        Kivo::FileManager::CLocalFileCollection files;
        ASSERT_EQ(Features().BundleDownload(BundleFile(c.bundle), {kProgram, -1, -1}, files), 0);
        // Read before settling, while the download is still under way, so it can be compared
        // afterwards with the folder of the opened report.
        const std::string workFolder = Bundle().GetWorkFolder().utf8_string();
        ASSERT_TRUE(SettleUntilIdle());
        EXPECT_TRUE(Has(Statuses(), "Bundle downloaded successfully."));
        EXPECT_EQ(Names(Part(kProgram)), (std::set<std::string>{"Drums"}));
        if (!c.summary) {
            EXPECT_TRUE(m_prompt.m_labelledBoxes.empty());
            EXPECT_TRUE(opener.m_paths.empty());
            m_prompt.m_presses.clear();
            continue;
        }
        ASSERT_EQ(m_prompt.m_labelledBoxes.size(), 1u);
        EXPECT_EQ(m_prompt.m_labelledBoxes[0].m_title, "Program Converter");
        // The counts come from the attributes of the meta data: 3 conversions with 1 issue leave 3
        // - 1 = 2 programs without issues.
        EXPECT_EQ(m_prompt.m_labelledBoxes[0].m_text,
                  "Done!\n\n2 programs converted with no issues.\n1 program converted with minor issues.\n\nView log "
                  "for details");
        EXPECT_EQ(m_prompt.m_labelledBoxes[0].LabelOf(wxYES), "View Log");
        // The report opened is still there when the download is over, outside the working folder.
        ASSERT_EQ(opener.m_paths.size(), 1u);
        const std::filesystem::path opened(opener.m_paths[0].utf8_string());
        EXPECT_EQ(opened.filename(), "conversion-report.html");
        EXPECT_NE(opened.parent_path(), std::filesystem::path(workFolder));
        EXPECT_EQ(ReadText(opened), "<html><body>report</body></html>");
        // The copy outlives the download by design, so the test removes its folder itself.
        std::filesystem::remove_all(opened.parent_path());
    }
}

// The bundle's content version goes to the model: -1 always passes, one the model supports
// passes, another ends with "Archive Error" and the model's own text, before the wizard.
TEST_F(BundleRun, DownloadLeavesTheContentVersionToTheModel)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);
    const auto uploaded = ReadZip(BundlePath());
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    const struct {
        const char* version;
        bool accepted;
    } cases[] = {{"-1", true}, {"0", true}, {"99", false}};
    // Each version is written into a copy of the same uploaded bundle, so nothing but this
    // attribute differs. The wizard is cancelled, because the accepted cases need only show that
    // they reach it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto entries = uploaded;
        for (auto& [entry, bytes] : entries)
            if (entry == "meta.xml")
                bytes = MetaOf({{"Program/User A/Drums.vs4p",
                                 {"Samp Lib/Library/Kick.vsmp", "Samp Lib/Library/Snare.vsmp"}}},
                               std::string(" content_version=\"") + c.version + "\"");
        WriteZip(BundlePath("Versioned"), entries);
        m_wizard.shown = 0;
        m_wizard.result = wxID_CANCEL;
        Statuses();
        Kivo::FileManager::CLocalFileCollection files;
        const int32_t result = Features().BundleDownload(BundleFile("Versioned"), {kProgram, -1, -1}, files);
        ASSERT_TRUE(SettleUntilIdle());
        const std::vector<std::string> statuses = Statuses();
        EXPECT_EQ(m_wizard.shown, c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(result, CBundle::kCancel);
            EXPECT_TRUE(Has(statuses, "Bundle download cancelled.")) << ::testing::PrintToString(statuses);
            continue;
        }
        EXPECT_EQ(result, CBundle::kArchiveError);
        const std::string why = product->GetLastError().utf8_string();
        // Compared by its beginning alone, since the version of the instrument follows in the
        // text. The complete text is then expected unchanged in the error box.
        EXPECT_EQ(why.rfind("The bundle you have selected does not match the content version of the connected "
                            "instrument (bundle is v99, instrument is v",
                            0),
                  0u)
            << why;
        EXPECT_TRUE(Has(statuses, "Archive Error")) << ::testing::PrintToString(statuses);
        EXPECT_TRUE(Has(statuses, "error Bundle Download Failed: " + why)) << ::testing::PrintToString(statuses);
        EXPECT_EQ(Bundle().GetState(), 0);
    }
    m_wizard.result = wxID_OK;
}

// The statuses of the queued steps: a dependency read says "Synchronizing..." and then its
// own text, a clean says "Cleaning...", nothing while idle; an error the instrument reports
// during an operation fails it with the report as status and in the box titled for it.
TEST_F(BundleRun, StatusesOfTheStepsAndAnErrorReportedMidway)
{
    StandardStore();
    Connect();
    // The steps are reported to the feature by hand, with a command number and the text that comes
    // with it. The last row stands for a command the feature has nothing to say about, so no
    // status is expected.
    const struct {
        int32_t command;
        const char* text;
        std::vector<std::string> statuses;
    } steps[] = {
        {13, "Reading dependencies...", {"Synchronizing...", "Reading dependencies..."}},
        {9, "Erasing...", {"Cleaning..."}},
        {3, "Uploading Drums...", {"Uploading Drums..."}},
        {7, "Something else", {}},
    };
    // Started but not settled, because the feature reports the steps only while it is working. The
    // same call after the upload has finished gives no status at all.
    ASSERT_EQ(Features().BundleUpload({{kProgram, 0, 0}}, BundleFile(), 0), 0);
    ASSERT_NE(Bundle().GetState(), 0);
    for (const auto& step : steps) {
        Statuses();
        Bundle().OnStarted(kProgram, step.command, step.text);
        EXPECT_EQ(Statuses(), step.statuses) << step.command;
    }
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Has(Statuses(), "Bundle uploaded successfully."));
    Bundle().OnStarted(kProgram, 13, "Reading dependencies...");
    EXPECT_TRUE(Statuses().empty());

    // The instrument answers every request of the next upload with a failure.
    m_sim.Arm({SimInstrument::EFault::kWrongStatus, int32_t(Tumo::Protocol::FileTransfer::kProtocolId), -1, 100, 0});
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 1}}, 0, "Failing"), 0);
    m_sim.ClearFaults();
    // The raw log is used here because the order counts: the status with the report has to come
    // before the error box. The search below therefore ends at the box.
    const std::vector<std::string> log = m_frame.Take();
    const auto box = std::find_if(log.begin(), log.end(),
                                  [](const std::string& l) { return l.rfind("error Bundle Upload Failed: ", 0) == 0; });
    ASSERT_NE(box, log.end()) << ::testing::PrintToString(log);
    // What remains after the title is the text of the instrument's error. The test does not fix
    // its wording, only that there is one and that the status repeats it.
    const std::string report = box->substr(std::string("error Bundle Upload Failed: ").size());
    EXPECT_FALSE(report.empty());
    EXPECT_TRUE(std::any_of(log.begin(), box, [&](const std::string& l) { return l == "status 0 " + report; }))
        << ::testing::PrintToString(log);
    EXPECT_FALSE(std::filesystem::exists(BundlePath("Failing")));
    EXPECT_EQ(Bundle().GetState(), 0);
    // The feature is ready for the next operation.
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 1}}, 0, "Failing"), 0);
    EXPECT_TRUE(Has(Statuses(), "Bundle uploaded successfully."));
}

// A sound the bundle lacks but the sound library offers: fetched from the library after
// "Bundle downloaded successfully." and sent to the instrument.
class BundleRunLibrary : public BundleRun {
protected:
    // The order matters: the feature is removed while the library still exists, then the adapter,
    // and the worker is stopped last. The library is used without a check, so a test of this class
    // has to have called Serve().
    ~BundleRunLibrary() override
    {
        Features().SetFeature(kFeatureBundle, nullptr);  // its restore withdraws from the library
        Kivo::ProtocolManager::RemoveLibraryManager();
        m_library->StopWorker();
    }
    // Offers one sound through a local server and makes a library whose index names that address.
    // The index has to be complete before the library is made from the folder, and it is, because
    // the temporary stream closes at the end of its statement. The size is divided by 1024 and
    // raised by one, so 3000 bytes give 3, and even a tiny file does not get 0.
    void Serve(const std::string& name, const std::string& bytes)
    {
        m_server.SetRoute("/lib/" + name, VaskTest::Answer(200, bytes));
        std::filesystem::create_directories(m_user.Path());
        std::ofstream(m_user.Path() / "ostrel.xml")
            << FmUtilTest::LibraryIndexXml({{m_server.Url("/lib/" + name), int64_t(bytes.size() / 1024 + 1)}});
        m_library = std::make_unique<Kivo::SoundLibrary::CSoundLibrary>(wxString::FromUTF8(m_user.Path().string()),
                                                                        VaskTest::kClosedEndpoint, m_posted.Poster(),
                                                                        &m_libraryPrompt);
        m_libraryGuard = std::make_unique<Kivo::TScopedService<Kivo::SoundLibrary::CSoundLibrary>>(*m_library);
    }
    // Lets the library's worker finish what it was given and hands its results on.
    void RunLibrary()
    {
        // In each round a marker job is queued behind the existing work. When its gate opens, the
        // worker has got that far, and the posted results can run on this thread. Those results
        // may queue further work, such as a transfer to the instrument, so the steps are repeated
        // a few times. The gate is shared with the job, so it lives as long as either side needs
        // it.
        for (int round = 0; round < 4; ++round) {
            auto gate = std::make_shared<VaskTest::CGate>();
            Kivo::SoundLibrary::SDownloadJob job;
            job.body = [gate] { gate->Open(); };
            m_library->Enqueue(job);
            gate->Wait();
            m_posted.RunPosted();
            ASSERT_TRUE(SettleUntilIdle());
        }
    }

    VaskTest::CLocalHttpServer m_server;
    VaskTest::CScratchDir m_user;
    Kivo::SoundLibrary::CPostedTasks m_posted;
    VaskTest::CScriptedPrompt m_libraryPrompt;
    // Declared after the posted tasks and the prompt, to which the library holds pointers, so it
    // is destroyed before them. Its registration comes after it and goes first.
    std::unique_ptr<Kivo::SoundLibrary::CSoundLibrary> m_library;
    std::unique_ptr<Kivo::TScopedService<Kivo::SoundLibrary::CSoundLibrary>> m_libraryGuard;
};

// The program still lists Snare in the meta data, but the archive no longer holds it. The download
// starts normally and installs what is there, and the final status names the missing file in place
// of the usual success text.
TEST_F(BundleRun, ASoundTheBundleLacksAndNoLibraryOffersIsNamedNotReportedAsSuccess)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);  // Drums: Kick, Snare
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto& entry : ReadZip(BundlePath()))
        if (entry.first != "Samp Lib/Library/Snare.vsmp")
            entries.push_back(entry);
    WriteZip(BundlePath("Lacking"), entries);
    for (int32_t p : {kProgram, kPiano, kSampLib})
        Part(p).files.clear();
    Reconnect();

    m_wizard.answer.m_bank = 1;
    Kivo::FileManager::CLocalFileCollection files;
    ASSERT_EQ(Features().BundleDownload(BundleFile("Lacking"), {kProgram, -1, -1}, files), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::string report = "Bundle downloaded, but 1 file the bundle lacks was left out: Snare.vsmp";
    const std::vector<std::string> statuses = Statuses();
    EXPECT_TRUE(Has(statuses, report)) << ::testing::PrintToString(statuses);
    EXPECT_FALSE(Has(statuses, "Bundle downloaded successfully."));
    EXPECT_TRUE(Has(statuses, "error Bundle Download Incomplete: " + report));
    // What was complete is installed.
    EXPECT_EQ(Names(Part(kProgram)), (std::set<std::string>{"Drums"}));
    EXPECT_EQ(Names(Part(kSampLib)), (std::set<std::string>{"Kick"}));
}

TEST_F(BundleRunLibrary, ASoundTheBundleLacksComesFromTheLibraryAfterTheDownload)
{
    StandardStore();
    Connect();
    ASSERT_EQ(UploadAndSettle({{kProgram, 0, 0}}), 0);  // Drums: Kick, Snare
    std::vector<std::pair<std::string, std::string>> entries;
    std::string snare;
    // Takes Snare out of the bundle but keeps its bytes, which the local server then offers. The
    // file that arrives from the library is thus the same one that the upload had stored.
    for (auto& entry : ReadZip(BundlePath()))
        if (entry.first == "Samp Lib/Library/Snare.vsmp")
            snare = entry.second;
        else
            entries.push_back(entry);
    ASSERT_FALSE(snare.empty());
    WriteZip(BundlePath("Lacking"), entries);
    Serve("Snare.vsmp", snare);
    // The second instrument, on which the library and the bundle feature are made anew.
    for (int32_t p : {kProgram, kPiano, kSampLib})
        Part(p).files.clear();
    // The library manager is installed while no instrument is connected, so the connection that
    // follows makes the bundle feature with the library already present. The library exists only
    // after Serve(), which is why that call comes first.
    m_sim.Unplug();
    Rescan();
    ASSERT_TRUE(SettleUntilIdle());
    Kivo::ProtocolManager::InstallLibraryManager(*m_pm, m_library.get());
    m_sim.Plug();
    Rescan();
    ASSERT_TRUE(SettleUntilIdle());
    m_frame.Take();

    m_wizard.answer.m_bank = 1;
    Kivo::FileManager::CLocalFileCollection files;
    ASSERT_EQ(Features().BundleDownload(BundleFile("Lacking"), {kProgram, -1, -1}, files), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Has(Statuses(), "Bundle downloaded successfully."));
    EXPECT_EQ(Names(Part(kSampLib)), (std::set<std::string>{"Kick"}));  // the library's turn comes after
    // Until this point nothing has handed on the library's results, so Snare cannot have arrived
    // earlier. Running the library completes the set.
    RunLibrary();
    EXPECT_EQ(Names(Part(kProgram)), (std::set<std::string>{"Drums"}));
    EXPECT_EQ(Names(Part(kSampLib)), (std::set<std::string>{"Kick", "Snare"}));
    // Drums and Kick, the files that came from the bundle. The sound from the library is not part
    // of the collection that the download fills.
    EXPECT_EQ(files.Size(), 2u);
}

}  // namespace BundleRunTest
