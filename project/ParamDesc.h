#pragma once
// One row of a static parameter table.

#include <cstdint>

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

}  // namespace Project
