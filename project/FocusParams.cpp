// Rows of the "focus" table, in file order.

#include "project/ParamTables.h"

namespace Project {

const SParamTable& GetFocusTable()
{
    // Each row takes the full int32 range, so an id of any value fits. The default -1 matches the
    // value that the members of CFocus and CFocusState start with.
    static const CParamDesc rows[] = {
        CParamDesc::Number(kFocusZoneID, "m_zoneID", EParamType::kInt, -2147483648.0, 2147483647.0, -1.0, 10, 54),
        CParamDesc::Number(kFocusStrokeID, "m_strokeID", EParamType::kInt, -2147483648.0, 2147483647.0, -1.0, 10, 54),
        CParamDesc::Number(kFocusNoteID, "m_noteID", EParamType::kInt, -2147483648.0, 2147483647.0, -1.0, 10, 54),
        CParamDesc::Number(kFocusMediaID, "m_mediaID", EParamType::kInt, -2147483648.0, 2147483647.0, -1.0, 10, 54),
        CParamDesc::Number(kFocusSelection, "m_selection", EParamType::kInt, -2147483648.0, 2147483647.0, -1.0, 10, 54),
    };
    // Built once, at the first call, so the returned reference stays valid.
    static const SParamTable table = MakeTable("focus", rows);
    return table;
}

}  // namespace Project
