/*
 * Builds two modal choices: which dependency of a file to relink, and what should take the place
 * of a sound. CDlgDepSelect lists the dependencies and returns the index of the selected one.
 * CDlgReplace offers either a list of items on the instrument or, to substitute, a local file that
 * goes through the transcode base. Selection, partition and file changes all end in UpdateState,
 * which keeps m_result, the texts and the action button in step, so the caller can read the result
 * after wxID_OK. SetPartitions, if used, comes before ShowModal.
 */
#include "kivo/filemanager/feature/dialogs/ReplaceDialogs.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/feature/ModelPartition.h"
#include "kivo/filemanager/view/DisplayScale.h"
#include "kivo/filemanager/view/ui/FileListSimple.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature {

using Kivo::FileManager::View::ScaleByDPI;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

constexpr long kStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

// Callers must allow for a null result; each one here then falls back to a general noun such as
// "file" or "sound".
const Kivo::Product::SPartition* Describe(Kivo::FileManager::ICommandEx* command, int32_t partition)
{
    return DescribePartition(command, partition);
}

int BorderUnit()
{
    int border = 10;
    return ScaleByDPI(border, 10);
}

wxWindow* TopWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

}  // namespace

// ---- CDlgDepSelect ----

CDlgDepSelect::CDlgDepSelect(ICommandEx* command, const SFileLocation& location)
    : wxDialog(TopWindow(), wxID_ANY, "Relink", wxDefaultPosition, wxDefaultSize, kStyle, "dialog"),
      m_command(command), m_location(location)
{
    const int border = BorderUnit();
    const Kivo::Product::SPartition* description = Describe(m_command, location.m_partition);
    const wxString noun = description ? description->GetItemNoun() : wxString("file");
    auto* main = new wxBoxSizer(wxVERTICAL);
    m_text = new wxStaticText(this, wxID_ANY, "Select " + noun + " to relink:", wxDefaultPosition, wxDefaultSize, 0,
                              "staticText");
    main->Add(m_text, 0, wxLEFT | wxRIGHT | wxTOP, border);
    int width = 0;
    int height = 0;
    ScaleByDPI(width, 400);
    // Integer division gives 133, so the list is 400 by 133 before scaling.
    ScaleByDPI(height, 400 / 3);
    m_list = new View::CFileListSimple(this, wxID_ANY, wxSize(width, height), View::CFileListSimple::SOptions(2),
                                       *wxNORMAL_FONT);
    main->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    // With the standard ids wxDialog ends the modal loop by itself, so neither button needs a
    // handler here. OK stays off until OnListSelection sees a selected row.
    m_ok = new wxButton(this, wxID_OK, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    m_ok->Disable();
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    buttons->Add(m_ok, 0, wxALL, border);
    buttons->Add(m_cancel, 0, wxALL, border);
    main->Add(buttons, 0, wxEXPAND | wxALL, 0);
    SetSizerAndFit(main);
    // Filled before the list events are bound, so OnListSelection does not run during the fill.
    Fill();
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &CDlgDepSelect::OnListSelection, this);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, &CDlgDepSelect::OnListSelection, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgDepSelect::OnClose, this);
    Raise();
}

// Fills the list from the file at m_location and names the number of rows in the text. On a
// missing command, a partition out of range or a failed lookup it leaves the list empty and the
// general text in place, so OK stays disabled.
void CDlgDepSelect::Fill()
{
    if (!m_command || m_location.m_partition < 0 || m_location.m_partition >= m_command->GetPartitionCount())
        return;
    CFile* file = nullptr;
    if (m_command->GetPartitionConst(m_location.m_partition).GetFileAtLocation(m_location, file) != 0 || !file)
        return;
    m_list->FillFromFile(*file, *m_command, 0);
    const Kivo::Product::SPartition* description = Describe(m_command, m_location.m_partition);
    const int rows = m_list->GetCount();
    const wxString noun = description ? description->GetItemNoun() : wxString("file");
    // The noun follows the row count: without a description, 1 row reads "uses 1 sound" and 3 rows
    // read "uses 3 sounds".
    const wxString fileNoun = description ? (rows == 1 ? description->GetFileNoun() : description->GetFileNounPlural())
                                          : wxString(rows == 1 ? "sound" : "sounds");
    m_text->SetLabel(wxString::Format("This %s uses %d %s. Select which one to relink.", noun, rows, fileNoun));
    Fit();
}

