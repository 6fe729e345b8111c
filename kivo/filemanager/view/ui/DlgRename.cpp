/*
 * Builds a dialog for a new file name and, if the options offer it, a category, and allows OK only
 * while the name is acceptable. The constructor creates the controls, restricts and fills them,
 * and ends with CheckName, which enables OK and shows or hides the warning. GetCategory translates
 * the chosen entry back into a code. Both read the options through a stored pointer, so the
 * caller's SOptions must outlive the dialog.
 */
#include "kivo/filemanager/view/ui/DlgRename.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/valtext.h>

#include "kivo/art/BitmapCache.h"
#include "kivo/filemanager/view/ui/Scaled.h"

namespace Kivo::FileManager::View {

namespace {
constexpr int kWarningIcon = 2;
}

wxIMPLEMENT_DYNAMIC_CLASS(CDlgRename, wxDialog);

wxBEGIN_EVENT_TABLE(CDlgRename, wxDialog)
    EVT_TEXT(wxID_ANY, CDlgRename::OnText)
wxEND_EVENT_TABLE()

CDlgRename::SOptions& CDlgRename::DefaultOptions()
{
    // One shared object: changes made through the returned reference persist for later callers.
    static SOptions options;
    return options;
}

CDlgRename::CDlgRename() = default;

CDlgRename::CDlgRename(SOptions& options, const SFileLocation& location, const wxString& name, int32_t categoryCode)
    : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, "Rename", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_options(&options), m_location(location)
{
    const int border = ScaledValue(20);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->AddSpacer(border * 3 / 2);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* nameColumn = new wxBoxSizer(wxVERTICAL);
    nameColumn->Add(new wxStaticText(this, wxID_ANY, "File Name", wxDefaultPosition, wxDefaultSize, 0, "staticText"),
                    0, wxLEFT | wxRIGHT, border);
    nameColumn->AddSpacer(ScaledValue(5));
    // Built before its value is set, so the first check runs once at the end.
    m_name = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(ScaledValue(150), -1), 0,
                            wxDefaultValidator, "text");
    nameColumn->Add(m_name, 0, wxLEFT, border);
    row->Add(nameColumn, 0);
    row->AddSpacer(ScaledValue(10));

    auto* categoryColumn = new wxBoxSizer(wxVERTICAL);
    auto* categoryLabel =
        new wxStaticText(this, wxID_ANY, "Category", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    categoryColumn->Add(categoryLabel, 0, wxRIGHT, border);
    categoryColumn->AddSpacer(ScaledValue(5));
    m_category = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                              "choice");
    categoryColumn->Add(m_category, 0, wxRIGHT, border);
    row->Add(categoryColumn, 0);
    main->Add(row, 0);

    auto* warningRow = new wxBoxSizer(wxHORIZONTAL);
    m_warningIcon = new wxStaticBitmap(this, wxID_ANY, Kivo::Art::CBitmapCache::Get().GetBitmap16(kWarningIcon));
    m_warning = new wxStaticText(this, wxID_ANY, "The name is already in use, please choose another name.");
    warningRow->Add(m_warningIcon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, ScaledValue(5));
    warningRow->Add(m_warning, 0, wxALIGN_CENTER_VERTICAL);
    main->Add(warningRow, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, border);
    m_warningIcon->Hide();
    m_warning->Hide();

    main->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxALL, border);

    // A negative limit is treated as 0, and with 0 no limit is set on the text control.
    const int32_t maxLength = std::max<int32_t>(options.maxLength, 0);
    if (maxLength > 0)
        m_name->SetMaxLength(unsigned(maxLength));
    wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    wxArrayString allowed;
    for (const char c : std::string(kRenameCharacters))
        allowed.Add(wxString(c));
    // The character list has to be complete before SetValidator, because the control keeps its own
    // clone of the validator.
    validator.SetIncludes(allowed);
    m_name->SetValidator(validator);
    // ChangeValue, unlike SetValue, raises no text event, so nothing reacts to the name before the
    // categories are filled in.
    m_name->ChangeValue(InitialRenameText(name, maxLength));

    if ((options.flags & kOfferCategories) != 0 && options.categoryCodes != nullptr) {
        const auto& codes = *options.categoryCodes;
        // A code without a name still gets a blank entry. That keeps entry i in step with code i,
        // which GetCategory relies on: with three codes and two names, the third entry is blank
        // but still yields the third code.
        for (size_t i = 0; i < codes.size(); ++i) {
            const bool named = options.categoryNames != nullptr && i < options.categoryNames->size();
            m_category->Append(named ? (*options.categoryNames)[i] : wxString());
            if (codes[i] == categoryCode)
                m_category->SetSelection(int(i));
        }
    } else {
        // The choice is hidden, not left out, so the pointer stays valid; being empty it has no
        // selection, and GetCategory returns 0.
        m_category->Hide();
        categoryLabel->Hide();
    }

    SetSizerAndFit(main);
    Centre(wxBOTH);
    m_name->SetFocus();
    m_name->SelectAll();
    CheckName();
}

int32_t CDlgRename::GetCategory() const
{
    if (m_category == nullptr || m_options->categoryCodes == nullptr)
        return 0;
    const int index = m_category->GetSelection();
    // Covers the case where the current code matched no entry and nothing was picked: GetSelection
    // then gives wxNOT_FOUND, which is -1.
    if (index < 0 || size_t(index) >= m_options->categoryCodes->size())
        return 0;
    return (*m_options->categoryCodes)[size_t(index)];
}

void CDlgRename::CheckName()
{
    // Guards against a check that runs before both controls exist.
    if (m_name == nullptr || m_warning == nullptr)
        return;
    const wxString name = m_name->GetValue();
    // An empty name disables OK without a warning; the icon and text appear only for a name that
    // the lookup reports as taken.
    bool ok = !name.empty();
    bool inUse = false;
    if ((m_options->flags & kRefuseNamesInUse) != 0 && m_options->lookup != nullptr) {
        inUse = m_options->lookup->IsNameInUse(m_location, name);
        ok = ok && !inUse;
    }
    m_warningIcon->Show(inUse);
    m_warning->Show(inUse);
    if (wxWindow* button = FindWindow(wxID_OK))
        button->Enable(ok);
    // Hidden items take no room in the sizer, so the dialog is resized after the warning changes
    // visibility, and its contents are then laid out again.
    Fit();
    Layout();
}

}  // namespace Kivo::FileManager::View
