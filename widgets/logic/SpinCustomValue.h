#pragma once
// The value of the unit-aware spin control without a window: the unit kinds and their
// texts, the no-value state, the step ladder of milliseconds, one step up or down, the
// wheel and the drag on the middle segment. GUI thread only.
#include <wx/string.h>

namespace Widgets {

class CSpinCustomValue {
public:
    enum EUnitKind {
        kMilliseconds = 0,
        kSeconds = 1,
        kDecibels = 2,
        kCents = 3,
        kNote = 4,
        kSemitones = 5,
        kPercent = 6,
        kPlain = 7
    };

    // Does not change the value; the owner calls SetValue next.
    void Setup(int unitKind, double min, double max, double step, bool noReset, int markMode);
    // Clamped to the limits; leaves the no-value state.
    void SetValue(double value);
    void SetNoValue() { m_noValue = true; }

    // The middle segment's text: "-----" for no value in mark mode 0, else the unit's text
    // with the suffix " *" for no value (never for a note name).
    wxString FormatValue() const;
    static wxString FormatValue(int unitKind, double value, bool noValue, int markMode);
    // How many of the value's units one unit of the shown text stands for: 1000 for
    // milliseconds above 1000, which show as seconds; else 1.
    static double ShownUnitFactor(int unitKind, double value);
    // In milliseconds a ladder by the value (5, 25, 50, 100, 500, 1000); else m_step.
    double GetStep() const;
    // One step onto the step grid, rounding half away from zero, clamped, leaving the
    // no-value state. A step of 0 or less leaves everything as it is: answers false.
    bool Increment();
    bool Decrement();
    // |rotation| / delta whole steps, down for a negative rotation; answers how many were
    // taken (0 for a delta of 0 or less).
    int Wheel(int rotation, int delta);
    // n steps; stops early once a step no longer moves the value (a limit).
    void Steps(long long n, bool up);

    int m_unitKind = kPlain;
    int m_markMode = 0;
    bool m_resetAllowed = true;
    double m_min = 0.0;
    double m_max = 100.0;
    double m_step = 1.0;
    double m_value = 0.0;
    bool m_noValue = false;
};

// A drag on the middle segment: the value follows the distance from the press point, one
// step per stepPixels, along the axis locked at the first whole step, always counted again
// from the value at the press.
class CSpinDrag {
public:
    enum EAxis { kHorizontal = 0, kVertical = 1, kUndecided = 2 };

    void Start(int x, int y, double value);
    void End() { m_dragging = false; }
    // Sets value's value for the pointer at (x, y) and marks the drag as moved.
    void Move(int x, int y, int stepPixels, CSpinCustomValue& value);

    bool IsDragging() const { return m_dragging; }
    bool HasMoved() const { return m_moved; }
    int GetAxis() const { return m_axis; }

private:
    bool m_dragging = false;
    double m_startValue = 0.0;
    bool m_moved = false;
    int m_startX = -1;
    int m_startY = -1;
    int m_axis = kUndecided;
};

}  // namespace Widgets
