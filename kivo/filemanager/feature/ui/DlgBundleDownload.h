/*
 * Presents the choices for a bundle download as one modal dialog with two page panels. The dialog
 * implements IBankSelection for the bank page and IAutoDelete for the page that makes room, so a
 * page can hold its owner as an interface and needs no knowledge of the dialog class. Verdicts and
 * change notices arrive through those methods, and the bank page offers its choices back through
 * getters. Objects passed in by pointer or reference stay the caller's and must live as long as
 * the dialog does.
 */
#pragma once
// The bundle download wizard: page 1 chooses the destination bank and whether the bundle is
// added to it or replaces it, page 2 (shown only when sounds must make room) chooses how.
// The checks and texts live in BundleWizardModel.h; the pages only show them. GUI thread.

#include <memory>

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/backup/BundleWizardModel.h"
#include "kivo/filemanager/util/autodelete/ui/AutoDeletePage.h"
#include "kivo/filesystem/File.h"

class wxButton;
class wxChoice;
class wxRadioButton;
class wxStaticBitmap;
class wxStaticText;

namespace Kivo::FileManager::Feature::BundleDialog {

// The wizard's side of page 1.
class IBankSelection {
public:
    virtual void ShowBundleError(wxString message) = 0;
    virtual void SetSelectionValid(bool valid) = 0;
    virtual void OnSelectionChanged() = 0;

protected:
    // Protected and not virtual, so nobody can delete the dialog through this interface: a page
    // reports to its owner but has no say in its lifetime.
    ~IBankSelection() = default;
};

class CBankSelectionPage : public wxPanel {
public:
    CBankSelectionPage(IBankSelection* owner, wxWindow* parent, Util::CRestore& restore,
                       const Kivo::FileSystem::CFile& bundle, const wxString& bundleName, const wxString& itemNoun,
                       CBundleContent& content, int32_t contentVersion, ICommandEx& command,
                       const SFileLocation& destination, bool replace, int border, const wxSize& size);

    SCheckResult CheckSelection();
    void Recheck();
    bool IsReplaceChosen() const;
    int GetSelectedBank() const;

    // For tests and screenshots.
    wxChoice* GetBankList() const { return m_banks; }
    wxRadioButton* GetAddButton() const { return m_add; }
    wxRadioButton* GetReplaceButton() const { return m_replace; }
    wxStaticText* GetMessage() const { return m_message; }
    wxStaticText* GetHeaderText() const { return m_headerText; }
    wxStaticText* GetPageLabel() const { return m_pageLabel; }
    wxStaticText* GetSourceLabel() const { return m_source; }
    int GetModeIcon() const { return m_icon; }
    // The verdict of the latest check.
    bool IsSelectionValid() const { return m_valid; }

private:
    void OnChange(wxCommandEvent& event);

    IBankSelection* m_owner;  // not owned
    // A reference cannot be reseated, so this object, like m_content and m_command, has to outlive
    // the page.
    Util::CRestore& m_restore;
    SFileLocation m_destination;
    int m_border;
    wxSize m_size;
    Kivo::FileSystem::CFile m_bundle;
    wxString m_bundleWord;
    wxString m_itemWord;
    int32_t m_contentVersion;
    CBundleContent& m_content;
    ICommandEx& m_command;
    std::set<wxString> m_protected;
    std::unique_ptr<CBankSelectionModel> m_model;
    // The control pointers start out null. A wxWidgets parent window deletes its children, so
    // controls created under the page must not be deleted through these pointers.
    wxStaticText* m_message = nullptr;
    wxStaticText* m_headerText = nullptr;
    wxStaticText* m_pageLabel = nullptr;
    wxStaticText* m_source = nullptr;
    wxStaticBitmap* m_modeIcon = nullptr;
    wxChoice* m_banks = nullptr;
    wxRadioButton* m_add = nullptr;
    wxRadioButton* m_replace = nullptr;
    int m_icon = 3;
    // Counts as valid until a check says otherwise, in step with the dialog's m_selectionValid,
    // which also starts true.
    bool m_valid = true;
};

class CDlgBundleDownload : public wxDialog, public IBankSelection, public Util::IAutoDelete {
public:
    // Explicit ids running from 12343 to 12347, by which a shared button handler can tell its
    // senders apart.
    enum : int { kShowList = 12343, kCancel = 12344, kNext = 12345, kPrevious = 12346, kAffirmative = 12347 };

    CDlgBundleDownload(Util::CRestore* restore, const Kivo::FileSystem::CFile& bundle, const wxString& bundleName,
                       const wxString& itemNoun, const wxString& dependencyNoun, CBundleContent* content,
                       int32_t contentVersion, ICommandEx* command, const SFileLocation& destination,
                       bool replace);

    // wxID_ABORT without showing when the bundle was refused while the wizard was built.
    int ShowModal() override;
    bool IsReplaceChosen() const;
    int GetSelectedBank() const;
    bool IsDownloadOnlyChosen() const;
    void UpdatePages();
    // Static, so the content list can be opened without a wizard; what it works on comes in as
    // arguments.
    static void ShowBundleContentList(Util::CRestore& restore, CBundleContent& content, ICommandEx& command,
                                      const wxString& firstType);

    // IBankSelection
    void ShowBundleError(wxString message) override;
    void SetSelectionValid(bool valid) override;
    void OnSelectionChanged() override;
    // IAutoDelete
    void SetCanProceed(bool canProceed) override;
    void OnOptionChanged() override;

    int GetPageIndex() const { return m_page; }
    CBankSelectionPage* GetBankPage() const { return m_page1; }
    Util::CAutoDeletePage* GetAutoDeletePage() const { return m_page2; }

private:
    bool HasPlan() const;
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void End(int code);

    Util::CRestore* m_restore;
    Kivo::FileSystem::CFile m_bundle;
    wxString m_itemNoun;
    CBundleContent* m_content;
    ICommandEx* m_command;
    int m_page = 0;
    // Kept apart from m_canProceed, so that a good verdict about the bank cannot hide a bad one
    // about making room, or the other way round.
    bool m_selectionValid = true;
    bool m_canProceed = true;
    bool m_constructed = false;
    // A constructor has no return value, so a refusal met while building has to be remembered
    // until ShowModal can answer it.
    bool m_aborted = false;
    CBankSelectionPage* m_page1 = nullptr;
    Util::CAutoDeletePage* m_page2 = nullptr;
    wxButton* m_showList = nullptr;
    wxButton* m_cancel = nullptr;
    wxButton* m_next = nullptr;
    wxButton* m_previous = nullptr;
};

// Runs the wizard for the bundle feature.
int RunBundleDownload(const SBundleDownloadRequest& request, SBundleDownloadAnswer& answer);

}  // namespace Kivo::FileManager::Feature::BundleDialog
