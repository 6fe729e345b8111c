#include "widgets/logic/SpinTextEntry.h"

#include <algorithm>

#include <wx/defs.h>

#include "widgets/logic/TypedValue.h"

namespace Widgets {

wxString CSpinTextEntry::EditText(const CSpinCustomValue& value)
{
    if (value.m_noValue)
        return wxString();
    // The number the display shows, without its unit.
    const wxString shown = CSpinCustomValue::FormatValue(value.m_unitKind, value.m_value, false, value.m_markMode);
    return value.m_unitKind == CSpinCustomValue::kNote ? shown : shown.BeforeFirst(' ');
}

void CSpinTextEntry::Begin(const CSpinCustomValue& value)
{
    m_field = value;
    m_start = EditText(value);
    m_model.SetValue(m_start);
    m_model.SelectAll();
    m_model.SetCaret(static_cast<int>(m_start.length()));
    m_active = true;
}

CSpinTextEntry::SResult CSpinTextEntry::HandleChar(int character)
{
    if (!m_active || character < ' ' || character == 127)
        return {};
    // A decimal comma is read as the point.
    const wxUniChar c = character == ',' ? wxUniChar('.') : wxUniChar(character);
    return {m_model.InsertChar(c) ? kEdited : kHandled, 0};
}

CSpinTextEntry::SResult CSpinTextEntry::HandleKey(const SKeyPress& key)
{
    if (!m_active)
        return {};
    const int code = key.m_keyCode;
    const int length = static_cast<int>(m_model.GetValue().length());
    switch (code) {
    case WXK_BACK:
        return {m_model.DeleteBackward() ? kEdited : kHandled, 0};
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        return {m_model.DeleteForward() ? kEdited : kHandled, 0};
    // Home and End move the caret; with Shift they select from where the caret was.
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        m_model.MoveCaretTo(0, key.m_shift);
        return {kHandled, 0};
    case WXK_END:
    case WXK_NUMPAD_END:
        m_model.MoveCaretTo(length, key.m_shift);
        return {kHandled, 0};
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT: {
        const bool right = code == WXK_RIGHT || code == WXK_NUMPAD_RIGHT;
        if (key.m_shift)
            m_model.ExtendSelection(right);
        else if (m_model.HasSelection())
            m_model.MoveCaretTo(right ? std::max(m_model.GetAnchor(), m_model.GetEnd())
                                      : std::min(m_model.GetAnchor(), m_model.GetEnd()),
                                false);
        else
            m_model.MoveCaret(right);
        return {kHandled, 0};
    }
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return {kStep, 1};
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return {kStep, -1};
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return {kStep, kPageSteps};
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return {kStep, -kPageSteps};
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return {kApply, 0};
    case WXK_ESCAPE:
        return {kRevert, 0};
    default:
        break;
    }
    if (key.m_ctrl && (code == 'A' || code == 'a')) {
        m_model.SelectAll();
        m_model.SetCaret(length);
        return {kHandled, 0};
    }
    return {};
}

std::optional<double> CSpinTextEntry::Parse() const { return ReadTypedValue(m_field, m_model.GetValue()); }

}  // namespace Widgets
