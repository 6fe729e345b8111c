// The backup feature made by the protocol manager with feature mask 2, over the real file
// manager and the simulated instrument: a backup, its archive, a restore and the refusals.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <algorithm>
#include <functional>
#include <fstream>
#include <map>
#include <set>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/filesystem/FreeSpace.h"
#include "kivo/filesystem/OutputFile.h"
#include "kivo/zip/Directory.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/kivo/filemanager/feature/backup/RefusingCommand.h"
#include "tests/kivo/zip/RawZip.h"
#include "tests/support/FileCallbackRecorder.h"
#include "tests/support/FixedFreeSpace.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::ProtocolManager::kFeatureBackup;

// The same index selects the partition in the simulator's storage and in the locations passed to
// Download, Delete and Move.
constexpr int32_t kSampLib = 2;  // of the simulated instrument's default layout

// A one-tone sample file the "Samp Lib" partition takes.
std::filesystem::path WriteSample(const std::filesystem::path& folder, const std::string& name, int tones)
{
    CodecTest::SStrokeInput tone;
    // The amount of sample data grows with tones, so tests pass different counts to get files that
    // differ in their bytes.
    tone.samples = CodecTest::Sine(1000 * tones, 1, 16, 37.0, 0.4);
    const std::vector<uint8_t> payload = CodecTest::EncodeStrokes(CodecTest::kF1, {tone}).bytes;
    const std::filesystem::path path = folder / (name + ".vsmp");
    // The header records the payload's size, so the samples have to be encoded before the header
    // can be made.
    Kivo::FileStream::CMetaData meta(0, 0, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 8,
                                     0);
    Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
    out.Write(payload.data(), payload.size());
    out.Close();
    return path;
}

// The contents dialog's answer, counted.
class CContentsAnswer : public Kivo::FileManager::Feature::IFeatureDialogs {
public:
    int ShowBackupContents(const wxString& archive, const wxString& folder) override
    {
        // Counted before the answer is given, so a dialog that was cancelled can be told from one
        // that was not shown at all.
        ++shown;
        return answer;
    }
    // OK unless a test changes it, and a changed answer stays for the rest of that test.
    int answer = wxID_OK;
    int shown = 0;
};

// Entry names of a zip archive in order.
std::vector<std::string> Entries(const std::filesystem::path& archive)
{
    std::vector<std::string> names;
    wxFFileInputStream file(wxString(archive.string()));
    wxZipInputStream zip(file);
    // GetNextEntry hands over ownership of each entry and returns null at the end. Names are read
    // in Unix form, so tests can look for "/" on any platform.
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()})
        names.push_back(entry->GetName(wxPATH_UNIX).utf8_string());
    return names;
}

// Rewrites a zip archive with stored entries, each entry's bytes passed through change.
void RewriteArchive(const std::filesystem::path& from, const std::filesystem::path& to,
                    const std::function<void(const std::string&, std::vector<uint8_t>&)>& change)
{
    // All entries are read into memory and the source is closed at the end of the inner block
    // before the target is opened.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    {
        wxFFileInputStream file(wxString(from.string()));
        wxZipInputStream zip(file);
        while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
            std::vector<uint8_t> bytes(size_t(entry->GetSize()));
            // An entry without data has nothing to read, and its empty vector offers no buffer.
            if (!bytes.empty())
                zip.Read(bytes.data(), bytes.size());
            entries.emplace_back(entry->GetName(wxPATH_UNIX).utf8_string(), std::move(bytes));
        }
    }
    wxFFileOutputStream file(wxString(to.string()));
    wxZipOutputStream zip(file, 0);
    for (auto& [name, bytes] : entries) {
        // The callback may change or resize the bytes but cannot change the name, so the entries
        // keep their names and order. Checksums are computed from the changed bytes, which leaves
        // the result a valid zip file.
        change(name, bytes);
        // PutNextEntry takes ownership of the entry, so it is not deleted here.
        auto* entry = new wxZipEntry(wxString::FromUTF8(name));
        entry->SetMethod(wxZIP_METHOD_STORE);
        zip.PutNextEntry(entry);
        zip.Write(bytes.data(), bytes.size());
    }
    // Close writes the central directory, without which the file is not a complete archive.
    zip.Close();
}

// Runs the backup feature against a simulated instrument, with the file chooser, message boxes and
// contents dialog replaced by scripted answers. A test connects, sends samples, queues the
// answers, then starts a backup or restore. Starting returns a code at once, while the work itself
// runs inside SettleUntilIdle, so results may be checked only after that. Progress and error boxes
// are read from the frame's log, and the instrument's contents straight from the simulator's
// storage.
class BackupRun : public PMTest::CRealFileManagerFixture {
protected:
    BackupRun()
    {
        // This version ends up in meta.xml as product_content_version="0", the text that
        // BrokenArchivesTouchNothing searches for and replaces.
        m_sim.GetFileTransfer()->SetContentVersion(0);
        // The views follow every partition as soon as the list is in.
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
    }

    // The result of Get is dereferenced directly, so p must be a partition that the simulator's
    // storage has.
    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }
    Kivo::ProtocolManager::CFeatureHandler& Features() { return m_pm->GetFeatureHandler(); }

    // Everything that shapes the feature's configuration, such as a partition's flags, has to be
    // set before this call, because the feature is made while connecting. The log is emptied at
    // the end so that a test sees only what it causes itself.
    void Connect(uint32_t featureMask = kFeatureBackup)
    {
        Make(14, featureMask);
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        m_frame.Take();
    }

    // Writes a sample file on the computer and downloads it, which here means towards the
    // instrument. Returns once the transfer is over, so the file is in the simulator's storage
    // afterwards.
    void Send(const std::string& name, int tones)
    {
        Kivo::FileManager::CLocalFileCollection files;
        files.Add(wxString(WriteSample(m_dir.Path(), name, tones).string()));
        Kivo::FileManager::SDownloadDestination destination;
        // Bank and location of -1 name just the partition and leave the exact place open; a test
        // that needs a certain place fills in both, as ARefusedMoveAfterADeleteChangesNothing
        // does.
        destination.m_location = SFileLocation(kSampLib, -1, -1);
        ASSERT_EQ(m_pm->Download(destination, files, 0), 0) << m_pm->GetErrorText();
        ASSERT_TRUE(SettleUntilIdle());
    }

    // The statuses the feature reported since the last call.
    std::vector<std::string> Statuses()
    {
        std::vector<std::string> out;
        // Take empties the log, and lines that are not statuses are dropped with it. A test that
        // also needs the error boxes must copy the log before calling this. The prefix "status 0 "
        // is 9 characters long, hence the substr(9).
        for (const std::string& line : m_frame.Take())
            if (line.rfind("status 0 ", 0) == 0)
                out.push_back(line.substr(9));
        return out;
    }

    // The sample partition as name → (bank, location, bytes).
    std::map<std::string, std::tuple<uint32_t, uint32_t, std::vector<uint8_t>>> Samples()
    {
        // Keyed by name, so two files of the same name would show up as one. Tests that expect
        // names to change compare by bank and location instead.
        std::map<std::string, std::tuple<uint32_t, uint32_t, std::vector<uint8_t>>> out;
        for (const auto& [key, file] : Part(kSampLib).files)
            out[file.name] = {key.first, key.second, file.bytes};
        return out;
    }

    // One sample for each name in the sample partition, each of its own length, read again as
    // after a new connection.
    void SamplesNamed(const std::vector<std::string>& names)
    {
        // The files are first sent under plain names, because WriteSample uses the name as a file
        // name on disk, where a name such as "a/b" or ".." cannot stand. An ASSERT that fails in
        // here ends only this helper, so callers have to check for a fatal failure themselves.
        for (size_t i = 0; i < names.size(); ++i)
            Send("Tone" + std::to_string(i), int(i) + 1);
        size_t renamed = 0;
        // The wanted names are written straight into the simulator's storage, in its own order and
        // not the order of sending, so a test must look up a file's place by name.
        for (auto& [key, file] : Part(kSampLib).files)
            if (renamed < names.size())
                file.name = names[renamed++];
        ASSERT_EQ(renamed, names.size());
        ASSERT_EQ(Part(kSampLib).files.size(), names.size());
        // The renaming bypassed the protocol manager, which still knows the old names until it
        // reads the list again on a new connection.
        Reconnect();
    }

    // A new backup into Archive(), which must complete.
    void BackUpCompletely()
    {
        // Drops earlier statuses, so the completion found below belongs to this run. Only the
        // chooser is answered here; an archive that already exists would raise the update question
        // as well.
        Statuses();
        m_prompt.AnswerFile(wxString(Archive().string()));
        ASSERT_EQ(Features().StartBackup(), 0);
        ASSERT_TRUE(SettleUntilIdle());
        const std::vector<std::string> statuses = Statuses();
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Backup completed successfully."), statuses.end())
            << ::testing::PrintToString(statuses);
    }

    // How a restore ends when the instrument already holds the archive: a sample partition
    // matched by name is up to date, a whole one is written again.
    std::string UnchangedRestoreEnding()
    {
        // The configuration can be read only from the concrete class. If no feature was made, the
        // cast gives null and the EXPECT reports it.
        const auto* backup =
            dynamic_cast<Kivo::FileManager::Feature::CBackup*>(Features().GetFeature(kFeatureBackup));
        EXPECT_NE(backup, nullptr);
        if (!backup)
            return std::string();
        // Each entry pairs a partition index with a number: 0 for a partition matched by name,
        // anything else for one handled whole.
        const auto& partitions = backup->GetConfig().m_partitions;
        const auto samp = std::find_if(partitions.begin(), partitions.end(),
                                       [](const auto& p) { return p.first == kSampLib; });
        EXPECT_NE(samp, partitions.end());
        // ASSERT cannot be used in a function that returns a value, so a failed lookup is reported
        // by the EXPECT and answered with an empty string.
        if (samp == partitions.end())
            return std::string();
        return samp->second != 0 ? "Restore completed successfully." : "Restore completed: Instrument is up to date.";
    }

    // The extension comes from the current product and has no leading dot; Archive adds it.
    static std::string Extension() { return Kivo::Product::GetCurrentProduct()->GetBackupExtension().utf8_string(); }
    std::filesystem::path Archive() const { return m_dir.Path() / ("Mine." + Extension()); }

    Kivo::FileManager::Feature::CFeatureFactory m_features;
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> m_featuresGuard{m_features};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_scriptGuard{m_prompt};
    CContentsAnswer m_contents;
    PMTest::CRecorder m_listener;
    Kivo::TScopedService<Kivo::FileManager::Feature::IFeatureDialogs> m_contentsGuard{m_contents};
};

