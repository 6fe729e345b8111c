#pragma once
// The one-page editor's enabling rule as a value: which controls the page enables for the
// enable flag, the recorder's activity, the instrument's readiness and the focus. The page
// applies the result to its windows.

namespace TabSimple {

struct SEnableInputs {
    bool enable = false;
    bool lastEnable = true;       // the flag the page applied last
    bool recorderActive = false;  // armed or recording
    bool instrumentReady = false;
    bool focusValid = false;
};

struct SEnableResult {
    bool nameEditor = false;
    bool play = false;
    bool manager = false;
    // The editing controls, the transfer button, the toggles and labels change only when
    // the flag changed.
    bool applyEditing = false;
    bool editing = false;
    bool transfer = false;
    bool togglesOff = false;  // the loop, unpitched, fade-in and fade-out toggles go off
    int labelColour = 0;      // theme colour of the editing controls' labels
    bool operator==(const SEnableResult&) const = default;
};

inline constexpr int kLabelEnabledColour = 52;
inline constexpr int kLabelDisabledColour = 51;

SEnableResult EnableRule(const SEnableInputs& in);

}  // namespace TabSimple
