#pragma once
// Helpers shared by the conversion tests: programs with chosen stored values,
// conversions in memory and the messages of a report section.

#include <string>
#include <vector>

#include "programs/Archive.h"
#include "programs/convert/ProgramReport.h"
#include "tests/programs/ProgramTestSupport.h"

namespace ConvertTest {

// A stored value, written as raw field bits so that values outside the
// field's range (a damaged file) can be made.
struct SStored {
    int buffer;
    int param;
    int value;
};

inline void Store(Programs::CArchive& archive, const SStored& s)
{
    const Programs::SParamDesc& e =
        Programs::CArchive::GetParamEntry(std::as_const(archive).GetBufferTable(s.buffer), s.param);
    ASSERT_TRUE(e.IsPresent()) << s.buffer << "/" << s.param;
    ProgramTest::PutPlainBits(archive.GetPayload(), e.m_bitPos, e.m_width,
                              static_cast<uint32_t>(s.value) + static_cast<uint32_t>(e.m_offset));
}

inline Programs::CArchive Program(const Programs::ProgramFormatDescriptor& format,
                                  const std::vector<SStored>& stored = {})
{
    Programs::CArchive archive(format);
    for (const SStored& s : stored)
        Store(archive, s);
    return archive;
}

inline std::vector<std::string> Messages(const Programs::programConverter::SProgramReport& report,
                                         const std::string& section)
{
    for (const auto& s : report.m_sections)
        if (s.m_name == section)
            return s.m_messages;
    return {};
}

inline std::vector<std::string> SectionNames(const Programs::programConverter::SProgramReport& report)
{
    std::vector<std::string> names;
    for (const auto& s : report.m_sections)
        names.push_back(s.m_name);
    return names;
}

// Every message of the report as "section: message".
inline std::vector<std::string> AllMessages(const Programs::programConverter::SProgramReport& report)
{
    std::vector<std::string> all;
    for (const auto& s : report.m_sections)
        for (const auto& m : s.m_messages)
            all.push_back(s.m_name + ": " + m);
    return all;
}

inline const std::vector<std::string> kMerko6Sections = {"Piano A", "Piano B", "Synth A",
                                                         "Synth B", "Effects", "Global"};

}  // namespace ConvertTest
