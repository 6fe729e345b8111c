// The converter's front end: the rule table and its queries, the download chooser's extra
// extensions, runs of conversions over local files with their error box and summary, the
// archive progress and calls that arrive while a run is going on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <wx/defs.h>

#include "FrontendTestSupport.h"
#include "kivo/app/Services.h"
#include "kivo/filesystem/OutputFile.h"
#include "kivo/filemanager/util/DownloadChecks.h"
#include "kivo/filemanager/util/SourceExtensions.h"
#include "kivo/product/ProductFactory.h"
#include "programs/convert/frontend/DownloadConversion.h"
#include "programs/convert/frontend/HtmlReport.h"
#include "tests/support/RecordingDocumentOpener.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"

using namespace Programs::programConverter;
using namespace FrontendTest;
namespace fs = std::filesystem;

namespace {

// Each row asks four queries about one model and extension. A pair without a rule gives the full
// set of negative answers: false, an empty target, not a bundle, no kept dependencies.
TEST(ProgramConverter, RuleTableQueries)
{
    const CProgramConverter& c = CProgramConverter::GetInstance();
    struct SCase {
        int model;
        const char* ext;
        bool canConvert;
        const char* target;
        bool bundle;
        bool keepsDependencies;
    };
    // Being a bundle and keeping dependencies are separate answers: 46 with "vt3fb" is a bundle
    // that does not keep them, while both bundle types of 57 do. The download conversion test
    // below rests on that difference.
    const SCase cases[] = {
        {46, "vt3f", true, "vt4p", false, false},
        {46, "vt3fb", true, "vt4pbundle", true, false},
        {57, "vu2p", true, "vm6p", false, false},
        {57, "vu2pbundle", true, "vm6pbundle", true, true},
        {57, "vm5p", true, "vm6p", false, false},
        {57, "vm5pbundle", true, "vm6pbundle", true, true},
        // Byte for byte, per model, in range only.
        {57, "vt3f", false, "", false, false},
        {46, "VT3F", false, "", false, false},
        {46, "vt3", false, "", false, false},
        {46, "", false, "", false, false},
        {38, "vt3f", false, "", false, false},
        {200, "vt3f", false, "", false, false},
        {127, "vt3f", false, "", false, false},
        {-1, "vm5p", false, "", false, false},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.model) + " " + k.ext);
        EXPECT_EQ(k.canConvert, c.CanConvert(k.model, k.ext));
        EXPECT_EQ(k.target, c.GetTargetExtension(k.model, k.ext));
        EXPECT_EQ(k.bundle, c.IsBundleExtension(k.model, k.ext));
        EXPECT_EQ(k.keepsDependencies, c.KeepsBundleDependencies(k.model, k.ext));
    }
    using V = std::vector<std::string>;
    // The reverse lookup goes from a target to its sources, and the order counts: "vu2p" comes
    // before "vm5p" here, and the chooser's wildcard further down expects the same order.
    EXPECT_EQ((V{"vu2p", "vm5p"}), c.GetSourceExtensions(57, "vm6p"));
    EXPECT_EQ((V{"vu2pbundle", "vm5pbundle"}), c.GetSourceExtensions(57, "vm6pbundle"));
    EXPECT_EQ((V{"vt3f"}), c.GetSourceExtensions(46, "vt4p"));
    // "vt3f" is a source for model 46 and not a target, so the reverse lookup finds nothing.
    // Models outside the table, 200 and -5, also give an empty list instead of failing.
    EXPECT_EQ(V{}, c.GetSourceExtensions(46, "vt3f"));
    EXPECT_EQ(V{}, c.GetSourceExtensions(200, "vm6p"));
    EXPECT_EQ(V{}, c.GetSourceExtensions(-5, "vm6p"));
    // Every model but the two targets has no rules.
    for (int model = 0; model < CProgramConverter::kModelCount; ++model)
        EXPECT_EQ(model == 46 || model == 57 ? 2u + (model == 57 ? 2u : 0u) : 0u, c.GetRules(model).size()) << model;
}