TEST_F(BackupRun, BackupThenRestoreBringsThePartitionBack)
{
    Connect();
    ASSERT_NE(Features().GetFeature(kFeatureBackup), nullptr);
    Send("Tone", 2);
    Send("Bell", 3);
    // The snapshot holds bank, location and bytes of both files, so comparing with it later proves
    // places and contents at once.
    const auto before = Samples();
    ASSERT_EQ(before.size(), 2u);
    Statuses();

    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_EQ(m_prompt.m_fileRequests.size(), 1u);
    // The suggested name has to start with "Backup " and carry the product's extension, and the
    // request must have the save flag among its style bits.
    const Kivo::SFileRequest& asked = m_prompt.m_fileRequests[0];
    EXPECT_EQ(asked.m_message, "Backup");
    EXPECT_TRUE(asked.m_file.StartsWith("Backup ") && asked.m_file.EndsWith("." + Extension())) << asked.m_file;
    EXPECT_EQ(asked.m_style & Kivo::kFdSave, Kivo::kFdSave);
    // The first backup has been started but not yet run, since SettleUntilIdle comes later, so
    // this second request meets a busy feature.
    EXPECT_EQ(Features().StartBackup(), 3);  // busy, no dialog
    EXPECT_EQ(m_prompt.m_fileRequests.size(), 1u);
    // A dropped archive while the backup runs: busy, and the upload folder stays.
    const wxString folder = m_pm->GetUploadFolder();
    // Nothing here creates the folder "elsewhere"; the answer must still be the busy code.
    EXPECT_EQ(Features().StartRestore(wxString((m_dir.Path() / "elsewhere" / Archive().filename()).string())), 3);
    EXPECT_EQ(m_pm->GetUploadFolder(), folder);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> statuses = Statuses();
    const std::vector<std::string> wanted = {"Synchronizing...",  "Building file list...",
                                             "Backing up...",     "Backing up Samp Lib partition...",
                                             "Finishing backup...", "Backup completed successfully."};
    // Each search begins where the last one ended, so the statuses must appear in this order, with
    // others allowed in between.
    auto at = statuses.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, statuses.end(), w);
        ASSERT_NE(at, statuses.end()) << "missing or out of order: " << w;
    }
    // A new archive has no earlier contents to check, so this status must not appear; it belongs
    // to updates and restores.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Verifying backup archive..."), 0);
    ASSERT_TRUE(std::filesystem::exists(Archive()));
    std::vector<std::string> entries = Entries(Archive());
    // Sorting makes the check independent of packing order. Capital letters sort before small
    // ones, so the two "Samp Lib/" entries come first, Bell before Tone, and "meta.xml" last.
    std::sort(entries.begin(), entries.end());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2], "meta.xml");
    EXPECT_EQ(entries[0].rfind("Samp Lib/", 0), 0u) << entries[0];
    EXPECT_NE(entries[0].find("/Bell.vsmp"), std::string::npos) << entries[0];
    EXPECT_NE(entries[1].find("/Tone.vsmp"), std::string::npos) << entries[1];
    // Kept to show later that a restore reads the archive without changing a byte of it.
    const std::vector<uint8_t> archived = VaskTest::ReadBytes(Archive());

    // The instrument loses one file and another moves away; the restore puts both back.
    const auto [bank, location, bytes] = before.at("Tone");
    // With Tone deleted, the instrument no longer matches the archive and the restore has a file
    // to bring back.
    ASSERT_EQ(m_pm->Delete({SFileLocation(kSampLib, int32_t(bank), int32_t(location))}), 0);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(Samples().size(), 1u);
    Statuses();
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(m_contents.shown, 1);
    const std::vector<std::string> restored = Statuses();
    for (const char* w : {"Synchronizing...", "Verifying backup archive...", "Preparing restore...",
                          "Restore completed successfully."})
        EXPECT_NE(std::find(restored.begin(), restored.end(), w), restored.end()) << w;
    // Equal places as well as equal bytes: Tone must return to the bank and location it had, not
    // just to any free place.
    EXPECT_EQ(Samples(), before);
    EXPECT_EQ(VaskTest::ReadBytes(Archive()), archived);

    // Once more: a partition matched by name is up to date; a whole one is written again.
    const std::string ending = UnchangedRestoreEnding();
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> again = Statuses();
    EXPECT_NE(std::find(again.begin(), again.end(), ending), again.end()) << ending;
    EXPECT_EQ(Samples(), before);
}

