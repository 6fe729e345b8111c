/*
 * Reads typed whole numbers, and limits, steps and prints a value for both the int and the double
 * form of one template. Parse and StepTarget leave m_value alone and only hand back a candidate.
 * Of these methods Store alone writes m_value, and it is the one that applies m_min and m_max, so
 * a candidate still has to pass through it.
 */
#include "widgets/logic/SpinValue.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Widgets {

bool ParseSpinEntry(const wxString& text, const wxString& unit, int& value)
{
    wxString rest = text;
    rest.Replace(wxS(" "), wxEmptyString);
    // Blanks go first, so "1 0 %" with the unit "%" reads as 10.
    if (!unit.empty())
        rest.Replace(unit, wxEmptyString);
    size_t i = 0;
    bool negative = false;
    if (i < rest.length() && (rest[i] == '-' || rest[i] == '+')) {
        negative = rest[i] == '-';
        ++i;
    }
    if (i == rest.length())
        return false;
    int64_t magnitude = 0;
    for (; i < rest.length(); ++i) {
        const wxUniChar c = rest[i];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c.GetValue() - '0');
        // Past the range of int32 either way: no need to read further digits.
        if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    // The loop lets 2147483648 through because -2147483648 is a valid int; without the minus sign
    // it is refused here.
    if (signedValue > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

template <class T>
bool TSpinValue<T>::Store(T v)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(v))
            return false;
    }
    if (v < m_min || v > m_max)
        return false;
    // In double: the magnitude of INT_MIN has no int.
    m_value = std::abs(double(v)) < double(m_step) ? T(0) : v;
    return true;
}

template <class T>
wxString TSpinValue<T>::Format(T v) const
{
    if constexpr (std::is_same_v<T, int>)
        return wxString::Format(m_unitSpace ? wxS("%d %s") : wxS("%d%s"), v, m_unit);
    else
        return wxString::Format(m_unitSpace ? wxS("%0.1f %s") : wxS("%0.1f%s"), v, m_unit);
}

template <class T>
bool TSpinValue<T>::StepTarget(bool up, T& target) const
{
    if (!(m_step > 0))
        return false;
    if constexpr (std::is_same_v<T, int>) {
        // Worked out in double so that a target past the int range can be seen before the cast.
        // With step 5, a value of 7 goes up to 10 and down to 0.
        const double base = double(m_step) * std::trunc(double(m_value) / double(m_step));
        const double next = up ? base + m_step : base - m_step;
        if (next < std::numeric_limits<int>::min() || next > std::numeric_limits<int>::max())
            return false;
        target = static_cast<int>(next);
    } else {
        // No snapping here: 0.25 with step 0.5 goes up to 0.75.
        target = up ? m_value + m_step : m_value - m_step;
    }
    return true;
}

template <class T>
bool TSpinValue<T>::Parse(const wxString& text, T& value) const
{
    int number = 0;
    if (!ParseSpinEntry(text, m_unit, number))
        return false;
    value = static_cast<T>(number);
    return true;
}

template class TSpinValue<int>;
template class TSpinValue<double>;

double DbFromLinear(double factor) { return 20.0 * std::log10(factor); }

double LinearFromDb(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace Widgets