// Plays the device's side of the partition list: the index is simply the position in the vector,
// and an index outside it throws from at().
class CPartitionNames final : public Kivo::Product::IPartitionList {
public:
    explicit CPartitionNames(std::vector<wxString> names) : m_names(std::move(names)) {}
    int32_t GetPartitionCount() const override { return int32_t(m_names.size()); }
    wxString GetPartitionName(int32_t index) const override { return m_names.at(size_t(index)); }
    // The hook is dropped, so nothing is ever reported back through it; this test needs only the
    // count and the names.
    void SetPostInfoHook(int32_t, Kivo::Product::IPostInfoHook*) const override {}

private:
    std::vector<wxString> m_names;
};

// Runs the same chooser call twice, before and after the adapter is installed, and compares the
// wildcards that the scripted prompt recorded. The prompt must be in place before the first call.
TEST(ProgramConverter, DownloadChooserOffersTheConvertibleExtensions)
{
    Kivo::Product::CProductFactory factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> factoryGuard(factory);
    Kivo::Product::SCaps caps;
    caps.m_modelId = 57;
    caps.m_osVersion = Kivo::Product::kOpenVersion;
    caps.m_build = Kivo::Product::kOpenVersion;
    // The product must be set before GetCurrentProduct() is dereferenced below, so a failure here
    // ends the test at once.
    ASSERT_EQ(0, factory.SetCurrentProduct(caps));
    Kivo::Product::CProductBase& product = *Kivo::Product::GetCurrentProduct();
    std::vector<wxString> names;
    // The product's own partition names are handed back to it in iteration order, so that position
    // i in names is also the partition number used with GetPartitionAt() and for the location.
    for (const auto& entry : product.GetPartitions())
        names.push_back(entry.first);
    product.OnPartitionList(CPartitionNames(names));
    // Stays -1 when no partition has "vm6p" as its first extension; the assertion after the loop
    // then stops the test before -1 could be used as a location.
    int32_t programs = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        if (product.GetPartitionAt(uint32_t(i))->GetFileFilter().GetFirstExtension() == "vm6p")
            programs = int32_t(i);
    }
    ASSERT_GE(programs, 0) << "model 57 has no partition of vm6p programs";

    VaskTest::CScopedPrompt guard;
    Kivo::FileManager::CLocalFileCollection chosen;
    const Kivo::Protocol::FileTransfer::SFileLocation location(programs);
    // Without the adapter only the model's own type is offered.
    Kivo::FileManager::Util::ChooseDownloadFiles(nullptr, location, chosen, false, true);
    CSourceExtensionsAdapter adapter(CProgramConverter::GetInstance());
    // Installed only after the first chooser call and kept to the end of the test, so request 0
    // was made without the adapter and request 1 with it.
    Kivo::TScopedService<Kivo::FileManager::Util::ISourceExtensions> install(adapter);
    Kivo::FileManager::Util::ChooseDownloadFiles(nullptr, location, chosen, false, true);
    ASSERT_EQ(2u, guard.m_prompt.m_fileRequests.size());
    const wxString before = guard.m_prompt.m_fileRequests[0].m_wildcard;
    const wxString after = guard.m_prompt.m_fileRequests[1].m_wildcard;
    EXPECT_TRUE(before.Contains("*.vm6p")) << before;
    EXPECT_FALSE(before.Contains("vu2p")) << before;
    // The model's own type stays first and the convertible ones follow in rule order, joined by
    // semicolons into one filter entry.
    EXPECT_TRUE(after.Contains("*.vm6p;*.vu2p;*.vm5p")) << after;
    // The process-wide adapter answers the same.
    wxArrayString sources;
    // The adapter takes the extension before the model, the reverse of the converter's argument
    // order, and fills an array instead of returning one.
    GetSourceExtensionsAdapter().GetSourceExtensions("vm6pbundle", 57, sources);
    EXPECT_EQ((std::vector<wxString>{"vu2pbundle", "vm5pbundle"}), std::vector<wxString>(sources.begin(), sources.end()));
}

