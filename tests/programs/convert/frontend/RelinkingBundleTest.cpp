// A relinking bundle against a local library index: identified dependencies point at
// the library's files (in their old folder, with the extension of the library's URL),
// the others keep their names, none is packed, and files the library lacks go to its
// local cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include <wx/filename.h>

#include "FrontendTestSupport.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/feature/BundleMeta.h"
#include "kivo/zip/Archive.h"
#include "programs/convert/SoundIdentification.h"
#include "programs/convert/frontend/BundleLibrary.h"
#include "programs/convert/frontend/LibrarySoundIdentifier.h"
#include "tests/support/FakeLibraryManager.h"
#include "tests/support/LibraryFixture.h"

using namespace Programs::programConverter;
using namespace FrontendTest;
using Kivo::FileManager::Feature::CBundleMeta;
namespace fs = std::filesystem;

namespace {

// The index lists two sounds for model 46 and leaves out "Unknown Pad", the one that has to reach
// the cache. Both URLs end in "vsmp4" while the bundle's files end in "vsmp", which shows where
// the new extension comes from; the URL of "Horn" also has a trailing slash.
const char* kRelinkIndex = R"(<?xml version="1.0" encoding="UTF-8"?>
<ostrel datetime="2026-01-01 12:00">
  <supported_devices>
    <sample version="5" supported_devices="46"/>
  </supported_devices>
  <sound_libraries>
    <lib name="Samples" type="sample">
      <bank name="Strings" category="3,0">
        <instrument name="Strings A">
          <item version="5.1"><file url="https://lib.test/samples/Strings_A.vsmp4" size_kb="2"/></item>
        </instrument>
        <instrument name="Horn">
          <item version="5.0"><file url="https://lib.test/samples/Horn.vsmp4/" size_kb="1"/></item>
        </instrument>
      </bank>
    </lib>
  </sound_libraries>
</ostrel>
)";

// Answers 0 to each progress call, which lets the archive work carry on.
struct SRelinkQuiet : Kivo::Zip::IZip {
    int OnZipProgress(double) override { return 0; }
};

wxString RelinkWx(const fs::path& p)
{
    return wxString::FromUTF8(p.string());
}

void RelinkPut(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    VaskTest::WriteText(path, text);
}

class RelinkingBundle : public VaskTest::CLibraryTest {
protected:
    // The index is on disk before the engine is made, so it is there whenever the engine reads it.
    // The identifier is registered as a plain pointer to a member of this fixture.
    void SetUp() override
    {
        VaskTest::WriteText(IndexPath(), kRelinkIndex);
        m_engine = MakeEngine();
        m_library.emplace(*m_engine);
        Programs::SetSoundIdentifier(&m_identifier);
    }
    // Undoes SetUp() in reverse: the global pointer to m_identifier is cleared before the fixture
    // goes away, and the service registration ends before the engine it refers to is destroyed.
    void TearDown() override
    {
        Programs::SetSoundIdentifier(nullptr);
        m_library.reset();
        m_engine.reset();
    }

    CRemoveKeptTempFolders m_removeTemp;
    VaskTest::CScopedPrompt m_guard;
    CScopedYieldHook m_quiet;
    std::unique_ptr<Kivo::SoundLibrary::CSoundLibrary> m_engine;
    // Optional because the registration needs an engine, which exists only once SetUp() has run.
    std::optional<Kivo::TScopedService<Kivo::SoundLibrary::CSoundLibrary>> m_library;
    CLibrarySoundIdentifier m_identifier{nullptr};
    CProgramConverter m_converter;
};

}  // namespace

