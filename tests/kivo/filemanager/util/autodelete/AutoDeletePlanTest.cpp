// The plan around the suggested file list: words, which partitions are planned, the
// summary lines and the report, and the page's texts and states.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "AutoDeleteTestModel.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/util/autodelete/AutoDeletePlan.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filesystem/OutputFile.h"
#include "kivo/filesystem/WriteFailure.h"
#include "tests/support/RecordingDocumentOpener.h"
#include "tests/support/ScriptedPrompt.h"

using namespace AutoDeleteTest;
using namespace FmUtilTest;
using namespace Kivo::FileManager::Util;

namespace {

// Gives a file's whole content as one string, so a test can search a report for text that spans
// several lines. A file that cannot be opened gives an empty string, which then fails the
// searches.
std::string ReadAll(const wxString& path)
{
    // Binary mode keeps the line ends as they were written; the expected table rows contain "\n"
    // and are compared byte for byte.
    std::ifstream in(path.ToStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AutoDeleteWords, CapitalizePieces)
{
    // A slash starts a new piece only when the text has no space: "piano/sample" becomes
    // "Piano/Sample", but "piano/sample lib" splits at the space and keeps "sample" small. The
    // rest of each piece is lowered ("SAMPLES" to "Samples"), double spaces survive, and an empty
    // text or an empty first piece, as in "/x", is accepted.
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        {"program", "Program"},           {"piano/sample", "Piano/Sample"}, {"sample library", "Sample Library"},
        {"piano/sample lib", "Piano/sample Lib"}, {"SAMPLES", "Samples"},  {"", ""},
        {"a  b", "A  B"},                 {"/x", "/X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.word), CapitalizePieces(c.text)) << c.text;
    // Only the first letter of the whole text stays large, which is why the summary lines below
    // read "Samp lib" and not "Samp Lib".
    EXPECT_EQ(wxString("Samp lib"), CapitalizeFirst("Samp Lib"));
}

// Three sounds with a clear order of preference: "Strings" is unused and shares its bank, "Choir"
// is unused but alone in its bank, "Pad" is used by "Song". The expected lists in the tests follow
// from these places and sizes, so a change here shifts them.
class AutoDeletePlan : public ::testing::Test {
protected:
    AutoDeletePlan()
    {
        // The model's constructor clears this flag on the two sound partitions only; Program is
        // set to be counted in files, unlike them.
        m_model.Partition(kProgram).GetBanks().m_flags[Kivo::FileManager::SPartitionInfo::kByteCountedInFiles] = true;
        m_model.SetRoom(kSampLib, 4, 0, 6);  // 4 KiB available, 10 KiB in all
        m_model.Sound({kSampLib, 0, 0}, "Pad", 3000);
        m_model.Sound({kSampLib, 0, 1}, "Strings", 3000);
        m_model.Sound({kSampLib, 1, 0}, "Choir", 1000);
        m_model.User({kProgram, 0, 0}, "Song", {{kSampLib, "Pad"}});
    }

    // Amounts are keyed by partition name, not by index. The Samp Lib figure is the total the
    // download needs, so the shortfall is this figure less the 4 KiB available.
    Kivo::FileManager::Feature::CPartitionAmounts Required(uint64_t bytes)
    {
        Kivo::FileManager::Feature::CPartitionAmounts amounts;
        amounts.Add("Samp Lib", bytes);
        amounts.Add("Program", 3);  // a banked partition is never planned
        return amounts;
    }

    CModel m_model;
    // Must stay below m_model, which its initializer uses. It runs before the constructor's body,
    // so the list is made while the partitions are still empty; the sounds are seen only when a
    // partition is analysed.
    std::unique_ptr<CSuggestedFileList> m_list = m_model.MakeList({"Pad", "Strings", "Choir"});
    wxArrayString m_problems;
};

TEST_F(AutoDeletePlan, RequirementsAroundTheRoomAndTheSize)
{
    // Equal to the available space: not even analysed.
    PrepareAutoDelete(*m_list, m_model.m_command, Required(4 * kKiB), {});
    // Prepare comes before Plan: the first takes the protected names, the second the replaced
    // files and the problem texts.
    PlanAutoDelete(*m_list, m_model.m_command, Required(4 * kKiB), {}, m_problems);
    EXPECT_EQ(0u, m_list->GetCount());
    EXPECT_TRUE(m_list->GetShortPartitions().empty());
    EXPECT_TRUE(m_problems.empty());

    // More: planned without a problem.
    PrepareAutoDelete(*m_list, m_model.m_command, Required(6 * kKiB), {});
    PlanAutoDelete(*m_list, m_model.m_command, Required(6 * kKiB), {}, m_problems);
    // 6 KiB needed less 4 KiB available leaves 2048 bytes, which the 3000 bytes of "Strings" cover
    // alone.
    EXPECT_EQ(std::vector<wxString>{"Strings"}, Names(*m_list));
    EXPECT_TRUE(m_problems.empty());

    // Equal to the partition's size: the problem text, and still planned.
    PlanAutoDelete(*m_list, m_model.m_command, Required(10 * kKiB), {}, m_problems);
    ASSERT_EQ(1u, m_problems.size());
    EXPECT_EQ(wxString("The Bundle does not fit in this product: Samp Lib partition is not big enough. The Bundle "
                       "contains 0.0 MB, but partition size is 0.0 MB"),
              m_problems[0]);
    // The shortfall is now 6 KiB, 6144 bytes. "Strings" and "Choir" give 4000, so "Pad" is needed
    // as well although "Song" uses it; the three together give 7000 and nothing stays uncovered.
    EXPECT_EQ(3u, m_list->GetCount());
    EXPECT_FALSE(m_list->HasUncoveredShortfall());
    EXPECT_EQ(wxString("Samp lib: 0.0 MB"), FormatShortfallLines(*m_list));
}

TEST_F(AutoDeletePlan, ProtectedNamesAndTheReplacedBank)
{
    // "Strings" is a dependency of the download: never offered; "Pad", in use, goes last.
    PrepareAutoDelete(*m_list, m_model.m_command, Required(7 * kKiB), {"Strings"});
    PlanAutoDelete(*m_list, m_model.m_command, Required(7 * kKiB), {}, m_problems);
    // 7 KiB needed leaves 3072 bytes short. "Choir" gives only 1000, so "Pad" has to follow.
    EXPECT_EQ((std::vector<wxString>{"Choir", "Pad"}), Names(*m_list));
    // The bank of "Song" is replaced: its use of "Pad" does not count, so "Pad" goes before
    // "Choir", the last of its bank.
    PrepareAutoDelete(*m_list, m_model.m_command, Required(7 * kKiB), {"Strings"});
    // The replaced bank is named by a file in it, here "Song". "Pad" alone has to count as enough,
    // although its 3000 bytes are just below the 3072 missing.
    PlanAutoDelete(*m_list, m_model.m_command, Required(7 * kKiB), {m_model.FileAt({kProgram, 0, 0})}, m_problems);
    EXPECT_EQ(std::vector<wxString>{"Pad"}, Names(*m_list));
}

// A lookup that took the id for an index would label the Samp Lib amount "Piano", since id 0 is
// also the index of Piano.
TEST_F(AutoDeletePlan, ShortfallLinesNameThePartitionOfTheId)
{
    // Ids that differ from the indices: Samp Lib (index 1) has id 0, Piano (index 0) id 5.
    m_model.Partition(kSampLib).GetBanks().m_index = 0;
    m_model.Partition(kPiano).GetBanks().m_index = 5;
    m_model.Sound({kPiano, 0, 0}, "Grand", 2048);
    m_list->AnalyzePartition(&m_model.m_command, m_model.Partition(kSampLib), {});
    m_list->AnalyzePartition(&m_model.m_command, m_model.Partition(kPiano), {});
    // The first 4 KiB are the room at hand; the remaining 1153434 bytes are the shortfall, just
    // over 1.1 times 1048576, so the line shows 1.1 MB.
    m_list->Build(m_model.Partition(kSampLib), {}, 4 * kKiB + 1048576 + 104858);
    m_list->Build(m_model.Partition(kPiano), {}, 1024);
    EXPECT_EQ(wxString("Samp lib: 1.1 MB\nPiano: 0.0 MB"), FormatShortfallLines(*m_list));
}

TEST_F(AutoDeletePlan, ReportRowsAndFolders)
{
    const auto& program = ModelPartition(kProgram);
    // The "A:" prefix expected below depends on the partition's kind, so a changed model stops the
    // test here and not at a mismatched row.
    ASSERT_TRUE(program.GetKind() == 2 || program.GetKind() == 3);
    m_model.Sound({kPiano, 0, 0}, "Grand", 2 * 1048576);
    // A sample that uses the piano sound: not a program, so its line starts with the digit.
    m_model.User({kSampLib, 1, 1}, "Layer", {{kPiano, "Grand"}});
    // A second user of "Pad", so that its row has to join two programs with a line break.
    m_model.User({kProgram, 0, 1}, "Tune", {{kSampLib, "Pad"}});
    // With every other Samp Lib file protected, "Layer" included, "Pad" is the only candidate left
    // for the missing 1 KiB in spite of its users.
    m_list->AnalyzePartition(&m_model.m_command, m_model.Partition(kSampLib), {"Strings", "Choir", "Layer"});
    m_list->AnalyzePartition(&m_model.m_command, m_model.Partition(kPiano), {});
    m_list->Build(m_model.Partition(kSampLib), {}, 5 * kKiB);
    m_list->Build(m_model.Partition(kPiano), {}, 1024);
    // "Grand" is not among the names the library knows and is still suggested: being deliverable
    // again is no condition for entering the list.
    ASSERT_EQ((std::vector<wxString>{"Pad", "Grand"}), Names(*m_list));

    VaskTest::CRecordingDocumentOpener opener;
    // The opener must be registered before the report is shown; it records the paths, and the
    // scope takes the registration back when the test ends.
    Kivo::TScopedService<Kivo::IDocumentOpener> guard(opener);
    const wxString first = m_list->ShowAutoDeleteList();
    const wxString second = m_list->ShowAutoDeleteList();
    ASSERT_EQ((std::vector<wxString>{first, second}), opener.m_paths);
    const std::filesystem::path a(first.ToStdString());
    const std::filesystem::path b(second.ToStdString());
    EXPECT_EQ("Auto-Remove-Report.html", a.filename());
    // Each report gets a folder of its own, so showing a second one leaves the first readable
    // under the same file name.
    EXPECT_NE(a.parent_path(), b.parent_path());

    const std::string html = ReadAll(first);
    EXPECT_NE(std::string::npos, html.find("Auto Delete List"));
    for (const char* header : {"<th>Sound Type</th>", "<th>Name</th>", "<th>Size</th>", "<th>Affected Programs</th>",
                               "<th>Affected Presets</th>"})
        EXPECT_NE(std::string::npos, html.find(header)) << header;
    const std::string programLine0 = "A:" + program.FormatLocation(0).ToStdString() + " Song";
    const std::string programLine1 = "A:" + program.FormatLocation(1).ToStdString() + " Tune";
    // Bank index 1 is written as "2", counted from one, where a program's bank 0 is written as the
    // letter "A".
    const std::string sampleLine = "2:" + ModelPartition(kSampLib).FormatLocation(1).ToStdString() + " Layer";
    // Users from Program fill the fourth column and leave the fifth empty; for "Grand", used by a
    // sample, it is the other way round.
    const std::string padRow = "<td>Sample</td>\n      <td>Pad</td>\n      <td>0.0 MB</td>\n      <td>" + programLine0 +
                               "<br>" + programLine1 + "</td>\n      <td></td>";
    const std::string grandRow = "<td>Piano</td>\n      <td>Grand</td>\n      <td>2.0 MB</td>\n      <td></td>\n      <td>" +
                                 sampleLine + "</td>";
    EXPECT_NE(std::string::npos, html.find(padRow)) << html;
    EXPECT_NE(std::string::npos, html.find(grandRow)) << html;
    EXPECT_LT(html.find(padRow), html.find(grandRow));
}

// The page's recalculation in both modes: texts, icon, enabled options and the verdict.
class AutoDeletePage : public AutoDeletePlan {
protected:
    // Short by 2 KiB (covered) or by 8 KiB (uncovered).
    void Plan(bool covered)
    {
        // Runs again on the same list for each case, so a new analysis and build must replace the
        // earlier outcome. With 4 KiB available, 6 KiB leaves 2 KiB short, which "Strings" covers;
        // 12 KiB leaves 8192 bytes, more than the 7000 of all three sounds.
        m_list->AnalyzePartition(&m_model.m_command, m_model.Partition(kSampLib), {});
        m_list->Build(m_model.Partition(kSampLib), {}, covered ? 6 * kKiB : 12 * kKiB);
    }
};

TEST_F(AutoDeletePage, TextsIconsAndStates)
{
    const wxString restoreTitle = "Additional free space is needed on your Vask Keyboard in order to restore the "
                                  "selected Programs:";
    const wxString wizardTitle =
        "Additional free space is needed on your Vask Keyboard in order to download the Bundle contents";
    const wxString restoreCapacity =
        "The total size of the Piano/sample Lib required for restoring the selected Programs exceeds the capacity of "
        "your Vask Keyboard\n\nTo resolve this, press Cancel and use the Relink function to manually select smaller "
        "options for the missing Piano/sample Lib from the Vask Sound Library";
    const wxString wizardCapacity =
        "The total size of the Piano/sample Lib included in the Bundle exceeds the capacity of your Vask Keyboard";
    // In restore mode an uncovered shortfall locks the page whichever option is chosen: options
    // off, instruction and amounts hidden, no way on. The wizard keeps its options enabled in the
    // same state, because its first option downloads the programs alone.
    const struct {
        int32_t mode;
        bool covered;
        bool option1;
        wxString title;
        wxString instruction;
        int icon;
        bool enabled;
        bool shown;
        bool proceed;
    } cases[] = {
        {kAutoDeleteRestore, true, true, restoreTitle,
         "Manually remove Piano/sample Lib until enough free memory is available. Then restart the Restore process",
         kIconHint, true, true, true},
        {kAutoDeleteRestore, true, false, restoreTitle,
         "Automatically remove the the content suggested in the Auto Delete List and download the required Piano/sample "
         "Lib",
         kIconHint, true, true, true},
        {kAutoDeleteRestore, false, true, restoreCapacity, "", kIconWarning, false, false, false},
        {kAutoDeleteRestore, false, false, restoreCapacity, "", kIconWarning, false, false, false},
        {kAutoDeleteWizard, false, true, wizardTitle,
         "Download only the Programs included in the Bundle and manually Restore the Programs", kIconHint, true, true,
         false},
        {kAutoDeleteWizard, false, false, wizardTitle, wizardCapacity, kIconWarning, true, true, false},
        {kAutoDeleteWizard, true, false, wizardTitle,
         "Delete content suggested in the Auto Delete List and download the Piano/sample Lib and Programs contained in "
         "the Bundle",
         kIconHint, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " covered " << c.covered << " option1 " << c.option1);
        Plan(c.covered);
        const CAutoDeletePageModel page(c.mode, "program", "piano/sample lib");
        const SAutoDeleteView view = page.Recalculate(m_list.get(), c.option1, 500, 10);
        // The other fields are compared only once the view reports a change, so an unchanged view
        // ends the test here.
        ASSERT_TRUE(view.m_changed);
        EXPECT_EQ(c.title, view.m_title);
        // Rows with a hidden instruction leave its text blank in the table, so the text is
        // compared only where it is shown.
        if (c.shown) {
            EXPECT_EQ(c.instruction, view.m_instruction);
        }
        EXPECT_EQ(c.icon, view.m_icon);
        EXPECT_EQ(c.enabled, view.m_optionsEnabled);
        EXPECT_EQ(c.shown, view.m_instructionShown);
        EXPECT_EQ(c.shown, view.m_amountsShown);
        EXPECT_EQ(c.proceed, view.m_canProceed);
        // The amount is the missing space, not the size of the suggested files. 2 KiB and 8 KiB
        // both print as 0.0 MB.
        EXPECT_EQ(wxString::Format("Samp lib: %.1f MB", (c.covered ? 2.0 : 8.0) / 1024), view.m_amounts);
        EXPECT_EQ(340, view.m_titleWrap);
        EXPECT_EQ(380, view.m_instructionWrap);
        // In the wizard's first option m_canProceed is false in the table, and this separate query
        // tells that the programs-only download was chosen.
        EXPECT_EQ(c.mode == kAutoDeleteWizard && c.option1, page.IsDownloadOnlyChosen(c.option1));
    }
}

TEST_F(AutoDeletePage, LabelsAndAnEmptyPlan)
{
    const CAutoDeletePageModel restore(kAutoDeleteRestore, "program", "piano/sample lib");
    // Options are numbered from 1. The words are handed over in small letters and capitalized by
    // the page.
    EXPECT_EQ(wxString("Manually remove Piano/sample Lib"), restore.GetOptionLabel(1));
    EXPECT_EQ(wxString("Automatically remove the suggested Piano/sample Lib"), restore.GetOptionLabel(2));
    EXPECT_EQ(wxString("Additional free memory required on your Vask Keyboard"), restore.GetHeading());
    const CAutoDeletePageModel wizard(kAutoDeleteWizard, "program", "samples");
    EXPECT_EQ(wxString("Download Programs only and restore manually"), wizard.GetOptionLabel(1));
    EXPECT_EQ(wxString("Automatically remove Samples and download complete Bundle"), wizard.GetOptionLabel(2));
    EXPECT_EQ(wxString("Program Bundle Download"), wizard.GetHeading());

    // Nothing planned, or a list of another kind: nothing changes.
    EXPECT_FALSE(restore.Recalculate(m_list.get(), true, 500, 10).m_changed);
    EXPECT_FALSE(restore.Recalculate(nullptr, true, 500, 10).m_changed);
}

}  // namespace

namespace {

// A report that cannot be written is told with its file and the system's reason, and none
// is opened.
TEST_F(AutoDeletePlan, AReportThatCannotBeWrittenIsToldWithItsReason)
{
    m_list->AnalyzePartition(&m_model.m_command, m_model.Partition(kSampLib), {});
    m_list->Build(m_model.Partition(kSampLib), {}, 5 * kKiB);
    VaskTest::CRecordingDocumentOpener opener;
    Kivo::TScopedService<Kivo::IDocumentOpener> guard(opener);
    VaskTest::CScriptedPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> prompting(prompt);
    // Both places are tried because buffered output may report a full disk only when the file is
    // closed.
    for (const auto fault : {Kivo::FileSystem::EWriteFault::kWrite, Kivo::FileSystem::EWriteFault::kClose}) {
        Kivo::FileSystem::FailWriteAt(fault, 1);
        Kivo::FileSystem::SWriteFailure failure;
        const wxString shown = m_list->ShowAutoDeleteList(&failure);
        // The fault is switched off before the checks, so it cannot reach a later write.
        Kivo::FileSystem::FailWriteAt(fault, 0);
        // An empty path is how the caller learns that no report exists; the details come through
        // the failure argument, and the user is told in a box as well.
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(failure.m_file.EndsWith("/Auto-Remove-Report.html")) << failure.m_file;
        EXPECT_EQ(failure.GetReason(), "No space left on device");
    }
    EXPECT_TRUE(opener.m_paths.empty());
    // One box for each of the two faults. The count is asserted because the first box is indexed
    // next.
    ASSERT_EQ(prompt.m_boxes.size(), 2u);
    EXPECT_TRUE(prompt.m_boxes[0].m_text.StartsWith("The auto delete list could not be written: "))
        << prompt.m_boxes[0].m_text;
    EXPECT_TRUE(prompt.m_boxes[0].m_text.EndsWith("/Auto-Remove-Report.html: No space left on device"))
        << prompt.m_boxes[0].m_text;
}

}  // namespace