// The conversion the librarian and the bank download reach through the services registry
// answers for the current product's model; only a bundle whose converted copy relinks its
// sounds leaves them to the library.
TEST(ProgramConverter, DownloadConversionAnswersForTheCurrentModel)
{
    // Made once, before any product is set, and used for every row. The loop changes the current
    // product under it, so an answer based on a model remembered at construction would fail here.
    CDownloadConversion conversion(CProgramConverter::GetInstance());
    Kivo::Product::CProductFactory factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> factoryGuard(factory);
    // Sounds are left to the library only for a convertible bundle that does not keep its
    // dependencies. 46 with "vt3fb" is such a bundle; 57 with "vm5pbundle" keeps them, and 57 with
    // "vt3fb" has no rule at all, so both answer false.
    const struct {
        int model;
        const char* ext;
        bool converts;
        bool leavesSounds;
    } cases[] = {
        {46, "vt3f", true, false},     {46, "vt3fb", true, true},        {46, "vm5p", false, false},
        {57, "vm5p", true, false},     {57, "vm5pbundle", true, false},  {57, "vu2pbundle", true, false},
        {57, "VM5P", false, false},    {57, "vt3fb", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + c.ext);
        Kivo::Product::SCaps caps;
        caps.m_modelId = c.model;
        caps.m_osVersion = Kivo::Product::kOpenVersion;
        caps.m_build = Kivo::Product::kOpenVersion;
        ASSERT_EQ(0, factory.SetCurrentProduct(caps));
        EXPECT_EQ(c.model, CDownloadConversion::CurrentModelId());
        EXPECT_EQ(c.converts, conversion.CanConvert(c.ext));
        EXPECT_EQ(c.leavesSounds, conversion.LeavesSoundsToLibrary(c.ext));
    }
}

// A run with a scripted prompt, a recording opener and the yield silenced.
class ConvertFilesRun : public ::testing::Test {
protected:
    fs::path File(const std::string& name) const { return m_dir.Path() / name; }

    // Member order matters in this fixture. This one is declared first and so destroyed last,
    // after the converter and the outputs. m_prompt is a reference into m_guard, and m_openerGuard
    // registers m_opener, so each must come after the member it uses.
    CRemoveKeptTempFolders m_removeTemp;
    VaskTest::CScratchDir m_dir;
    VaskTest::CScopedPrompt m_guard;
    VaskTest::CScriptedPrompt& m_prompt = m_guard.m_prompt;
    VaskTest::CRecordingDocumentOpener m_opener;
    Kivo::TScopedService<Kivo::IDocumentOpener> m_openerGuard{m_opener};
    CScopedYieldHook m_quiet;
    CProgramConverter m_converter;
    Kivo::FileManager::CLocalFileCollection m_outputs;
};

// An empty list answers 0 without a box. In the second run the first file converts, the second
// ends the run with code 3, and the third is not converted although it is a valid source; the
// output made before the failure is still handed over.
TEST_F(ConvertFilesRun, FirstFailureEndsTheRunWithItsMessage)
{
    EXPECT_EQ(0, m_converter.ConvertFiles("program", 57, Files({}), m_outputs));
    EXPECT_TRUE(m_prompt.m_boxes.empty());

    WriteMerko5(File("one/Good.vm5p"));
    // The extra argument gives the file a version the converter refuses, which is where code 3 and
    // the text about an unsupported version come from.
    WriteMerko5(File("two/Newer.vm5p"), {1, 2});
    WriteUlvar2(File("three/Later.vu2p"));
    EXPECT_EQ(3, m_converter.ConvertFiles("program", 57,
                                          Files({File("one/Good.vm5p"), File("two/Newer.vm5p"), File("three/Later.vu2p")}),
                                          m_outputs));
    ASSERT_EQ(1u, m_outputs.Size());
    const fs::path converted = m_outputs.At(0)->GetFullPath().utf8_string();
    EXPECT_EQ("Good.vm6p", converted.filename());
    EXPECT_TRUE(fs::is_regular_file(converted));
    // The error is the only box: no summary after a failure.
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("The program version is not supported", m_prompt.m_boxes[0].m_text);
    EXPECT_EQ("Conversion Error", m_prompt.m_boxes[0].m_title);
    EXPECT_EQ(wxOK | wxICON_ERROR, m_prompt.m_boxes[0].m_style);
    EXPECT_FALSE(m_converter.IsRunning());
}