TEST_F(RelinkingBundle, DependenciesPointAtTheLibraryAndUnknownFilesAreCached)
{
    VaskTest::CScratchDir work;
    const fs::path src = work / "src";
    WriteProgram(src / "Program/One.vt3f", Programs::tovin3::kProgramFormat, {3, 4});
    WriteProgram(src / "Program/Two.vt3f", Programs::tovin3::kProgramFormat, {3, 2});
    RelinkPut(src / "Samp Lib/Strings_A.vsmp", "strings");
    RelinkPut(src / "Samp Lib/Unknown Pad.vsmp", "pad");
    RelinkPut(src / "Horn.vsmp", "horn");
    {
        CBundleMeta meta = CBundleMeta::Create(RelinkWx(src / "meta.xml"));
        meta.SetVersion(1);
        meta.SetProduct(38);
        meta.SetSource(0);
        // The first program names all three files and the second only the unknown one, so that
        // file is shared by both. The order of adding is the order in which the converted bundle's
        // dependencies are checked.
        wxArrayString one;
        one.Add("Samp Lib/Strings_A.vsmp");
        one.Add("Samp Lib/Unknown Pad.vsmp");
        one.Add("Horn.vsmp");
        wxArrayString two;
        two.Add("Samp Lib/Unknown Pad.vsmp");
        meta.AddFile("Program/One.vt3f", one);
        meta.AddFile("Program/Two.vt3f", two);
        // Must be saved before the folder is walked below, or meta.xml would be missing from the
        // archive.
        ASSERT_TRUE(meta.Save());
    }
    std::vector<wxString> files;
    for (const auto& e : fs::recursive_directory_iterator(src))
        if (e.is_regular_file())
            files.push_back(RelinkWx(e.path()));
    SRelinkQuiet quiet;
    const fs::path bundle = work / "Set.vt3fb";
    {
        Kivo::Zip::CArchive zip(RelinkWx(bundle), quiet);
        // The second argument is the folder the entry names are relative to, so the archive holds
        // "Program/One.vt3f", matching the names in meta.xml.
        ASSERT_EQ(0, zip.Create(files, RelinkWx(src)));
    }

    // Without a manager the library holds no file and caches nothing: the run goes on.
    Kivo::FileManager::CLocalFileCollection outputs;
    EXPECT_EQ(1, m_converter.ConvertBundle(46, Kivo::FileManager::CLocalFile::Create(RelinkWx(bundle)), outputs));
    ASSERT_EQ(1u, outputs.Size());

    VaskTest::CFakeManager manager(RelinkWx(work / "cache"));
    m_engine->SetManager(&manager);
    outputs.Clear();
    // The pianos are unknown to the registry: both programs have a remark.
    ASSERT_EQ(1, m_converter.ConvertBundle(46, Kivo::FileManager::CLocalFile::Create(RelinkWx(bundle)), outputs));
    // The manager is a local of this test while the engine belongs to the fixture and lives
    // longer, so the pointer is taken back before the manager is destroyed.
    m_engine->SetManager(nullptr);
    ASSERT_EQ(1u, outputs.Size());
    const fs::path out = outputs.At(0)->GetFullPath().utf8_string();
    EXPECT_EQ("Set.vt4pbundle", out.filename().string());

    VaskTest::CScratchDir check;
    {
        Kivo::Zip::CArchive zip(RelinkWx(out), quiet);
        ASSERT_EQ(0, zip.Extract(RelinkWx(check.Path())));
    }
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(check.Path()))
        if (e.is_regular_file())
            names.insert(fs::relative(e.path(), check.Path()).generic_string());
    EXPECT_EQ((std::set<std::string>{"Program/One.vt4p", "Program/Two.vt4p", "conversion-report.html", "meta.xml"}),
              names);
    CBundleMeta meta(RelinkWx(check / "meta.xml"));
    ASSERT_TRUE(meta.Load());
    // The source bundle said 38; the converted one carries the model it was converted for. Both
    // counts below are 2 because each of the two programs was converted with a remark.
    EXPECT_EQ(46, meta.GetProduct());
    EXPECT_EQ(2, meta.GetConversionCount());
    EXPECT_EQ(2, meta.GetIssueCount());
    ASSERT_EQ(2u, meta.GetFiles().size());
    const wxArrayString& deps = meta.GetFiles()[0].m_dependencies;
    ASSERT_EQ(3u, deps.size());
    // The folder comes from the old dependency and the file name from the end of the library's
    // URL: "Samp Lib/" and "Strings_A.vsmp4". The unknown pad after it keeps its old name and
    // extension.
    EXPECT_EQ(CBundleMeta::ToNativeSeparators("Samp Lib/Strings_A.vsmp4"), deps[0]);
    EXPECT_EQ(CBundleMeta::ToNativeSeparators("Samp Lib/Unknown Pad.vsmp"), deps[1]);
    // No folder part: no leading separator; the URL's trailing "/" is dropped.
    EXPECT_EQ("Horn.vsmp4", deps[2]);

    // Only the file the library neither lists nor holds reached its cache.
    std::set<std::string> cached;
    for (const auto& e : fs::recursive_directory_iterator(work / "cache"))
        if (e.is_regular_file())
            cached.insert(e.path().filename().string());
    EXPECT_TRUE(cached.count("Unknown Pad.vsmp")) << cached.size();
    EXPECT_FALSE(cached.count("Strings_A.vsmp"));
    EXPECT_FALSE(cached.count("Horn.vsmp"));
}

