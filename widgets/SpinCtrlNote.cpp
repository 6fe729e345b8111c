#include "widgets/SpinCtrlNote.h"

#include <wx/sizer.h>

#include "kivo/app/GuiHost.h"
#include "src/framework/NoteNames.h"
#include "widgets/SpinEvents.h"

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
    const wxString widest = wxS("C#3");
    m_textCtrl = new wxTextCtrl(this, kNoteTextId, widest, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                                wxDefaultValidator, wxS("text"));
    const int width = m_textCtrl->GetTextExtent(widest).x + static_cast<int>(12 * Kivo::GetGuiScale());
    m_textCtrl->SetSize(width, m_textCtrl->GetSize().y);
    m_textCtrl->SetMinSize(wxSize(width, -1));
    // 16 pixels at every scale.
    m_spin = new wxSpinButton(this, kNoteSpinId, wxDefaultPosition, wxSize(16, m_textCtrl->GetSize().y),
                              wxSP_VERTICAL | wxSP_WRAP, wxS("wxSpinButton"));
    m_spin->SetRange(0, 100);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_textCtrl, 0);
    sizer->Add(m_spin, 0);
    SetSizer(sizer);
    if (size == wxDefaultSize)
        Fit();
    Layout();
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
    return m_spin->Enable(enable) && m_textCtrl->Enable(enable);
}

void CSpinCtrlNote::OnTextEnter(wxCommandEvent&) { Kivo::GetGuiHost().FocusCurrentTab(); }

void CSpinCtrlNote::OnText(wxCommandEvent&)
{
    // Only the user's typing arrives here: UpdateText changes the field without an event.
    int note = 0;
    if (CNoteEntry::ParseTyped(m_textCtrl->GetValue(), note) == CNoteEntry::EParse::kNote)
        SelectNote(note);
}

}  // namespace Widgets
