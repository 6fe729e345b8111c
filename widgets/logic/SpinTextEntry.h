#pragma once
// Typing a value into the unit-aware spin control: the number without its unit in a
// one-line editor (caret and selection), and what each key asks of the control. GUI thread
// only.
#include <optional>

#include "widgets/logic/SpinCustomValue.h"
#include "widgets/logic/TextEditModel.h"

namespace Widgets {

class CSpinTextEntry {
public:
    enum EAction {
        kPass = 0,    // not a key of the field: the window passes it on
        kHandled,     // caret or selection moved
        kEdited,      // the text changed
        kStep,        // step the value by m_steps (up when positive)
        kApply,       // take the typed value, then give the focus back to the page
        kRevert       // forget the typed text, then give the focus back to the page
    };
    struct SResult {
        EAction m_action = kPass;
        int m_steps = 0;
    };
    // Steps of one PageUp or PageDown.
    static constexpr int kPageSteps = 10;

    // The number the value shows, without its unit ("-12", "1.5" for "1.5 s", "C#4"); empty
    // for no value.
    static wxString EditText(const CSpinCustomValue& value);

    // Starts over from the value, the whole text selected.
    void Begin(const CSpinCustomValue& value);
    void End() { m_active = false; }
    bool IsActive() const { return m_active; }
    // The text differs from the one Begin put there.
    bool IsDirty() const { return m_active && m_model.GetValue() != m_start; }

    // A key press that is not a character: editing, caret and value keys.
    SResult HandleKey(const SKeyPress& key);
    // A typed character. Every printable one is taken, a comma as the decimal point: the
    // text is judged as a whole when it is read.
    SResult HandleChar(int character);
    // The typed value in the control's unit, rounded to its step, when the text reads as a
    // value of the field (ReadTypedValue, against the field as it was when typing began).
    std::optional<double> Parse() const;

    const CTextEditModel& GetModel() const { return m_model; }
    CTextEditModel& GetModel() { return m_model; }

private:
    CTextEditModel m_model;
    wxString m_start;
    // The field when typing began: its unit, step and the unit it showed.
    CSpinCustomValue m_field;
    bool m_active = false;
};

}  // namespace Widgets
