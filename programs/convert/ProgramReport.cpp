/*
 * Collects messages by section name and brings the reports of several programs to one common set
 * of sections. Sections are found by linear search, so their order is the order of insertion.
 */
#include "programs/convert/ProgramReport.h"

#include <algorithm>

namespace Programs::programConverter {

SReportSection& SProgramReport::FindOrAddSection(const std::string& name)
{
    for (SReportSection& section : m_sections)
        if (section.m_name == name)
            return section;
    m_sections.push_back(SReportSection{name, {}});
    return m_sections.back();
}

void NormalizeReports(std::vector<SProgramReport>& reports)
{
    struct SName {
        std::string m_name;
        bool m_hasMessages = false;
    };
    std::vector<SName> names;
    for (const SProgramReport& report : reports)
        for (const SReportSection& section : report.m_sections)
            if (std::none_of(names.begin(), names.end(), [&](const SName& n) { return n.m_name == section.m_name; }))
                names.push_back(SName{section.m_name});
    // The lookup also adds the missing sections, so every name must be visited in every report
    // even once its flag is set. A report's own sections keep their order and the added ones
    // follow.
    for (SProgramReport& report : reports)
        for (SName& name : names)
            if (!report.FindOrAddSection(name.m_name).m_messages.empty())
                name.m_hasMessages = true;
    // Removal waits until all reports are seen, as a section empty in one may hold messages in
    // another.
    for (SProgramReport& report : reports)
        std::erase_if(report.m_sections, [&](const SReportSection& section) {
            return std::any_of(names.begin(), names.end(), [&](const SName& n) {
                return !n.m_hasMessages && n.m_name == section.m_name;
            });
        });
}

int CountProgramsWithIssues(const std::vector<SProgramReport>& reports)
{
    return static_cast<int>(
        std::count_if(reports.begin(), reports.end(), [](const SProgramReport& r) { return r.m_result != 0; }));
}

}  // namespace Programs::programConverter
