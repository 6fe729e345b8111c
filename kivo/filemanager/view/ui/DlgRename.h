/*
 * Gathers a new name and category through wx controls, while the caller supplies the limits,
 * lookup object and category lists in SOptions. Typing reaches CheckName through OnText, and the
 * caller reads the outcome through GetName and GetCategory.
 */
#pragma once
// The modal dialog that gives one instrument file a new name and, where the partition
// has sound categories, a new category.

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "kivo/filemanager/view/logic/RenameRules.h"

namespace Kivo::FileManager::View {

class CDlgRename : public wxDialog {
public:
    static constexpr int32_t kOfferCategories = 2;
    static constexpr int32_t kRefuseNamesInUse = 4;

    struct SOptions {
        SOptions() = default;
        SOptions(IDlgRename* lookup_, int32_t flags_, int32_t maxLength_)
            : lookup(lookup_), flags(flags_), maxLength(maxLength_)
        {
        }
        // Starts at the CDummy object rather than null, so default options already carry a lookup
        // to call.
        IDlgRename* lookup = &CDummy::Get();
        int32_t flags = 0;
        int32_t maxLength = 0;
        const std::vector<int32_t>* categoryCodes = nullptr;
        const wxArrayString* categoryNames = nullptr;
    };
    static SOptions& DefaultOptions();

    CDlgRename();
    CDlgRename(SOptions& options, const SFileLocation& location, const wxString& name, int32_t categoryCode);

    // Overrides wxWindow's GetName, so asking this dialog for its window name gives the typed
    // text, or an empty string while the field does not exist.
    wxString GetName() const override { return m_name ? m_name->GetValue() : wxString(); }
    // The chosen entry's code; 0 when nothing is chosen.
    int32_t GetCategory() const;

    wxTextCtrl* GetNameField() const { return m_name; }
    wxChoice* GetCategoryChoice() const { return m_category; }
    wxStaticText* GetWarningText() const { return m_warning; }
    wxStaticBitmap* GetWarningIcon() const { return m_warningIcon; }
    int32_t GetMaxLength() const { return m_options->maxLength; }

    void CheckName();

private:
    void OnText(wxCommandEvent&) { CheckName(); }

    // Refers to an options object instead of copying it, so that object must outlive the dialog
    // and GetMaxLength follows later changes to it.
    SOptions* m_options = &DefaultOptions();
    SFileLocation m_location;
    wxTextCtrl* m_name = nullptr;
    wxChoice* m_category = nullptr;
    wxStaticText* m_warning = nullptr;
    wxStaticBitmap* m_warningIcon = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CDlgRename);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Kivo::FileManager::View
