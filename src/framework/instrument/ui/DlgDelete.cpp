/*
 * Builds and runs the modal picker of samples to delete. The constructor creates the controls,
 * fills the list from the partition and computes the texts once. After that, selection changes
 * start a one-shot timer whose handler, Update, sums the blocks of the selected files and lets
 * DeleteDialog::Compute decide the texts and the state of the Delete button. The factory shows the
 * dialog and reads the selection back only when the answer is wxID_OK.
 */
#include "src/framework/instrument/ui/DlgDelete.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/view/ui/FileListSimple.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "src/framework/instrument/DeleteDialogState.h"

namespace {

// These are button ids only; the dialog's answer is wxID_OK or wxID_CANCEL, set by the handlers
// bound in the constructor.
constexpr int kDeleteId = 2;
constexpr int kCancelId = 1;

// The product's partition descriptor doubles as the size formatter. Without a product, or without
// a descriptor at that index, the dummy formatter gives callers a valid reference.
const Kivo::FileManager::View::IFormatter& SizeFormatter(int32_t partition)
{
    if (Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct()) {
        if (const Kivo::Product::SPartition* descriptor = product->GetPartitionAt(uint32_t(partition)))
            return *descriptor;
    }
    return Kivo::FileManager::View::g_formatDummy;
}

bool SampLibShowsCategories()
{
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    if (!product)
        return false;
    // The index has no upper bound: the walk ends at the first null descriptor, so a product
    // without this partition answers false.
    for (uint32_t i = 0;; ++i) {
        const Kivo::Product::SPartition* descriptor = product->GetPartitionAt(i);
        if (!descriptor)
            return false;
        if (descriptor->GetName() == "Samp Lib")
            return descriptor->HasCategories();
    }
}

}  // namespace

CDlgDelete::CDlgDelete(Kivo::FileManager::ICommandEx* commands, int32_t partition, int32_t requiredBlocks, bool browse)
    : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, "Sample Memory Full", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"),
      m_commands(commands),
      m_partition(partition),
      m_requiredBlocks(requiredBlocks),
      m_browse(browse)
{
    // OnSelectionChanged dereferences the timer, so it must exist before the list can report a
    // selection.
    m_timer = Kivo::GetClock().CreateTimer([this] { Update(); });
    CreateControls();
    Bind(wxEVT_CLOSE_WINDOW, &CDlgDelete::OnClose, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, kDeleteId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, kCancelId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CDlgDelete::OnSelectionChanged, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CDlgDelete::OnSelectionChanged, this);
    // There is no Skip, so activating a row (double click or Enter) ends here and does not answer
    // the dialog.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [](wxListEvent&) {});
    if (m_list && m_commands)
        m_list->FillFromPartition(*m_commands, m_partition);
    // The first texts and button state are set directly, without waiting for the timer.
    Update();
    Centre(wxBOTH);
}

// The timer's handler captures this and uses the child windows, so the timer goes while they still
// exist.
CDlgDelete::~CDlgDelete() { m_timer.reset(); }

