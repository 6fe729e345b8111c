#include "widgets/logic/SpinDbValue.h"

#include <algorithm>
#include <cmath>

#include "widgets/logic/TypedValue.h"

namespace Widgets {

bool CSpinDbValue::SetValue(double db)
{
    if (std::isnan(db))
        return false;
    const double clamped = std::min(std::max(db, m_min), m_max);
    m_value = std::abs(clamped) < m_step ? 0.0 : clamped;
    return true;
}

wxString CSpinDbValue::GetText() const { return wxString::Format(wxS("%.1f dB"), m_value); }

bool CSpinDbValue::ParseEntry(const wxString& text, double& db)
{
    wxString rest = text;
    rest.Replace(wxS(" "), wxEmptyString);
    rest.Replace(wxS("dB"), wxEmptyString);
    // Nothing but one decimal number.
    if (rest.empty() || DecimalNumberLength(rest) != rest.length())
        return false;
    // The C locale's point, whatever the process locale.
    return rest.ToCDouble(&db);
}

}  // namespace Widgets
