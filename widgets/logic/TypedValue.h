#pragma once
// Reading the text typed into a unit-aware value field: a decimal number, perhaps with a unit
// of the field's own quantity, or a note name in a note field. GUI thread only.
#include <cstddef>
#include <optional>

#include <wx/string.h>

#include "widgets/logic/SpinCustomValue.h"

namespace Widgets {

// The typed text's value in the field's unit, rounded to the field's step (half away from
// zero; the owner clamps it to the limits). field is the value as it was when typing began:
// a bare number is read in the unit it showed then (seconds for "20.0 s" of a millisecond
// value). A unit is one of the field's quantity, in any case: "ms" and "s" for times, "dB",
// "cent", "%", "semi". A note field reads a note name ("C#4", "Eb2", "C-1") or a note number.
// Anything else (letters, another quantity's unit, an unknown note name, an empty text) gives
// nullopt: the field keeps its value.
std::optional<double> ReadTypedValue(const CSpinCustomValue& field, const wxString& text);

// The length of the decimal number at the start of text: a sign, digits with at most one
// point and at least one digit. 0 when text does not start with one.
size_t DecimalNumberLength(const wxString& text);

// A whole note name: a letter C D E F G A B in either case, at most one "#" or "b", and an
// octave of one or two digits, perhaps negative ("C-1" is note 0, "C4" note 60); nullopt for
// anything else ("H2", "Hb2", "C#b4").
std::optional<int> ReadNoteName(const wxString& text);

}  // namespace Widgets