TEST_F(BackupRun, RefusalsLeaveArchiveAndInstrumentAlone)
{
    Connect();
    Send("Tone", 2);
    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // Both the archive's bytes and the instrument's files are recorded here and compared at the
    // end, after every refusal has been tried.
    const std::vector<uint8_t> archived = VaskTest::ReadBytes(Archive());
    const auto before = Samples();
    Statuses();

    // A cancelled chooser; an existing archive and Cancel on the update question.
    m_prompt.CancelFile();
    // A cancelled chooser ends the call at once with 5. Nothing was started, so there is nothing
    // to settle.
    EXPECT_EQ(Features().StartBackup(), 5);
    m_prompt.AnswerFile(wxString(Archive().string()));
    // The chooser is answered with the existing archive, which raises the update question; this
    // queued answer declines it and gives the same code 5.
    m_prompt.m_answers.push_back(wxCANCEL);
    EXPECT_EQ(Features().StartBackup(), 5);
    ASSERT_FALSE(m_prompt.m_boxes.empty());
    EXPECT_EQ(m_prompt.m_boxes.back().m_text,
              "A backup archive with this name already exists.\n\nDo you wish to update this backup archive?");
    EXPECT_EQ(m_prompt.m_boxes.back().m_title, "Backup");

    // Another extension; a difference of letter case is accepted.
    const std::filesystem::path other = m_dir.Path() / "Mine.zip";
    // The copy has exactly the contents of a good archive, so its extension is the only possible
    // reason for the refusal.
    std::filesystem::copy_file(Archive(), other);
    EXPECT_EQ(Features().StartRestore(wxString(other.string())), 5);
    EXPECT_EQ(m_prompt.m_boxes.back().m_title, "Restore");
    EXPECT_EQ(m_prompt.m_boxes.back().m_text, "The extension of the backup archive Mine.zip is unknown.\nPlease "
                                              "select an archive with the extension \"." + Extension() + "\".");

    // Cancel in the contents dialog.
    wxString upperName = "Upper." + wxString::FromUTF8(Extension()).Upper();
    // The different stem "Upper" keeps this copy apart from the first archive on file systems that
    // ignore letter case.
    const std::filesystem::path upper = m_dir.Path() / upperName.utf8_string();
    std::filesystem::copy_file(Archive(), upper);
    m_contents.answer = wxID_CANCEL;
    // The start succeeds, because the contents dialog appears only while the restore runs. The
    // Cancel is therefore seen in the statuses and not in the return code.
    ASSERT_EQ(Features().StartRestore(wxString(upper.string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> cancelled = Statuses();
    EXPECT_NE(std::find(cancelled.begin(), cancelled.end(), "Restore not completed: Cancelled"), cancelled.end());
    EXPECT_EQ(VaskTest::ReadBytes(upper), archived);
    EXPECT_EQ(VaskTest::ReadBytes(Archive()), archived);
    EXPECT_EQ(Samples(), before);
}

TEST_F(BackupRun, UpdatesAndEmptyInstruments)
{
    Connect();
    // Nothing to upload: no archive.
    m_prompt.AnswerFile(wxString(Archive().string()));
    // Starting returns 0 even though the instrument is empty. That there is nothing to upload
    // comes out only during the run, as a status.
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    std::vector<std::string> statuses = Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Unable to start backup: Internal Error: Nothing to upload."),
              statuses.end());
    EXPECT_FALSE(std::filesystem::exists(Archive()));

    Send("Tone", 2);
    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // Tone and meta.xml.
    ASSERT_EQ(Entries(Archive()).size(), 2u);

    // An update of the same archive with one more file on the instrument.
    Send("Bell", 3);
    Statuses();
    m_prompt.AnswerFile(wxString(Archive().string()));
    m_prompt.m_answers.push_back(wxOK);
    // The simulator's open count only grows, so it is noted just before the run and compared as a
    // difference; the transfers made by Send are left out.
    const int32_t opensBefore = m_sim.GetFileTransfer()->GetOpenCount();
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // The layout's sample partition is backed up whole: every file is read again.
    EXPECT_EQ(m_sim.GetFileTransfer()->GetOpenCount() - opensBefore, 2);
    statuses = Statuses();
    for (const char* w : {"Verifying backup archive...", "Backup completed successfully."})
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), w), statuses.end()) << w;
    std::vector<std::string> entries = Entries(Archive());
    EXPECT_EQ(entries.size(), 3u);
    // A zip file can hold two entries of the same name, so an update must replace the old meta
    // document and not add a second one.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "meta.xml"), 1);
    // No temporary file is left beside the archive.
    size_t beside = 0;
    // Counts the files with the archive's extension in its folder; the archive itself accounts for
    // the one expected.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        beside += entry.path().extension() == Archive().extension() ? 1 : 0;
    EXPECT_EQ(beside, 1u);
}

// A backup that ends early leaves the earlier archive byte for byte and nothing beside it.
TEST_F(BackupRun, AnUnfinishedBackupKeepsTheEarlierArchive)
{
    Connect();
    Send("Tone", 2);
    Send("Bell", 3);
    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // Every case below tries to update this archive and fails, and each time these bytes must
    // still be there.
    const std::vector<uint8_t> earlier = VaskTest::ReadBytes(Archive());
    const auto* backup = dynamic_cast<Kivo::FileManager::Feature::CBackup*>(Features().GetFeature(kFeatureBackup));
    ASSERT_NE(backup, nullptr);
    const std::filesystem::path folder(backup->GetBackupFolder().utf8_string());

    // A full disk from the nth write on once the archive is being finished: the meta document
    // is written first, then the archive.
    const auto fullDiskAt = [](int nth) {
        return [nth](const std::string& text) {
            if (text == "Finishing backup...")
                Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, nth);
        };
    };
    // The meta document is written as a file in the backup folder before it is packed, and the
    // error texts quote its full path.
    const std::string meta = (folder / "meta.xml").string();
    const struct {
        const char* what;
        std::function<void(const std::string&)> onStatus;  // what happens at each status
        bool disconnect;                                    // the instrument drops out at the first read
        std::string status;                                 // the status that ends the run (its start)
        const char* box;                                    // "title: text" of the error box, or ""
    } cases[] = {
        {"cancelled while the archive is written",
         [this](const std::string& text) { m_frame.cancelProgress = text == "Finishing backup..."; }, false,
         "Backup not completed: Unable to create backup archive.", ""},
        {"the meta document cannot be saved",
         [&folder](const std::string& text) {
             // A folder with the document's name cannot be opened as a file for writing, which
             // gives "Is a directory". The folder inside it makes it non-empty, so a plain remove
             // cannot clear it away.
             if (text == "Backing up Samp Lib partition...")
                 std::filesystem::create_directories(folder / "meta.xml" / "in the way");
         },
         false, "Backup not completed: Unable to create backup archive meta data. Cannot write " + meta +
                    ": Is a directory", ""},
        {"a full disk at the meta document", fullDiskAt(1), false,
         "Backup not completed: Unable to create backup archive meta data. Cannot write " + meta +
             ": No space left on device", ""},
        {"a full disk at the archive", fullDiskAt(2), false,
         "Backup not completed: Unable to create backup archive. Cannot write " + Archive().string() +
             ": No space left on device", ""},
        {"a disconnect while uploading", nullptr, true, "Backup/restore not completed: ",
         "error Backup / Restore Failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that cut the connection also takes the feature away, so the instrument is plugged
        // in again before the next backup can be started.
        if (!Features().GetFeature(kFeatureBackup)) {
            m_sim.Plug();
            Rescan();
            ASSERT_TRUE(SettleUntilIdle());
        }
        m_frame.Take();
        m_frame.onStatus = c.onStatus;
        if (c.disconnect)
            m_sim.Arm({SimInstrument::EFault::kDisconnect, 12, 12, 1});
        m_prompt.AnswerFile(wxString(Archive().string()));
        // The archive exists in every case, so each run has to get past the update question.
        m_prompt.m_answers.push_back(wxOK);  // update the archive
        ASSERT_EQ(Features().StartBackup(), 0);
        // The result is not asserted, because a run that loses its instrument may not come to rest
        // before the rescan below.
        SettleUntilIdle();
        if (c.disconnect) {  // the bus notices the instrument gone
            Rescan();
            SettleUntilIdle();
        }
        // Every fault and hook is taken back before the checks, so none of them reaches the next
        // case. A count of 0 disarms the write fault.
        m_frame.onStatus = nullptr;
        m_frame.cancelProgress = false;
        m_sim.ClearFaults();
        Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 0);
        const std::vector<std::string> log = m_frame.Take();
        // Only the start of the line is compared, since the disconnect's status goes on with a
        // reason that the test leaves open.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.rfind(std::string("status 0 ") + c.status, 0) == 0;
        })) << c.status;
        if (*c.box) {
            EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                    [&](const std::string& line) { return line.rfind(c.box, 0) == 0; }))
                << c.box;
        }
        EXPECT_EQ(VaskTest::ReadBytes(Archive()), earlier);
        size_t beside = 0;
        // Looks for "Mine" anywhere in the name, so a temporary file named after the archive is
        // counted whatever its extension.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            beside += entry.path().filename().string().find("Mine") != std::string::npos ? 1 : 0;
        EXPECT_EQ(beside, 1u);
        std::filesystem::remove_all(folder / "meta.xml");
    }
}

