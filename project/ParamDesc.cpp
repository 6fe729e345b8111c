/*
 * Builds table rows, giving the bounds and the default of a row one type tag, since a row takes
 * its type from its default and values are checked against that.
 */
#include "project/ParamDesc.h"

#include "project/ParamTables.h"

namespace Project {

const wchar_t* const kUntitledName = L"Untitled";
const wchar_t* const kDefaultInstrumentName = L"Instrument";

CParamDesc CParamDesc::Number(int32_t id, const char* name, EParamType type, double lower, double upper,
                              double def, int32_t firstVersion, int32_t lastVersion)
{
    CParamDesc d;
    d.m_id = id;
    d.m_name = name;
    // A double holds both int32 limits exactly, so integer rows lose nothing at -2147483648 or
    // 2147483647.
    d.m_lower = CParamValue(type, lower);
    d.m_upper = CParamValue(type, upper);
    d.m_default = CParamValue(type, def);
    d.m_firstVersion = firstVersion;
    d.m_lastVersion = lastVersion;
    return d;
}

CParamDesc CParamDesc::Text(int32_t id, const char* name, const wchar_t* def, int32_t firstVersion,
                            int32_t lastVersion)
{
    CParamDesc d;
    d.m_id = id;
    d.m_name = name;
    // CheckValueAt compares bounds for numbers only, so these empty texts do not limit what a text
    // row takes.
    d.m_lower = CParamValue(wxString());
    d.m_upper = CParamValue(wxString());
    d.m_default = CParamValue(wxString(def));
    d.m_firstVersion = firstVersion;
    d.m_lastVersion = lastVersion;
    return d;
}

}  // namespace Project