namespace {

// Answers from a table of library names and URLs and records what reaches the cache.
class CRecordingLibrary : public Programs::programConverter::IBundleLibrary {
public:
    std::map<wxString, std::pair<wxString, wxString>> sounds;  // sound name -> (library name, URL)
    std::set<wxString> listed, held;  // listed besides the identified sounds
    std::vector<wxString> cached, lookups, identified;

    // Answers 0 and fills in the library's name for a known sound, or 1 with the name left as it
    // was. The request is recorded before the search, so failed ones count as well.
    int32_t IdentifySoundByName(wxString& name, const wxString& soundName, int32_t) override
    {
        identified.push_back(soundName);
        const auto found = sounds.find(soundName);
        if (found == sounds.end())
            return 1;
        name = found->second.first;
        return 0;
    }
    // The map is keyed by sound name but the question comes with the library's name, so the
    // entries are searched one by one. An unknown name and a sound without a file both give an
    // empty URL.
    wxString GetFileUrl(const wxString& name) override
    {
        for (const auto& [sound, entry] : sounds)
            if (entry.first == name)
                return entry.second;
        return {};
    }
    bool FindItemByFileName(const wxString& name, int32_t, int32_t) override
    {
        lookups.push_back(name);
        // Identified sounds count as listed too, which keeps "NoFile" out of the cache even though
        // it has no URL.
        return listed.count(name) > 0 || sounds.count(name) > 0;
    }
    bool IsDownloaded(const wxString& urlOrName) override { return held.count(urlOrName) > 0; }
    int32_t AddToLocalCache(const wxString& path) override
    {
        // Only the file name is kept, because the folder the bundle was unpacked to differs from
        // run to run.
        cached.push_back(wxFileName(path).GetFullName());
        return 0;
    }
};

}  // namespace

