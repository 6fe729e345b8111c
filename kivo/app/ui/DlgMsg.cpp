/*
 * Shows a message box built from a style. ResolveDlgMsgStyle turns the flags into a layout, from
 * which the constructor places an optional icon beside the wrapped text and a row of buttons
 * below. The button handlers end the modal loop with a wxID_* code, while closing the window takes
 * its answer from DlgMsgCloseAnswer. The ids in the event table have to match kDlgMsgButtonIds,
 * since the handlers are found by id.
 */
#include "kivo/app/ui/DlgMsg.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "kivo/filemanager/view/DisplayScale.h"

namespace Kivo {

using FileManager::View::ScaleByDPI;
using FileManager::View::ScaleSizeByDPI;

wxIMPLEMENT_CLASS(CDlgMsg, wxDialog);

wxBEGIN_EVENT_TABLE(CDlgMsg, wxDialog)
    EVT_CLOSE(CDlgMsg::OnClose)
    EVT_BUTTON(22222, CDlgMsg::OnOk)
    EVT_BUTTON(22223, CDlgMsg::OnYes)
    EVT_BUTTON(22224, CDlgMsg::OnNo)
    EVT_BUTTON(22225, CDlgMsg::OnCancel)
wxEND_EVENT_TABLE()

CDlgMsg::CDlgMsg(wxWindow* parent, const wxString& message, const wxString& caption, long style)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, wxS("dialog")),
      m_style(style)
{
    int spacing = 0;
    ScaleByDPI(spacing, 10);
    wxSize textSize;
    ScaleSizeByDPI(textSize, 350, -1);

    const SDlgMsgLayout layout = ResolveDlgMsgStyle(style);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(row, 0, 0, 0);
    if (!layout.m_artId.empty())
        CreateIcon(row, layout.m_artId, spacing);
    auto* text = new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, textSize, 0, wxS("staticText"));
    // Breaks the text at the scaled width, so a long message grows downwards. This has to happen
    // before SetSizerAndFit measures the dialog.
    text->Wrap(textSize.GetWidth());
    row->Add(text, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL, 2 * spacing);

    // From here on m_style holds the resolved style, not the one passed in; OnClose works out its
    // answer from it.
    m_style = layout.m_style;
    CreateButtons(sizer, layout, spacing);
    // Fits the dialog only now that its children exist, and before Centre, which needs the final
    // size.
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
    Raise();
}

void CDlgMsg::CreateIcon(wxSizer* row, const wxString& artId, int spacing)
{
    const wxBitmap bitmap = wxArtProvider::GetBitmap(artId, wxART_MESSAGE_BOX);
    auto* icon = new wxStaticBitmap(this, wxID_ANY, bitmap, wxDefaultPosition, wxDefaultSize, 0, wxS("staticBitmap"));
    row->Add(icon, 0, wxLEFT | wxTOP | wxBOTTOM, 2 * spacing);
}

void CDlgMsg::CreateButtons(wxSizer* sizer, const SDlgMsgLayout& layout, int spacing)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Takes up the spare width, which pushes the buttons to the end of the row.
    buttons->AddStretchSpacer(1);
    sizer->Add(buttons, 0, wxEXPAND, 0);
    for (int i = 0; i < kDlgMsgButtonCount; ++i) {
        if (!layout.m_buttons[i])
            continue;
        m_buttons[i] = new wxButton(this, kDlgMsgButtonIds[i], wxString::FromUTF8(kDlgMsgButtonLabels[i]),
                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxS("button"));
        buttons->Add(m_buttons[i], 0, wxALL, spacing);
    }
    // In these three ids, -1 means that the layout names none and the toolkit's own behaviour
    // stays.
    if (layout.m_affirmativeId != -1)
        SetAffirmativeId(layout.m_affirmativeId);
    if (layout.m_escapeId != -1)
        SetEscapeId(layout.m_escapeId);
    // m_focusId must belong to a button created in the loop above, because FindWindow gives null
    // for an id it cannot find.
    if (layout.m_focusId != -1)
        FindWindow(layout.m_focusId)->SetFocus();
}

void CDlgMsg::SetButtonLabel(int index, const wxString& label)
{
    wxButton* button = GetButton(index);
    if (!button)
        return;
    button->SetLabel(label);
    // The dialog grows with a longer label instead of clipping it.
    button->InvalidateBestSize();
    // Measures again and resizes the dialog; without dropping the cached best size first, the old
    // label's width could still count.
    GetSizer()->SetSizeHints(this);
    Layout();
}

wxButton* CDlgMsg::GetButton(int index) const
{
    return index >= 0 && index < kDlgMsgButtonCount ? m_buttons[index] : nullptr;
}

void CDlgMsg::OnClose(wxCloseEvent&)
{
    const int answer = DlgMsgCloseAnswer(m_style);
    // EndModal is valid only while ShowModal runs, so a box shown without it just records the
    // answer.
    if (IsModal())
        EndModal(answer);
    else
        SetReturnCode(answer);
}
void CDlgMsg::OnOk(wxCommandEvent&) { EndModal(wxID_OK); }
void CDlgMsg::OnYes(wxCommandEvent&) { EndModal(wxID_YES); }
void CDlgMsg::OnNo(wxCommandEvent&) { EndModal(wxID_NO); }
void CDlgMsg::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

}  // namespace Kivo