// A partition whose files are matched by name (its tenth flag byte set, its eighth clear): an
// update reads only new and changed files from the instrument and keeps the archive's copies
// of the others, their headers following a file that moved.
TEST_F(BackupRun, UpdatesReadOnlyWhatChangedInAPartitionMatchedByName)
{
    // Set before Connect, since the feature takes over the partition's configuration while it is
    // being made.
    Part(kSampLib).flags[8] = true;  // wire flag 9: the tenth flag byte
    Part(kSampLib).flags[7] = false;  // wire flag 8: the eighth
    Connect();
    const auto* feature = dynamic_cast<Kivo::FileManager::Feature::CBackup*>(Features().GetFeature(kFeatureBackup));
    ASSERT_NE(feature, nullptr);
    const auto& configured = feature->GetConfig().m_partitions;
    const auto samples = std::find_if(configured.begin(), configured.end(),
                                      [](const auto& entry) { return entry.first == kSampLib; });
    ASSERT_NE(samples, configured.end());
    // Confirms that the flags had their effect. With a partition handled whole, the count of
    // opened files below would mean something else.
    ASSERT_EQ(samples->second, 0u) << "the sample partition is not matched by name";
    Send("Tone", 2);
    Send("Bell", 3);
    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(Entries(Archive()).size(), 3u);

    // On the instrument, behind the program's back: Bell moves five places on and Tone goes;
    // after a new connection Tone comes back with other bytes, and Gong is new.
    auto& files = Part(kSampLib).files;
    const auto named = [&files](const std::string& name) {
        return std::find_if(files.begin(), files.end(), [&name](const auto& e) { return e.second.name == name; });
    };
    auto bell = named("Bell");
    ASSERT_NE(bell, files.end());
    const auto bellKey = SimInstrument::TFileKey{bell->first.first, bell->first.second + 5};
    // The new place must be free, or the assignment below would overwrite another file.
    ASSERT_EQ(files.count(bellKey), 0u);
    // The copy is made before the erase, because erasing ends the life of what bell points to.
    files[bellKey] = bell->second;
    files.erase(bell);
    ASSERT_NE(named("Tone"), files.end());
    // Copied out, as the entry is erased on the next line and the bytes are needed to show that
    // the new Tone is different.
    const std::vector<uint8_t> oldTone = named("Tone")->second.bytes;
    files.erase(named("Tone"));
    // Lets the protocol manager read the list as it now is, with Bell moved and Tone gone, before
    // new files are sent.
    Reconnect();
    Send("Tone", 5);
    Send("Gong", 4);
    // The new Tone has the old name but other contents. If its bytes were equal, the update would
    // have no reason to read it again.
    ASSERT_NE(named("Tone")->second.bytes, oldTone);
    Statuses();

    m_prompt.AnswerFile(wxString(Archive().string()));
    m_prompt.m_answers.push_back(wxOK);
    const int32_t opensBefore = m_sim.GetFileTransfer()->GetOpenCount();
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> statuses = Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Backup completed successfully."), statuses.end());
    EXPECT_EQ(m_sim.GetFileTransfer()->GetOpenCount() - opensBefore, 2);  // Tone and Gong

    // Each entry is the instrument's file now; Bell's header names its new place.
    std::map<std::string, std::vector<uint8_t>> entries;
    // Used here just to read: the callback copies each entry's bytes into the map, and the
    // rewritten copy.zip is not opened again.
    RewriteArchive(Archive(), m_dir.Path() / "copy.zip",
                   [&entries](const std::string& name, std::vector<uint8_t>& bytes) { entries[name] = bytes; });
    // Bell, Gong, Tone and meta.xml.
    ASSERT_EQ(entries.size(), 4u);
    std::string bellEntry;
    for (const auto& [name, bytes] : entries)
        if (name.find("/Bell.") != std::string::npos)
            bellEntry = name;
    ASSERT_FALSE(bellEntry.empty());
    // The header is read through the local file class, which works on a path, so the entry's bytes
    // go to disk first. The block closes the stream so that all of them are written before the
    // file is opened.
    const std::filesystem::path bellCopy = m_dir.Path() / "Bell.copy";
    {
        std::ofstream out(bellCopy, std::ios::binary);
        out.write(reinterpret_cast<const char*>(entries[bellEntry].data()), std::streamsize(entries[bellEntry].size()));
    }
    Kivo::FileManager::CLocalFileRef local = Kivo::FileManager::CLocalFile::Create(wxString(bellCopy.string()));
    ASSERT_NE(local->GetMetaData(), nullptr);
    // Bell's bytes were kept from the old archive, whose header named the old location. The update
    // must have rewritten that header to the location five places on.
    EXPECT_EQ(local->GetMetaData()->GetLocation(), bellKey.second);
    local->Close();
    for (const auto& [name, bytes] : entries) {
        if (name == "meta.xml")
            continue;
        // Finds the instrument's file whose name stands between the last "/" and the extension;
        // this works because none of the names here needs changing to become a file name.
        const auto on = std::find_if(files.begin(), files.end(), [&name](const auto& e) {
            return name.find("/" + e.second.name + ".") != std::string::npos;
        });
        ASSERT_NE(on, files.end()) << name;
        // The sample data ends both; the entry's header carries its place besides.
        const size_t tail = std::min<size_t>(64, on->second.bytes.size());
        ASSERT_GE(bytes.size(), tail) << name;
        EXPECT_TRUE(std::equal(on->second.bytes.end() - std::ptrdiff_t(tail), on->second.bytes.end(),
                               bytes.end() - std::ptrdiff_t(tail)))
            << name;
    }
}

