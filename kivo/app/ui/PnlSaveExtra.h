#pragma once
// The extra panel of the save dialogs: one "Create Project Folder" box. The dialog builds it
// each time it is shown, unchecked; the save reads the flag only after OK.

#include <wx/checkbox.h>
#include <wx/panel.h>

namespace Kivo {

class CPnlSaveExtra : public wxPanel {
public:
    CPnlSaveExtra(wxWindow* parent, bool createProjectFolder);

    bool GetCreateProjectFolder() const { return m_createFolder; }
    // The file dialog's extra-control creator: a new panel, unchecked.
    static wxWindow* Create(wxWindow* parent) { return new CPnlSaveExtra(parent, false); }

private:
    void OnCheck(wxCommandEvent& event);

    bool m_createFolder = false;
    wxCheckBox* m_check = nullptr;
};

}  // namespace Kivo
