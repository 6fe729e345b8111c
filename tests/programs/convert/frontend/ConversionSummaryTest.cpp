// The conversion summary through the prompt seam: its texts, buttons and answers, the
// error boxes of codes 5 and 4, and "View Log" writing the report and handing it on.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/defs.h>

#include "FrontendTestSupport.h"
#include "kivo/app/Services.h"
#include "kivo/filesystem/OutputFile.h"
#include "programs/convert/frontend/ConversionSummary.h"
#include "tests/support/RecordingDocumentOpener.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"

using namespace Programs::programConverter;
namespace fs = std::filesystem;

namespace {

// Checks what the user sees and gets after a conversion, without showing a box or opening a
// document. A scripted prompt presses the button named in m_presses and records each box, and a
// recording opener notes the paths handed to it. The tests go from the inside out:
// ShowSummaryDialog answers a wx button id, ShowConversionSummary turns that into 0 or 1 for a
// report that already exists, and ShowConversionResult also handles error codes and writes the
// report itself. Recordings pile up within a test, so they are cleared wherever a count or an
// index matters.
class Summary : public ::testing::Test {
protected:
    FrontendTest::CRemoveKeptTempFolders m_removeTemp;
    VaskTest::CScopedPrompt m_guard;
    VaskTest::CScriptedPrompt& m_prompt = m_guard.m_prompt;
    VaskTest::CRecordingDocumentOpener m_opener;
    // Declared after the opener it refers to, so the service is withdrawn before the opener is
    // destroyed.
    Kivo::TScopedService<Kivo::IDocumentOpener> m_openerGuard{m_opener};
};

TEST_F(Summary, TextsButtonsAndAnswers)
{
    struct SCase {
        const char* noun;
        size_t total;
        size_t withIssues;
        const char* press;  // "" for the box closed
        const char* text;
        bool threeButtons;
        int answer;
    };
    // The clean count is the total minus those with issues, 5 - 2 = 3 in the first rows. A line
    // whose count would be 0 is dropped, as with 3 of 3, and a count of 1 takes the singular. The
    // hint about the log and the three buttons appear only when there are issues.
    const SCase cases[] = {
        {"program", 5, 2, "View Log",
         "Done!\n\n3 programs converted with no issues.\n2 programs converted with minor issues.\n\nView log for details",
         true, wxID_YES},
        {"program", 5, 2, "Ok",
         "Done!\n\n3 programs converted with no issues.\n2 programs converted with minor issues.\n\nView log for details",
         true, wxID_NO},
        {"program", 5, 2, "Cancel",
         "Done!\n\n3 programs converted with no issues.\n2 programs converted with minor issues.\n\nView log for details",
         true, wxID_CANCEL},
        {"program", 5, 2, "",
         "Done!\n\n3 programs converted with no issues.\n2 programs converted with minor issues.\n\nView log for details",
         true, wxID_CANCEL},
        {"program", 1, 0, "", "Done!\n\n1 program converted with no issues.\n", false, wxID_OK},
        {"program", 3, 3, "Ok", "Done!\n\n3 programs converted with minor issues.\n\nView log for details", true, wxID_NO},
        {"program", 2, 1, "Ok",
         "Done!\n\n1 program converted with no issues.\n1 program converted with minor issues.\n\nView log for details",
         true, wxID_NO},
        {"sound", 2, 0, "", "Done!\n\n2 sounds converted with no issues.\n", false, wxID_OK},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        m_prompt.m_boxes.clear();
        m_prompt.m_labelledBoxes.clear();
        // An empty press scripts nothing, which stands for the box being closed.
        if (*c.press)
            m_prompt.m_presses = {c.press};
        EXPECT_EQ(c.answer, ShowSummaryDialog(c.noun, c.total, c.withIssues));
        ASSERT_EQ(1u, m_prompt.m_boxes.size());
        EXPECT_EQ(c.text, m_prompt.m_boxes[0].m_text);
        EXPECT_EQ("Program Converter", m_prompt.m_boxes[0].m_title);
        if (c.threeButtons) {
            ASSERT_EQ(1u, m_prompt.m_labelledBoxes.size());
            const Kivo::SLabelledBox& box = m_prompt.m_labelledBoxes[0];
            EXPECT_EQ(wxYES_NO | wxCANCEL, box.m_style);
            // "View Log" sits on the Yes button and "Ok" on the No button, which is why pressing
            // "Ok" above answers wxID_NO. wxID_OK comes only from the box with a single button.
            EXPECT_EQ("View Log", box.LabelOf(wxYES));
            EXPECT_EQ("Ok", box.LabelOf(wxNO));
            EXPECT_EQ("Cancel", box.LabelOf(wxCANCEL));
        } else {
            EXPECT_TRUE(m_prompt.m_labelledBoxes.empty());
            EXPECT_EQ(wxOK, m_prompt.m_boxes[0].m_style);
        }
    }
    m_prompt.m_boxes.clear();
    // With nothing converted there is no box at all, and -1 sets this apart from every button's
    // answer.
    EXPECT_EQ(-1, ShowSummaryDialog("program", 0, 0));
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

TEST_F(Summary, ConversionSummaryOpensTheGivenReportOnViewLogOnly)
{
    struct SCase {
        size_t total;
        size_t withIssues;
        const char* press;
        int answer;
    };
    // Only "View Log" gives 0. The last row converts nothing, shows no box and still answers 1.
    const SCase cases[] = {{4, 1, "View Log", 0}, {4, 1, "Ok", 1}, {4, 1, "Cancel", 1}, {4, 0, "", 1}, {0, 0, "", 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.press);
        m_opener.m_paths.clear();
        if (*c.press)
            m_prompt.m_presses = {c.press};
        EXPECT_EQ(c.answer, ShowConversionSummary("program", "/b/conversion-report.html", c.total, c.withIssues));
        // The path must arrive exactly as given; the recording opener does not need the file to
        // exist.
        EXPECT_EQ(c.answer == 0 ? std::vector<wxString>{"/b/conversion-report.html"} : std::vector<wxString>{},
                  m_opener.m_paths);
    }
}

// One report has a section without messages; the other has an empty section and one with two
// messages. Piano A is empty wherever it occurs, while Synth A has messages in one of the two,
// which is what the check of the written page relies on. Each call builds new reports, because
// showing the log changes them in place.
std::vector<SProgramReport> TwoReports()
{
    SProgramReport clean("Clean");
    clean.FindOrAddSection("Synth A");
    SProgramReport noisy("Noisy");
    noisy.m_result = 1;
    noisy.FindOrAddSection("Piano A");
    noisy.FindOrAddSection("Synth A").m_messages = {"m1", "m2"};
    return {clean, noisy};
}

TEST_F(Summary, ConversionResult)
{
    struct SCase {
        int code;
        const char* title;
        const char* text;
    };
    // Either code gives a single error box instead of the summary, and the answer is 1.
    const SCase errors[] = {{5, "File Error", "There was an issue loading a program."},
                            {4, "File Error", "Program file is corrupted."}};
    for (const SCase& c : errors) {
        m_prompt.m_boxes.clear();
        std::vector<SProgramReport> reports = TwoReports();
        EXPECT_EQ(1, ShowConversionResult("program", reports, c.code));
        ASSERT_EQ(1u, m_prompt.m_boxes.size());
        EXPECT_EQ(c.title, m_prompt.m_boxes[0].m_title);
        EXPECT_EQ(c.text, m_prompt.m_boxes[0].m_text);
        EXPECT_EQ(wxOK | wxICON_ERROR, m_prompt.m_boxes[0].m_style);
    }

    struct SPress {
        const char* press;
        int answer;
    };
    // Here "Ok" and "Cancel" differ, 0 against 1, unlike ShowConversionSummary, which answers 1 to
    // both.
    for (const SPress& p : {SPress{"Ok", 0}, SPress{"Cancel", 1}}) {
        SCOPED_TRACE(p.press);
        std::vector<SProgramReport> reports = TwoReports();
        m_prompt.m_presses = {p.press};
        EXPECT_EQ(p.answer, ShowConversionResult("program", reports, 1));
        EXPECT_TRUE(m_opener.m_paths.empty());
        // Nothing normalised, nothing written.
        EXPECT_EQ(1u, reports[0].m_sections.size());
    }
    m_prompt.m_boxes.clear();
    std::vector<SProgramReport> reports = TwoReports();
    m_prompt.m_presses = {"View Log"};
    // The code passed is 0, yet the text below counts one program with issues: the counts come
    // from the reports' own results, not from the code.
    EXPECT_EQ(0, ShowConversionResult("program", reports, 0));
    EXPECT_EQ("Done!\n\n1 program converted with no issues.\n1 program converted with minor issues.\n\nView log for details",
              m_prompt.m_boxes.at(0).m_text);
    ASSERT_EQ(1u, m_opener.m_paths.size());
    const fs::path path = m_opener.m_paths[0].utf8_string();
    EXPECT_EQ("Conversion-Report.html", path.filename());
    // A new temporary folder each time.
    EXPECT_EQ(0u, path.parent_path().filename().string().rfind("vask-", 0)) << path;
    const std::string page = VaskTest::ReadText(path);
    // Normalised first: the section without messages anywhere is gone.
    EXPECT_EQ(std::string::npos, page.find("Piano A"));
    // The messages of one section share a cell, joined by a comma and a space.
    EXPECT_NE(std::string::npos, page.find("      <td>m1, m2</td>\n")) << page;
    // Runs again on the reports already tidied, to show that a second log gets its own path and
    // does not replace the first.
    m_prompt.m_presses = {"View Log"};
    ShowConversionResult("program", reports, 0);
    ASSERT_EQ(2u, m_opener.m_paths.size());
    EXPECT_NE(m_opener.m_paths[0], m_opener.m_paths[1]);
}

// "View Log" with a report that cannot be written: the conversion stands, nothing is
// opened, and a box says that the report could not be written, naming the file and why.
TEST_F(Summary, AReportThatCannotBeWrittenIsTold)
{
    std::vector<SProgramReport> reports = TwoReports();
    m_prompt.m_presses = {"View Log"};
    // Makes the first write fail; the 0 after the call switches that off again. The setting lives
    // outside the fixture, so it would otherwise carry over into later tests.
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 1);
    // The answer is the same 0 as for a log that was written.
    EXPECT_EQ(0, ShowConversionResult("program", reports, 1));
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 0);
    EXPECT_TRUE(m_opener.m_paths.empty());
    // The first box is the summary whose button was pressed, the second tells of the failure.
    ASSERT_EQ(2u, m_prompt.m_boxes.size());
    const auto& box = m_prompt.m_boxes[1];
    EXPECT_EQ("Program Converter", box.m_title);
    EXPECT_EQ(wxOK | wxICON_ERROR, box.m_style);
    // Only the start and end are compared, because the folder in between is new on each run.
    EXPECT_TRUE(box.m_text.StartsWith("The conversion report could not be written.\n\ncannot write ")) << box.m_text;
    EXPECT_TRUE(box.m_text.EndsWith("/Conversion-Report.html: No space left on device")) << box.m_text;
}

}  // namespace
