// The sound library over the protocol manager, the real file manager and client against
// the simulated instrument on the simulated USB bus: what it asks of the instrument, a
// library file sent to it, and the replace feature.
#include "kivo/protocolmanager/library/LibraryManagerAdapter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/protocolmanager/Feature.h"
#include "kivo/soundlibrary/PostedTasks.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/QuietFeature.h"

namespace {

using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::ProtocolManager::CLibraryManagerAdapter;
using Kivo::SoundLibrary::CSoundLibrary;

constexpr const char* kLibraryUrl = "http://127.0.0.1:1/library/";

// A one-tone sample file as the simulated model's "Samp Lib" partition takes it.
void WriteSampleFile(const std::filesystem::path& path)
{
    CodecTest::SStrokeInput tone;
    tone.samples = CodecTest::Sine(4000, 1, 16, 37.0, 0.4);
    const std::vector<uint8_t> payload = CodecTest::EncodeStrokes(CodecTest::kF1, {tone}).bytes;
    Kivo::FileStream::CMetaData meta(0, 0, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 0,
                                     0);
    Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
    out.Write(payload.data(), payload.size());
    out.Close();
}

// A replace feature that notes what it is handed.
class CNotingReplace : public VaskTest::TQuietFeature<Kivo::FileManager::Feature::IReplaceFeature> {
public:
    void OnCancel() override {}
    void OnError(const Kivo::ProtocolManager::SQueueError&) override {}
    void OnProtocolManagerReady() override {}
    void OnResume() override {}
    int32_t RelinkOrSubstitute(const SFileLocation&) override { return 0; }
    int32_t Relink(const Kivo::FileManager::TLocations&, int32_t) override { return 0; }
    int32_t SubstituteFile(const SFileLocation&) override { return 0; }
    int32_t SubstituteWith(const SFileLocation& location, const Kivo::FileManager::CLocalFileRef& file) override
    {
        handed.push_back(std::to_string(location.m_partition) + "." + std::to_string(location.m_bank) + "." +
                         std::to_string(location.m_location) + " " + file->GetFullPath().utf8_string());
        return 0;
    }
    std::vector<std::string> handed;
};

class LibraryManagerEndToEnd : public PMTest::CRealFileManagerFixture {
protected:
    LibraryManagerEndToEnd()
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        // The program's views follow every partition once the list is in; the file manager
        // reads only the partitions followed.
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_views);
        };
    }
    ~LibraryManagerEndToEnd() override
    {
        Kivo::ProtocolManager::RemoveLibraryManager();
        m_library->StopWorker();
    }

    // Makes the protocol manager with the library on it, then plugs the instrument in.
    void Connect(uint32_t featureMask = 0)
    {
        Make(14, featureMask);
        Kivo::ProtocolManager::InstallLibraryManager(*m_pm, m_library.get());
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
    }

    int32_t PartitionNamed(const wxString& name)
    {
        for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
            if (m_pm->GetPartitionName(p) == name)
                return p;
        return -1;
    }

    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }

    // A library file as if downloaded: in the library's data folder.
    std::string Downloaded(const std::string& name)
    {
        const std::filesystem::path folder(m_library->GetDataFolder().utf8_string());
        std::filesystem::create_directories(folder);
        WriteSampleFile(folder / name);
        return kLibraryUrl + name;
    }

    Kivo::ProtocolManager::CManager::CDummyNotifyer m_views;
    VaskTest::CScratchDir m_userData;
    Kivo::SoundLibrary::CPostedTasks m_posted;
    VaskTest::CScriptedPrompt m_prompt;
    std::unique_ptr<CSoundLibrary> m_library = std::make_unique<CSoundLibrary>(
        wxString::FromUTF8(m_userData.Path().string()), VaskTest::kClosedEndpoint, m_posted.Poster(), &m_prompt);
};

