/*
 * Lets the user choose between removing files by hand and the suggested automatic removal for a
 * restore, and returns the choice as the modal result. The page holds the options and calls back
 * through SetCanProceed and OnOptionChanged; both end in Reevaluate, which updates the list button
 * and refits the window. The page's figures come from the restore, while the report comes from the
 * list this dialog owns.
 */
#include "kivo/filemanager/util/autodelete/ui/AutoDeleteDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>

#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"
#include "kivo/filemanager/view/DisplayScale.h"

namespace Kivo::FileManager::Util {

using Kivo::FileManager::View::ScaleByDPI;
using Kivo::FileManager::View::ScaleSizeByDPI;

CAutoDeleteDialog::CAutoDeleteDialog(CRestore& restore, std::unique_ptr<ISuggestedFileList> list,
                                     const wxString& itemNoun, const wxString& dependencyNoun)
    : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY,
               wxString::Format("Restore %ss", CapitalizePieces(itemNoun)), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_list(std::move(list)),
      m_restore(restore)
{
    int border = 0;
    ScaleByDPI(border, 10);
    wxSize pageSize;
    ScaleSizeByDPI(pageSize, 500, 330);
    wxSize rowSize;
    ScaleSizeByDPI(rowSize, 500, 20);

    auto* stack = new wxBoxSizer(wxVERTICAL);
    m_page = new CAutoDeletePage(kAutoDeleteRestore, this, this, restore, border, pageSize, itemNoun, dependencyNoun);
    stack->Add(m_page, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->SetMinSize(rowSize);
    m_showList = new wxButton(this, kIdShowList, "Show Auto Delete List...");
    m_ok = new wxButton(this, kIdOk, "Ok");
    m_cancel = new wxButton(this, kIdCancel, "Cancel");
    buttons->Add(m_showList, 0, wxALL, border);
    buttons->AddStretchSpacer();
    buttons->Add(m_ok, 0, wxALL, border);
    buttons->Add(m_cancel, 0, wxALL, border);
    stack->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT, border);

    // Unscaled, the 500 x 330 page plus the 20 high button row gives a minimum of 500 x 350.
    SetMinSize(wxSize(pageSize.x, pageSize.y + rowSize.y));
    CentreOnParent(wxBOTH);
    SetSizer(stack);
    stack->Fit(this);
    SetEscapeId(kIdCancel);
    SetAffirmativeId(kIdOk);

    // Bound on the buttons and not skipped, so wxDialog's own handling never sees these clicks; it
    // would end the dialog with the affirmative id, 1, instead of wxID_OK.
    m_ok->Bind(wxEVT_BUTTON, &CAutoDeleteDialog::OnOk, this);
    m_cancel->Bind(wxEVT_BUTTON, &CAutoDeleteDialog::OnCancel, this);
    m_showList->Bind(wxEVT_BUTTON, &CAutoDeleteDialog::OnShowList, this);
    Bind(wxEVT_CLOSE_WINDOW, &CAutoDeleteDialog::OnClose, this);

    // Needs the buttons to exist, as it can call back into SetCanProceed. With an unchanged view
    // it makes no call, hence the separate Reevaluate.
    m_page->Recalculate();
    Reevaluate();
    Raise();
}

// An unknown id yields the list button, not null.
wxButton* CAutoDeleteDialog::GetButton(int id) const
{
    switch (id) {
    case kIdOk:
        return m_ok;
    case kIdCancel:
        return m_cancel;
    default:
        return m_showList;
    }
}

void CAutoDeleteDialog::SetCanProceed(bool canProceed)
{
    m_canProceed = canProceed;
    if (m_ok)
        m_ok->Enable(canProceed);
    Reevaluate();
}

void CAutoDeleteDialog::OnOptionChanged()
{
    Reevaluate();
}

void CAutoDeleteDialog::Reevaluate()
{
    if (!m_showList || !m_page)
        return;  // during construction
    // The report describes the automatic removal, so it is offered for option 2 only.
    m_showList->Enable(m_canProceed && !m_page->IsOption1Selected());
    Layout();
    if (GetSizer())
        GetSizer()->Fit(this);
}

int CAutoDeleteDialog::GetOkResult() const
{
    // Ok with option 1 looks like Cancel to the caller: no automatic removal.
    const bool manual = m_page->GetMode() == kAutoDeleteRestore && m_page->IsOption1Selected();
    return manual ? wxID_CANCEL : wxID_OK;
}

void CAutoDeleteDialog::OnOk(wxCommandEvent&)
{
    EndModal(GetOkResult());
}

void CAutoDeleteDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void CAutoDeleteDialog::OnClose(wxCloseEvent&)
{
    // EndModal is valid only while modal. The window is hidden, not destroyed, because its creator
    // owns it.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void CAutoDeleteDialog::OnShowList(wxCommandEvent&)
{
    // Another list implementation leaves m_lastReport as it was; a failed report empties it.
    if (const auto* list = dynamic_cast<const CSuggestedFileList*>(m_list.get()))
        m_lastReport = list->ShowAutoDeleteList();
}

int CAutoDeleteDialogShower::ShowModal(CRestore& restore, std::unique_ptr<ISuggestedFileList> suggestions,
                                       const wxString& itemNoun, const wxString& fileNounPlural)
{
    // The dialog lives on the stack, so the suggestions are released on return.
    CAutoDeleteDialog dialog(restore, std::move(suggestions), itemNoun, fileNounPlural);
    return dialog.ShowModal();
}

}  // namespace Kivo::FileManager::Util