// Archives that must not be restored: nothing is queued, the instrument and the archive
// stay as they were, and nothing is written outside the feature's folder.
TEST_F(BackupRun, BrokenArchivesTouchNothing)
{
    Connect();
    Send("Tone", 2);
    Send("Bell", 3);
    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const auto* backup = dynamic_cast<Kivo::FileManager::Feature::CBackup*>(Features().GetFeature(kFeatureBackup));
    ASSERT_NE(backup, nullptr);
    const auto before = Samples();
    // The parent of the backup folder is where an entry named "../canary-ffeat" would land if its
    // path were followed.
    const std::filesystem::path outside =
        std::filesystem::path(backup->GetBackupFolder().utf8_string()).parent_path();

    const struct {
        const char* what;
        std::function<void(const std::string&, std::vector<uint8_t>&)> change;
        const char* status;  // the start of the status that ends the run
        const char* box;     // the title of the error box, or ""
        bool dialog;         // the contents dialog was shown
        int32_t result;      // the code the restore ended with
    } cases[] = {
        {"a corrupt file",
         [](const std::string& name, std::vector<uint8_t>& bytes) {
             // Flips bits in the last byte of Tone and keeps its length. The zip checksum is
             // computed again from the changed bytes, so the container is in order and the damage
             // lies in the sample file alone. It is noticed only after the contents dialog, with
             // code 6.
             if (name.find("Tone.") != std::string::npos)
                 bytes[bytes.size() - 1] ^= 0x5A;
         },
         "Restore failed: ", "Restore Failed", true, 6},
        {"a name leaving the folder",
         [](const std::string& name, std::vector<uint8_t>&) { (void)name; }, "Restore failed: The archive \"Broken.",
         "Restore Failed", false, 7},
        {"entries sharing their data", [](const std::string&, std::vector<uint8_t>&) {},
         "Restore failed: The archive \"Broken.", "Restore Failed", false, 7},
        {"a meta.xml that is no document",
         [](const std::string& name, std::vector<uint8_t>& bytes) {
             // Half a document ends in the middle of its XML, so it cannot be parsed.
             if (name == "meta.xml")
                 bytes.resize(bytes.size() / 2);
         },
         "Restore failed: The backup archive's meta data (meta.xml) cannot be read", "Restore Failed", false, 13},
        {"format version 2",
         [](const std::string& name, std::vector<uint8_t>& bytes) {
             if (name != "meta.xml")
                 return;
             std::string text(bytes.begin(), bytes.end());
             // The searched text is 25 characters long and so is its replacement, which leaves the
             // rest of the document where it was. The ASSERT makes sure the text was there;
             // without it the case would restore an unchanged archive.
             const size_t at = text.find("backup_format_version=\"1\"");
             ASSERT_NE(at, std::string::npos);
             text.replace(at, 25, "backup_format_version=\"2\"");
             bytes.assign(text.begin(), text.end());
         },
         "Restore failed: The backup archive's format version is not supported", "Restore Failed", false, 7},
        {"a content version the model refuses",
         [](const std::string& name, std::vector<uint8_t>& bytes) {
             if (name != "meta.xml")
                 return;
             std::string text(bytes.begin(), bytes.end());
             const size_t at = text.find("product_content_version=\"0\"");
             ASSERT_NE(at, std::string::npos);
             // The searched text has 27 characters; the replacement is one longer, so the document
             // grows by a character.
             text.replace(at, 27, "product_content_version=\"99\"");
             bytes.assign(text.begin(), text.end());
         },
         "Restore failed: Archive extraction error", "", false, 7},
    };
    // The dialog counter runs on through all cases, so each one is measured against the count
    // before it.
    int shown = m_contents.shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path broken = m_dir.Path() / ("Broken." + Extension());
        // Each case starts without the broken archive of the one before.
        std::filesystem::remove(broken);
        RewriteArchive(Archive(), broken, c.change);
        // This row's callback changes nothing, as RewriteArchive cannot rename entries; the
        // archive is written over here instead.
        if (std::string(c.what) == "a name leaving the folder") {
            // An archive whose only entry climbs out of the folder.
            wxFFileOutputStream file(wxString(broken.string()));
            wxZipOutputStream zip(file, 0);
            auto* entry = new wxZipEntry("../canary-ffeat");
            entry->SetMethod(wxZIP_METHOD_STORE);
            zip.PutNextEntry(entry);
            zip.Write("x", 1);
            zip.Close();
        }
        if (std::string(c.what) == "entries sharing their data") {
            // wxZipOutputStream gives each entry its own data, so this archive is put together by
            // the raw builder. The index 0 makes the second entry point at the data of the first.
            ZipTest::SRawEntry first{"Samp Lib/a.vsmp", "data", "0"};
            ZipTest::SRawEntry second{"Samp Lib/b.vsmp", "data", "0"};
            second.sameDataAs = 0;
            VaskTest::WriteText(broken, ZipTest::BuildZip({first, second}));
        }
        // Read after the broken archive is complete, so the comparison below covers exactly the
        // file the restore is given.
        const std::vector<uint8_t> bytes = VaskTest::ReadBytes(broken);
        Statuses();
        ASSERT_EQ(Features().StartRestore(wxString(broken.string())), 0);
        ASSERT_TRUE(SettleUntilIdle());
        // Copied before Statuses is called, because that empties the log and keeps only the status
        // lines, while the error boxes are checked below.
        const std::vector<std::string> log = m_frame.log;
        const std::vector<std::string> statuses = Statuses();
        const bool ended = std::any_of(statuses.begin(), statuses.end(), [&](const std::string& line) {
            return line.rfind(c.status, 0) == 0;
        });
        EXPECT_TRUE(ended) << c.status;
        // The code tells cases apart that look alike in the statuses: 6 for the corrupt file, 13
        // for the unreadable document and 7 for the other rows.
        EXPECT_EQ(backup->GetLastResult(), c.result);
        if (*c.box) {
            const std::string prefix = std::string("error ") + c.box + ": ";
            EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                    [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }))
                << prefix;
        }
        // This refusal goes through the user prompt and not the frame's error box, which is why
        // the row has no box title. The text must be the product's last error and name the refused
        // version 99.
        if (std::string(c.what) == "a content version the model refuses") {
            // The model's own words, in a box of their own.
            ASSERT_FALSE(m_prompt.m_boxes.empty());
            EXPECT_EQ(m_prompt.m_boxes.back().m_title, "Archive Error");
            EXPECT_EQ(m_prompt.m_boxes.back().m_text, Kivo::Product::GetCurrentProduct()->GetLastError());
            EXPECT_NE(m_prompt.m_boxes.back().m_text.Find("99"), wxNOT_FOUND) << m_prompt.m_boxes.back().m_text;
        }
        // The dialog may appear only in the corrupt file's case; the others must end before the
        // user is asked anything.
        EXPECT_EQ(m_contents.shown, shown + (c.dialog ? 1 : 0));
        shown = m_contents.shown;
        EXPECT_EQ(Samples(), before);
        EXPECT_EQ(VaskTest::ReadBytes(broken), bytes);
        EXPECT_FALSE(std::filesystem::exists(outside / "canary-ffeat"));
    }
}

// A request refused inside the restore's own batch drops the whole batch: what was queued
// before the refusal never reaches the instrument. The same restore then succeeds.
TEST_F(BackupRun, ARefusedRequestRollsTheBatchBack)
{
    Connect();
    Send("Tone", 2);
    Send("Bell", 3);
    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const auto* made = dynamic_cast<Kivo::FileManager::Feature::CBackup*>(Features().GetFeature(kFeatureBackup));
    ASSERT_NE(made, nullptr);
    // A copy, because SetFeature below replaces the feature that the pointer refers to.
    const Kivo::ProtocolManager::SFeatureConfig config = made->GetConfig();
    // Stands between the feature and the real protocol manager: it records the calls made and
    // refuses those named in m_refuse, so a refusal can be placed at any step of the batch.
    FeatureTest::CRefusingCommand command(*m_pm);
    Features().SetFeature(kFeatureBackup,
                          std::make_unique<Kivo::FileManager::Feature::CBackup>(&command, &Features(), config));
    // The instrument changes after the backup, so the restore has work to do.
    const auto [bank, location, bytes] = Samples().at("Bell");
    ASSERT_EQ(m_pm->Delete({SFileLocation(kSampLib, int32_t(bank), int32_t(location))}), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // The state with Bell missing is what each refused restore has to leave behind.
    const auto changed = Samples();
    const std::vector<uint8_t> archived = VaskTest::ReadBytes(Archive());

    // A refused BeginUpdate means no batch was opened, so there is nothing to roll back. Delete
    // and Download are refused inside an open batch, which has to be closed again.
    const struct {
        const char* refuse;
        std::vector<std::string> boxes;  // "title: text" starts, in order
        const char* status;
        bool rolledBack;
    } cases[] = {
        {"BeginUpdate",
         {"error Restore Failed: The system seems busy. Please re-connect USB and try again."},
         "Unable to restore: FileManager seems busy. Please re-connect USB cable and try again.", false},
        {"Delete", {"error Restore Error: Unable to restore: ", "error Restore Failed: "}, "Unable to restore: ", true},
        {"Download", {"error Restore Failed: "}, "Unable to restore: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refuse);
        command.m_refuse = {c.refuse};
        command.m_calls.clear();
        m_frame.Take();
        ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
        ASSERT_TRUE(SettleUntilIdle());
        const std::vector<std::string> log = m_frame.Take();
        auto at = log.begin();
        for (const std::string& box : c.boxes) {
            // Each search goes on from the last box found, so for Delete the box with the reason
            // must come before the closing one.
            at = std::find_if(at, log.end(), [&](const std::string& line) { return line.rfind(box, 0) == 0; });
            ASSERT_NE(at, log.end()) << box;
        }
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.rfind(std::string("status 0 ") + c.status, 0) == 0;
        })) << c.status;
        if (std::string(c.refuse) == "Delete") {
            const auto box = std::find_if(log.begin(), log.end(), [](const std::string& line) {
                return line.rfind("error Restore Error: ", 0) == 0;
            });
            ASSERT_NE(box, log.end());
            // The reason given by the refusing command must reach the user, set off from the
            // feature's own text by a blank line.
            EXPECT_NE(box->find("\n\nrefused here (Delete)"), std::string::npos) << *box;
        }
        // EndUpdate in the list of calls shows that the open batch was closed. CancelUpdate must
        // not be used in any of the cases.
        const bool rolledBack =
            std::find(command.m_calls.begin(), command.m_calls.end(), "EndUpdate") != command.m_calls.end();
        EXPECT_EQ(rolledBack, c.rolledBack);
        EXPECT_EQ(std::count(command.m_calls.begin(), command.m_calls.end(), "CancelUpdate"), 0);
        // A batch left open would keep the manager in its updating state and get in the way of the
        // next case.
        EXPECT_FALSE(m_pm->IsUpdating());
        EXPECT_EQ(Samples(), changed);
        EXPECT_EQ(VaskTest::ReadBytes(Archive()), archived);
    }

    // With nothing refused, the same command object passes the calls on, and the restore that
    // failed three times must now bring Bell back.
    command.m_refuse.clear();
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(Samples().size(), 2u);
    EXPECT_EQ(std::get<2>(Samples().at("Bell")), bytes);
}

