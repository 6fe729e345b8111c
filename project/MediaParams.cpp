// Rows of the "audio_file" table, in file order.

#include "project/ParamTables.h"

namespace Project {

// Builds its rows on the first call and hands out the same table from then on, so callers may keep
// the reference.
const SParamTable& GetMediaTable()
{
    static const CParamDesc rows[] = {
        CParamDesc::Number(kMediaId, "m_id", EParamType::kInt, -2147483648.0, 2147483647.0, -1.0, 10, 54),
        CParamDesc::Text(kMediaFullName, "m_fullName", L"default", 10, 54),
        CParamDesc::Number(kMediaSampleRate, "m_sampleRate", EParamType::kInt, -2147483648.0, 2147483647.0, -1.0, 10, 54),
        CParamDesc::Number(kMediaIsEnabled, "m_isEnabled", EParamType::kFlag, 0.0, 1.0, 1.0, 10, 54),
    };
    // The table only points at the rows, so they must be static too.
    static const SParamTable table = MakeTable("audio_file", rows);
    return table;
}

}  // namespace Project
