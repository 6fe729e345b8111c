/*
 * Asks the engine about the fixture index, the local data folder and a fake instrument, and moves
 * files between them. SetUp writes the index before the engine starts. The tests that need files
 * or an instrument then call SetManager, because the data folder and the partitions come from the
 * manager. The status list ties the parts together: reading it compares its entries with the files
 * of the fake partitions, so a test changes a partition first and then reads the status.
 */
#include <gtest/gtest.h>

#include "kivo/app/Services.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/support/FakeLibraryManager.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tumo/NameHash.h"

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::SoundLibrary::CSoundLibrary;
using Kivo::SoundLibrary::SDownloadStatus;

namespace VaskTest {
namespace {

const char* kStringsUrl = "https://lib.test/samples/Strings_A.vsmp";
const char* kUprightUrl = "https://lib.test/pianos/Bright_Upright_5.3.vpno";

// A model whose partition 0 is "Piano" and 1 "Samp Lib".
class CPianoSampleModel : public Kivo::Product::IPartitionList {
public:
    // The members below are already constructed when this body runs, so the guard is in place
    // before the product is chosen. The partition list goes to the product only after
    // SetCurrentProduct returned 0, as GetProduct is used without a further check.
    CPianoSampleModel()
    {
        Kivo::Product::SCaps caps;
        caps.m_modelId = 40;
        caps.m_osVersion = Kivo::Product::kOpenVersion;
        caps.m_build = Kivo::Product::kOpenVersion;
        caps.m_ftVersion = 10;
        caps.m_keyboardVariant = 1;
        if (m_factory.SetCurrentProduct(caps) == 0)
            m_factory.GetProduct()->OnPartitionList(*this);
    }
    int32_t GetPartitionCount() const override { return 2; }
    wxString GetPartitionName(int32_t index) const override { return index == 0 ? "Piano" : "Samp Lib"; }
    void SetPostInfoHook(int32_t, Kivo::Product::IPostInfoHook*) const override {}

    Kivo::Product::CProductFactory m_factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_guard{m_factory};
};

// An instrument file with a name in its metadata.
void WriteInstrumentFile(const std::filesystem::path& path, const char* name, const char* tag, size_t size = 3000)
{
    std::vector<unsigned char> payload(size);
    // Fills the payload with a pattern that changes from byte to byte and repeats after 256 of
    // them: index 0 gives 5, index 1 gives 18, and index 20 gives 265, cut to 9.
    for (size_t i = 0; i < size; ++i)
        payload[i] = static_cast<unsigned char>(i * 13 + 5);
    // The name stored in the header is independent of the file name in the path, and the
    // dropped-file test gives the two different values.
    Kivo::FileStream::CMetaData meta(1, 2, name, -1, int32_t(size), Kivo::FileStream::CTag(tag), 0, 300, 3);
    Kivo::FileStream::DUZOFileOutputStream out(wxString::FromUTF8(path.string()), &meta, 1);
    out.Write(payload.data(), payload.size());
    out.Close();
}

// Makes a record for a fake partition, without any content on disk. Only the partition, location,
// name and tag vary.
CFile InstrumentFile(int32_t partition, int32_t location, const char* name, const char* tag)
{
    return CFile(SFileLocation(partition, 0, location), name, 0x1234, 1000, Kivo::FileStream::CTag(tag), 0, 0, 300,
                 1, 0);
}

class SoundLibraryQueries : public CLibraryTest {
protected:
    void SetUp() override
    {
        // Must come before MakeEngine, which returns with the index already loaded.
        WriteText(IndexPath(), ReadText(DataDir() / "index.xml"));
        m_engine = MakeEngine();
        // The order gives Piano index 0 and Samp Lib index 1, the same as in the product model.
        m_manager.AddPartition("Piano");
        m_manager.AddPartition("Samp Lib");
        m_data = m_dir / "cache" / "Data";
        std::filesystem::create_directories(m_data);
    }
    // Destroys the engine while the members of derived fixtures still exist. Without it the server
    // and status bar of SoundLibraryCacheHandOver would go first, since derived members are
    // destroyed before those of the base.
    void TearDown() override { m_engine.reset(); }
    int32_t StatusOf(const wxString& url)
    {
        std::vector<SDownloadStatus> list;
        // Reading the list also refreshes it from the instrument, so the result reflects the
        // partitions as they are at this call.
        m_engine->GetStatusList(list);
        for (const auto& entry : list)
            if (entry.url == url)
                return entry.status;
        // A value of this helper, not of the engine: the address is not in the list.
        return -100;
    }

