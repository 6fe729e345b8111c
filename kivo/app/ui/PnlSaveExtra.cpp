#include "kivo/app/ui/PnlSaveExtra.h"

#include <wx/sizer.h>

namespace Kivo {

CPnlSaveExtra::CPnlSaveExtra(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    m_consolidate = new wxCheckBox(this, wxID_ANY, "Consolidate Project");
    m_createFolder = new wxCheckBox(this, wxID_ANY, "Create Project Folder");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_consolidate, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(12));
    sizer->Add(m_createFolder, 0, wxALIGN_CENTER_VERTICAL);
    SetSizerAndFit(sizer);
}

}  // namespace Kivo
