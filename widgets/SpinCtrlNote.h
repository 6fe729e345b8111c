#pragma once
// The note spin control: a key of the keyboard shown by its note name, stepped by a spin
// button or typed as a name that takes effect once complete. Posts EVT_SPINCTRL_NOTE for
// the user's changes (int 1 for a step down, 0 up); SetValue sends nothing. GUI thread only.
#include "widgets/ArrowSpinButton.h"
#include <wx/textctrl.h>

#include "widgets/PnlCustomBase.h"
#include "widgets/logic/NoteEntry.h"

namespace Widgets {

enum ESpinNoteChildId { kNoteTextId = 30600, kNoteSpinId = 30601 };

class CSpinCtrlNote : public CPnlCustomBase {
public:
    CSpinCtrlNote() = default;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    int GetValue() const { return m_entry.GetNote(); }
    // Stores n when it lies in the keyboard range and differs; always rewrites the field
    // with the current note; posts when the note changed unless silent. True when n was in
    // range.
    bool SelectNote(int n);
    // SelectNote without an event.
    bool SetValue(int n);
    // The current note's name into the field, without a text event.
    void UpdateText();

    bool Disable() { return Enable(false); }
    // Spin button, then text field; false when a child is missing.
    bool Enable(bool enable = true) override;

    CArrowSpinButton* GetSpinButton() const { return m_spin; }
    wxTextCtrl* GetTextCtrl() const { return m_textCtrl; }

private:
    void OnTextEnter(wxCommandEvent& event);
    void OnText(wxCommandEvent& event);
    void OnSpinUp(wxSpinEvent& event) { SelectNote(m_entry.GetNote() + 1); }
    void OnSpinDown(wxSpinEvent& event) { SelectNote(m_entry.GetNote() - 1); }

    CArrowSpinButton* m_spin = nullptr;
    wxTextCtrl* m_textCtrl = nullptr;
    CNoteEntry m_entry;
    bool m_silent = false;

    wxDECLARE_DYNAMIC_CLASS(CSpinCtrlNote);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