    CPianoSampleModel m_model;
    CFakeManager m_manager{wxString::FromUTF8((m_dir / "cache").string())};
    std::filesystem::path m_data;
    std::unique_ptr<CSoundLibrary> m_engine;
};

TEST(SoundLibraryNames, FileNameFromUrl)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://h/p/Bright_Upright.vpno", "Bright Upright.vpno"},
        {"https://h/p/Strings_A.vsmp", "Strings_A.vsmp"},
        {"https://h/p/folder/", "folder"},
        {"plain_name.vpno", "plain name.vpno"},
        {"", ""},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(name, CSoundLibrary::FileNameFromUrl(url)) << url;
}

TEST(SoundLibraryNames, ItemSupportComparesTheFirstCharacterOnly)
{
    // The item version "5.1" counts as 5, so it fits the first entry with its devices 12 and 14.
    // It does not fit version 51, which is why device 99 is refused. An item without a version
    // fits no entry.
    const std::vector<Kivo::SoundLibrary::SSupportedDevice> devices = {{"sample", 5, {12, 14}},
                                                                       {"sample", 51, {99}}};
    EXPECT_TRUE(CSoundLibrary::IsItemSupported(12, "sample", "5.1", devices));
    EXPECT_FALSE(CSoundLibrary::IsItemSupported(99, "sample", "5.1", devices));
    EXPECT_FALSE(CSoundLibrary::IsItemSupported(12, "piano", "5.1", devices));
    EXPECT_FALSE(CSoundLibrary::IsItemSupported(13, "sample", "5.1", devices));
    EXPECT_FALSE(CSoundLibrary::IsItemSupported(12, "sample", "", devices));
}

TEST_F(SoundLibraryQueries, PartitionIndexByKindOrDroppedExtension)
{
    // An extension that goes on after vsmp still leads to the sample partition.
    EXPECT_EQ(1, CSoundLibrary::GetPartitionIndex(&m_manager, "Strings.vsmp4"));
    EXPECT_EQ(1, CSoundLibrary::GetPartitionIndex(&m_manager, "Strings.vsmp"));
    EXPECT_EQ(0, CSoundLibrary::GetPartitionIndex(&m_manager, "Grand.vpno"));
    EXPECT_EQ(-1, CSoundLibrary::GetPartitionIndex(&m_manager, "Song.vnever"));
    EXPECT_EQ(-1, CSoundLibrary::GetPartitionIndex(nullptr, "Strings.vsmp"));
    // An unavailable manager is answered like a null one.
    m_manager.available = false;
    EXPECT_EQ(-1, CSoundLibrary::GetPartitionIndex(&m_manager, "Strings.vsmp"));
}

TEST_F(SoundLibraryQueries, BanksItemsAndSizes)
{
    // GetBanks appends: the entry already there stays at index 0 and the two sample banks follow
    // it.
    std::vector<Kivo::SoundLibrary::SBankEntry> banks{{"before", 0}};
    m_engine->GetBanks("sample", banks);
    ASSERT_EQ(3u, banks.size());
    EXPECT_EQ("Strings", banks[1].name);
    EXPECT_EQ(3, banks[1].category);
    EXPECT_EQ(0x00010004, banks[2].category);

    auto names = [](const std::vector<Kivo::SoundLibrary::SItem>& items) {
        std::vector<std::string> out;
        for (const auto& item : items)
            out.push_back(item.name.utf8_string());
        return out;
    };
    // GetItems, by contrast, replaces the content, so this entry must be gone after the first
    // call.
    std::vector<Kivo::SoundLibrary::SItem> items{{"stale", "", "1", {}}};
    // The lower half is all ones, which is -1 as a signed 16-bit number and matches every bank.
    const int32_t anyBank = 0xFFFF;  // x = -1
    // Device -2 lists the items without regard to device support. Device 12 below loses "Strings A
    // Old" and "Horn".
    m_engine->GetItems(-2, "sample", anyBank, items);
    EXPECT_EQ((std::vector<std::string>{"Strings A Old", "Strings A", "Choir", "Horn"}), names(items));
    m_engine->GetItems(12, "sample", anyBank, items);
    EXPECT_EQ((std::vector<std::string>{"Strings A", "Choir"}), names(items));
    // Horn is the item in this bank and device 12 does not support it, so the list is emptied
    // rather than left with the earlier result.
    m_engine->GetItems(12, "sample", 0x00010004, items);
    EXPECT_TRUE(items.empty());
    m_engine->GetItems(-2, "sample", 0x00010004, items);
    EXPECT_EQ((std::vector<std::string>{"Horn"}), names(items));

    EXPECT_EQ(-1, m_engine->GetFileSize("https://lib.test/unknown.vsmp"));
    EXPECT_EQ(2048, m_engine->GetFileSize(kStringsUrl));
    // The sum of the five files is 2149033984 bytes. The cast must stay on the first factor,
    // because 2097153 * 1024 is 2147484672 and overflows a 32-bit int before it could be widened.
    EXPECT_EQ(1536000 + 10240 + 2048 + int64_t(2097153) * 1024 + 1024, m_engine->GetTotalIndexSize());
    EXPECT_EQ(kStringsUrl, m_engine->GetFileUrl("Strings_A.vsmp"));
    // The extension may be left out of the file name.
    EXPECT_EQ(kStringsUrl, m_engine->GetFileUrl("Strings_A"));
    EXPECT_EQ("", m_engine->GetFileUrl("Nothing"));

    auto found = m_engine->FindItemByFileName("Strings_A", 0, 1);
    ASSERT_TRUE(found);
    // The result holds both items of the instrument, not just the one whose file matched.
    EXPECT_EQ(2u, found->items.size());
    // The second argument tells whether the name carries its extension: "Strings_A.vsmp" is found
    // with 1 and not with 0. The third separates the kinds, as "Upright" is found under 0 and not
    // under 1.
    EXPECT_TRUE(m_engine->FindItemByFileName("Strings_A.vsmp", 1, 1));
    EXPECT_FALSE(m_engine->FindItemByFileName("Strings_A.vsmp", 0, 1));
    EXPECT_TRUE(m_engine->FindItemByFileName("Upright", 0, 0));
    EXPECT_FALSE(m_engine->FindItemByFileName("Upright", 0, 1));
}

TEST_F(SoundLibraryQueries, ResolveSoundNameCodes)
{
    auto& names = Kivo::FileManager::Util::CSniffedNames::Get();
    // Added to the registry only, so these two sounds have a name but no index record.
    names.AddName(1, "Lost Pad");
    names.AddName(1, wxString::FromUTF8("Flûte"));
    // The codes seen here: 0 is an index sound the device supports, 3 an index sound it does not
    // support, 2 a name known only from the registry, and 1 a hash nobody knows. With code 0 the
    // resolved name may be a newer version than the one asked for, while 2 and 3 give back the
    // name as asked.
    const struct {
        const char* name;
        int32_t device;
        int32_t code;
        const char* resolved;
    } cases[] = {
        {"Strings_A", 12, 0, "Strings_A"},
        {"Strings_A", 99, 3, "Strings_A"},
        {"Lost Pad", 12, 2, "Lost Pad"},
        {"Bright Upright 5.1", 40, 0, "Bright Upright 5.3"},  // found by its base name
        {"Bright Upright 5.1", 12, 3, "Bright Upright 5.1"},
        {"Flûte", 12, 2, "Flûte"},  // hashed over its Windows-1252 bytes
    };
    for (const auto& c : cases) {
        // Shows that the output is overwritten in each case.
        wxString name = "stale";
        const wxString given = wxString::FromUTF8(c.name);
        EXPECT_EQ(c.code, m_engine->IdentifySoundByName(name, given, c.device)) << c.name;
        EXPECT_EQ(wxString::FromUTF8(c.resolved), name) << c.name;
        int32_t hash = 0;
        const auto givenHash = int32_t(Tumo::HashName(given.ToStdWstring()));
        // The same question asked by hash must give the same code as by name.
        EXPECT_EQ(c.code, m_engine->IdentifySound(&hash, givenHash, c.device, name)) << c.name;
        // Only code 0 may change the hash. For "Bright Upright 5.1" on device 40 it becomes the
        // hash of "Bright Upright 5.3"; in the other cases the given hash comes back.
        EXPECT_EQ(c.code == 0 ? int32_t(Tumo::HashName(name.ToStdWstring())) : givenHash, hash) << c.name;
    }
    wxString name = "stale";
    // An unknown hash clears the name, so a caller cannot show a leftover one, while the hash
    // itself is handed back unchanged below.
    EXPECT_EQ(1, m_engine->ResolveSoundName(name, 0x1234567, 12));
    EXPECT_EQ("", name);
    int32_t hash = 0;
    EXPECT_EQ(1, m_engine->IdentifySoundHash(&hash, 0x1234567, 12));
    EXPECT_EQ(0x1234567, hash);
}

TEST_F(SoundLibraryQueries, DataFolderQueries)
{
    // The data folder is taken from the manager, so the queries below depend on this call.
    m_engine->SetManager(&m_manager);
    WriteText(m_data / "Strings.vsmp", "12345");
    // A companion file whose name starts with "._" must not be taken for the sound itself.
    WriteText(m_data / "._Strings.vsmp", "junk");
    EXPECT_EQ("file://Strings.vsmp", m_engine->FindLocalFileUrl("Strings"));
    EXPECT_EQ("file://Strings.vsmp", m_engine->FindLocalFileUrl("Strings.vsmp"));
    // GetFileUrl falls back to the data folder when the index has no such file.
    EXPECT_EQ("file://Strings.vsmp", m_engine->GetFileUrl("Strings"));
    EXPECT_EQ("", m_engine->FindLocalFileUrl("Brass"));
    EXPECT_TRUE(m_engine->IsDownloaded("https://elsewhere/Strings.vsmp"));
    // The index does not know this address, so the size is that of the local file, the five bytes
    // written above.
    EXPECT_EQ(5, m_engine->GetFileSize("https://elsewhere/Strings.vsmp"));
    EXPECT_FALSE(m_engine->IsDownloaded(kStringsUrl));
    // The last part would lead to the parent folder, which exists but is no downloaded file.
    EXPECT_FALSE(m_engine->IsDownloaded("https://elsewhere/.."));
    // The data path of an address and of its file name is the same file.
    const wxString path = wxString::FromUTF8((m_data / "Strings.vsmp").string());
    EXPECT_EQ(path, m_engine->GetDataPath("https://elsewhere/Strings.vsmp"));
    EXPECT_EQ(path, m_engine->GetDataPath("Strings.vsmp"));
    EXPECT_EQ(wxString::FromUTF8((m_data / "Bright Upright.vpno").string()),
              m_engine->GetDataPath("https://lib.test/Bright_Upright.vpno"));
}

TEST_F(SoundLibraryQueries, InstrumentQueriesAndStatusRefresh)
{
    m_engine->SetManager(&m_manager);
    m_manager.partitions[1]->AddFile(InstrumentFile(1, 0, "Strings_A", "vsmp"));
    m_manager.partitions[0]->AddFile(InstrumentFile(0, 0, "Bright Upright 5.1", "vpno"));
    EXPECT_TRUE(m_engine->IsOnInstrument(kStringsUrl));
    EXPECT_FALSE(m_engine->IsOnInstrument("https://lib.test/Horn.vsmp"));
    // The instrument holds version 5.1, so 5.3 counts as an update and 5.0 below does not.
    EXPECT_TRUE(m_engine->IsUpdateAvailable(kUprightUrl));
    EXPECT_FALSE(m_engine->IsUpdateAvailable("https://lib.test/Bright_Upright_5.0.vpno"));

    // An entry with the instrument follows its transfer flag and progress.
    CFile transferring = InstrumentFile(1, 1, "Horn", "vsmp");
    // Transfer flag 3 turns the listed status 4 into 6, and a progress of 50 percent of the
    // entry's 1024 bytes gives 512. The size comes from the entry, not from the instrument's
    // record, which says 1000.
    transferring.SetTransferFlag(3);
    transferring.SetProgress(50);
    m_manager.partitions[1]->AddFile(transferring);
    m_engine->ReplaceStatusEntry({"https://lib.test/samples/Horn.vsmp", "Horn", "", "", 4, 1024, 0});
    // No partition holds this file, so the refresh moves the entry from 5 to 8.
    m_engine->ReplaceStatusEntry({"https://lib.test/gone.vsmp", "Gone", "", "", 5, 10, 0});
    std::vector<SDownloadStatus> list;
    m_engine->GetStatusList(list);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(6, list[0].status);
    EXPECT_EQ(512, list[0].bytesDone);
    EXPECT_EQ(8, list[1].status);
}

TEST_F(SoundLibraryQueries, TransferAndReplaceOnTheInstrument)
{
    m_engine->SetManager(&m_manager);
    SFileLocation none;
    // The file is not in the data folder yet, so the transfer is refused and no entry is listed.
    EXPECT_FALSE(m_engine->TransferToInstrument(kStringsUrl, none));
    EXPECT_EQ(-100, StatusOf(kStringsUrl));
    WriteText(m_data / "Strings_A.vsmp", "sound");
    SFileLocation location;
    // A result of 2 counts as success, while 11 below counts as failure.
    m_manager.downloadResult = 2;
    EXPECT_TRUE(m_engine->TransferToInstrument(kStringsUrl, location));
    // The engine fills in the partition it chose and leaves the other two parts at -1.
    EXPECT_EQ(SFileLocation(1, -1, -1), location);
    ASSERT_EQ(1u, m_manager.downloads.size());
    EXPECT_EQ(3, m_manager.downloads[0].flags);
    EXPECT_EQ(wxString::FromUTF8((m_data / "Strings_A.vsmp").string()), m_manager.downloads[0].paths[0]);
    // The instrument reports the file queued.
    CFile queued = InstrumentFile(1, 0, "Strings_A", "vsmp");
    // Flag 1 reads as waiting and leaves the status at 4, where flag 3 in the test above gave 6.
    queued.SetTransferFlag(1);
    m_manager.partitions[1]->AddFile(queued);
    EXPECT_EQ(4, StatusOf(kStringsUrl));
    m_manager.downloadResult = 11;
    EXPECT_FALSE(m_engine->TransferToInstrument(kStringsUrl, location));

    // Empties the list, so that the -100 below proves the refused replacement added nothing.
    m_engine->ClearStatus(0);
    EXPECT_FALSE(m_engine->ReplaceOnInstrument(SFileLocation(1, 0, 3), kStringsUrl));
    EXPECT_EQ(-100, StatusOf(kStringsUrl));
    // Replacing depends on this feature of the manager. With it on, the exact location is passed
    // through.
    m_manager.replaceFeature = true;
    EXPECT_TRUE(m_engine->ReplaceOnInstrument(SFileLocation(1, 0, 3), kStringsUrl));
    ASSERT_EQ(1u, m_manager.replaced.size());
    EXPECT_EQ(SFileLocation(1, 0, 3), m_manager.replaced[0].first);
    EXPECT_EQ(4, StatusOf(kStringsUrl));
}

TEST_F(SoundLibraryQueries, DroppedFiles)
{
    m_engine->SetManager(&m_manager);
    m_manager.available = true;
    std::filesystem::create_directories(m_dir / "drop");
    // The header name differs from the file name to show which one becomes the title: the list
    // must say "Warm Pad".
    WriteInstrumentFile(m_dir / "drop" / "Warm Pad.vsmp", "Header Name", "vsmp");
    WriteText(m_dir / "drop" / "Song.vxyz", "song");
    // The content is no instrument file, so title, type and bank can only come from the index,
    // through the file name.
    WriteText(m_dir / "drop" / "Strings_A.vsmp", "named like a library file");
    // Only partition 0 takes the extension vxyz. The dropped song is therefore listed under the
    // partition name "Piano", although the index does not know it.
    m_manager.accepts = [](int32_t p, const wxString& ext) { return p == 0 && ext == "vxyz"; };
    m_manager.pending.Add(wxString::FromUTF8((m_dir / "drop" / "Warm Pad.vsmp").string()));
    m_manager.pending.Add(wxString::FromUTF8((m_dir / "drop" / "Song.vxyz").string()));
    m_manager.pending.Add(wxString::FromUTF8((m_dir / "drop" / "Strings_A.vsmp").string()));
    EXPECT_EQ(3, m_engine->ImportDroppedFiles());
    // The import takes the files out of the pending collection, so a second call would not list
    // them again.
    EXPECT_EQ(0u, m_manager.pending.Size());

    std::vector<SDownloadStatus> raw;
    m_engine->GetStatusList(raw);
    ASSERT_EQ(3u, raw.size());
    // A dropped file has no web address, so the prefix and its file name serve as its key in the
    // list.
    EXPECT_EQ(wxString(Kivo::SoundLibrary::kDroppedPrefix) + "Warm Pad.vsmp", raw[0].url);
    EXPECT_EQ("Warm Pad", raw[0].title);
    EXPECT_EQ("", raw[0].libraryType);
    EXPECT_EQ("", raw[0].bankName);
    EXPECT_EQ("Piano", raw[1].libraryType);
    EXPECT_EQ(4, raw[1].size);
    EXPECT_EQ("Strings A", raw[2].title);
    EXPECT_EQ("sample", raw[2].libraryType);
    EXPECT_EQ("Strings", raw[2].bankName);
    EXPECT_EQ(0, CSoundLibrary::GetPartitionIndex(&m_manager, "Other.vxyz"));
}

// Every operation that needs the protocol manager answers its clean value without one.
TEST_F(SoundLibraryQueries, WithoutAManager)
{
    // The file does exist on disk, so the negative answers below come from the absent manager and
    // not from an absent file.
    WriteText(m_data / "Strings_A.vsmp", "sound");
    SFileLocation location;
    // The index still answers without a manager: the full address gives 2048, while the same file
    // name under another host gives -1, because the size is looked up by address and the data
    // folder is out of reach.
    const struct {
        const char* name;
        std::function<bool()> clean;
    } cases[] = {
        {"data folder", [&] { return m_engine->GetDataFolder().empty(); }},
        {"IsDownloaded", [&] { return !m_engine->IsDownloaded(kStringsUrl); }},
        {"GetFileSize index", [&] { return m_engine->GetFileSize(kStringsUrl) == 2048; }},
        {"GetFileSize other", [&] { return m_engine->GetFileSize("https://x/Strings_A.vsmp") == -1; }},
        {"FindLocalFileUrl", [&] { return m_engine->FindLocalFileUrl("Strings_A").empty(); }},
        {"FindOnInstrument", [&] { return m_engine->FindOnInstrument(kStringsUrl) == nullptr; }},
        {"IsOnInstrument", [&] { return !m_engine->IsOnInstrument(kStringsUrl); }},
        {"IsUpdateAvailable", [&] { return !m_engine->IsUpdateAvailable(kUprightUrl); }},
        {"TransferToInstrument", [&] { return !m_engine->TransferToInstrument(kStringsUrl, location); }},
        {"ReplaceOnInstrument", [&] { return !m_engine->ReplaceOnInstrument(location, kStringsUrl); }},
        {"ImportDroppedFiles", [&] { return m_engine->ImportDroppedFiles() == 0; }},
        {"GetPartitionIndex", [&] { return CSoundLibrary::GetPartitionIndex(nullptr, "a.vpno") == -1; }},
        {"AddToLocalCache", [&] { return m_engine->AddToLocalCache("/nowhere/a.vsmp") != 0; }},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.clean()) << c.name;
    // Nothing was queued with the instrument.
    std::vector<SDownloadStatus> list;
    // Also shows that the refused transfer and replacement left no entry behind.
    m_engine->GetStatusList(list);
    EXPECT_TRUE(list.empty());

    // A dropped file is listed without a partition.
    Kivo::FileManager::CLocalFileCollection dropped;
    dropped.Add(wxString::FromUTF8((m_data / "Strings_A.vsmp").string()));
    // Takes the collection directly instead of asking the manager for pending files, and the type
    // again comes from the index through the file name.
    m_engine->AddDroppedFiles(dropped);
    m_engine->GetStatusList(list);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("sample", list[0].libraryType);
}

class SoundLibraryCacheHandOver : public SoundLibraryQueries {
protected:
    CLocalHttpServer m_server;
    CRecordingStatusBar m_statusBar;
};

TEST_F(SoundLibraryCacheHandOver, DownloadEndsInTheCache)
{
    m_engine->SetManager(&m_manager);
    m_engine->SetStatusBarDispatcher(&m_statusBar);
    WriteInstrumentFile(m_dir / "Pad.vsmp", "Pad", "vsmp");
    m_server.SetRoute("/Pad.vsmp", Answer(200, ReadText(m_dir / "Pad.vsmp")));
    // The worker calls this listener directly, so no RunPosted is needed. It lives on the stack,
    // so each queued download must be waited for before the test returns.
    CRecordingListener listener;
    m_engine->QueueDownloadToTempFolder(m_server.Url("/Pad.vsmp"), &listener, 1);
    WaitIdle(*m_engine);
    EXPECT_EQ(3, StatusOf(m_server.Url("/Pad.vsmp")));
    // The file has moved on from the temp folder, which must be empty afterwards, to the data
    // folder with its bytes unchanged.
    EXPECT_EQ(ReadText(m_dir / "Pad.vsmp"), ReadText(m_data / "Pad.vsmp"));
    EXPECT_TRUE(std::filesystem::is_empty(TempFolder()));
    EXPECT_TRUE(m_engine->IsDownloaded(m_server.Url("/Pad.vsmp")));
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"", false}, {m_server.Url("/Pad.vsmp"), false}}),
              listener.Calls());

    std::string corrupt = ReadText(m_dir / "Pad.vsmp");
    // XOR with a non-zero value is certain to change the byte. The length stays the same, so only
    // a check of the content can notice the damage.
    corrupt[corrupt.size() - 3] ^= 0x5A;
    m_server.SetRoute("/Bad.vsmp", Answer(200, corrupt));
    m_engine->QueueDownloadToTempFolder(m_server.Url("/Bad.vsmp"), &listener, 1);
    WaitIdle(*m_engine);
    // A corrupt download ends with status 2 instead of 3, its temp file is removed and the status
    // bar gets the text marked as an error.
    EXPECT_EQ(2, StatusOf(m_server.Url("/Bad.vsmp")));
    EXPECT_TRUE(m_statusBar.Has("Error: Bad.vsmp is corrupt", true));
    EXPECT_TRUE(std::filesystem::is_empty(TempFolder()));
    // The listener also holds the calls of the first download, so only the last one is compared.
    EXPECT_EQ((std::pair<std::string, bool>{m_server.Url("/Bad.vsmp"), true}), listener.Calls().back());
}

}  // namespace
}  // namespace VaskTest
