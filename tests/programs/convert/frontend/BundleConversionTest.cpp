// Bundle conversion: a copying bundle becomes a new bundle with its converted programs,
// dependencies, report and meta document; every failure answers its code, writes no
// bundle, leaves the input and everything beside the working folders alone, and the
// unpack and staging folders never outlive a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "FrontendTestSupport.h"
#include "kivo/filemanager/feature/BundleMeta.h"
#include "kivo/filesystem/StandardFolders.h"
#include "kivo/zip/Archive.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"

using namespace Programs::programConverter;
using namespace FrontendTest;
using Kivo::FileManager::Feature::CBundleMeta;
namespace fs = std::filesystem;

namespace {

// Builds small bundles in a scratch folder, runs them through the program converter and inspects
// what comes out. Files under Src() and a meta document are packed into a zip, the fixture's
// Convert runs the converter on it and checks the rules that hold after success and failure alike,
// and Unpacked opens the result for comparison. The source folder, the outputs and the list of
// known temporary folders are shared within a test, so the order is: write the sources, write the
// meta document, pack, convert. A test that packs several bundles empties the source folder in
// between.
struct SQuietZip : Kivo::Zip::IZip {
    // Answering 0 lets the archive carry on; Pack and Unpacked both count on a complete run.
    int OnZipProgress(double) override { return 0; }
};

// Names are relative to the bundle's root and use forward slashes. WriteMeta turns the file name
// into native separators and passes the dependencies on as they are. Order counts, because tests
// read both lists back by index.
struct SListed {
    std::string name;
    std::vector<std::string> deps;
};

// Creates the missing parent folders first, so a nested path can be written in one call.
void Put(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    VaskTest::WriteText(path, text);
}

// Goes through UTF-8 explicitly, so that a non-ASCII path does not depend on the current locale.
wxString Wx(const fs::path& p)
{
    return wxString::FromUTF8(p.string());
}

// The meta document as the bundle writer makes it, with the given files.
void WriteMeta(const fs::path& root, const std::vector<SListed>& listed)
{
    CBundleMeta meta = CBundleMeta::Create(Wx(root / "meta.xml"));
    meta.SetVersion(1);
    meta.SetProduct(45);
    meta.SetProductVersion(100);
    meta.SetContentVersion(0);
    meta.SetSource(0);
    for (const SListed& l : listed) {
        wxArrayString deps;
        for (const std::string& d : l.deps)
            deps.Add(wxString::FromUTF8(d));
        meta.AddFile(CBundleMeta::ToNativeSeparators(wxString::FromUTF8(l.name)), deps);
    }
    // A failed assertion leaves only this helper, not the calling test; the same holds for Pack.
    ASSERT_TRUE(meta.Save());
}

// Packs every regular file below root into the bundle.
void Pack(const fs::path& bundle, const fs::path& root)
{
    // Takes whatever lies below root at this moment, so the meta document has to be saved before
    // packing and leftovers of an earlier bundle have to be gone.
    std::vector<wxString> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files.push_back(Wx(e.path()));
    SQuietZip quiet;
    Kivo::Zip::CArchive zip(Wx(bundle), quiet);
    ASSERT_EQ(0, zip.Create(files, Wx(root)));
}

// Returns the names relative to the target folder, with forward slashes on every platform. The
// target should start out empty, since files already there would be counted too. EXPECT is used
// because the ASSERT macros need a function that returns void.
std::set<std::string> Unpacked(const fs::path& bundle, const fs::path& into)
{
    SQuietZip quiet;
    Kivo::Zip::CArchive zip(Wx(bundle), quiet);
    EXPECT_EQ(0, zip.Extract(Wx(into)));
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(into))
        if (e.is_regular_file())
            names.insert(fs::relative(e.path(), into).generic_string());
    return names;
}

// Looks at the top level of the temporary folder only. Searching backwards from position 0 can
// match nowhere but at the start, so this is a prefix test: "vask-1" counts, "my-vask-1" does not.
std::set<std::string> TempEntries()
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Kivo::FileSystem::GetTempFolder().utf8_string()))
        if (e.path().filename().string().rfind("vask-", 0) == 0)
            names.insert(e.path().string());
    return names;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // Keyed by full path, so comparing two snapshots shows a file that was added, removed, renamed
    // or changed. Folders without files do not show up.
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            all[e.path().string()] = VaskTest::ReadText(e.path());
    return all;
}

