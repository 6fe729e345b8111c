/*
 * Spin steps and typed names both end in SelectNote, which lets the entry object judge range and
 * change, rewrites the field from the stored note and then queues the event. Create has to run
 * first: it makes the two children, and until then their pointers are null.
 */
#include "widgets/SpinCtrlNote.h"

#include "kivo/app/GuiHost.h"
#include "src/framework/NoteNames.h"
#include "widgets/SpinEvents.h"
#include "widgets/TextAndSpin.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrlNote, CPnlCustomBase);

wxBEGIN_EVENT_TABLE(CSpinCtrlNote, CPnlCustomBase)
    EVT_TEXT_ENTER(kNoteTextId, CSpinCtrlNote::OnTextEnter)
    EVT_TEXT(kNoteTextId, CSpinCtrlNote::OnText)
    EVT_SPIN_UP(kNoteSpinId, CSpinCtrlNote::OnSpinUp)
    EVT_SPIN_DOWN(kNoteSpinId, CSpinCtrlNote::OnSpinDown)
wxEND_EVENT_TABLE()

bool CSpinCtrlNote::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    m_entry = CNoteEntry();
    m_silent = false;
    const STextAndSpin children =
        CreateTextAndSpin(this, kNoteTextId, kNoteSpinId, wxS("C#3"), 12, size == wxDefaultSize);
    m_textCtrl = children.m_text;
    m_spin = children.m_spin;
    // Replaces the sizing text C#3 with the name of the entry's starting note.
    UpdateText();
    return true;
}

bool CSpinCtrlNote::SelectNote(int n)
{
    const CNoteEntry::SSelect result = m_entry.SelectNote(n);
    UpdateText();
    if (result.m_changed && !m_silent)
        PostSpinEvent(this, EVT_SPINCTRL_NOTE, result.m_down ? 1 : 0);
    return result.m_inRange;
}

bool CSpinCtrlNote::SetValue(int n)
{
    // SelectNote tests the flag before it queues anything, so clearing it straight after the call
    // is enough.
    m_silent = true;
    const bool inRange = SelectNote(n);
    m_silent = false;
    return inRange;
}

void CSpinCtrlNote::UpdateText()
{
    if (m_textCtrl)
        m_textCtrl->ChangeValue(NoteNameFromNumber(m_entry.GetNote()));
}

bool CSpinCtrlNote::Enable(bool enable)
{
    if (!m_spin || !m_textCtrl)
        return false;
    // If the spin button answers false, the text field is left as it was.
    return m_spin->Enable(enable) && m_textCtrl->Enable(enable);
}

// A complete name was already taken while it was typed, so Enter just gives the focus away.
void CSpinCtrlNote::OnTextEnter(wxCommandEvent&) { Kivo::GetGuiHost().FocusCurrentTab(); }

void CSpinCtrlNote::OnText(wxCommandEvent&)
{
    // Only the user's typing arrives here: UpdateText changes the field without an event.
    int note = 0;
    // Other parse results leave the stored note and the field alone, so a half-typed name is not
    // overwritten.
    if (CNoteEntry::ParseTyped(m_textCtrl->GetValue(), note) == CNoteEntry::EParse::kNote)
        SelectNote(note);
}

}  // namespace Widgets
