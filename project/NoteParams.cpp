// Rows of the "note" table, in file order.

#include "project/ParamTables.h"

namespace Project {

const SParamTable& GetNoteTable()
{
    static const CParamDesc rows[] = {
        CParamDesc::Number(kNoteGain, "m_gain", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kNoteDetune, "m_detune", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 10, 54),
    };
    static const SParamTable table = MakeTable("note", rows);
    return table;
}

}  // namespace Project
