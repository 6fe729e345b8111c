#pragma once
// One row of a static parameter table.

#include <cstdint>
#include <limits>

#include "project/ParamValue.h"

namespace Project {

struct CParamDesc {
    int32_t m_id = 0;
    const char* m_name = "";
    CParamValue m_lower;
    CParamValue m_upper;
    CParamValue m_default;
    int32_t m_firstVersion = 0;
    int32_t m_lastVersion = 0;

    static CParamDesc Number(int32_t id, const char* name, EParamType type, double lower, double upper,
                             double def, int32_t firstVersion, int32_t lastVersion);
    static CParamDesc Text(int32_t id, const char* name, const wchar_t* def, int32_t firstVersion,
                           int32_t lastVersion);

    EParamType GetType() const { return m_default.GetType(); }
};

// A table: its name, its rows in file order and the row count.
struct SParamTable {
    const char* m_name;
    const CParamDesc* m_rows;
    uint32_t m_count;
};

// Bound of the real rows that take any finite value.
inline constexpr double kRealMax = std::numeric_limits<double>::max();

// The table over a static array of rows.
template <uint32_t N>
SParamTable MakeTable(const char* name, const CParamDesc (&rows)[N])
{
    return SParamTable{name, rows, N};
}

}  // namespace Project