// Makes the one step of saving the new meta document fail, while the rest of the conversion runs
// as usual.
class CFailingMetaSave : public CProgramConverter {
protected:
    bool SaveBundleMeta(const CBundleMeta&) override { return false; }
};

class BundleConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Working folders of this test only, so that nothing else's come and go.
        m_oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        fs::create_directories(m_dir / "tmp");
        setenv("TMPDIR", (m_dir / "tmp").c_str(), 1);
        // Taken after TMPDIR is redirected, because TempEntries reads the temporary folder that is
        // current when it is called.
        m_tempBefore = TempEntries();
    }
    void TearDown() override
    {
        // An empty string stands for "was not set", so a variable that was set but empty ends up
        // unset as well.
        if (m_oldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
    }
    fs::path Src(const std::string& name) const { return m_dir / "src" / name; }

    // Two Merko 5 programs (one with remarks, one without) sharing a sample.
    void MakeMerko5Bundle(const fs::path& bundle, std::vector<SListed> extra = {})
    {
        WriteMerko5(Src("Program/Quiet.vm5p"));
        // Reads the program back and changes two values, -1 for SynthA and 5 for SynthB, while
        // Loud stays as WriteMerko5 writes it. That difference gives the tests their two
        // conversions with only one issue.
        Programs::CArchive quiet(Programs::merko5::kProgramFormat);
        ASSERT_EQ(0, quiet.ReadFile(Src("Program/Quiet.vm5p").string()));
        quiet.SetParam(Programs::merko5::SynthA, Programs::merko5::Edt_Syn_kAmpEnvDcyRls, -1);
        quiet.SetParam(Programs::merko5::SynthB, Programs::merko5::Edt_Syn_kAmpEnvDcyRls, 5);
        ASSERT_TRUE(quiet.WriteFile(Src("Program/Quiet.vm5p").string()));
        WriteMerko5(Src("Program/Sub/Loud.vm5p"));
        Put(Src("Samp Lib/Strings.vsmp"), "strings-bytes");
        Put(Src("Samp Lib/Deep/Choir.vsmp"), "choir-bytes");
        // Strings.vsmp is a dependency of both programs, so the converter meets it twice and must
        // still carry it. Choir.vsmp is second in Loud's list and is checked later at index 1.
        std::vector<SListed> listed = {{"Program/Quiet.vm5p", {"Samp Lib/Strings.vsmp"}},
                                       {"Program/Sub/Loud.vm5p", {"Samp Lib/Strings.vsmp", "Samp Lib/Deep/Choir.vsmp"}}};
        // Extra entries come after the two good programs, so a bad one is met in a bundle that
        // also holds convertible files.
        listed.insert(listed.end(), extra.begin(), extra.end());
        WriteMeta(m_dir / "src", listed);
        fs::create_directories(bundle.parent_path());
        Pack(bundle, m_dir / "src");
    }

    // Runs the conversion and checks what every run must leave: the input folder byte
    // for byte, no working folder but the output's.
    int Convert(CProgramConverter& converter, int model, const fs::path& bundle)
    {
        // Covers the bundle's whole folder, so a result or leftover written next to the input
        // would be noticed too.
        const auto before = Snapshot(bundle.parent_path());
        // Outputs of an earlier run in the same test would spoil the size check below.
        m_outputs.Clear();
        const int code = converter.ConvertBundle(model, Kivo::FileManager::CLocalFile::Create(Wx(bundle)), m_outputs);
        EXPECT_EQ(before, Snapshot(bundle.parent_path()));
        std::set<std::string> added;
        for (const std::string& e : TempEntries())
            if (!m_tempBefore.count(e))
                added.insert(e);
        // Only the output folder may stay, holding the bundle on success and nothing else.
        EXPECT_LE(added.size(), 1u);
        // Codes 0 and 1 are the successes. With code 1 the new folder must hold exactly one entry;
        // with code 5 a folder may remain, but it must be empty.
        for (const std::string& folder : added) {
            std::vector<std::string> held;
            for (const auto& e : fs::directory_iterator(folder))
                held.push_back(e.path().string());
            EXPECT_EQ(code <= 1 ? 1u : 0u, held.size()) << folder;
        }
        // The output folder just kept becomes part of the baseline, so the next Convert in the
        // same test does not count it as added.
        m_tempBefore = TempEntries();
        EXPECT_EQ(code <= 1 ? 1u : 0u, m_outputs.Size());
        EXPECT_FALSE(converter.IsRunning());
        return code;
    }

    // Declared first and therefore destroyed last, after the converter and the outputs are gone.
    CRemoveKeptTempFolders m_removeTemp;
    VaskTest::CScratchDir m_dir;
    std::string m_oldTmp;
    std::set<std::string> m_tempBefore;
    VaskTest::CScopedPrompt m_guard;
    // Stands before the converter, so the yield is already silenced when the converter is
    // constructed and stays so until it is destroyed.
    CScopedYieldHook m_quiet;
    CProgramConverter m_converter;
    Kivo::FileManager::CLocalFileCollection m_outputs;
};

}  // namespace