void CDlgDelete::CreateControls()
{
    const Kivo::FileManager::CPartition* partition =
        m_commands ? &m_commands->GetPartitionConst(m_partition) : nullptr;
    const int32_t banks = partition ? partition->GetBanks().m_bankCount : 0;

    auto* main = new wxBoxSizer(wxVERTICAL);
    if (m_browse) {
        SetTitle("Browse Samples");
    } else {
        auto* header = new wxBoxSizer(wxHORIZONTAL);
        header->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_INFORMATION, wxART_MESSAGE_BOX)),
                    0, wxALL, 20);
        m_message = new wxStaticText(
            this, wxID_ANY,
            "The Sample memory is full. Please select which sample(s) to delete, to fit your generated sample.");
        header->Add(m_message, 0, wxALL | wxALIGN_CENTER_VERTICAL, 20);
        main->AddSpacer(10);
        main->Add(header);
    }

    Kivo::FileManager::View::CFileListSimple::SOptions options(0);
    // Several banks get a bank column and the wider list; the category column needs exactly one
    // bank. Without a command interface the count is 0, which shows neither column.
    options.showBank = banks > 1;
    options.showSize = true;
    options.showCategory = banks == 1 && SampLibShowsCategories();
    options.showInfo = true;
    const wxSize size = banks > 1 ? wxSize(700, 350) : wxSize(600, 300);
    m_list = new Kivo::FileManager::View::CFileListSimple(this, wxID_ANY, size, options,
                                                          wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    m_list->EnableMultipleSelection(true);
    main->Add(m_list, 1, wxEXPAND | wxALL, 20);

    // The value control is handed back through a reference to the member pointer, so that Update
    // can set its text later. The fixed caption width lines up the values of the rows.
    auto labelRow = [this, main](const char* label, wxStaticText*& value) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddSpacer(20);
        row->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxSize(100, -1)), 0, wxALL, 5);
        value = new wxStaticText(this, wxID_ANY, wxString());
        row->Add(value, 1, wxALL, 5);
        main->Add(row, 0, wxEXPAND);
    };
    // In browse mode m_required stays null, which Update has to check for.
    if (!m_browse)
        labelRow("Required space", m_required);
    labelRow("Selected space", m_selected);

    auto* tip = new wxStaticText(this, wxID_ANY, "Tip: Use Shift and Ctrl to select multiple samples in list.");
    tip->SetForegroundColour(wxColour(127, 127, 127));
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddSpacer(10);
    bottom->Add(tip, 0, wxALL | wxALIGN_CENTER_VERTICAL, 20);
    bottom->AddStretchSpacer();
    m_delete = new wxButton(this, kDeleteId, "Delete", wxDefaultPosition, wxSize(150, -1));
    m_delete->Disable();
    bottom->Add(m_delete, 0, wxALL, 20);
    m_cancel = new wxButton(this, kCancelId, "Cancel");
    bottom->Add(m_cancel, 0, wxALL, 20);
    main->Add(bottom, 0, wxEXPAND);

    SetSizerAndFit(main);
    // The buttons do not use the stock ids, so the toolkit must be told which one Escape presses.
    SetEscapeId(kCancelId);
    SetAffirmativeId(kDeleteId);
}

void CDlgDelete::GetSelection(std::vector<Kivo::Protocol::FileTransfer::SFileLocation>& out) const
{
    if (m_list)
        m_list->GetSelectedLocations(out);
}

void CDlgDelete::Update()
{
    ++m_updates;
    if (!m_commands || !m_list)
        return;
    const Kivo::FileManager::CPartition& partition = m_commands->GetPartitionConst(m_partition);
    const Kivo::FileManager::SPartitionInfo& banks = partition.GetBanks();
    uint64_t selectedBlocks = 0;
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> locations;
    if (m_list->HasSelection())
        m_list->GetSelectedLocations(locations);
    // A location that yields no file adds nothing. Each file is converted to blocks by itself
    // before it is added, and the sum is 64 bits wide.
    for (const auto& location : locations) {
        Kivo::FileManager::CPartition::CFile* file = nullptr;
        if (partition.GetFileAtLocation(location, file) == 0 && file)
            selectedBlocks += DeleteDialog::FileBlocks(uint32_t(file->GetSize()), banks.m_fileOverhead, banks.m_blockSize);
    }
    // The step through uint32_t prevents sign extension: a stored -1 becomes 4294967295, not
    // 18446744073709551615.
    const DeleteDialog::SState state =
        DeleteDialog::Compute(m_browse, uint64_t(uint32_t(m_requiredBlocks)), selectedBlocks,
                              size_t(m_list->GetSelectedItemCount()), banks.m_blockSize, SizeFormatter(m_partition));
    if (m_required)
        m_required->SetLabel(state.m_required);
    m_selected->SetLabel(state.m_selected);
    m_delete->SetLabel(state.m_button);
    m_delete->Enable(state.m_enabled);
    // The new texts can differ in width from the old ones, so the sizers run again.
    Layout();
}

void CDlgDelete::OnSelectionChanged(wxEvent& event)
{
    event.Skip();
    // Selecting a range can send one event for each row. Restarting the delay turns such a burst
    // into one Update after the last event, instead of a new sum over the whole selection for each
    // row.
    m_timer->StartOnce(kUpdateDelayMs);
}

void CDlgDelete::OnClose(wxCloseEvent&)
{
    // EndModal is valid only while ShowModal runs; a dialog shown in another way is hidden and not
    // destroyed.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

int CDlgDeleteFactory::ShowDeleteDialog(Kivo::FileManager::ICommandEx& commands, int32_t partition,
                                        int32_t requiredBlocks, bool browse, Kivo::FileManager::TLocations& selection)
{
    CDlgDelete dialog(&commands, partition, requiredBlocks, browse);
    const int answer = dialog.ShowModal();
    // The selection is read while the dialog and its list still exist; on another answer the
    // caller's vector stays unchanged.
    if (answer == wxID_OK)
        dialog.GetSelection(selection);
    return answer;
}
