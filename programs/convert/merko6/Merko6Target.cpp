/*
 * Names the report sections up front and, once a conversion is complete, labels the target as a
 * Merko 6 program.
 */
#include "programs/convert/merko6/Merko6Target.h"

#include "programs/Descriptors.h"

namespace Programs::merko6 {

void AddMerko6ReportSections(programConverter::SProgramReport& report)
{
    for (const char* name : {"Piano A", "Piano B", "Synth A", "Synth B", "Effects", "Global"})
        report.FindOrAddSection(name);
}

void StampMerko6Target(CArchive& target, const CArchive& source)
{
    // Everything but the three fields below comes from the template, not from the source.
    SArchiveHeader header = merko6::kProgramFormat.m_headerTemplate;
    header.m_bank = source.GetHeader().m_bank;
    header.m_entry = source.GetHeader().m_entry;
    header.m_category = source.GetHeader().m_category;
    target.SetHeader(header);
    std::vector<uint8_t>& payload = target.GetPayload();
    // The version word is stored high byte first; a payload of four bytes or fewer is left
    // unstamped.
    if (payload.size() > 4) {
        const uint16_t word = merko6::kProgramFormat.m_version.Encode();
        payload[2] = static_cast<uint8_t>(word >> 8);
        payload[3] = static_cast<uint8_t>(word & 0xFF);
    }
}

}  // namespace Programs::merko6
