/*
 * Upgrades the source archive in place, runs six converters from it into the target in a fixed
 * order, then stamps the target's header and version. The converters share one report, and the
 * worst of their results becomes the answer. The first one that throws SConverterFailure ends the
 * conversion before any stamping.
 */
#include "programs/convert/tovin4/Tovin3ToTovin4.h"

#include <algorithm>

#include "programs/Descriptors.h"
#include "programs/convert/ResultCodes.h"
#include "programs/convert/tovin3/Tovin3Upgrade.h"
#include "programs/convert/tovin4/Tovin4Converters.h"

namespace Programs {

int ConvertTovin3ToTovin4(CArchive& target, CArchive& source, programConverter::SProgramReport& report,
                          uint16_t flags)
{
    if (!UpgradeTovin3Program(source, report, flags))
        return kConversionFailed;
    // Creating the sections first keeps them in the report even if a converter stops early.
    for (const char* name :
         {"Organ A", "Organ B", "Piano A", "Piano B", "Synth A", "Synth B", "Synth C", "Effects", "Global"})
        report.FindOrAddSection(name);

    tovin4::CTovin4MultiConverter multi(target, source, report, flags);
    tovin4::CTovin4OrganConverter organ(target, source, report, flags);
    tovin4::CTovin4PianoConverter piano(target, source, report, flags);
    tovin4::CTovin4SynthConverter synth(target, source, report, flags);
    tovin4::CTovin4ExternConverter externs(target, source, report, flags);
    tovin4::CTovin4EffectsConverter effects(target, source, report, flags);
    int result = kConverted;
    const auto run = [&](auto& converter) {
        try {
            converter.Convert();
        } catch (const SConverterFailure&) {
            report.m_result = converter.GetResult();
            return false;
        }
        // The larger result wins, so a 1 from an early converter survives a later 0.
        result = std::max(result, converter.GetResult());
        return true;
    };
    if (!run(multi) || !run(organ) || !run(piano) || !run(synth) || !run(externs) || !run(effects))
        return report.m_result;

    SArchiveHeader header = tovin4::kFormat.m_headerTemplate;
    const SArchiveHeader& from = source.GetHeader();
    // Banks below 6 move up to 6 and the others stay: 2 becomes 6, 9 stays 9.
    header.m_bank = from.m_bank >= 6 ? from.m_bank : 6;
    header.m_entry = from.m_entry;
    header.m_category = from.m_category;
    target.SetHeader(header);
    std::vector<uint8_t>& payload = target.GetPayload();
    // The version goes high byte first into bytes 2 and 3: a 3.04 would be 304, stored as 0x01 and
    // 0x30. A payload of four bytes or fewer is left unstamped.
    if (payload.size() > 4) {
        const int word = tovin4::kFormat.m_version.m_major * 100 + tovin4::kFormat.m_version.m_minor;
        payload[2] = static_cast<uint8_t>(word >> 8);
        payload[3] = static_cast<uint8_t>(word & 0xFF);
    }
    report.m_result = result;
    return result;
}

}  // namespace Programs
