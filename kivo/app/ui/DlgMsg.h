#pragma once
// The framework's modal message box: an optional stock icon, a wrapped text and up to four
// buttons (OK, Yes, No, Cancel) whose labels callers may change, answering the toolkit's
// standard ids. Built in code. GUI thread.
#include <array>
#include <wx/button.h>
#include <wx/dialog.h>

#include "kivo/app/DlgMsgStyle.h"

namespace Kivo {

class CDlgMsg : public wxDialog {
public:
    CDlgMsg(wxWindow* parent, const wxString& message, const wxString& caption, long style);

    // Relabels the button at index 0-3 (OK, Yes, No, Cancel) when it exists.
    void SetButtonLabel(int index, const wxString& label);
    // The button, or nullptr when absent or the index is outside 0-3.
    wxButton* GetButton(int index) const;
    bool HasButton(int index) const { return DlgMsgHasButton(m_style, index); }
    long GetStyle() const { return m_style; }

private:
    void CreateIcon(wxSizer* row, const wxString& artId, int spacing);
    void CreateButtons(wxSizer* sizer, const SDlgMsgLayout& layout, int spacing);
    void OnClose(wxCloseEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    long m_style;
    std::array<wxButton*, kDlgMsgButtonCount> m_buttons{};

    wxDECLARE_CLASS(CDlgMsg);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Kivo
