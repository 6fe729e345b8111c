#pragma once
// The bank download dialog: a thin window over CBankDownloadPlan. The sources (files or a
// folder, converted first when the instrument needs it), the destination bank, add or
// replace, the warning line and the details tree of what is sent. GUI thread.

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "kivo/filemanager/feature/BankPlan.h"
#include "kivo/filemanager/util/DlgTranscodeBase.h"

namespace Kivo::FileManager::Feature {

class CTreeCtrlBank : public wxTreeCtrl {
public:
    CTreeCtrlBank(wxWindow* parent, const wxSize& size);
};

class CDlgBankDownload : public wxDialog, public Kivo::FileManager::Util::CDlgTranscodeBase {
public:
    enum EId { kIdCancel = 0, kIdDownload = 1, kIdDetails = 2, kIdDestination = 3, kIdFolder = 4, kIdFiles = 5 };

    // The plan's sources are already set; the dialog follows the plan from then on.
    // factory: the conversion jobs' maker (the transcoder when empty).
    explicit CDlgBankDownload(CBankDownloadPlan& plan, Kivo::FileManager::Util::TTranscodeJobFactory factory = {});
    ~CDlgBankDownload() override;

    CBankDownloadPlan& GetPlan() { return m_plan; }
    int32_t GetSelectedBank() const { return m_plan.GetSelectedBank(); }
    const CLocalFileCollection& GetFilesToDownload() const { return m_plan.GetFilesToDownload(); }
    bool IsReplaceMode() const { return m_plan.IsReplaceMode(); }

    wxString GetDetailsHeading() const { return m_detailsText->GetLabel(); }
    wxString GetWarningText() const { return m_warningText->GetLabel(); }
    CTreeCtrlBank* GetTree() const { return m_tree; }

    // CDlgTranscodeBase.
    void ShowStatusText(const wxString& text) override;
    void EnableControls(bool enable) override;
    void OnFilesReady(CLocalFileCollection& files) override;

private:
    void FollowPlan();
    void FillDetails();
    void FitAll();
    void OnClose(wxCloseEvent& event);
    void OnDownload(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnDetails(wxCommandEvent& event);
    void OnFolder(wxCommandEvent& event);
    void OnFiles(wxCommandEvent& event);
    void OnDestination(wxCommandEvent& event);
    void OnMode(wxCommandEvent& event);

    CBankDownloadPlan& m_plan;
    bool m_showDetails = false;
    bool m_treeFilled = false;
    bool m_converting = false;
    int m_border = 10;
    wxSize m_minSize;
    wxStaticText* m_titleText = nullptr;
    wxStaticText* m_infoText = nullptr;
    wxStaticText* m_sourceText = nullptr;
    wxStaticText* m_browseText = nullptr;
    wxButton* m_filesButton = nullptr;
    wxButton* m_folderButton = nullptr;
    wxRadioButton* m_addRadio = nullptr;
    wxRadioButton* m_replaceRadio = nullptr;
    wxChoice* m_destination = nullptr;
    wxStaticBitmap* m_warningIcon = nullptr;
    wxStaticText* m_warningText = nullptr;
    wxButton* m_detailsButton = nullptr;
    wxButton* m_downloadButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxStaticLine* m_detailsLine = nullptr;
    wxStaticText* m_detailsText = nullptr;
    CTreeCtrlBank* m_tree = nullptr;
};

}  // namespace Kivo::FileManager::Feature