// In a partition matched by name a restore moves a file back to its recorded place after
// deleting what the archive lacks; a refused move rolls the deletes back.
TEST_F(BackupRun, ARefusedMoveAfterADeleteChangesNothing)
{
    // Matching by name is what makes the restore move files; a partition handled whole is emptied
    // and downloaded again, without any move to refuse.
    Part(kSampLib).flags[8] = true;   // wire flag 9: the tenth flag byte
    Part(kSampLib).flags[7] = false;  // wire flag 8: the eighth
    Connect();
    Send("Tone", 2);
    Send("Bell", 3);
    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const auto archived = Samples();
    const auto [bank, location, bytes] = archived.at("Bell");

    // Bell moves two places on; Gong takes its old place.
    ASSERT_EQ(m_pm->Move({SFileLocation(kSampLib, int32_t(bank), int32_t(location))},
                         {SFileLocation(kSampLib, int32_t(bank), int32_t(location) + 2)}),
              0)
        << m_pm->GetErrorText();
    ASSERT_TRUE(SettleUntilIdle());
    Kivo::FileManager::CLocalFileCollection gong;
    gong.Add(wxString(WriteSample(m_dir.Path(), "Gong", 4).string()));
    Kivo::FileManager::SDownloadDestination at;
    // The exact place is given here, so Gong takes the one Bell has just left.
    at.m_location = SFileLocation(kSampLib, int32_t(bank), int32_t(location));
    ASSERT_EQ(m_pm->Download(at, gong, 0), 0) << m_pm->GetErrorText();
    ASSERT_TRUE(SettleUntilIdle());
    const auto changed = Samples();
    // Confirms the layout the test rests on. With L as the old place, Gong is at L and Bell at L +
    // 2, so the restore has to delete Gong before it can move Bell from L + 2 back to L.
    ASSERT_EQ(std::get<1>(changed.at("Gong")), location);
    ASSERT_EQ(std::get<1>(changed.at("Bell")), location + 2);

    const auto* made = dynamic_cast<Kivo::FileManager::Feature::CBackup*>(Features().GetFeature(kFeatureBackup));
    ASSERT_NE(made, nullptr);
    const Kivo::ProtocolManager::SFeatureConfig config = made->GetConfig();
    FeatureTest::CRefusingCommand command(*m_pm);
    // The delete of Gong is accepted into the batch and the move after it refused, so only a
    // rollback of the whole batch can save Gong.
    command.m_refuse = {"Move"};
    Features().SetFeature(kFeatureBackup,
                          std::make_unique<Kivo::FileManager::Feature::CBackup>(&command, &Features(), config));
    m_frame.Take();
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> log = m_frame.Take();
    const auto box = std::find_if(log.begin(), log.end(),
                                  [](const std::string& line) { return line.rfind("error Restore Error: ", 0) == 0; });
    ASSERT_NE(box, log.end());
    EXPECT_NE(box->find("\n\nrefused here (Move)"), std::string::npos) << *box;
    // Searched from the first box onwards: the box with the reason comes first, then the one that
    // says the restore failed.
    EXPECT_TRUE(std::any_of(box, log.end(),
                            [](const std::string& line) { return line.rfind("error Restore Failed: ", 0) == 0; }));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("status 0 Unable to restore: ", 0) == 0;
    }));
    EXPECT_NE(std::find(command.m_calls.begin(), command.m_calls.end(), "EndUpdate"), command.m_calls.end());
    EXPECT_FALSE(m_pm->IsUpdating());
    EXPECT_EQ(Samples(), changed);  // Gong not deleted

    // Allowed, the same restore brings the archive's layout back.
    command.m_refuse.clear();
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // Compared with the layout at the time of the backup: Bell is back at its old place and Gong
    // is gone.
    EXPECT_EQ(Samples(), archived);
}

// A disconnect halfway through a whole partition's downloads: the archive is only read, the
// upload folder holds nothing new, and the same restore run again brings the files back.
TEST_F(BackupRun, ARestoreCutOffByADisconnectCanRunAgain)
{
    Connect();
    Send("Tone", 2);
    Send("Bell", 3);
    Send("Gong", 4);
    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const auto archived = Samples();
    const std::vector<uint8_t> archiveBytes = VaskTest::ReadBytes(Archive());
    const auto [bank, location, bytes] = archived.at("Bell");
    ASSERT_EQ(m_pm->Delete({SFileLocation(kSampLib, int32_t(bank), int32_t(location))}), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::filesystem::path upload(m_pm->GetUploadFolder().utf8_string());
    // Lists every path below the upload folder. A folder that does not exist gives an empty list,
    // and sorting is needed because directory iteration has no fixed order.
    const auto listing = [&upload] {
        std::vector<std::string> names;
        if (std::filesystem::is_directory(upload))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(upload))
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> uploadBefore = listing();
    // Tone and Gong are left, two files, after Bell was deleted.
    const size_t present = Samples().size();

    constexpr int32_t kCreate = 10;  // the request that starts each download
    m_sim.Arm({SimInstrument::EFault::kDisconnect, 12, kCreate, 2});
    m_frame.Take();
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    // Not asserted, since the run is cut off in the middle. The rescan then notices the missing
    // instrument, and the second settle lets the restore end.
    SettleUntilIdle();
    Rescan();
    SettleUntilIdle();
    m_sim.ClearFaults();
    const std::vector<std::string> log = m_frame.Take();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("status 0 Backup/restore not completed: ", 0) == 0;
    }));
    EXPECT_LT(Samples().size(), present);  // emptied first, cut off before all came back
    EXPECT_EQ(VaskTest::ReadBytes(Archive()), archiveBytes);
    // Whatever was unpacked into the upload folder must have been cleared away again, although the
    // run did not finish.
    EXPECT_EQ(listing(), uploadBefore);

    // The feature belongs to a connection, so after plugging in again the test first checks that a
    // new one was made.
    m_sim.Plug();
    Rescan();
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_NE(Features().GetFeature(kFeatureBackup), nullptr);
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // Bank, location and bytes of all three files match, including Bell, which was already missing
    // before the first attempt.
    EXPECT_EQ(Samples(), archived);
    EXPECT_EQ(VaskTest::ReadBytes(Archive()), archiveBytes);
}

// An update writes only what belongs to the instrument's backup partitions now: junk files,
// folders of partitions the backup does not cover and of banks that are gone are dropped.
TEST_F(BackupRun, AnUpdateDropsWhatDoesNotBelong)
{
    Part(kSampLib).flags[8] = true;  // matched by name: the kept copies are pruned, not refetched
    Part(kSampLib).flags[7] = false;
    Connect();
    Send("Tone", 2);
    Send("Bell", 3);
    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    std::vector<std::string> fresh = Entries(Archive());
    const auto tone = std::find_if(fresh.begin(), fresh.end(),
                                   [](const std::string& e) { return e.find("/Tone.") != std::string::npos; });
    ASSERT_NE(tone, fresh.end());
    // Keeps the trailing slash, so names can be appended directly without knowing what the bank is
    // called.
    const std::string bankFolder = tone->substr(0, tone->rfind('/') + 1);  // "Samp Lib/<bank>/"

    // Seven entries for the different reasons to be dropped: junk files inside a valid bank, a
    // file at the top, an unknown partition with a real bank name, an unknown bank in a real
    // partition, and a file directly in the partition's folder.
    const std::vector<std::string> strays = {
        bankFolder + "Thumbs.db", bankFolder + "._Tone.vsmp", bankFolder + ".DS_Store", "desktop.ini",
        "No Such Partition/" + bankFolder.substr(bankFolder.find('/') + 1) + "Old.vsmp",
        "Samp Lib/No Such Bank/Old.vsmp", "Samp Lib/Old.vsmp"};
    {
        // The archive's own entries are read into memory first, so the archive can then be written
        // over in place with the strays added.
        std::map<std::string, std::vector<uint8_t>> kept;
        RewriteArchive(Archive(), m_dir.Path() / "copy.zip",
                       [&kept](const std::string& name, std::vector<uint8_t>& bytes) { kept[name] = bytes; });
        wxFFileOutputStream file(wxString(Archive().string()));
        wxZipOutputStream zip(file, 0);
        for (const auto& [name, bytes] : kept) {
            auto* entry = new wxZipEntry(wxString::FromUTF8(name));
            entry->SetMethod(wxZIP_METHOD_STORE);
            zip.PutNextEntry(entry);
            zip.Write(bytes.data(), bytes.size());
        }
        for (const std::string& stray : strays) {
            auto* entry = new wxZipEntry(wxString::FromUTF8(stray));
            entry->SetMethod(wxZIP_METHOD_STORE);
            zip.PutNextEntry(entry);
            // Every stray gets the bytes of the real Tone file, so it cannot be dropped just for
            // being unreadable; its name or folder has to be the reason.
            zip.Write(kept[*tone].data(), kept[*tone].size());  // a readable instrument file
        }
        zip.Close();
    }
    // Makes sure the strays really went in; otherwise the comparison at the end would pass without
    // testing anything.
    ASSERT_EQ(Entries(Archive()).size(), fresh.size() + strays.size());

    Send("Gong", 4);
    m_prompt.AnswerFile(wxString(Archive().string()));
    m_prompt.m_answers.push_back(wxOK);
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    std::vector<std::string> updated = Entries(Archive());
    std::sort(updated.begin(), updated.end());
    // The expected result is the list from before the strays plus Gong, in the same bank folder as
    // Tone.
    fresh.push_back(bankFolder + "Gong.vsmp");
    std::sort(fresh.begin(), fresh.end());
    EXPECT_EQ(updated, fresh);
}

