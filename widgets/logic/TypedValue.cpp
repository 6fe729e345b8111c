/*
 * Turns typed text into a number in the field's own unit, or into nothing when it does not read as
 * one. ReadTypedValue tries a note name first for note fields, then splits the text into a leading
 * number and a unit, scales by UnitFactor and rounds to the step. No limits are applied to the
 * result.
 */
#include "widgets/logic/TypedValue.h"

#include <cmath>

#include "src/framework/NoteNames.h"

namespace Widgets {

namespace {

bool IsDigitChar(wxUniChar c) { return c >= '0' && c <= '9'; }

}  // namespace

// Answers how many leading characters form a number, 0 without a digit: "1.5 s" gives 3, "1.2.3"
// stops at 3, and "-" or "." alone gives 0.
size_t DecimalNumberLength(const wxString& text)
{
    size_t i = 0;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < text.length(); ++i) {
        if (IsDigitChar(text[i]))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    return digits > 0 ? i : 0;
}

namespace {

// How many of the field's units one of the named unit stands for; 0 for a unit the field's
// quantity does not have. An empty unit is the one the field showed.
double UnitFactor(const CSpinCustomValue& field, const wxString& unit)
{
    if (unit.empty())
        return field.m_noValue ? 1.0 : CSpinCustomValue::ShownUnitFactor(field.m_unitKind, field.m_value);
    // Case is ignored, so "MS" equals "ms". In a milliseconds field "1.5 s" becomes 1.5 × 1000 =
    // 1500.
    const wxString u = unit.Lower();
    switch (field.m_unitKind) {
    case CSpinCustomValue::kMilliseconds:
        return u == wxS("ms") ? 1.0 : u == wxS("s") ? 1000.0 : 0.0;
    case CSpinCustomValue::kSeconds:
        return u == wxS("s") ? 1.0 : u == wxS("ms") ? 0.001 : 0.0;
    case CSpinCustomValue::kDecibels:
        return u == wxS("db") ? 1.0 : 0.0;
    case CSpinCustomValue::kCents:
        return u == wxS("cent") || u == wxS("cents") ? 1.0 : 0.0;
    case CSpinCustomValue::kPercent:
        return u == wxS("%") ? 1.0 : 0.0;
    case CSpinCustomValue::kSemitones:
        return u == wxS("semi") ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

double RoundToStep(double value, double step)
{
    if (!(step > 0.0))
        return value;
    // As the step keys do: onto the grid of whole steps, halves away from zero; no "-0".
    return std::round(value / step) * step + 0.0;
}

}  // namespace

std::optional<int> ReadNoteName(const wxString& text)
{
    if (text.length() < 2)
        return std::nullopt;
    // Only the letter may come in either case; a flat must be a small b. So "bb3" is the letter B,
    // a flat sign and octave 3.
    wxString head = wxString(text[0]).Upper();
    if (wxString(wxS("ABCDEFG")).Find(head[0]) == wxNOT_FOUND)
        return std::nullopt;
    size_t i = 1;
    if (text[i] == '#' || text[i] == 'b')
        head += text[i++];
    const wxString octaveText = text.Mid(i);
    const size_t digitsFrom = octaveText.StartsWith(wxS("-")) ? 1 : 0;
    // Demands one or two digits after an optional minus, which also keeps the octave arithmetic
    // small.
    if (octaveText.length() <= digitsFrom || octaveText.length() > digitsFrom + 2)
        return std::nullopt;
    for (size_t k = digitsFrom; k < octaveText.length(); ++k) {
        if (!IsDigitChar(octaveText[k]))
            return std::nullopt;
    }
    long octave = 0;
    if (!octaveText.ToLong(&octave))
        return std::nullopt;
    // The pitch of the letter and its sign in octave 0, moved by whole octaves.
    return NoteNumberFromName(head + wxS("0")) + 12 * static_cast<int>(octave);
}

std::optional<double> ReadTypedValue(const CSpinCustomValue& field, const wxString& typed)
{
    wxString text = typed;
    text.Trim(true).Trim(false);
    if (text.empty())
        return std::nullopt;
    // Text that is no note name goes on to be read as a number, but a note field accepts no unit
    // after it.
    if (field.m_unitKind == CSpinCustomValue::kNote) {
        if (const std::optional<int> note = ReadNoteName(text))
            return RoundToStep(static_cast<double>(*note), field.m_step);
    }
    const size_t length = DecimalNumberLength(text);
    if (length == 0)
        return std::nullopt;
    wxString unit = text.Mid(length);
    unit.Trim(false);
    const double factor = UnitFactor(field, unit);
    double number = 0.0;
    // A factor of 0 refuses a foreign unit, such as "2 dB" in a milliseconds field. ToCDouble
    // expects a point whatever the locale, matching what DecimalNumberLength accepted.
    if (!(factor > 0.0) || !text.Left(length).ToCDouble(&number) || !std::isfinite(number))
        return std::nullopt;
    return RoundToStep(number * factor, field.m_step);
}

}  // namespace Widgets
