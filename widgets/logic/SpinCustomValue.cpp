#include "widgets/logic/SpinCustomValue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "src/framework/NoteNames.h"

namespace Widgets {

namespace {

// Truncation toward zero, saturated to the int range (NaN gives 0).
int TruncSaturated(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= double(INT_MAX))
        return INT_MAX;
    if (x <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
}

int RoundHalfUp(double x) { return TruncSaturated(x + 0.5); }

int RoundAwayFromZero(double x) { return TruncSaturated(std::round(x)); }

}  // namespace

void CSpinCustomValue::Setup(int unitKind, double min, double max, double step, bool noReset, int markMode)
{
    m_unitKind = unitKind;
    m_min = min;
    m_max = max;
    m_step = step;
    m_resetAllowed = !noReset;
    m_markMode = markMode;
}

void CSpinCustomValue::SetValue(double value)
{
    m_value = value < m_min ? m_min : std::min(value, m_max);
    m_noValue = false;
}

wxString CSpinCustomValue::FormatValue() const { return FormatValue(m_unitKind, m_value, m_noValue, m_markMode); }

wxString CSpinCustomValue::FormatValue(int unitKind, double value, bool noValue, int markMode)
{
    if (noValue && markMode == 0)
        return wxS("-----");
    const wxString suffix = noValue ? wxS(" *") : wxS("");
    switch (unitKind) {
    case kMilliseconds:
        if (ShownUnitFactor(unitKind, value) == 1.0)
            return wxString::Format(wxS("%d ms%s"), RoundHalfUp(value), suffix);
        return wxString::Format(wxS("%.1f s%s"), value / 1000.0, suffix);
    case kSeconds:
        return wxString::Format(wxS("%d s%s"), RoundAwayFromZero(value), suffix);
    case kDecibels:
        return wxString::Format(wxS("%.1f dB%s"), value, suffix);
    case kCents:
        return wxString::Format(wxS("%d cent%s"), RoundAwayFromZero(value), suffix);
    case kNote:
        return NoteNameFromNumber(RoundHalfUp(value));
    case kSemitones:
        return wxString::Format(wxS("%d semi%s"), RoundHalfUp(value), suffix);
    case kPercent:
        return wxString::Format(wxS("%d %%%s"), RoundHalfUp(value), suffix);
    default:
        return wxString::Format(wxS("%d%s"), RoundHalfUp(value), suffix);
    }
}

double CSpinCustomValue::ShownUnitFactor(int unitKind, double value)
{
    return unitKind == kMilliseconds && value > 1000.0 ? 1000.0 : 1.0;
}

double CSpinCustomValue::GetStep() const
{
    if (m_unitKind != kMilliseconds)
        return m_step;
    if (m_value < 100.0)
        return 5.0;
    if (m_value < 500.0)
        return 25.0;
    if (m_value < 1000.0)
        return 50.0;
    if (m_value < 10000.0)
        return 100.0;
    if (m_value < 20000.0)
        return 500.0;
    return 1000.0;
}

bool CSpinCustomValue::Increment()
{
    const double s = GetStep();
    if (!(s > 0.0))
        return false;
    SetValue(std::round((m_value + s) / s) * s);
    return true;
}

bool CSpinCustomValue::Decrement()
{
    const double s = GetStep();
    if (!(s > 0.0))
        return false;
    SetValue(std::round((m_value - s) / s) * s);
    return true;
}

void CSpinCustomValue::Steps(long long n, bool up)
{
    for (long long i = 0; i < n; ++i) {
        const double before = m_value;
        if (!(up ? Increment() : Decrement()))
            return;
        // A step is a function of the value alone: once it stands still it stays.
        if (m_value == before)
            return;
    }
}

int CSpinCustomValue::Wheel(int rotation, int delta)
{
    if (delta <= 0)
        return 0;
    const long long n = std::llabs(static_cast<long long>(rotation)) / delta;
    if (n == 0)
        return 0;
    Steps(n, rotation > 0);
    return static_cast<int>(n);
}

void CSpinDrag::Start(int x, int y, double value)
{
    m_dragging = true;
    m_startX = x;
    m_startY = y;
    m_startValue = value;
    m_axis = kUndecided;
    m_moved = false;
}

void CSpinDrag::Move(int x, int y, int stepPixels, CSpinCustomValue& value)
{
    // Upward counts positive.
    const long long dx = m_axis != kVertical ? static_cast<long long>(x) - m_startX : 0;
    const long long dy = m_axis != kHorizontal ? static_cast<long long>(m_startY) - y : 0;
    const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    const long long n = static_cast<long long>(distance) / std::max(stepPixels, 1);
    if (n > 0 && m_axis == kUndecided)
        m_axis = std::llabs(dy) >= std::llabs(dx) ? kVertical : kHorizontal;
    value.m_value = m_startValue;
    if (n > 0) {
        const long long larger = dy * dy < dx * dx ? dx : dy;
        value.Steps(n, larger >= 0);
    }
    m_moved = true;
}

}  // namespace Widgets