// Returns -1 without a selection, which ShowDepSelect reports as a cancel.
int CDlgDepSelect::GetSelection() const
{
    // The list records each row's dependency index; rows of unknown partitions do not shift it.
    return m_list->HasSelection() ? m_list->GetSelectedDependencyIndex() : -1;
}

void CDlgDepSelect::OnListSelection(wxListEvent& event)
{
    // Runs for selecting and deselecting alike, so it asks the list for its state instead of
    // relying on the event type.
    m_ok->Enable(m_list->HasSelection());
    event.Skip();
}

void CDlgDepSelect::OnClose(wxCloseEvent&)
{
    EndModal(wxID_CANCEL);
}

// ---- CDlgReplace ----

CDlgReplace::CDlgReplace(ICommandEx* command, uint32_t partition, EMode mode, const wxString& sourceText,
                         const wxString& noun, Kivo::FileManager::Util::TTranscodeJobFactory factory)
    : wxDialog(TopWindow(), wxID_ANY, mode == kSubstitute ? "Substitute" : "Relink", wxDefaultPosition,
               wxDefaultSize, kStyle, "dialog"),
      CDlgTranscodeBase(command, int32_t(partition), std::move(factory)), m_command(command), m_mode(mode), m_partition(partition),
      m_sourcePartition(partition), m_sourceText(sourceText), m_noun(noun)
{
    const int border = BorderUnit();
    ScaleByDPI(m_textWidth, 500);
    const wxString word = mode == kSubstitute ? "Substitute" : "Relink";

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX),
                                wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
             0, wxALL, border);
    m_descriptionText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(m_textWidth, -1), 0,
                                         "staticText");
    top->Add(m_descriptionText, 0, wxEXPAND | wxALL, border);
    main->Add(top, 0);

    wxSizer* middle = nullptr;
    // Only one set of controls is built: browse button and file text to substitute, prompt and
    // list to relink. The members of the other set must stay null, because later code tests m_list
    // and m_browse before using them.
    if (mode == kSubstitute) {
        middle = new wxStaticBoxSizer(wxVERTICAL, this, "Substitute");
        main->Add(middle, 1, wxEXPAND | wxALL, border);
    } else {
        middle = new wxBoxSizer(wxVERTICAL);
        main->Add(middle, 1, wxEXPAND | wxALL, 0);
    }
    m_choice = new wxChoice(this, kIdChoice, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                            "choice");
    // Hidden until SetPartitions gives it entries.
    m_choice->Hide();
    middle->Add(m_choice, 0, wxALL, border);
    if (mode == kSubstitute) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_browse = new wxButton(this, kIdBrowse, "Browse", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
        row->Add(m_browse, 0, wxALL, border);
        m_fileText = new wxStaticText(this, wxID_ANY, "No file selected.", wxDefaultPosition, wxDefaultSize, 0,
                                      "staticText");
        row->Add(m_fileText, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
        middle->Add(row, 0);
    } else {
        m_chooseText = new wxStaticText(this, kIdChooseText, "Choose new " + ItemNoun(m_partition) + ":",
                                        wxDefaultPosition, wxDefaultSize, 0, "staticText");
        middle->Add(m_chooseText, 0, wxLEFT | wxRIGHT, border);
        m_list = new View::CFileListSimple(this, wxID_ANY, wxSize(m_textWidth, m_textWidth / 2),
                                           View::CFileListSimple::SOptions(0), *wxNORMAL_FONT);
        middle->Add(m_list, 1, wxEXPAND | wxALL, border);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_action = new wxButton(this, kIdAction, word, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    m_action->Disable();
    m_cancel = new wxButton(this, kIdCancel, "Cancel", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    buttons->Add(m_action, 0, wxALL, border);
    buttons->Add(m_cancel, 0, wxALL, border);
    main->Add(buttons, 0, wxEXPAND | wxALL, 0);
    SetSizerAndFit(main);
    SetEscapeId(kIdCancel);
    SetAffirmativeId(kIdAction);
    if (m_list && m_command)
        m_list->FillFromPartition(*m_command, int(m_partition));

    Bind(wxEVT_BUTTON, &CDlgReplace::OnAction, this, kIdAction);
    Bind(wxEVT_BUTTON, &CDlgReplace::OnCancelButton, this, kIdCancel);
    Bind(wxEVT_BUTTON, &CDlgReplace::OnBrowse, this, kIdBrowse);
    Bind(wxEVT_CHOICE, &CDlgReplace::OnChoice, this, kIdChoice);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgReplace::OnClose, this);
    if (m_list) {
        m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &CDlgReplace::OnListChanged, this);
        m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, &CDlgReplace::OnListChanged, this);
        m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CDlgReplace::OnListActivated, this);
    }
    // The controls must be built before this first call, which sets the description, the result
    // and the action button.
    UpdateState();
    Raise();
    Layout();
}

