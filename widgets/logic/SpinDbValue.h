#pragma once
// The gain of the decibel spin control without a window: clamped to its limits, zero
// below the step, one decimal in the text, and the typed decimal entry. GUI thread only.
#include <wx/string.h>

namespace Widgets {

class CSpinDbValue {
public:
    // Clamps into [m_min, m_max]; a magnitude below the step gives 0. NaN changes nothing
    // and answers false; every other value answers true.
    bool SetValue(double db);
    // "%.1f dB" of the value.
    wxString GetText() const;
    // A plain decimal (sign, digits, at most one point) after removing every blank and
    // every "dB"; no exponent, hexadecimal, "inf" or "nan".
    static bool ParseEntry(const wxString& text, double& db);

    double m_value = 0.0;
    double m_step = 0.1;
    double m_min = -9.0;
    double m_max = 9.0;
};

}  // namespace Widgets
