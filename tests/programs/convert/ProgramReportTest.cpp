// The program report: sections found or added byte for byte, reports
// normalised to the same columns, programs with issues counted; the result
// codes' texts.
#include <gtest/gtest.h>

#include "ConvertTestSupport.h"
#include "programs/convert/ProgramReport.h"
#include "programs/convert/ResultCodes.h"

using namespace Programs;
using namespace Programs::programConverter;
using ConvertTest::SectionNames;

namespace {

// An empty message list still creates its section, which the normalising cases need. A name given
// twice would keep only the later messages, because they are assigned and not appended.
SProgramReport ReportWith(const std::vector<std::pair<std::string, std::vector<std::string>>>& sections,
                          int result = 0)
{
    SProgramReport report("p");
    report.m_result = result;
    for (const auto& [name, messages] : sections)
        report.FindOrAddSection(name).m_messages = messages;
    return report;
}

}  // namespace

TEST(ProgramReport, FindOrAddSectionComparesBytewiseAndAppends)
{
    SProgramReport report("Grand");
    EXPECT_EQ("Grand", report.m_programName);
    EXPECT_EQ(0, report.m_result);
    EXPECT_TRUE(report.m_sections.empty());

    // The second call must return the section made by the first, so both messages end up in one
    // place.
    report.FindOrAddSection("Piano A").m_messages.push_back("one");
    report.FindOrAddSection("Piano A").m_messages.push_back("two");
    // Another case makes another section, and the empty string is a name like any other. Three
    // sections result from four calls.
    report.FindOrAddSection("piano a");
    report.FindOrAddSection("");
    EXPECT_EQ((std::vector<std::string>{"Piano A", "piano a", ""}), SectionNames(report));
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), report.m_sections[0].m_messages);
    EXPECT_TRUE(report.m_sections[1].m_messages.empty());
}

TEST(ProgramReport, NormalizeKeepsNamesWithAMessageAnywhereInFirstSeenOrder)
{
    struct SCase {
        const char* what;
        std::vector<SProgramReport> reports;
        std::vector<std::vector<std::string>> sections;  // per report after normalising
    };
    // In the last case Global is empty in the first report but has a message in the second, so
    // both keep it. Each report keeps its own order and gets the missing names at its end: Piano A
    // for the first, Effects for the second.
    const std::vector<SCase> cases = {
        {"empty list", {}, {}},
        {"only one Synth B has a message",
         {ReportWith({{"Piano A", {}}, {"Synth B", {"m"}}, {"Global", {}}}),
          ReportWith({{"Piano A", {}}, {"Synth B", {}}}), ReportWith({})},
         {{"Synth B"}, {"Synth B"}, {"Synth B"}}},
        {"no message anywhere", {ReportWith({{"Piano A", {}}}), ReportWith({{"Effects", {}}})}, {{}, {}}},
        {"union in first-seen order, missing ones appended",
         {ReportWith({{"Effects", {"e"}}, {"Global", {}}}), ReportWith({{"Piano A", {"p"}}, {"Global", {"g"}}})},
         {{"Effects", "Global", "Piano A"}, {"Piano A", "Global", "Effects"}}},
    };
    // Copied on purpose, since NormalizeReports changes the reports in place and the table is
    // const.
    for (SCase c : cases) {
        NormalizeReports(c.reports);
        // Stops the test on a wrong count, because the loop below indexes both lists with the same
        // number.
        ASSERT_EQ(c.sections.size(), c.reports.size()) << c.what;
        for (size_t i = 0; i < c.reports.size(); ++i)
            EXPECT_EQ(c.sections[i], SectionNames(c.reports[i])) << c.what << " report " << i;
    }

    // Messages stay with their sections.
    std::vector<SProgramReport> reports = {ReportWith({{"Synth B", {"x", "y"}}}), ReportWith({})};
    NormalizeReports(reports);
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), reports[0].m_sections[0].m_messages);
    // The section added to the second report carries only the name; the messages of the first are
    // not copied into it.
    EXPECT_TRUE(reports[1].m_sections[0].m_messages.empty());
}

TEST(ProgramReport, CountsEveryResultButZero)
{
    std::vector<SProgramReport> reports;
    EXPECT_EQ(0, CountProgramsWithIssues(reports));
    // 1, 2 and 5 are counted and both zeros are not, which makes 3. A program converted with
    // remarks is an issue here although IsConversionSuccess accepts its code.
    for (int result : {0, 1, 2, 5, 0})
        reports.push_back(ReportWith({}, result));
    EXPECT_EQ(3, CountProgramsWithIssues(reports));
}

TEST(ProgramReport, ResultTexts)
{
    // An empty text does not mean success: 6 and 8 have none either and still count as failures.
    // Callers have to ask IsConversionSuccess, which holds only for 0 and 1 here.
    const std::vector<std::pair<int, std::string>> texts = {
        {0, ""},
        {1, ""},
        {2, "Conversion failed"},
        {3, "The program version is not supported"},
        {4, "The program is corrupted"},
        {5, "Unknown error"},
        {6, ""},
        {7, "Unknown filetype"},
        {8, ""},
    };
    for (const auto& [code, text] : texts) {
        EXPECT_EQ(text, ConversionResultText(code)) << code;
        EXPECT_EQ(code <= 1, IsConversionSuccess(code)) << code;
    }
}
