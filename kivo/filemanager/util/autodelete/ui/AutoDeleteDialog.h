#pragma once
// The restore's auto delete dialog: the auto delete page in restore mode over a copy of the
// plan, with "Show Auto Delete List...", "Ok" and "Cancel". Ok ends with wxID_OK only when
// the automatic removal is chosen. GUI thread.

#include <memory>

#include <wx/dialog.h>

#include "kivo/filemanager/util/SuggestedFiles.h"
#include "kivo/filemanager/util/autodelete/ui/AutoDeletePage.h"

class wxButton;

namespace Kivo::FileManager::Util {

class CAutoDeleteDialog : public wxDialog, public IAutoDelete {
public:
    enum : int { kIdCancel = 0, kIdOk = 1, kIdShowList = 2 };

    CAutoDeleteDialog(CRestore& restore, std::unique_ptr<ISuggestedFileList> list, const wxString& itemNoun,
                      const wxString& dependencyNoun);

    void SetCanProceed(bool canProceed) override;
    void OnOptionChanged() override;

    // What "Ok" ends the dialog with: the cancel result for the manual removal in restore mode.
    int GetOkResult() const;
    CAutoDeletePage* GetPage() const { return m_page; }
    wxButton* GetButton(int id) const;
    // The path of the last report written; empty before.
    const wxString& GetLastReport() const { return m_lastReport; }

private:
    void Reevaluate();
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnShowList(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    std::unique_ptr<ISuggestedFileList> m_list;
    CRestore& m_restore;
    CAutoDeletePage* m_page = nullptr;
    wxButton* m_showList = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
    bool m_canProceed = true;
    wxString m_lastReport;
};

// Shows CAutoDeleteDialog for the restore.
class CAutoDeleteDialogShower : public IAutoDeleteDialog {
public:
    int ShowModal(CRestore& restore, std::unique_ptr<ISuggestedFileList> suggestions, const wxString& itemNoun,
                  const wxString& fileNounPlural) override;
};

}  // namespace Kivo::FileManager::Util
