#pragma once
// The extra panel of the save dialogs: "Consolidate Project" and "Create Project Folder".

#include <wx/checkbox.h>
#include <wx/panel.h>

namespace Kivo {

class CPnlSaveExtra : public wxPanel {
public:
    CPnlSaveExtra(wxWindow* parent, wxWindowID id);

    bool GetConsolidate() const { return m_consolidate->GetValue(); }
    bool GetCreateProjectFolder() const { return m_createFolder->GetValue(); }
    // The file dialog's extra-control creator.
    static wxWindow* Create(wxWindow* parent) { return new CPnlSaveExtra(parent, 0); }

private:
    wxCheckBox* m_consolidate;
    wxCheckBox* m_createFolder;
};

}  // namespace Kivo