// Names from the instrument that hold separators or ".." give entries one folder deep in
// their bank, and nothing is written beside the backup folder.
TEST_F(BackupRun, InstrumentNamesNeverLeaveTheBackupFolder)
{
    Connect();
    // The names cover a bare parent folder, a climb with each kind of slash, a separator in the
    // middle and an absolute path.
    const std::vector<std::string> names = {"..", "../Up", "a/b", "..\\Back", "/Root"};
    ASSERT_NO_FATAL_FAILURE(SamplesNamed(names));
    const auto* backup = dynamic_cast<Kivo::FileManager::Feature::CBackup*>(Features().GetFeature(kFeatureBackup));
    ASSERT_NE(backup, nullptr);
    const std::filesystem::path outside =
        std::filesystem::path(backup->GetBackupFolder().utf8_string()).parent_path();
    // The folder beside is shared with other processes (whose temporary folders have random
    // names): only names this run could write count.
    const auto mine = [](const std::filesystem::path& path) {
        // The starts are what would remain of the names if their separators were followed, such as
        // "Up" from "../Up", together with the "Tone" names used for sending. The name "b" is what
        // "a/b" would leave.
        const std::string name = path.filename().string();
        for (const char* start : {"Up", "Back", "Root", "Tone"})
            if (name.rfind(start, 0) == 0)
                return true;
        return name.find(".vsmp") != std::string::npos || name == "b" || name.rfind("b.", 0) == 0;
    };
    // Compared before and after, since matching files from elsewhere may already lie in that
    // folder.
    std::set<std::filesystem::path> besideBefore;
    for (const auto& entry : std::filesystem::directory_iterator(outside))
        if (mine(entry.path()))
            besideBefore.insert(entry.path());

    m_prompt.AnswerFile(wxString(Archive().string()));
    ASSERT_EQ(Features().StartBackup(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> entries = Entries(Archive());
    // One entry for each name, and meta.xml.
    EXPECT_EQ(entries.size(), names.size() + 1) << ::testing::PrintToString(entries);
    for (const std::string& entry : entries) {
        if (entry == "meta.xml")
            continue;
        const std::filesystem::path path(entry);
        // Three parts, "Samp Lib", the bank and the file name: a separator inside an instrument's
        // name must not add a folder level.
        EXPECT_EQ(std::distance(path.begin(), path.end()), 3) << entry;
        EXPECT_EQ(*path.begin(), "Samp Lib") << entry;
        for (const auto& part : path)
            EXPECT_TRUE(part != ".." && part != "." && !part.empty()) << entry;
    }
    std::set<std::filesystem::path> besideAfter;
    for (const auto& entry : std::filesystem::directory_iterator(outside))
        if (mine(entry.path()))
            besideAfter.insert(entry.path());
    EXPECT_EQ(besideAfter, besideBefore);

    // The archive brings every one of them back to its place (named as the file was).
    const auto before = Samples();
    // Compared by place and bytes without the names, because a name with a "/" does not come back
    // as it was.
    const auto places = [this] {
        std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> out;
        for (const auto& [name, at] : Samples())
            out[{std::get<0>(at), std::get<1>(at)}] = std::get<2>(at);
        return out;
    };
    const auto placed = places();
    // Two of the five files are deleted, so the restore has something to bring back while three
    // stay on the instrument.
    for (const std::string& name : {std::string("../Up"), std::string("..")}) {
        const auto [bank, location, bytes] = before.at(name);
        ASSERT_EQ(m_pm->Delete({SFileLocation(kSampLib, int32_t(bank), int32_t(location))}), 0);
        ASSERT_TRUE(SettleUntilIdle());
    }
    ASSERT_EQ(Samples().size(), names.size() - 2);
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(places(), placed);
}

TEST_F(BackupRun, NamesThatBecomeTheSameFileNameAreAllKept)
{
    Connect();
    // "Pad/1" and "Pad_1" both become "Pad_1.vsmp" as file names.
    const std::vector<std::string> names = {"Pad/1", "Pad_1", "Pad 1"};
    SamplesNamed(names);
    if (HasFatalFailure())
        return;
    const auto before = Samples();
    ASSERT_EQ(before.size(), 3u);

    BackUpCompletely();
    if (HasFatalFailure())
        return;
    std::vector<std::string> entries = Entries(Archive());
    EXPECT_EQ(entries.size(), names.size() + 1) << ::testing::PrintToString(entries);
    // A set drops repeats, so equal sizes mean that no two entries share a name. With a shared
    // name, one file would overwrite the other on unpacking.
    std::set<std::string> distinct(entries.begin(), entries.end());
    EXPECT_EQ(distinct.size(), entries.size());

    // Each file comes back to its own place with its own bytes.
    for (const auto& [name, at] : before) {
        // The place is taken from the snapshot made before the backup, so the deletes do not
        // depend on the list that they change.
        const auto [bank, location, bytes] = at;
        ASSERT_EQ(m_pm->Delete({SFileLocation(kSampLib, int32_t(bank), int32_t(location))}), 0);
        ASSERT_TRUE(SettleUntilIdle());
    }
    ASSERT_TRUE(Samples().empty());
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    // Again compared by place: the file that was "Pad/1" cannot return under that name, but its
    // place and bytes must be right.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> placedBefore, placedAfter;
    for (const auto& [name, at] : before)
        placedBefore[{std::get<0>(at), std::get<1>(at)}] = std::get<2>(at);
    for (const auto& [name, at] : Samples())
        placedAfter[{std::get<0>(at), std::get<1>(at)}] = std::get<2>(at);
    EXPECT_EQ(placedAfter, placedBefore);
}

// A name with a colon, which no entry name may hold, is packed under a stand-in and comes
// back exactly: the archive restores the instrument as it was, names included, and an
// instrument that has the file already is up to date.
TEST_F(BackupRun, NamesWithAColonAreBackedUpAndRestoredUnderTheirNames)
{
    Connect();
    const std::vector<std::string> names = {"Pad:1", "Pad_1", "a:b:c"};
    SamplesNamed(names);
    if (HasFatalFailure())
        return;
    const auto before = Samples();
    ASSERT_EQ(before.size(), names.size());

    BackUpCompletely();
    if (HasFatalFailure())
        return;
    std::vector<std::string> entries = Entries(Archive());
    std::sort(entries.begin(), entries.end());
    // The colon becomes the full-width colon U+FF1A, once for each occurrence, as "a:b:c" shows.
    // The list is in byte order, where "_" comes before any character beyond ASCII.
    EXPECT_EQ(entries, (std::vector<std::string>{"Samp Lib/Library/Pad_1.vsmp", "Samp Lib/Library/Pad\uFF1A1.vsmp",
                                                 "Samp Lib/Library/a\uFF1Ab\uFF1Ac.vsmp", "meta.xml"}));
    for (const std::string& entry : entries)
        EXPECT_TRUE(Kivo::Zip::IsSafeEntryName(wxString::FromUTF8(entry))) << entry;

    const std::string ending = UnchangedRestoreEnding();
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> again = Statuses();
    EXPECT_NE(std::find(again.begin(), again.end(), ending), again.end()) << ::testing::PrintToString(again);
    EXPECT_EQ(Samples(), before);

    // Gone from the instrument, each comes back under its own name to its own place.
    for (const std::string& name : {std::string("Pad:1"), std::string("a:b:c")}) {
        const auto [bank, location, bytes] = before.at(name);
        ASSERT_EQ(m_pm->Delete({SFileLocation(kSampLib, int32_t(bank), int32_t(location))}), 0);
        ASSERT_TRUE(SettleUntilIdle());
    }
    // Only "Pad_1" is left, the one name without a colon.
    ASSERT_EQ(Samples().size(), 1u);
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(Samples(), before);
}

// Names no entry name may hold as they are (".", "..", a backslash, a colon) are backed up and
// restored under their own names, and the restore says it completed as usual.
TEST_F(BackupRun, NamesNoEntryMayHoldComeBackUnderTheirOwnNames)
{
    Connect();
    const struct {
        std::string name;
        // The extension is what turns "." and ".." into ordinary file names, "..vsmp" and
        // "...vsmp". Backslash and colon become their full-width forms U+FF3C and U+FF1A, and the
        // tab becomes the visible symbol U+2409. "Pad 1" needs no change.
        std::string entry;  // below "Samp Lib/Library/"
    } cases[] = {
        {".", "..vsmp"},
        {"..", "...vsmp"},
        {"a\\b", "a\uFF3Cb.vsmp"},
        {"a:b", "a\uFF1Ab.vsmp"},
        {"tab\there", "tab\u2409here.vsmp"},
        {"Pad 1", "Pad 1.vsmp"},
    };
    // Starts with the one entry that is no sample; the names from the table are added below, and
    // both lists are sorted before they are compared.
    std::vector<std::string> names, expected = {"meta.xml"};
    for (const auto& c : cases) {
        names.push_back(c.name);
        expected.push_back("Samp Lib/Library/" + c.entry);
    }
    SamplesNamed(names);
    if (HasFatalFailure())
        return;
    const auto before = Samples();
    ASSERT_EQ(before.size(), names.size());

    BackUpCompletely();
    if (HasFatalFailure())
        return;
    std::vector<std::string> entries = Entries(Archive());
    std::sort(entries.begin(), entries.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
    for (const std::string& entry : entries)
        EXPECT_TRUE(Kivo::Zip::IsSafeEntryName(wxString::FromUTF8(entry))) << entry;

    for (const auto& [name, at] : before) {
        const auto [bank, location, bytes] = at;
        ASSERT_EQ(m_pm->Delete({SFileLocation(kSampLib, int32_t(bank), int32_t(location))}), 0);
        ASSERT_TRUE(SettleUntilIdle());
    }
    // With the partition empty, every file has to come out of the archive, so each name is rebuilt
    // from its entry and none is merely matched.
    ASSERT_TRUE(Samples().empty());
    Statuses();
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> statuses = Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Restore completed successfully."), statuses.end())
        << ::testing::PrintToString(statuses);
    EXPECT_EQ(Samples(), before);
}

// A "/", which no file name may hold, cannot come back: the restore says which name changed.
TEST_F(BackupRun, ARestoreSaysWhichNamesCouldNotComeBack)
{
    Connect();
    // "Pad" is the control: it must come back unchanged and must not be mentioned among the
    // changed names.
    SamplesNamed({"a/b", "Pad"});
    if (HasFatalFailure())
        return;
    const auto before = Samples();
    ASSERT_EQ(before.size(), 2u);
    BackUpCompletely();
    if (HasFatalFailure())
        return;
    for (const auto& [name, at] : before) {
        const auto [bank, location, bytes] = at;
        ASSERT_EQ(m_pm->Delete({SFileLocation(kSampLib, int32_t(bank), int32_t(location))}), 0);
        ASSERT_TRUE(SettleUntilIdle());
    }
    Statuses();
    ASSERT_EQ(Features().StartRestore(wxString(Archive().string())), 0);
    ASSERT_TRUE(SettleUntilIdle());
    const std::vector<std::string> statuses = Statuses();
    // The whole line is compared, so a further name in the list would fail the test as well.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                        "Restore completed, with names changed: \"a/b\" is now \"a_b\"."),
              statuses.end())
        << ::testing::PrintToString(statuses);
    const auto after = Samples();
    ASSERT_EQ(after.count("a_b"), 1u);
    // The file is found under its new name, and its bytes are those of the original.
    EXPECT_EQ(std::get<2>(after.at("a_b")), std::get<2>(before.at("a/b")));
    EXPECT_EQ(after.at("Pad"), before.at("Pad"));
}

// A good backup restored or updated with too little room for its unpacking is not called
// damaged: the status and the box name the folder, what is needed and what is free.
TEST_F(BackupRun, TooLittleRoomToUnpackIsNoDamagedArchive)
{
    Connect();
    SamplesNamed({"Pad"});
    if (HasFatalFailure())
        return;
    BackUpCompletely();
    if (HasFatalFailure())
        return;
    const auto* backup = dynamic_cast<Kivo::FileManager::Feature::CBackup*>(Features().GetFeature(kFeatureBackup));
    ASSERT_NE(backup, nullptr);
    // The amount needed depends on the archive and is not fixed here; the test checks the text up
    // to it and the ending after it.
    const std::string lacks = "Not enough space in " + backup->GetBackupFolder().utf8_string() + " to unpack \"" +
                              Archive().filename().string() + "\": it needs ";
    const std::string free = ", 1.0 KiB is free";
    // Installed only after the backup is complete, so the small amount of free space limits just
    // the unpacking. 1024 bytes is what the message shows as 1.0 KiB.
    VaskTest::CFixedFreeSpace space(1024);
    Kivo::TScopedService<Kivo::FileSystem::IFreeSpace> guard(space);
    const struct {
        const char* what;
        std::string failed;  // the status's start
        // Both ways of starting unpack an existing archive. Their return codes are not checked, as
        // the outcome is read from the statuses.
        std::function<int32_t()> start;
    } cases[] = {
        {"restore", "Restore failed: ", [&] { return Features().StartRestore(wxString(Archive().string())); }},
        {"update", "Backup failed: ",
         [&] {
             m_prompt.AnswerFile(wxString(Archive().string()));
             m_prompt.m_answers.push_back(wxOK);  // update the archive
             return Features().StartBackup();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Statuses();
        c.start();
        ASSERT_TRUE(SettleUntilIdle());
        const std::vector<std::string> statuses = Statuses();
        const auto line = std::find_if(statuses.begin(), statuses.end(), [&](const std::string& s) {
            // The line must begin with the failure and the folder and end with the free space. The
            // length is compared first, because the subtraction is unsigned and would wrap for a
            // line shorter than the ending.
            return s.rfind(c.failed + lacks, 0) == 0 && s.size() > free.size() &&
                   s.compare(s.size() - free.size(), free.size(), free) == 0;
        });
        EXPECT_NE(line, statuses.end()) << ::testing::PrintToString(statuses);
        // Checked on every line, since an earlier status must not blame the archive either.
        for (const std::string& s : statuses)
            EXPECT_EQ(s.find("damaged"), std::string::npos) << s;
    }
}

// Without the bit the entry points answer 18 and no feature is made.
TEST_F(BackupRun, MaskWithoutTheBitMakesNothing)
{
    // The instrument connects normally; the mask alone decides that no backup feature is made.
    Connect(0);
    EXPECT_EQ(Features().GetFeature(kFeatureBackup), nullptr);
    EXPECT_EQ(Features().StartBackup(), 18);
    EXPECT_EQ(Features().Restore(), 18);
    EXPECT_EQ(Features().StartRestore("x.vbackup"), 18);
    // The chooser must not have been opened: the missing feature is noticed before the user is
    // asked for a file.
    EXPECT_TRUE(m_prompt.m_fileRequests.empty());
}

}  // namespace