wxString CDlgReplace::ItemNoun(uint32_t partition) const
{
    const Kivo::Product::SPartition* description = Describe(m_command, int32_t(partition));
    return description ? description->GetItemNoun() : wxString("sound");
}

// Ignores a null control, so ShowStatusText can be called in the relink modes, where m_fileText is
// not built. Skipping equal text avoids needless redrawing.
void CDlgReplace::SetLabelIfChanged(wxStaticText* control, const wxString& text)
{
    if (control && control->GetLabel() != text)
        control->SetLabel(text);
}

// Offers these partitions in the choice, one entry for each in the same order, because OnChoice
// uses the entry's position as an index into m_partitions. With partitions 2 and 5 and m_partition
// 5, entry 1 is selected. If m_partition is not among them, nothing is selected here and it stays
// in force until the user picks one.
void CDlgReplace::SetPartitions(const std::vector<uint32_t>& partitions)
{
    m_partitions = partitions;
    m_partitionsSet = true;
    m_choice->Clear();
    int selected = -1;
    for (size_t i = 0; i < partitions.size(); ++i) {
        // An entry is added even without a command, with an empty name, so positions keep
        // matching.
        m_choice->Append(m_command ? m_command->GetPartitionConst(int32_t(partitions[i])).GetName() : wxString());
        if (partitions[i] == m_partition)
            selected = int(i);
    }
    if (selected >= 0)
        m_choice->SetSelection(selected);
    m_choice->Show();
    Fit();
    Layout();
}

