#pragma once
// The value of the three-arrow spin control (frequency) without a window: clamping, the
// coarse ladder, semitone and tenth-of-a-semitone factors, the text and the typed entry.
// GUI thread only.
#include <wx/string.h>

namespace Widgets {

class CSpinExValue {
public:
    // 2 ^ (1/12) and a tenth of a semitone's ratio above 1.
    static constexpr double kSemitone = 1.0594630943592953;
    static constexpr double kFine = 1.0059463094359296;

    // Clamped into [m_min, m_max].
    void SetValue(double value);
    // "%.0f %s" or "%.0f%s" with m_unit.
    wxString FormatValue(double value) const;
    // Whole numbers only, blanks and the unit removed.
    bool ParseEntry(const wxString& text, double& value) const;

    // +1000 from 1000, +100 from 100, else +25.
    static double CoarseUp(double value);
    // -1000 from 2000, -100 from 200, else -25: undoes CoarseUp.
    static double CoarseDown(double value);

    double m_value = 0.0;
    double m_max = 100.0;
    double m_min = -100.0;
    wxString m_unit;
    bool m_unitSpace = false;
};

}  // namespace Widgets