TEST_F(ConvertFilesRun, ErrorTextsByCode)
{
    struct SCase {
        const char* name;
        const char* text;
    };
    // A file cut inside its header cannot be read (5), nor a bundle that is no archive (5).
    WriteMerko5(File("Cut.vm5p"));
    fs::resize_file(File("Cut.vm5p"), 20);
    fs::create_directories(File("b"));
    // Two letters that begin a zip signature but hold no archive, so the extension passes the rule
    // table and the failure comes from reading the content.
    VaskTest::WriteText(File("b/Set.vm5pbundle"), "PK");
    const SCase cases[] = {{"Cut.vm5p", "Unknown error"}, {"b/Set.vm5pbundle", "Unknown error"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes and outputs pile up over runs, so both are emptied for each case; otherwise the
        // counts below would include the previous one.
        m_prompt.m_boxes.clear();
        m_outputs.Clear();
        EXPECT_EQ(5, m_converter.ConvertFiles("program", 57, Files({File(c.name)}), m_outputs));
        ASSERT_EQ(1u, m_prompt.m_boxes.size());
        EXPECT_EQ(c.text, m_prompt.m_boxes[0].m_text);
        EXPECT_EQ("Conversion Error", m_prompt.m_boxes[0].m_title);
        EXPECT_EQ(0u, m_outputs.Size());
    }
}

// A converted program that cannot be written: the error box says the conversion failed and
// names the file and the system's reason; the run writes nothing.
TEST_F(ConvertFilesRun, AProgramThatCannotBeWrittenIsNamedInTheErrorBox)
{
    WriteMerko5(File("Good.vm5p"));
    // Arms a fault for the first write from here on. The source file is written before this line,
    // so the fault meets the converted program and not the test's own input. Passing 0 afterwards
    // disarms it for the runs that follow.
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 1);
    EXPECT_EQ(5, m_converter.ConvertFiles("program", 57, Files({File("Good.vm5p")}), m_outputs));
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 0);
    EXPECT_EQ(0u, m_outputs.Size());
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    const wxString text = m_prompt.m_boxes[0].m_text;
    // Only the two ends of the text are compared, because the folder between them is a temporary
    // one whose name changes from run to run.
    EXPECT_TRUE(text.StartsWith("Conversion failed\n\ncannot write ")) << text;
    EXPECT_TRUE(text.EndsWith("/Good.vm6p: No space left on device")) << text;
    EXPECT_EQ("Conversion Error", m_prompt.m_boxes[0].m_title);
    // The next run's failure without a file of its own is the code's text alone.
    m_prompt.m_boxes.clear();
    // The same converter is used again on purpose: a file name or reason kept from the failed
    // write above would show up in this box.
    WriteMerko5(File("Cut.vm5p"));
    fs::resize_file(File("Cut.vm5p"), 20);
    EXPECT_EQ(5, m_converter.ConvertFiles("program", 57, Files({File("Cut.vm5p")}), m_outputs));
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Unknown error", m_prompt.m_boxes[0].m_text);
}