TEST_F(BundleConversion, CopyingBundleCarriesProgramsDependenciesReportAndMeta)
{
    const fs::path bundle = m_dir / "in" / "Set.vm5pbundle";
    MakeMerko5Bundle(bundle);
    CRecordingProgress progress;
    m_converter.SetProgress(&progress);
    // The answer is 1 rather than 0 because one of the two programs converts with remarks.
    ASSERT_EQ(1, Convert(m_converter, 57, bundle));
    ASSERT_EQ(1u, m_outputs.Size());
    const fs::path out = m_outputs.At(0)->GetFullPath().utf8_string();
    EXPECT_EQ("Set.vm6pbundle", out.filename().string());
    ASSERT_FALSE(progress.m_texts.empty());
    EXPECT_EQ("Converting bundle...", progress.m_texts[0]);

    VaskTest::CScratchDir check;
    // Programs keep their folder and change their extension, dependencies keep their whole name,
    // and the report and meta document lie at the root. The shared sample appears once.
    const std::set<std::string> expected = {"Program/Quiet.vm6p", "Program/Sub/Loud.vm6p", "Samp Lib/Strings.vsmp",
                                            "Samp Lib/Deep/Choir.vsmp", "conversion-report.html", "meta.xml"};
    EXPECT_EQ(expected, Unpacked(out, check.Path()));
    EXPECT_EQ("choir-bytes", VaskTest::ReadText(check / "Samp Lib/Deep/Choir.vsmp"));
    Programs::CArchive converted(Programs::merko6::kProgramFormat);
    EXPECT_EQ(0, converted.ReadFile((check / "Program/Sub/Loud.vm6p").string()));

    CBundleMeta meta(Wx(check / "meta.xml"));
    ASSERT_TRUE(meta.Load());
    // The input was written with product 45 and product version 100, so 57 and 145 can only come
    // from the converter having set them anew.
    EXPECT_EQ(1u, meta.GetVersion());
    EXPECT_EQ(57, meta.GetProduct());
    EXPECT_EQ(145, meta.GetProductVersion());
    EXPECT_EQ(0, meta.GetContentVersion());
    EXPECT_TRUE(meta.IsConverted());
    EXPECT_EQ(2, meta.GetConversionCount());
    EXPECT_EQ(1, meta.GetIssueCount());
    // The listed order survives: Loud was the second file going in and is at index 1 coming out.
    ASSERT_EQ(2u, meta.GetFiles().size());
    EXPECT_EQ(CBundleMeta::ToNativeSeparators("Program/Sub/Loud.vm6p"), meta.GetFiles()[1].m_name);
    ASSERT_EQ(2u, meta.GetFiles()[1].m_dependencies.size());
    EXPECT_EQ(CBundleMeta::ToNativeSeparators("Samp Lib/Deep/Choir.vsmp"), meta.GetFiles()[1].m_dependencies[1]);
    const std::string report = VaskTest::ReadText(check / "conversion-report.html");
    EXPECT_NE(std::string::npos, report.find("Loud"));
}

