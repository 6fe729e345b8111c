#pragma once
// The value of the template spin controls without a window: range, step grid, unit text
// and the typed entry. T is int or double. GUI thread only.
#include <type_traits>
#include <wx/string.h>

namespace Widgets {

// Reads a typed entry: every blank and (when unit is not empty) every occurrence of unit
// removed, the rest a whole base-10 32-bit integer with an optional sign.
bool ParseSpinEntry(const wxString& text, const wxString& unit, int& value);

template <class T>
class TSpinValue {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, double>);

public:
    // Stores v when it lies in [m_min, m_max] (NaN never does); a magnitude below the
    // step stores 0. Answers whether it was stored.
    bool Store(T v);
    // "%d %s" / "%d%s" for int, "%0.1f %s" / "%0.1f%s" for double, with m_unit.
    wxString Format(T v) const;
    // The value one step up or down. The integer grid is snapped first: step ×
    // trunc(value / step), so -7 with step 5 starts from -5. False for a step of 0 or
    // less, or a target past the 32-bit range; the caller leaves the value as it is.
    bool StepTarget(bool up, T& target) const;
    // The typed entry as a value; double controls take whole numbers only.
    bool Parse(const wxString& text, T& value) const;

    // Pages assign the limits directly; that neither checks nor re-renders the value.
    T m_value = 0;
    T m_max = 100;
    T m_min = -100;
    wxString m_unit;
    bool m_unitSpace = false;
    T m_step = 1;
};

extern template class TSpinValue<int>;
extern template class TSpinValue<double>;

// 20 × log10(x): NaN for a negative or NaN factor, -inf for 0.
double DbFromLinear(double factor);
// 10 ^ (db / 20).
double LinearFromDb(double db);

}  // namespace Widgets
