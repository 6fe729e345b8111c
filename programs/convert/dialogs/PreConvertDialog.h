#pragma once
// Asks before a download whether programs or bundles in a format the instrument does not
// take are to be converted, with the choice to upgrade their samples.

#include <wx/dialog.h>

#include "kivo/filemanager/LocalFileCollection.h"

class wxCheckBox;

namespace Programs::programConverter {

class CPreConvertDialog : public wxDialog {
public:
    // Over the application's top window; ends with wxID_OK or wxID_CANCEL.
    CPreConvertDialog(const wxString& extension, const Kivo::FileManager::CLocalFileCollection& files, bool bundles);
    CPreConvertDialog(wxWindow* parent, const wxString& modelName, const wxString& extension,
                      const Kivo::FileManager::CLocalFileCollection& files, bool bundles);

    // The question for the model's name, the extension and the files.
    static wxString MakeQuestion(const wxString& modelName, const wxString& extension,
                                 const Kivo::FileManager::CLocalFileCollection& files, bool bundles);

    wxCheckBox* GetUpgradeCheckBox() const { return m_upgrade; }
    bool IsUpgradeChecked() const;

private:
    wxCheckBox* m_upgrade = nullptr;
};

}  // namespace Programs::programConverter
