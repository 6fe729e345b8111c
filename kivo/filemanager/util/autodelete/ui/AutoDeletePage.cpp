/*
 * Shows how much room a download needs and offers two ways to get it, as a wizard page or inside
 * another window. The controls are laid out once; their texts, icons and enabled state come from
 * the model's view. A radio click runs Recalculate, which applies a changed view and passes its
 * verdict to the owner, then tells the owner about the option. The constructor does not fill in
 * the texts, so the creator must call Recalculate once its own controls exist.
 */
#include "kivo/filemanager/util/autodelete/ui/AutoDeletePage.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include "kivo/art/BitmapCache.h"
#include "kivo/filemanager/util/Restore.h"

namespace Kivo::FileManager::Util {

namespace {

// Works on a copy of the window's font, so nothing changes until the caller passes the result to
// SetFont.
wxFont Bold(wxWindow* window)
{
    wxFont font = window->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

}  // namespace

CAutoDeletePage::CAutoDeletePage(int32_t mode, IAutoDelete* owner, wxWindow* parent, CRestore& restore, int border,
                                 const wxSize& size, const wxString& itemNoun, const wxString& dependencyNoun)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size),
      m_model(mode, itemNoun, dependencyNoun),
      m_owner(owner),
      m_restore(restore),
      m_border(border),
      m_size(size)
{
    SetMinSize(size);
    const bool wizard = mode == kAutoDeleteWizard;
    Kivo::Art::CBitmapCache& icons = Kivo::Art::CBitmapCache::Get();

    auto* stack = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->Add(new wxStaticBitmap(this, wxID_ANY,
                                   icons.GetBitmap48(wizard ? kIconBundle : kIconStorageWarning)),
                0, wxTOP, border);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxBoxSizer(wxHORIZONTAL);
    auto* headingText = new wxStaticText(this, wxID_ANY, m_model.GetHeading());
    headingText->SetFont(Bold(headingText));
    // In the wizard the heading keeps its natural width and the spacer pushes the page number to
    // the right edge; otherwise it takes the whole row.
    heading->Add(headingText, wizard ? 0 : 1, wxLEFT, border);
    if (wizard) {
        heading->AddStretchSpacer();
        auto* pageText = new wxStaticText(this, wxID_ANY, "Page 2 of 2");
        pageText->SetFont(Bold(pageText));
        heading->Add(pageText);
    }
    column->Add(heading, 0, wxEXPAND | wxTOP, border);

    // The line breaks reserve two and three lines of height until Recalculate sets the real texts.
    // Both labels are created before the layouts part, as each layout puts them in a different
    // sizer.
    m_title = new wxStaticText(this, wxID_ANY, "\n");
    m_amounts = new wxStaticText(this, wxID_ANY, "\n\n");
    m_amounts->SetFont(Bold(m_amounts));
    if (wizard) {
        column->Add(m_title, 0, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, border);
        column->Add(m_amounts, 0, wxLEFT | wxRIGHT, 8);
    }
    header->Add(column, 1, wxEXPAND);
    // The wizard's header holds the texts and so takes the spare height; otherwise the status row
    // below does.
    stack->Add(header, wizard ? 1 : 0, wxEXPAND | wxLEFT | wxRIGHT, border);

    if (!wizard) {
        auto* status = new wxBoxSizer(wxHORIZONTAL);
        auto* iconColumn = new wxBoxSizer(wxVERTICAL);
        // The fixed minimum width with a right-aligned icon places the icon directly beside the
        // texts; -1 leaves the height free.
        iconColumn->SetMinSize(wxSize(85, -1));
        m_statusIcon = new wxStaticBitmap(this, wxID_ANY, icons.GetBitmap16(kIconHint));
        iconColumn->Add(m_statusIcon, 0, wxALIGN_RIGHT | wxTOP, border);
        status->Add(iconColumn, 0, wxEXPAND);
        auto* texts = new wxBoxSizer(wxVERTICAL);
        texts->Add(m_title, 0, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, border);
        texts->Add(m_amounts, 0, wxLEFT | wxRIGHT, border);
        status->Add(texts, 1, wxEXPAND);
        stack->Add(status, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    }

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Options");
    // wxRB_GROUP starts the group that the second button joins, so selecting one clears the other.
    m_option1 = new wxRadioButton(box->GetStaticBox(), wxID_ANY, m_model.GetOptionLabel(1), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    m_option2 = new wxRadioButton(box->GetStaticBox(), wxID_ANY, m_model.GetOptionLabel(2));
    box->Add(m_option1, 0, wxALL, border);
    box->Add(m_option2, 0, wxALL, border);
    auto* instructionRow = new wxBoxSizer(wxHORIZONTAL);
    m_optionIcon = new wxStaticBitmap(box->GetStaticBox(), wxID_ANY, icons.GetBitmap16(kIconHint));
    instructionRow->Add(m_optionIcon, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, border);
    m_instruction = new wxStaticText(box->GetStaticBox(), wxID_ANY, "\n");
    instructionRow->Add(m_instruction, 1, wxALIGN_CENTER_VERTICAL);
    box->Add(instructionRow, 0, wxEXPAND | wxTOP, 8);
    stack->Add(box, 0, wxEXPAND | wxALL, border);

    // SetValue sends no radio event, so the owner is not called from here.
    m_option1->SetValue(true);
    SetSizer(stack);
    // Command events travel up from the radio buttons through the static box, so one binding on
    // the panel serves both.
    Bind(wxEVT_RADIOBUTTON, &CAutoDeletePage::OnRadio, this);
}

bool CAutoDeletePage::IsOption1Selected() const
{
    return m_option1->GetValue();
}

bool CAutoDeletePage::IsDownloadOnlyChosen() const
{
    return m_model.IsDownloadOnlyChosen(IsOption1Selected());
}

void CAutoDeletePage::OnRadio(wxCommandEvent&)
{
    // Recalculate returns early when the view is unchanged and then skips SetCanProceed. The
    // separate OnOptionChanged still reaches the owner, which lets the dialog switch its list
    // button.
    Recalculate();
    if (m_owner)
        m_owner->OnOptionChanged();
}

void CAutoDeletePage::Recalculate()
{
    // The model gets the width set at construction, not the panel's current one.
    const SAutoDeleteView view = m_model.Recalculate(&m_restore.GetSuggestedFiles(), IsOption1Selected(), m_size.x,
                                                     m_border);
    // Neither the controls nor the owner are touched, so the owner keeps the last verdict it was
    // given.
    if (!view.m_changed)
        return;
    {
        // Holds back repainting until the end of this block, so the owner is called after the
        // window is thawed and can resize it.
        wxWindowUpdateLocker freeze(this);
        const bool wizard = GetMode() == kAutoDeleteWizard;
        m_icon = view.m_icon;
        // The view's icon goes beside the instruction in the wizard and beside the title
        // otherwise; m_statusIcon is not created for the wizard.
        const wxBitmap& icon = Kivo::Art::CBitmapCache::Get().GetBitmap16(view.m_icon);
        (wizard ? m_optionIcon : m_statusIcon)->SetBitmap(icon);

        m_title->SetLabel(view.m_title);
        // Wrap inserts line breaks into the current label, so it has to follow SetLabel.
        m_title->Wrap(view.m_titleWrap);
        m_amounts->SetLabel(view.m_amounts);
        m_amounts->Wrap(view.m_titleWrap);
        m_amounts->Show(view.m_amountsShown);
        m_option1->Enable(view.m_optionsEnabled);
        m_option2->Enable(view.m_optionsEnabled);
        m_instruction->SetLabel(view.m_instruction);
        m_instruction->Wrap(view.m_instructionWrap);
        m_instruction->Show(view.m_instructionShown);
        m_optionIcon->Show(view.m_instructionShown);
        // Hidden controls take no room in a sizer, so the rows are placed again after the Show
        // calls and before the owner fits its window.
        Layout();
    }
    if (m_owner)
        m_owner->SetCanProceed(view.m_canProceed);
}

}  // namespace Kivo::FileManager::Util
