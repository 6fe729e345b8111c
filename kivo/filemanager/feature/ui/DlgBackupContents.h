#pragma once
// The question before a restore: names the archive, warns that the instrument's contents
// will be replaced and on request shows the unpacked archive as a tree of partition, bank
// and file items. Restore ends it with wxID_OK, Cancel or closing with wxID_CANCEL.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "kivo/filemanager/feature/FeatureDialogs.h"

namespace Kivo::FileManager::Feature {

class CTreeCtrlBackup : public wxTreeCtrl {
public:
    using wxTreeCtrl::wxTreeCtrl;
    ~CTreeCtrlBackup() override = default;
};

class CDlgBackupContents : public wxDialog {
public:
    enum : int { kIdShowDetails = 12343, kIdCancel = 12344, kIdRestore = 12345, kIdExpand = 12346 };
    // Image indexes of the bitmap cache: a partition the model has, and one it lacks.
    static constexpr int kImageKnown = 4;
    static constexpr int kImageUnknown = 2;

    CDlgBackupContents(const wxString& archive, const wxString& folder, wxWindow* parent = nullptr);

    // True when path lies directly in folder.
    static bool IsDirectChild(const wxString& folder, const wxString& path);

    CTreeCtrlBackup* GetTree() const { return m_tree; }
    bool IsShowingDetails() const { return m_showDetails; }
    bool IsExpanded() const { return m_expanded; }

private:
    void FillTree(const wxString& folder);
    void OnShowDetails(wxCommandEvent& event);
    void OnExpand(wxCommandEvent& event);

    CTreeCtrlBackup* m_tree = nullptr;
    wxButton* m_details = nullptr;
    wxButton* m_cancel = nullptr;
    wxButton* m_restore = nullptr;
    wxButton* m_expand = nullptr;
    wxStaticLine* m_line = nullptr;
    wxStaticText* m_contentsLabel = nullptr;
    bool m_showDetails = false;
    bool m_expanded = false;
};

// The features' dialogs as the program shows them.
class CWxFeatureDialogs : public IFeatureDialogs {
public:
    int ShowBackupContents(const wxString& archive, const wxString& folder) override;
    int ShowBundleDownload(const SBundleDownloadRequest& request, SBundleDownloadAnswer& answer) override;
};

}  // namespace Kivo::FileManager::Feature
