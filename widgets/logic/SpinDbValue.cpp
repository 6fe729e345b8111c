#include "widgets/logic/SpinDbValue.h"

#include <algorithm>
#include <cmath>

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
    size_t i = 0;
    if (i < rest.length() && (rest[i] == '-' || rest[i] == '+'))
        ++i;
    int digits = 0;
    int points = 0;
    for (; i < rest.length(); ++i) {
        const wxUniChar c = rest[i];
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    // The C locale's point, whatever the process locale.
    return rest.ToCDouble(&db);
}

}  // namespace Widgets
