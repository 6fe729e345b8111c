// Rows of the "note" table, in file order.

#include "project/ParamTables.h"

#include <limits>

namespace Project {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

}  // namespace

const SParamTable& GetNoteTable()
{
    static const CParamDesc rows[] = {
        CParamDesc::Number(kNoteGain, "m_gain", EParamType::kReal, -kMax, kMax, 1.0, 10, 54),
        CParamDesc::Number(kNoteDetune, "m_detune", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 10, 54),
    };
    static const SParamTable table{"note", rows, sizeof(rows) / sizeof(rows[0])};
    return table;
}

}  // namespace Project
