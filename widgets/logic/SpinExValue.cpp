#include "widgets/logic/SpinExValue.h"

#include <algorithm>

#include "widgets/logic/SpinValue.h"

namespace Widgets {

void CSpinExValue::SetValue(double value) { m_value = std::min(std::max(value, m_min), m_max); }

wxString CSpinExValue::FormatValue(double value) const
{
    return wxString::Format(m_unitSpace ? wxS("%.0f %s") : wxS("%.0f%s"), value, m_unit);
}

bool CSpinExValue::ParseEntry(const wxString& text, double& value) const
{
    int number = 0;
    if (!ParseSpinEntry(text, m_unit, number))
        return false;
    value = number;
    return true;
}

double CSpinExValue::CoarseUp(double value)
{
    if (value >= 1000.0)
        return value + 1000.0;
    if (value >= 100.0)
        return value + 100.0;
    return value + 25.0;
}

double CSpinExValue::CoarseDown(double value)
{
    if (value >= 2000.0)
        return value - 1000.0;
    if (value >= 200.0)
        return value - 100.0;
    return value - 25.0;
}

}  // namespace Widgets