// Dependency files move out of the unpack folder; one that is also a listed program is
// still there for its own conversion.
TEST_F(BundleConversion, ProgramNamedAsDependencyIsConvertedAndCarried)
{
    WriteMerko5(Src("A.vm5p"));
    WriteMerko5(Src("B.vm5p"));
    // B is listed as a program and is also a dependency of A, which comes first, so B is handled
    // as a dependency before its own turn.
    WriteMeta(m_dir / "src", {{"A.vm5p", {"B.vm5p"}}, {"B.vm5p", {}}});
    const fs::path bundle = m_dir / "in" / "Pair.vm5pbundle";
    fs::create_directories(bundle.parent_path());
    Pack(bundle, m_dir / "src");
    // Either success code will do; what matters here is which files are carried.
    ASSERT_LE(Convert(m_converter, 57, bundle), 1);
    ASSERT_EQ(1u, m_outputs.Size());
    VaskTest::CScratchDir check;
    // B appears twice, converted as B.vm6p and untouched as B.vm5p, while A.vm5p, which nothing
    // depends on, is left out.
    EXPECT_EQ((std::set<std::string>{"A.vm6p", "B.vm6p", "B.vm5p", "conversion-report.html", "meta.xml"}),
              Unpacked(m_outputs.At(0)->GetFullPath().utf8_string(), check.Path()));
    EXPECT_EQ(VaskTest::ReadText(Src("B.vm5p")), VaskTest::ReadText(check / "B.vm5p"));
}

// One converter serves all cases but the last, so each run must also start without the failure
// text of the one before: the third case expects an empty text after the first has set one.
TEST_F(BundleConversion, FailuresAnswerTheirCodeAndWriteNoBundle)
{
    // A preset without a rule fails the whole bundle.
    const fs::path withPreset = m_dir / "a" / "Preset.vm5pbundle";
    Put(Src("Preset/Warm.vpre"), "preset");
    MakeMerko5Bundle(withPreset, {{"Preset/Warm.vpre", {}}});
    EXPECT_EQ(5, Convert(m_converter, 57, withPreset));
    EXPECT_EQ(m_converter.GetBundleFailure(), "no conversion for Preset/Warm.vpre");
    fs::remove_all(m_dir / "src");

    // A meta document without files is refused.
    const fs::path empty = m_dir / "b" / "Empty.vm5pbundle";
    fs::create_directories(Src("Samp Lib"));
    VaskTest::WriteText(Src("Samp Lib/Strings.vsmp"), "s");
    // The sample is packed but not listed, so the archive has content while the meta document
    // names no file.
    WriteMeta(m_dir / "src", {});
    fs::create_directories(empty.parent_path());
    Pack(empty, m_dir / "src");
    EXPECT_EQ(5, Convert(m_converter, 57, empty));
    fs::remove_all(m_dir / "src");

    // A program of a version the conversion refuses fails the bundle with its code.
    const fs::path newer = m_dir / "c" / "Newer.vt3fb";
    fs::create_directories(Src("Program"));
    WriteProgram(Src("Program/New.vt3f"), Programs::tovin3::kProgramFormat, {3, 5});
    WriteMeta(m_dir / "src", {{"Program/New.vt3f", {}}});
    fs::create_directories(newer.parent_path());
    Pack(newer, m_dir / "src");
    // Code 3 comes from the program itself, so model 46 does accept this kind of bundle. The same
    // model is used below with a kind it has no rule for.
    EXPECT_EQ(3, Convert(m_converter, 46, newer));
    EXPECT_EQ(m_converter.GetBundleFailure(), "") << "the program's code tells it";
    fs::remove_all(m_dir / "src");

    // No rule for the bundle's own type, or no archive at all.
    const fs::path good = m_dir / "d" / "Good.vm5pbundle";
    MakeMerko5Bundle(good);
    EXPECT_EQ(5, Convert(m_converter, 46, good));
    EXPECT_EQ(m_converter.GetBundleFailure(), "the model takes no bundle of this kind");
    const fs::path junk = m_dir / "e" / "Junk.vm5pbundle";
    fs::create_directories(junk.parent_path());
    // Starts with the two letters that open a zip signature, but no archive follows.
    VaskTest::WriteText(junk, "PK junk");
    EXPECT_EQ(5, Convert(m_converter, 57, junk));
    // Position 0 means the text starts with this; the reason after the path is left open.
    EXPECT_EQ(m_converter.GetBundleFailure().Find("cannot unpack " + wxString::FromUTF8(junk.string())), 0)
        << m_converter.GetBundleFailure();

    // A failed save of the new meta document.
    CFailingMetaSave failing;
    // The bundle is convertible and unchanged by the earlier refusal, so the failed save is the
    // only cause left.
    EXPECT_EQ(5, Convert(failing, 57, good));
    EXPECT_TRUE(failing.GetBundleFailure().StartsWith("cannot write ")) << failing.GetBundleFailure();
    EXPECT_TRUE(failing.GetBundleFailure().EndsWith("meta.xml")) << failing.GetBundleFailure();
}