// Brings description, result and action button in line with the mode, the partition and the
// current selection or file. Handlers call it after any of these changes.
void CDlgReplace::UpdateState()
{
    const wxString noun = ItemNoun(m_partition);
    // m_sourcePartition keeps the partition given at construction, while OnChoice can move
    // m_partition, so the text can name the old and new kinds separately.
    const Kivo::Product::SPartition* source = Describe(m_command, int32_t(m_sourcePartition));
    const Kivo::Product::SPartition* current = Describe(m_command, int32_t(m_partition));
    wxString description;
    if (m_mode == kRelinkAll) {
        description = wxString::Format("This will relink all %s using \"%s\" to use the new %s.",
                                       source ? source->GetContentNounPlural() : wxString("programs"), m_sourceText,
                                       noun);
    } else if (m_mode == kRelinkDependency) {
        description =
            wxString::Format("This will relink the selected %s to use the new %s instead of the current %s \"%s\".",
                             m_noun, noun, source ? source->GetItemNoun() : wxString("sound"), m_sourceText);
    } else {
        description = wxString::Format(
            "This will delete \"%s\", download a replacement %s and relink the affected %s to use the replacement "
            "instead.",
            m_sourceText, noun, current ? current->GetContentNounPlural() : wxString("programs"));
    }
    if (m_mode == kSubstitute) {
        m_result.m_onInstrument = false;
        m_result.m_location.m_partition = int32_t(m_partition);
        const bool chosen = m_result.m_file && m_result.m_file->Exists();
        m_fileText->Enable();
        SetLabelIfChanged(m_fileText, chosen ? wxString::Format("Substitute with \"%s\".",
                                                                m_result.m_file->GetFileName().GetName())
                                             : wxString("No file selected."));
        m_action->Enable(chosen);
    } else {
        SetLabelIfChanged(m_chooseText, "Choose new " + noun + ":");
        m_result.m_onInstrument = true;
        // Without a selection the earlier location stays in m_result, but the disabled action
        // button keeps it from being accepted.
        if (const auto location = m_list->GetSelectedLocation())
            m_result.m_location = *location;
        m_action->Enable(m_list->HasSelection());
    }
    // Compared with the unwrapped copy rather than the label, because Wrap puts line breaks into
    // the label and a long text would then differ at every call.
    if (description != m_description) {
        m_description = description;
        m_descriptionText->SetLabel(description);
        m_descriptionText->Wrap(m_textWidth);
        Layout();
    }
}

void CDlgReplace::ShowStatusText(const wxString& text)
{
    SetLabelIfChanged(m_fileText, text);
}

void CDlgReplace::EnableControls(bool enable)
{
    m_cancel->Enable(enable);
    m_action->Enable(enable);
    if (m_browse)
        m_browse->Enable(enable);
}

void CDlgReplace::OnFilesReady(CLocalFileCollection& files)
{
    // Takes exactly one file; none or several become the empty file. UpdateState then decides from
    // Exists whether the action button is enabled.
    m_result.m_file = files.Size() == 1 ? files.At(0) : CLocalFile::GetEmpty();
    UpdateState();
}

void CDlgReplace::OnAction(wxCommandEvent&)
{
    if (!IsBusy())
        EndModal(wxID_OK);
}

void CDlgReplace::OnCancelButton(wxCommandEvent&)
{
    if (!IsBusy())
        EndModal(wxID_CANCEL);
}

void CDlgReplace::OnClose(wxCloseEvent& event)
{
    // As with Cancel, closing has to wait for the conversion, because ShowReplace destroys the
    // dialog soon after the modal loop returns.
    if (IsBusy()) {
        event.Veto();
        return;
    }
    EndModal(wxID_CANCEL);
}

void CDlgReplace::OnBrowse(wxCommandEvent&)
{
    ChooseAndConvert(false);
}

void CDlgReplace::OnChoice(wxCommandEvent&)
{
    if (!m_partitionsSet)
        return;
    const int selected = m_choice->GetSelection();
    // GetSelection gives wxNOT_FOUND, which is -1, when nothing is selected, so the sign is tested
    // before the cast to size_t.
    if (selected < 0 || size_t(selected) >= m_partitions.size())
        return;
    m_partition = m_partitions[size_t(selected)];
    // The list shows one partition, so it is refilled before UpdateState reads the selection; the
    // other order could leave the result on an item of the old partition.
    if (m_list && m_command)
        m_list->FillFromPartition(*m_command, int(m_partition));
    UpdateState();
}

void CDlgReplace::OnListChanged(wxListEvent& event)
{
    UpdateState();
    event.Skip();
}

void CDlgReplace::OnListActivated(wxListEvent&)
{
    // Activating a row accepts it at once, so m_result and the button must first be brought up to
    // date with that row.
    UpdateState();
    if (m_action->IsEnabled() && !IsBusy())
        EndModal(wxID_OK);
}

}  // namespace Kivo::FileManager::Feature