// What the library asks of the instrument follows the connection; the library's data
// folder and cache are the protocol manager's file cache.
TEST_F(LibraryManagerEndToEnd, QueriesFollowTheConnection)
{
    Make();
    Kivo::ProtocolManager::InstallLibraryManager(*m_pm, m_library.get());
    CLibraryManagerAdapter* adapter = Kivo::ProtocolManager::GetLibraryManager();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(m_library->GetManager(), adapter);
    const std::filesystem::path cache = m_dir.Path() / "cache";
    EXPECT_EQ(m_library->GetDataFolder().utf8_string(), (cache / "Data").string() + "/");
    ASSERT_NE(adapter->GetFileCache(), nullptr);
    EXPECT_EQ(adapter->GetFileCache()->GetFolder().utf8_string(), cache.string());

    // Nothing connected: every question has its empty answer.
    EXPECT_FALSE(adapter->IsAvailable());
    EXPECT_EQ(adapter->GetPartitionCount(), 0);
    EXPECT_EQ(adapter->GetPartitionConst(0), nullptr);
    EXPECT_EQ(CSoundLibrary::GetPartitionIndex(adapter, "Tone.vsmp"), -1);
    const std::string url = Downloaded("Tone.vsmp");
    EXPECT_TRUE(m_library->IsDownloaded(url));
    EXPECT_FALSE(m_library->IsOnInstrument(url));
    SFileLocation anywhere(-1, -1, -1);
    EXPECT_FALSE(m_library->TransferToInstrument(url, anywhere));

    m_sim.Plug();
    Rescan();
    ASSERT_TRUE(SettleUntilIdle());
    const int32_t sampLib = PartitionNamed("Samp Lib");
    ASSERT_GE(sampLib, 0);
    EXPECT_TRUE(adapter->IsAvailable());
    EXPECT_EQ(adapter->GetPartitionCount(), m_pm->GetPartitionCount());
    ASSERT_NE(adapter->GetPartitionConst(sampLib), nullptr);
    EXPECT_EQ(adapter->GetPartitionConst(sampLib)->GetName(), "Samp Lib");
    EXPECT_EQ(adapter->GetPartitionConst(adapter->GetPartitionCount()), nullptr);
    EXPECT_EQ(adapter->GetPartitionConst(-1), nullptr);

    struct SCase {
        const char* name;
        int32_t partition;  // -2: the "Samp Lib" partition
        bool takes;         // its extension check passes in "Samp Lib"
    } const cases[] = {
        {"Tone.vsmp", -2, true}, {"Tone.VSMP", -1, true}, {"Tone.txt", -1, false}, {"Tone", -1, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSoundLibrary::GetPartitionIndex(adapter, c.name), c.partition == -2 ? sampLib : c.partition);
        Kivo::FileManager::CLocalFileCollection files;
        files.Add(wxString("/nowhere/") + c.name);
        wxString message;
        EXPECT_EQ(adapter->CheckFileExtensions(sampLib, files, message), c.takes) << message;
    }
    EXPECT_FALSE(m_library->IsOnInstrument(url));
    // No bundle brought local files along.
    EXPECT_EQ(m_library->ImportDroppedFiles(), 0);

    // Taken off: the library no longer reaches the instrument, and the adapter answers
    // nothing even to a caller still holding it.
    Kivo::ProtocolManager::RemoveLibraryManager();
    EXPECT_EQ(m_library->GetManager(), nullptr);
    EXPECT_EQ(Kivo::ProtocolManager::GetLibraryManager(), nullptr);
    EXPECT_FALSE(adapter->IsAvailable());
    EXPECT_EQ(adapter->GetFileCache(), nullptr);
    EXPECT_EQ(adapter->GetPartitionConst(sampLib), nullptr);
    EXPECT_TRUE(m_library->GetDataFolder().empty());
}

// A library file in the data folder goes to the partition that takes its type, and the
// library then finds it there.
TEST_F(LibraryManagerEndToEnd, SendsALibraryFileToTheInstrument)
{
    Connect();
    const int32_t sampLib = PartitionNamed("Samp Lib");
    ASSERT_GE(sampLib, 0);
    const std::string url = Downloaded("Tone.vsmp");
    ASSERT_FALSE(m_library->IsOnInstrument(url));

    SFileLocation anywhere(-1, -1, -1);
    ASSERT_TRUE(m_library->TransferToInstrument(url, anywhere)) << m_pm->GetErrorText();
    EXPECT_EQ(anywhere.m_partition, sampLib);
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_EQ(Part(sampLib).files.size(), 1u) << testing::PrintToString(m_frame.Take());
    EXPECT_EQ(Part(sampLib).files.begin()->second.name, "Tone");
    EXPECT_TRUE(m_library->IsOnInstrument(url));
    EXPECT_TRUE(m_library->IsOnInstrument("Tone.vsmp"));
    EXPECT_FALSE(m_library->IsOnInstrument(kLibraryUrl + std::string("Other.vsmp")));
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

// A library body that is no sample file is refused as a local file is, and never sent.
TEST_F(LibraryManagerEndToEnd, ABodyThatIsNoSampleFileIsNotSent)
{
    Connect();
    const int32_t sampLib = PartitionNamed("Samp Lib");
    ASSERT_GE(sampLib, 0);
    const std::filesystem::path folder(m_library->GetDataFolder().utf8_string());
    std::filesystem::create_directories(folder);
    VaskTest::WriteText(folder / "Junk.vsmp", std::string(20480, 'z'));
    SFileLocation anywhere(-1, -1, -1);
    wxString refusal;
    EXPECT_FALSE(m_library->TransferToInstrument(kLibraryUrl + std::string("Junk.vsmp"), anywhere, &refusal));
    EXPECT_EQ(m_pm->GetErrorText(), "Unknown file stream type: 0");
    EXPECT_EQ(refusal, "Unknown file stream type: 0");
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Part(sampLib).files.empty());
}

// Replacing a file on the instrument hands the library's copy to the substitute feature,
// and is refused while that feature does not exist.
TEST_F(LibraryManagerEndToEnd, ReplaceGoesToTheSubstituteFeature)
{
    using Kivo::ProtocolManager::kFeatureReplace;
    Connect(kFeatureReplace);
    const std::string url = Downloaded("Tone.vsmp");
    const SFileLocation at(PartitionNamed("Samp Lib"), 0, 3);
    ASSERT_GE(at.m_partition, 0);
    ASSERT_EQ(m_pm->GetFeatureHandler().GetFeature(kFeatureReplace), nullptr);
    EXPECT_FALSE(m_library->ReplaceOnInstrument(at, url));

    auto replace = std::make_unique<CNotingReplace>();
    CNotingReplace* noted = replace.get();
    m_pm->GetFeatureHandler().SetFeature(kFeatureReplace, std::move(replace));
    EXPECT_TRUE(m_library->ReplaceOnInstrument(at, url));
    EXPECT_EQ(noted->handed, (std::vector<std::string>{std::to_string(at.m_partition) + ".0.3 " +
                                                       m_library->GetDataFolder().utf8_string() + "Tone.vsmp"}));
    // Nothing reached the instrument: the feature decides.
    EXPECT_TRUE(Part(at.m_partition).files.empty());
    // A file the library does not have is never handed over.
    EXPECT_FALSE(m_library->ReplaceOnInstrument(at, kLibraryUrl + std::string("Other.vsmp")));
    EXPECT_EQ(noted->handed.size(), 1u);
}

}  // namespace
