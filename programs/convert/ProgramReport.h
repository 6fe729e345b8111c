#pragma once
// The report of one converted program: its worst severity and, per named
// section, the messages of the parameters that could not be carried exactly.

#include <string>
#include <vector>

namespace Programs::programConverter {

struct SReportSection {
    std::string m_name;  // compared byte for byte
    std::vector<std::string> m_messages;
};

struct SProgramReport {
    std::string m_programName;
    int m_result = 0;
    std::vector<SReportSection> m_sections;

    SProgramReport() = default;
    explicit SProgramReport(std::string name) : m_programName(std::move(name)) {}

    // The first section of that name, appended when there is none. Appending
    // may move the others: keep no reference across calls.
    SReportSection& FindOrAddSection(const std::string& name);
};

// Gives every report the sections that hold a message in some report, in
// first-seen order, and drops the sections that hold none anywhere.
void NormalizeReports(std::vector<SProgramReport>& reports);
// Reports whose result is not 0.
int CountProgramsWithIssues(const std::vector<SProgramReport>& reports);

}  // namespace Programs::programConverter