TEST_F(RelinkingBundle, IdentifiedWithoutUrlIsLeftOutAndSharedFilesAreOfferedOnce)
{
    VaskTest::CScratchDir work;
    const fs::path src = work / "src";
    WriteProgram(src / "One.vt3f", Programs::tovin3::kProgramFormat, {3, 4});
    WriteProgram(src / "Two.vt3f", Programs::tovin3::kProgramFormat, {3, 4});
    // Dependency, who names it, and what the library says of it.
    const std::vector<std::pair<std::string, std::vector<int>>> deps = {
        {"Lib/Known.vsmp", {1}},          // identified, with a URL: relinked
        {"Lib/NoFile.vsmp", {1, 2}},      // identified, no URL: left out
        {"Lib/Shared Pad.vsmp", {1, 2}},  // unknown, named twice: kept, cached once
        {"Listed.vsmp", {2}},             // unknown but listed by the index: kept, not cached
        {"Held.vsmp", {1}},               // unknown but already held: kept, not cached
    };
    wxArrayString one, two;
    std::vector<wxString> files = {RelinkWx(src / "One.vt3f"), RelinkWx(src / "Two.vt3f")};
    for (const auto& [name, users] : deps) {
        RelinkPut(src / name, name);
        files.push_back(RelinkWx(src / name));
        // The number picks the program: 1 is One.vt3f and anything else is Two.vt3f. A file with
        // both numbers is named by both programs but packed only once.
        for (int user : users)
            (user == 1 ? one : two).Add(wxString::FromUTF8(name));
    }
    {
        CBundleMeta meta = CBundleMeta::Create(RelinkWx(src / "meta.xml"));
        meta.SetVersion(1);
        meta.SetProduct(38);
        meta.SetSource(0);
        meta.AddFile("One.vt3f", one);
        meta.AddFile("Two.vt3f", two);
        ASSERT_TRUE(meta.Save());
    }
    files.push_back(RelinkWx(src / "meta.xml"));
    SRelinkQuiet quiet;
    const fs::path bundle = work / "Set.vt3fb";
    {
        Kivo::Zip::CArchive zip(RelinkWx(bundle), quiet);
        ASSERT_EQ(0, zip.Create(files, RelinkWx(src)));
    }

    CRecordingLibrary library;
    library.sounds["Known"] = {"Known Strings", "https://lib.test/s/Known%20Strings.vsmp4"};
    library.sounds["NoFile"] = {"No File", ""};
    library.listed.insert("Listed");
    library.held.insert("file://Held.vsmp");
    m_converter.SetBundleLibrary(&library);
    Kivo::FileManager::CLocalFileCollection outputs;
    const int code = m_converter.ConvertBundle(46, Kivo::FileManager::CLocalFile::Create(RelinkWx(bundle)), outputs);
    // The library is a local of this test and the converter a fixture member, so the pointer is
    // cleared once the run is over.
    m_converter.SetBundleLibrary(nullptr);
    EXPECT_LE(code, 1);
    ASSERT_EQ(1u, outputs.Size());

    // Every dependency file is asked about once, whichever programs share it; only the
    // one the library neither lists nor holds reaches the cache.
    EXPECT_EQ((std::vector<wxString>{"Known", "NoFile", "Shared Pad", "Held", "Listed"}), library.lookups);
    // The expected order follows the programs: One names Known, NoFile, Shared Pad and Held; Two
    // names NoFile and Shared Pad again, which are not asked about twice, and adds Listed.
    EXPECT_EQ(library.lookups, library.identified);
    EXPECT_EQ(std::vector<wxString>{"Shared Pad.vsmp"}, library.cached);

    VaskTest::CScratchDir check;
    {
        Kivo::Zip::CArchive zip(outputs.At(0)->GetFullPath(), quiet);
        ASSERT_EQ(0, zip.Extract(RelinkWx(check.Path())));
    }
    CBundleMeta meta(RelinkWx(check / "meta.xml"));
    ASSERT_TRUE(meta.Load());
    ASSERT_EQ(2u, meta.GetFiles().size());
    auto native = [](const char* name) { return CBundleMeta::ToNativeSeparators(name); };
    // One named four files and keeps three, as NoFile is dropped without leaving a gap. The "%20"
    // in the URL of the known sound appears as a space in the new file name.
    EXPECT_EQ((std::vector<wxString>{native("Lib/Known Strings.vsmp4"), native("Lib/Shared Pad.vsmp"), "Held.vsmp"}),
              std::vector<wxString>(meta.GetFiles()[0].m_dependencies.begin(), meta.GetFiles()[0].m_dependencies.end()));
    // Two named three files and keeps two. Shared Pad stays in both programs' lists, although it
    // was offered to the cache only once.
    EXPECT_EQ((std::vector<wxString>{native("Lib/Shared Pad.vsmp"), "Listed.vsmp"}),
              std::vector<wxString>(meta.GetFiles()[1].m_dependencies.begin(), meta.GetFiles()[1].m_dependencies.end()));
    // No dependency file travels in a relinking bundle.
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(check.Path()))
        if (e.is_regular_file())
            names.insert(fs::relative(e.path(), check.Path()).generic_string());
    EXPECT_EQ((std::set<std::string>{"One.vt4p", "Two.vt4p", "conversion-report.html", "meta.xml"}), names);
}
