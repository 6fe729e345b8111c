/*
 * Builds a one-checkbox panel and mirrors the box into a plain bool, so the getter reads a member
 * and never has to ask the control.
 */
#include "kivo/app/ui/PnlSaveExtra.h"

#include <wx/sizer.h>

namespace Kivo {

CPnlSaveExtra::CPnlSaveExtra(wxWindow* parent, bool createProjectFolder)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    m_check = new wxCheckBox(this, wxID_ANY, "Create Project Folder", wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "check");
    m_check->SetValue(createProjectFolder);
    // SetValue sends no wxEVT_CHECKBOX, so the flag is seeded by hand to agree with the box before
    // the first click.
    m_createFolder = createProjectFolder;
    m_check->Bind(wxEVT_CHECKBOX, &CPnlSaveExtra::OnCheck, this);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(10);
    row->Add(m_check, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    row->AddSpacer(5);
    outer->Add(row, 0, wxALIGN_CENTER, 0);
    SetSizerAndFit(outer);
}

void CPnlSaveExtra::OnCheck(wxCommandEvent& event) { m_createFolder = event.GetInt() != 0; }

}  // namespace Kivo