// TMPDIR set, for the object's life, to a folder whose path leaves no room for a name
// below it: no temporary folder can be made there, whoever runs the test (root too).
class CTempFolderLeftNoRoom {
public:
    explicit CTempFolderLeftNoRoom(fs::path deep)
    {
        // Each step adds 201 characters, a separator and 200 letters. From a base of 40
        // characters, 20 steps give 4060; the last part is then 30 letters, and with its separator
        // the path has 4091. Linux allows 4095 characters before the closing zero, so after one
        // more separator only three are left for a name.
        while (deep.string().size() < 3900)
            deep /= std::string(200, 'd');
        deep /= std::string(4090 - deep.string().size(), 't');
        fs::create_directories(deep);
        m_path = deep.string();
        // The old value is copied before setenv(), because the pointer from getenv() may no longer
        // be valid once the variable changes. m_had is kept apart from the text so that a variable
        // that was not set can be removed again instead of being left behind empty.
        if (const char* saved = std::getenv("TMPDIR"))
            m_saved = saved;
        m_had = std::getenv("TMPDIR") != nullptr;
        setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~CTempFolderLeftNoRoom()
    {
        if (m_had)
            setenv("TMPDIR", m_saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // A copy would restore TMPDIR a second time from its own destructor, perhaps while the other
    // object still needs the long path.
    CTempFolderLeftNoRoom(const CTempFolderLeftNoRoom&) = delete;
    CTempFolderLeftNoRoom& operator=(const CTempFolderLeftNoRoom&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_saved;
    bool m_had = false;
};

// A temporary folder that cannot be made, for a converted program or for the report: the
// folder it was to be made in is named with the system's reason.
TEST_F(ConvertFilesRun, ATemporaryFolderThatCannotBeMadeIsNamedWithItsReason)
{
    WriteMerko5(File("Good.vm5p"));
    int code = 0;
    wxString reportError;
    bool reportWritten = true;
    std::string says;
    {
        // Lives only inside this block, so TMPDIR is back to normal before the first check. The
        // results are stored in variables outside it, and the expected text is built here because
        // it needs the long path.
        const CTempFolderLeftNoRoom noRoom(m_dir.Path());
        says = "cannot create a temporary folder in " + noRoom.Path() + ": File name too long";
        code = m_converter.ConvertFiles("program", 57, Files({File("Good.vm5p")}), m_outputs);
        reportWritten = WriteReportFile({SProgramReport("Good.vm5p")}, &reportError);
    }
    EXPECT_EQ(5, code);
    EXPECT_EQ(0u, m_outputs.Size());
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    // Compared by parts: the folder's path alone is some 4000 characters.
    const std::string box = m_prompt.m_boxes[0].m_text.utf8_string();
    EXPECT_TRUE(box == "Conversion failed\n\n" + says) << box.substr(0, 80) << "..." << box.substr(box.size() - 40);
    EXPECT_EQ("Conversion Error", m_prompt.m_boxes[0].m_title);
    EXPECT_FALSE(reportWritten);
    // The report's error is the bare reason, while the box above puts "Conversion failed" and an
    // empty line before the same text.
    EXPECT_TRUE(reportError.utf8_string() == says) << reportError.Left(80) << "..." << reportError.Right(40);
}

TEST_F(ConvertFilesRun, SameNamesLandInTwoFoldersAndUnknownTypesAreSkipped)
{
    WriteMerko5(File("a/Piano.vm5p"));
    WriteUlvar2(File("b/Piano.vu2p"));
    // Skipped because the extension is compared byte for byte: the content is the same kind of
    // program as in Piano.vm5p. Plain.vt3f is skipped for another reason, as "vt3f" has a rule for
    // model 46 but none for 57.
    WriteMerko5(File("c/Loud.VM5P"));
    WriteMerko5(File("c/Plain.vt3f"));
    m_prompt.m_presses = {"Ok"};
    const int code = m_converter.ConvertFiles(
        "program", 57, Files({File("c/Loud.VM5P"), File("a/Piano.vm5p"), File("c/Plain.vt3f"), File("b/Piano.vu2p")}),
        m_outputs);
    // Both codes mean the run went through; 1 is the answer when programs converted with remarks,
    // which this test leaves open.
    EXPECT_TRUE(code == 0 || code == 1) << code;
    const std::vector<std::string> outputs = Paths(m_outputs);
    ASSERT_EQ(2u, outputs.size());
    // Both sources become Piano.vm6p, so in a shared folder the second would overwrite the first.
    EXPECT_NE(fs::path(outputs[0]).parent_path(), fs::path(outputs[1]).parent_path());
    for (const std::string& path : outputs) {
        EXPECT_EQ("Piano.vm6p", fs::path(path).filename());
        EXPECT_TRUE(fs::is_regular_file(path));
    }
    // The skipped files count nowhere: the summary speaks of two programs.
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Program Converter", m_prompt.m_boxes[0].m_title);
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.StartsWith("Done!\n\n")) << m_prompt.m_boxes[0].m_text;
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.Contains("2 programs converted")) << m_prompt.m_boxes[0].m_text;

    // A list of skipped files only: nothing shown, nothing produced.
    m_prompt.m_boxes.clear();
    m_outputs.Clear();
    // With model 46 even the lower-case "vm5p" has no rule, so the file that converted above is
    // now skipped and the run answers 0.
    EXPECT_EQ(0, m_converter.ConvertFiles("program", 46, Files({File("c/Loud.VM5P"), File("a/Piano.vm5p")}), m_outputs));
    WriteMerko5(File("d/Upper.VT3F"));
    EXPECT_EQ(0, m_converter.ConvertFiles("program", 46, Files({File("d/Upper.VT3F")}), m_outputs));
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    EXPECT_EQ(0u, m_outputs.Size());
}

TEST_F(ConvertFilesRun, SummaryAnswers)
{
    WriteMerko5(File("A.vm5p"));
    WriteUlvar2(File("B.vu2p"));
    struct SCase {
        const char* press;
        int code;
        size_t opened;
    };
    // Default programs convert with remarks, so the box has three buttons.
    const SCase cases[] = {{"Ok", 1, 0}, {"Cancel", 6, 0}, {"View Log", 1, 1}};
    // "Ok" and "View Log" both answer 1 and differ only in whether the report is opened; "Cancel"
    // answers 6, yet the outputs stay filled. A caller must therefore go by the code and not by
    // the size of the outputs.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.press);
        m_prompt.m_presses = {c.press};
        m_opener.m_paths.clear();
        m_outputs.Clear();
        EXPECT_EQ(c.code, m_converter.ConvertFiles("program", 57, Files({File("A.vm5p"), File("B.vu2p")}), m_outputs));
        // Cancelled or not, the converted files are handed back.
        EXPECT_EQ(2u, m_outputs.Size());
        ASSERT_EQ(c.opened, m_opener.m_paths.size());
        if (c.opened) {
            const fs::path report = m_opener.m_paths[0].utf8_string();
            EXPECT_EQ("Conversion-Report.html", report.filename());
            const std::string page = VaskTest::ReadText(report);
            // The report names a program by its file name without the extension, so A.vm5p appears
            // as "A".
            EXPECT_NE(std::string::npos, page.find("<td>A</td>")) << page;
            EXPECT_NE(std::string::npos, page.find("<td>B</td>")) << page;
        }
    }
    // This list is not cleared in the loop, so it holds one summary box for each of the three
    // runs.
    ASSERT_EQ(3u, m_prompt.m_labelledBoxes.size());
    EXPECT_EQ("Done!\n\n2 programs converted with minor issues.\n\nView log for details",
              m_prompt.m_labelledBoxes[0].m_text);
}

TEST(ProgramConverterProgress, ArchivePercentages)
{
    struct SCase {
        bool twoPhase;
        bool unpacking;
        double percent;
        double shown;
    };
    // With two phases, unpacking fills the first half and packing the second: 40 percent is shown
    // as 40 / 2 = 20 while unpacking and as 50 + 40 / 2 = 70 while packing. With one phase,
    // unpacking is shown as it is and anything after it as 100.
    const SCase cases[] = {
        {true, true, 0, 0},       {true, true, 40, 20},    {true, true, 100, 50},
        {true, false, 0, 50},     {true, false, 40, 70},   {true, false, 100, 100},
        {false, true, 0, 0},      {false, true, 37.5, 37.5}, {false, true, 100, 100},
        {false, false, 10, 100},  {false, false, 90, 100},
    };
    int yields = 0;
    CScopedYieldHook counting([&yields] { ++yields; });
    CProgramConverter converter;
    // No reporter: carry on.
    EXPECT_EQ(0, converter.OnZipProgress(10));
    CRecordingProgress progress;
    converter.SetProgress(&progress);
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.twoPhase) + " " + std::to_string(c.unpacking) + " " + std::to_string(c.percent));
        converter.SetArchivePhase(c.unpacking, c.twoPhase);
        progress.m_records.clear();
        EXPECT_EQ(0, converter.OnZipProgress(c.percent));
        ASSERT_EQ(1u, progress.m_records.size());
        EXPECT_DOUBLE_EQ(c.shown, progress.m_records[0].m_percent);
        EXPECT_FALSE(progress.m_records[0].m_estimateValid);
        EXPECT_EQ(20, progress.m_records[0].m_command);
    }
    // Eleven cases and the earlier call without a reporter make twelve yields, so events are
    // handled even when nobody shows the progress.
    EXPECT_EQ(int(std::size(cases)) + 1, yields);
    // The wish to cancel sits in the reporter and comes back as 1 from OnZipProgress(). Once the
    // reporter is taken away the converter answers 0 again, so it keeps no cancelled state of its
    // own.
    progress.m_cancel = true;
    EXPECT_EQ(1, converter.OnZipProgress(50));
    converter.SetProgress(nullptr);
    EXPECT_EQ(0, converter.OnZipProgress(50));
}

