// The bundle feature made by the protocol manager with feature mask 4, over the real file
// manager and the simulated instrument: uploads into a bundle file, downloads of it, and
// the refusals on the way.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <algorithm>
#include <fstream>
#include <map>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "kivo/filemanager/feature/BundleMeta.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/backup/Bundle.h"
#include "kivo/product/Partition.h"
#include "tests/support/ScriptedPrompt.h"

namespace BundleRunTest {

using Kivo::FileManager::Feature::CBundle;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::ProtocolManager::kFeatureBundle;
using Tumo::Protocol::FileTransfer::SDepSpec;

constexpr int32_t kProgram = 0;  // of the simulated instrument's default layout
constexpr int32_t kPiano = 1;
constexpr int32_t kSampLib = 2;

uint32_t Tag(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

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
    if (allStored)
        *allStored = true;
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        names.push_back(entry->GetName(wxPATH_UNIX).utf8_string());
        if (allStored && entry->GetMethod() != wxZIP_METHOD_STORE)
            *allStored = false;
    }
    std::sort(names.begin(), names.end());
    return names;
}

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

// The wizard's answer, with what it was shown.
class CWizardAnswer : public Kivo::FileManager::Feature::IFeatureDialogs {
public:
    int ShowBackupContents(const wxString&, const wxString&) override { return wxID_CANCEL; }
    int ShowBundleDownload(const Kivo::FileManager::Feature::SBundleDownloadRequest& request,
                           Kivo::FileManager::Feature::SBundleDownloadAnswer& out) override
    {
        ++shown;
        shownWith = request;
        out = answer;
        return result;
    }
    int result = wxID_OK;
    Kivo::FileManager::Feature::SBundleDownloadAnswer answer;
    Kivo::FileManager::Feature::SBundleDownloadRequest shownWith;
    int shown = 0;
};

class BundleRun : public PMTest::CRealFileManagerFixture {
protected:
    BundleRun()
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
    }

    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }
    Kivo::ProtocolManager::CFeatureHandler& Features() { return m_pm->GetFeatureHandler(); }
    CBundle& Bundle() { return *dynamic_cast<CBundle*>(Features().GetFeature(kFeatureBundle)); }

    void Connect()
    {
        Make(14, kFeatureBundle);
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        m_frame.Take();
    }
    // Drops the instrument's view and reads every partition again, as after a new connection.
    void Reconnect()
    {
        m_sim.Unplug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        m_frame.Take();
    }

    void Put(int32_t partition, int32_t bank, int32_t location, const std::string& name, const char* type,
             size_t size, Tumo::Protocol::FileTransfer::TDepList deps = {})
    {
        SimInstrument::SSimFile file;
        file.name = name;
        file.type = Tag(type);
        file.bytes.assign(size, uint8_t(name.size() + size));
        file.deps = std::move(deps);
        file.time = 1000;
        Part(partition).files[{bank, location}] = file;
    }
    void Sample(int32_t location, const std::string& name, size_t size = 3000)
    {
        Put(kSampLib, 0, location, name, "vsmp", size);
    }
    void Program(int32_t bank, int32_t location, const std::string& name, Tumo::Protocol::FileTransfer::TDepList deps)
    {
        Put(kProgram, bank, location, name, "vt4p", 500, std::move(deps));
    }

    // The statuses the feature reported since the last call.
    std::vector<std::string> Statuses()
    {
        std::vector<std::string> out;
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
        Sample(0, "Kick");
        Sample(1, "Snare");
        Sample(2, "Hat");
        Sample(3, "Pad");
        Program(1, 5, "Nested", {SDepSpec(kSampLib, 0, 3)});
        Program(0, 0, "Drums", {SDepSpec(kSampLib, 0, 0), ByName(kSampLib, "Snare")});
        Program(0, 1, "Split", {SDepSpec(kSampLib, 0, 0), SDepSpec(kSampLib, 0, 2), SDepSpec(kProgram, 1, 5)});
    }

    Kivo::FileManager::Feature::CFeatureFactory m_features;
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> m_featuresGuard{m_features};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_scriptGuard{m_prompt};
    CWizardAnswer m_wizard;
    Kivo::TScopedService<Kivo::FileManager::Feature::IFeatureDialogs> m_wizardGuard{m_wizard};
    PMTest::CRecorder m_listener;
};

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

}  // namespace BundleRunTest
