#pragma once
// The auto delete page: how much room is missing, the two ways on (by hand or removing the
// suggested sounds), what the chosen way does, and whether the host may go ahead. A thin
// window over CAutoDeletePageModel; the plan is the restore helper's suggested file list.
// GUI thread.

#include <wx/panel.h>
#include <wx/string.h>

#include "kivo/filemanager/util/autodelete/AutoDeletePlan.h"

class wxRadioButton;
class wxStaticBitmap;
class wxStaticText;

namespace Kivo::FileManager::Util {

class CRestore;

// The page's host.
class IAutoDelete {
public:
    // After every recalculation: whether the plan frees enough room everywhere.
    virtual void SetCanProceed(bool canProceed) = 0;
    // The user switched the option; the page has recalculated.
    virtual void OnOptionChanged() = 0;

protected:
    ~IAutoDelete() = default;
};

class CAutoDeletePage : public wxPanel {
public:
    // mode: kAutoDeleteWizard or kAutoDeleteRestore; border already scaled. Option 1 starts
    // selected; the host calls Recalculate once it is built.
    CAutoDeletePage(int32_t mode, IAutoDelete* owner, wxWindow* parent, CRestore& restore, int border,
                    const wxSize& size, const wxString& itemNoun, const wxString& dependencyNoun);

    void Recalculate();
    bool IsDownloadOnlyChosen() const;
    bool IsOption1Selected() const;
    int32_t GetMode() const { return m_model.GetMode(); }

    // For the host's tests and screenshots.
    wxRadioButton* GetOption(int option) const { return option == 1 ? m_option1 : m_option2; }
    wxStaticText* GetTitleText() const { return m_title; }
    wxStaticText* GetAmountsText() const { return m_amounts; }
    wxStaticText* GetInstructionText() const { return m_instruction; }
    // The cache index of the icon the last recalculation chose.
    int GetIconIndex() const { return m_icon; }

private:
    void OnRadio(wxCommandEvent& event);

    CAutoDeletePageModel m_model;
    IAutoDelete* m_owner;  // not owned
    CRestore& m_restore;
    int m_border;
    wxSize m_size;
    int m_icon = kIconHint;
    wxStaticBitmap* m_statusIcon = nullptr;  // restore mode only
    wxStaticBitmap* m_optionIcon = nullptr;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_amounts = nullptr;
    wxStaticText* m_instruction = nullptr;
    wxRadioButton* m_option1 = nullptr;
    wxRadioButton* m_option2 = nullptr;
};

}  // namespace Kivo::FileManager::Util