// A prompt whose summary box runs something first, as a handler run by the box's own
// event loop would.
class CReenteringPrompt : public VaskTest::CScriptedPrompt {
public:
    // The extra work runs before the scripted answer is given, so the converter is still inside
    // its run and waiting for this box when m_during is called.
    int LabelledBox(const Kivo::SLabelledBox& box) override
    {
        if (m_during)
            m_during();
        return CScriptedPrompt::LabelledBox(box);
    }
    std::function<void()> m_during;
};

TEST(ProgramConverterReentry, SendsDuringARunAnswer5AndLeaveItAlone)
{
    CRemoveKeptTempFolders removeTemp;
    VaskTest::CScratchDir dir;
    WriteMerko5(dir.Path() / "A.vm5p");
    WriteMerko5(dir.Path() / "B.vm5p");
    CReenteringPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard(prompt);
    CProgramConverter converter;
    CRecordingProgress progress;
    converter.SetProgress(&progress);
    // Set by hand, since converting a plain program file handles no archive; it makes the 40
    // percent sent from the box appear as 20 in the check further down.
    converter.SetArchivePhase(true, true);
    Kivo::FileManager::CLocalFileCollection nestedOutputs;
    std::vector<int> nested;
    // Each call tries both entry points, so it adds two answers to nested, and its outputs go to a
    // separate collection to show that the refused sends deliver nothing.
    const auto sendAgain = [&] {
        nested.push_back(converter.ConvertFiles("program", 57, Files({dir.Path() / "B.vm5p"}), nestedOutputs));
        nested.push_back(converter.ConvertBundle(57, Kivo::FileManager::CLocalFile::Create("x.vm5pbundle"), nestedOutputs));
    };
    // From the archive progress's event handling, and from the summary box directly.
    CScopedYieldHook reenter(sendAgain);
    // The box leads here; OnZipProgress() yields, and the yield hook calls sendAgain once; the
    // direct call below it is the second time. Two calls with two sends each give the four answers
    // of 5 expected later.
    prompt.m_during = [&] {
        EXPECT_TRUE(converter.IsRunning());
        EXPECT_EQ(0, converter.OnZipProgress(40));
        sendAgain();
    };
    prompt.m_presses = {"Ok"};
    Kivo::FileManager::CLocalFileCollection outputs;
    EXPECT_EQ(1, converter.ConvertFiles("program", 57, Files({dir.Path() / "A.vm5p"}), outputs));
    EXPECT_EQ((std::vector<int>{5, 5, 5, 5}), nested);
    EXPECT_EQ(0u, nestedOutputs.Size());
    // The running one finished as it would have: its file, one summary box, nothing else.
    ASSERT_EQ(1u, outputs.Size());
    EXPECT_EQ("A.vm6p", fs::path(outputs.At(0)->GetFullPath().utf8_string()).filename());
    // A failed conversion can answer 5 too, but it shows an error box. A single box in total means
    // the nested sends were turned away before they converted or reported anything.
    EXPECT_EQ(1u, prompt.m_boxes.size());
    ASSERT_EQ(1u, progress.m_records.size());
    EXPECT_DOUBLE_EQ(20, progress.m_records[0].m_percent);
    EXPECT_FALSE(converter.IsRunning());
    // Once it has ended, a new run goes through.
    prompt.m_during = nullptr;
    prompt.m_presses = {"Ok"};
    // New results are added to the collection and do not replace what it holds, so the count
    // becomes two.
    EXPECT_EQ(1, converter.ConvertFiles("program", 57, Files({dir.Path() / "B.vm5p"}), outputs));
    EXPECT_EQ(2u, outputs.Size());
}

}  // namespace