TEST_F(BundleConversion, CancelWhileUnpackingOrPacking)
{
    const fs::path bundle = m_dir / "in" / "Set.vm5pbundle";
    MakeMerko5Bundle(bundle);
    CRecordingProgress progress;
    m_converter.SetProgress(&progress);
    // Answers true to the first percentage reported, which stops the run while it is still
    // unpacking.
    progress.m_cancel = true;
    EXPECT_EQ(6, Convert(m_converter, 57, bundle));

    // Cancel on the first progress of the packing phase (shown from 50 on).
    class CCancelPacking : public CRecordingProgress {
    public:
        // At 49 the run goes on, at 50 it is cancelled, so unpacking and converting are finished
        // by then and there is more to clean up.
        bool SetPercent(const Kivo::ProtocolManager::SProgressRecord& record) override
        {
            return record.m_percent >= 50;
        }
    } packing;
    m_converter.SetProgress(&packing);
    EXPECT_EQ(6, Convert(m_converter, 57, bundle));
    // The reporter is a local that goes away before the fixture's converter, so the pointer is
    // taken back.
    m_converter.SetProgress(nullptr);
}

// Names that leave the unpack folder, in the meta document or as archive entries, fail
// the run before anything is written beside the working folders.
TEST_F(BundleConversion, NamesLeavingTheWorkingFoldersAreRefused)
{
    // Lies directly beside the working folders, where "../canary.vsmp" leads from inside one of
    // them. Its name lacks the "vask-" prefix, so Convert's folder checks pass over it.
    const fs::path canary = m_dir / "tmp" / "canary.vsmp";
    VaskTest::WriteText(canary, "canary");
    const fs::path metaSlip = m_dir / "a" / "Slip.vm5pbundle";
    fs::create_directories(Src("Program"));
    WriteMerko5(Src("Program/P.vm5p"));
    // Written as plain text, so the name with ".." stands in the document exactly as given.
    VaskTest::WriteText(Src("meta.xml"),
                        "<?xml version=\"1.0\"?>\n<bundle version=\"1\" product=\"45\" source=\"0\">"
                        "<file name=\"Program/P.vm5p\" depCnt=\"1\" dep0=\"../canary.vsmp\"/></bundle>\n");
    fs::create_directories(metaSlip.parent_path());
    Pack(metaSlip, m_dir / "src");
    EXPECT_EQ(5, Convert(m_converter, 57, metaSlip));
    EXPECT_EQ(m_converter.GetBundleFailure(),
              "the bundle's meta.xml cannot be read: the dependency name \"../canary.vsmp\" of \"Program/P.vm5p\" has a "
              "\"..\" part, which leads out of the target folder");

    // An entry named "../x" written by hand.
    const fs::path entrySlip = m_dir / "b" / "Entry.vm5pbundle";
    fs::create_directories(entrySlip.parent_path());
    {
        // The stream takes any entry name, whereas Pack can only take files found below its root.
        // The block ends before the conversion so that the archive is complete and closed when it
        // is read.
        wxFFileOutputStream file(Wx(entrySlip));
        wxZipOutputStream zip(file);
        zip.PutNextEntry("meta.xml");
        const std::string meta = VaskTest::ReadText(Src("meta.xml"));
        zip.Write(meta.data(), meta.size());
        zip.PutNextEntry("../canary.vsmp");
        zip.Write("evil", 4);
        ASSERT_TRUE(zip.Close());
    }
    EXPECT_EQ(5, Convert(m_converter, 57, entrySlip));
    // Had the entry been unpacked over it, the file would now read "evil". Convert does not look
    // at loose files in the temporary folder, so this needs its own check.
    EXPECT_EQ("canary", VaskTest::ReadText(canary));
}
