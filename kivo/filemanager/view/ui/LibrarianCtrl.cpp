/*
 * Runs a panel that lists the files of one partition and narrows them by bank, category and search
 * text. Listener callbacks store the partition's layout in m_info and its files in m_files, and
 * UpdateList copies the files that pass the filters into the list control. The same pass collects
 * missing dependencies and may post a restore event. Locations reported by finished commands are
 * parked as a pending selection, which OnStateText applies on state 0. Construct has to run before
 * the other methods, because many of them use the child windows without a null test.
 */
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"

#include <algorithm>

#include <wx/bmpbndl.h>
#include <wx/sizer.h>

#include "kivo/filemanager/view/ui/SoundLibraryPanel.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/RestoreQueue.h"
#include "kivo/filemanager/view/ui/Scaled.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/widget/ui/LightAndDarkBitmap.h"

namespace Kivo::FileManager::View {

// The panel raises EVT_LIBRARIAN_UPDATED in two ways: queued after a delete, and directly at the
// end of RunSearch.
wxDEFINE_EVENT(EVT_LIBRARIAN_UPDATED, wxCommandEvent);
wxDEFINE_EVENT(EVT_LIBRARIAN_ACTIVATE, wxCommandEvent);
wxDEFINE_EVENT(EVT_LIBRARIAN_SUBSTITUTE, wxCommandEvent);
wxDEFINE_EVENT(EVT_LIBRARIAN_SUBSTITUTE_FILE, wxCommandEvent);
wxDEFINE_EVENT(EVT_LIBRARIAN_RELINK, wxCommandEvent);
wxDEFINE_EVENT(EVT_LIBRARIAN_RELINK_WITH, wxCommandEvent);
wxDEFINE_EVENT(EVT_LIBRARIAN_DEFERRED_DROP, wxCommandEvent);
wxDEFINE_EVENT(EVT_LIBRARIAN_DROP_ENDED, wxCommandEvent);

using Kivo::FileManager::SCommandResult;
using Kivo::FileManager::SPartitionInfo;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::CFileMap;

namespace {

// The fill is spliced into the SVG text as an attribute value, so it must be a colour SVG
// understands, such as "#606060". One drawing thus serves both the light and the dark variant.
wxBitmapBundle KeyboardIcon(const char* fill)
{
    wxString svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 34 34\"><g id=\"Keyb_Connected-2\" fill=\"";
    svg += fill;
    svg += "\"><path d=\"M2 9h30v16H2z M4 11v12h26V11z\"/><path d=\"M7 11h2v7H7z M12 11h2v7h-2z M17 11h2v7h-2z "
           "M22 11h2v7h-2z M27 11h1v7h-1z\"/></g></svg>";
    return wxBitmapBundle::FromSVG(svg.utf8_str(), wxSize(20, 20));
}

// These codes are matched against SCommandResult::m_command in OnCompleted. Delete leads to an
// event there, while the others lead to a pending selection.
constexpr int32_t kCmdDownload = 2;
constexpr int32_t kCmdDelete = 5;
constexpr int32_t kCmdSwap = 6;
constexpr int32_t kCmdMove = 7;
constexpr int32_t kCmdRename = 8;
constexpr int32_t kCmdCopy = 18;

}  // namespace

// Returns null when there is no current product or the index is negative. The sign is tested
// before the cast, since -1 would otherwise turn into 4294967295. Callers have to test the result.
Kivo::Product::SPartition* CLibrarianCtrl::ModelPartition(int32_t index)
{
    auto* product = Kivo::Product::GetCurrentProduct();
    return product && index >= 0 ? product->GetPartitionAt(uint32_t(index)) : nullptr;
}

// The metadata name wins over the file's own name when metadata is present. Two queued files with
// the same name collapse into one entry, which is enough for the lookup by name in UpdateList.
std::set<wxString> CLibrarianCtrl::QueuedNames()
{
    std::set<wxString> names;
    const auto& queue = Kivo::FileManager::Util::CRestoreQueue::Get();
    for (auto it = queue.Begin(); !(it == queue.End()); ++it) {
        auto file = *it;
        if (!file)
            continue;
        const auto* meta = file->GetMetaData();
        names.insert(meta ? meta->GetName() : file->GetName());
    }
    return names;
}

// Dynamic creation goes through the default constructor, which builds no child windows, so
// Construct has to be called afterwards.
wxIMPLEMENT_DYNAMIC_CLASS(CLibrarianCtrl, wxPanel);

// Selecting and deselecting share one handler, and so do the two kinds of delete. A handler that
// must tell them apart has to look at the event type.
wxBEGIN_EVENT_TABLE(CLibrarianCtrl, wxPanel)
    EVT_CHOICE(CLibrarianCtrl::kBankChoiceId, CLibrarianCtrl::OnBankChoice)
    EVT_TEXT(CLibrarianCtrl::kSearchId, CLibrarianCtrl::OnSearchText)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_SELECTED, CLibrarianCtrl::OnListSelected)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_DESELECTED, CLibrarianCtrl::OnListSelected)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_SELECTION_CHANGED, CLibrarianCtrl::OnSelectionChanged)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_SELECT_IN_INSTRUMENT, CLibrarianCtrl::OnSelectInInstrument)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_DELETE, CLibrarianCtrl::OnDelete)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_DELETE_FROM_QUEUE, CLibrarianCtrl::OnDelete)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_DUPLICATE, CLibrarianCtrl::OnDuplicate)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_DOWNLOAD, CLibrarianCtrl::OnDownload)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_SUBSTITUTE, CLibrarianCtrl::OnSubstitute)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_RELINK, CLibrarianCtrl::OnRelink)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_RELINK_ENTRY, CLibrarianCtrl::OnRelinkEntry)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_UPLOAD_TO_BUNDLE, CLibrarianCtrl::OnPassOn)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_REFRESH, CLibrarianCtrl::OnRelabel)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_RENAME, CLibrarianCtrl::OnRename)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_UPLOAD, CLibrarianCtrl::OnUpload)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_RESTORE, CLibrarianCtrl::OnRestore)
    EVT_COMMAND(wxID_ANY, EVT_LIBRARIAN_DEFERRED_DROP, CLibrarianCtrl::OnIgnored)
wxEND_EVENT_TABLE()

CLibrarianCtrl::CLibrarianCtrl() = default;

CLibrarianCtrl::CLibrarianCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    Construct();
}

// Creates the child windows and the helpers. The search delay is made before the search box
// because OnSearchText starts it without a null test.
void CLibrarianCtrl::Construct()
{
    m_searchDelay = std::make_unique<Kivo::Delegate::CDelayed>(this, &CLibrarianCtrl::RunSearch);
    m_info = SPartitionInfo();
    m_dropLocation = SFileLocation(-1, -1, -1);
    m_transcoder = std::make_unique<Kivo::FileManager::Util::CTranscodeHelper>(this);

    m_statusLabel = new wxGenericStaticText(this, wxID_ANY, "Not Connected", wxDefaultPosition, wxDefaultSize, 0,
                                            "staticText");
    wxFont font = m_statusLabel->GetFont();
    // The fractional size keeps the exact factor: a 9 point font becomes 10.8 points instead of
    // being rounded to a whole number.
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.2);
    font.MakeBold();
    m_statusLabel->SetFont(font);

    // In virtual report mode the control asks for row texts on demand instead of storing them.
    m_fileList = new CFileListCtrl(this, this, CFileListCtrl::kWindowId, wxDefaultPosition, wxDefaultSize,
                                   wxLC_REPORT | wxLC_VIRTUAL);

    m_bankList = new CBankListCtrl(this);
    // Paired with RemoveObserver in the destructor. The bank list stays hidden until
    // SetViewSettings finds a setting that wants it.
    m_bankList->AddObserver(this);
    m_bankList->Hide();

    auto* icon = new Kivo::Widget::CLightAndDarkBitmap(this, KeyboardIcon("#606060"), KeyboardIcon("#bfbfbf"));

    m_search = new wxSearchCtrl(this, kSearchId, wxString(), wxDefaultPosition, ScaledSize(150, -1), 0,
                                wxDefaultValidator, "searchCtrl");
    m_search->ShowCancelButton(true);
    // Key events do not travel up to parent windows, so an entry in the panel's event table would
    // not see them. The handler is bound to the search box itself.
    m_search->Bind(wxEVT_KEY_DOWN, &CLibrarianCtrl::OnSearchKey, this);
    m_search->Bind(wxEVT_SEARCH_CANCEL, [this](wxCommandEvent&) { ClearSearch(); });

    m_bankChoice = new wxChoice(this, kBankChoiceId, wxDefaultPosition, ScaledSize(200, -1), 0, nullptr, 0,
                                wxDefaultValidator, "choice");

    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    statusRow->Add(icon, 0, wxALIGN_CENTER_VERTICAL);
    statusRow->AddSpacer(ScaledValue(5));
    statusRow->Add(m_statusLabel, 0, wxALIGN_CENTER_VERTICAL);
    auto* headerColumn = new wxBoxSizer(wxVERTICAL);
    headerColumn->Add(statusRow);
    headerColumn->Add(m_bankChoice, 0, wxTOP, ScaledValue(10));
    auto* headerRow = new wxBoxSizer(wxHORIZONTAL);
    headerRow->Add(headerColumn);
    headerRow->AddStretchSpacer(100);
    headerRow->Add(m_search, 0, wxALIGN_BOTTOM);
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->Add(m_fileList, 1, wxEXPAND);
    auto* rightColumn = new wxBoxSizer(wxVERTICAL);
    rightColumn->Add(headerRow, 0, wxEXPAND);
    rightColumn->AddSpacer(ScaledValue(10));
    rightColumn->Add(listRow, 1, wxEXPAND);
    // Kept as a member because SetViewSettings shows and hides the bank column through this sizer.
    // The header and the file list share the column to its right, which takes up the spare width.
    m_bankSizer = new wxBoxSizer(wxVERTICAL);
    m_bankSizer->Add(m_bankList, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_bankSizer, 0, wxEXPAND);
    top->Add(rightColumn, 1, wxEXPAND);
    top->Add(ScaledValue(20), 1);
    SetSizer(top);

    m_fileList->Enable();
}

// The search delay goes first so that it cannot call RunSearch on a panel that is being torn down.
CLibrarianCtrl::~CLibrarianCtrl()
{
    m_searchDelay.reset();
    // No transcoding or restore reports to a panel on its way out.
    m_transcoder.reset();
    m_restore.reset();
    m_files.DeleteAll();
    if (m_fileList) {
        // Left alone, the child would be destroyed by the base class destructor, after this
        // class's members are gone, although it was given pointers to this panel. Deleting it here
        // detaches it from the parent, so it is not deleted twice.
        delete m_fileList;
        m_fileList = nullptr;
    }
    // The bank list is still alive here, since the base class destroys the remaining children
    // later. It must not keep a pointer to an observer that is gone.
    if (m_bankList)
        m_bankList->RemoveObserver(this);
}

// Ignores the argument and leaves the window state as it is, so a request to disable the panel has
// no effect.
bool CLibrarianCtrl::Enable(bool) { return true; }

bool CLibrarianCtrl::IsDragging() { return m_fileList && m_fileList->IsDragging(); }

int32_t CLibrarianCtrl::GetDragCount() { return m_fileList ? m_fileList->GetDragCount() : 0; }

// Sets up the columns but leaves the rows alone. Rows for the partition are filled in when
// OnPartitionState delivers its files.
void CLibrarianCtrl::SetPartitionIndex(int32_t index)
{
    m_partition = index;
    UpdateList(true);
}

// The callback is registered under the partition index held at this moment, so SetPartitionIndex
// has to be called first.
void CLibrarianCtrl::SetCommand(Kivo::FileManager::ICommand* command)
{
    m_command = command;
    if (m_command)
        m_command->AddCallback(m_partition, this);
}

// Either of the two extra settings swaps the drop-down selector for the bank column on the left.
// Layout is needed at the end because showing or hiding sizer items does not move their
// neighbours.
void CLibrarianCtrl::SetViewSettings(const SViewSettings& settings)
{
    m_viewSettings = settings;
    m_fileList->SetView(settings);
    if (settings.Extra(SViewSettings::kCategoriesByIndex) || settings.Extra(SViewSettings::kBankListLayout0)) {
        m_bankChoice->Hide();
        m_bankSizer->ShowItems(true);
    } else {
        m_bankSizer->ShowItems(false);
    }
    Layout();
}

// Must test the same two settings as SetViewSettings. UpdateBankSelector relies on it to skip
// filling a bank list that is not on show.
bool CLibrarianCtrl::IsBankListHidden() const
{
    return !m_viewSettings.Extra(SViewSettings::kCategoriesByIndex) &&
           !m_viewSettings.Extra(SViewSettings::kBankListLayout0);
}

// The list control takes signed values, so the order is converted into a local vector that lives
// only until this method returns. An empty order is passed as a null pointer.
void CLibrarianCtrl::SetBankOrder(const uint32_t* values, size_t count)
{
    m_bankOrder.Set(values, count);
    std::vector<int32_t> order(m_bankOrder.GetValues().begin(), m_bankOrder.GetValues().end());
    m_fileList->SetBankOrder(order.empty() ? nullptr : order.data(), int32_t(order.size()));
}

// ChangeValue raises no text event, so emptying the box does not start a new search, and stopping
// the delay drops one that typing had scheduled. The list is rebuilt only if RunSearch had shown a
// result; pressing Escape before the delay ends costs no rebuild.
void CLibrarianCtrl::ClearSearch()
{
    m_search->ChangeValue(wxString());
    m_searchDelay->Stop();
    SetStatusText(wxString());
    if (m_searchShown) {
        m_searchShown = false;
        UpdateList(false);
    }
}

void CLibrarianCtrl::FocusSearch()
{
    m_search->SetFocus();
    if (!m_search->GetValue().empty())
        m_search->SelectAll();
}

void CLibrarianCtrl::ClearPendingSelection()
{
    m_pendingSelection.clear();
    m_hasPendingSelection = false;
}

// A location outside the bank on show is dropped at once. SelectLocations checks the bank again
// later, since the user may switch banks in the meantime.
void CLibrarianCtrl::AddPendingSelection(const SFileLocation& location)
{
    if (!IsShowingAll() && location.m_bank != m_selectedBank)
        return;
    m_pendingSelection.push_back(location);
    m_hasPendingSelection = true;
}

// Replaces the current selection with those locations that belong to this partition and the bank
// on show. A location needs a stored file, or a number at or past its bank's location count: with
// a count of 128, location 130 is kept without a file, while an empty location 5 is dropped.
void CLibrarianCtrl::SelectLocations(const std::vector<SFileLocation>& locations)
{
    std::vector<SFileLocation> kept;
    const bool all = IsShowingAll();
    for (const auto& location : locations) {
        if (location.m_partition != m_partition || (!all && location.m_bank != m_selectedBank))
            continue;
        const bool bankKnown = location.m_bank >= 0 && location.m_bank < int32_t(Kivo::FileManager::kMaxBanks);
        const bool beyond = bankKnown && location.m_location >= 0 &&
                            uint32_t(location.m_location) >= m_info.m_banks[size_t(location.m_bank)].GetLocationCount();
        if (beyond || m_files.Find(location) != nullptr)
            kept.push_back(location);
    }
    m_fileList->DeselectAll();
    m_fileList->SelectLocations(kept);
}

// Without a progress object the text is silently dropped. ShowError behaves the same way.
void CLibrarianCtrl::SetStatusText(const wxString& text)
{
    if (m_progress)
        m_progress->SetStatusText(text);
}

void CLibrarianCtrl::ShowError(const wxString& text, const wxString& title)
{
    if (m_progress)
        m_progress->ShowError(text, title);
}

// A queued event is copied and handled later from the event loop. Otherwise the handlers run
// before this call returns, so the caller's state must already be consistent.
void CLibrarianCtrl::SendEvent(const wxEventType& type, bool queue, int value, const wxString& text)
{
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    event.SetString(text);
    if (queue)
        GetEventHandler()->AddPendingEvent(event);
    else
        GetEventHandler()->ProcessEvent(event);
}

bool CLibrarianCtrl::IsShowingAll()
{
    return View::IsShowingAll(m_selectedBank, m_info.m_bankCount, m_libraryKeys.size());
}

// A bank outside 0 to kMaxBanks - 1 gives an empty label instead of an access past the array.
void CLibrarianCtrl::GetBankLabel(wxString& out, int32_t bank)
{
    out = bank >= 0 && bank < int32_t(Kivo::FileManager::kMaxBanks) ? m_info.m_banks[size_t(bank)].GetLabel()
                                                                     : wxString();
}

uint64_t CLibrarianCtrl::RoundToPage(uint64_t size)
{
    return View::RoundToPage(size, m_info.m_blockSize, m_info.m_fileOverhead);
}

// Walks the whole bank array rather than stopping at the bank count, so a position in the result
// equals the bank index.
wxArrayString CLibrarianCtrl::GetBankLabels() const
{
    wxArrayString out;
    for (const auto& bank : m_info.m_banks)
        out.Add(bank.GetLabel());
    return out;
}

// Text is measured with m_measure if one is set, else with the selector's own font. The margin is
// the larger of two values: if scaling leaves numbers unchanged and the frame takes 30 pixels, it
// is max(24, 38), so 38.
wxString CLibrarianCtrl::FormatBankEntry(const wxString& label, int32_t count)
{
    const auto measure = m_measure ? m_measure : [this](const wxString& text) {
        return int32_t(m_bankChoice->GetTextExtent(text).GetWidth());
    };
    // The selector's own frame and arrow take more than the usual margin on some toolkits.
    const int margin = std::max(ScaledValue(24), m_bankChoice->GetSizeFromTextSize(0).GetWidth() + ScaledValue(8));
    return View::FormatBankEntry(label, count, m_viewSettings.m_itemNoun, measure, m_bankChoice->GetSize().GetWidth(),
                                 ScaledValue(200), margin);
}

// --- listener reactions -------------------------------------------------------------

void CLibrarianCtrl::OnStateText(int32_t partition, int32_t state, const wxString& text)
{
    switch (state) {
    case 0:
        // The pending locations are applied once and then forgotten, so a later state 0 does not
        // bring back a selection the user has since changed.
        if (m_hasPendingSelection) {
            SelectLocations(m_pendingSelection);
            ClearPendingSelection();
        }
        m_fileList->InvalidateStatusTexts();
        Refresh(false);
        ReleaseUnzipFolders();
        break;
    case 3:
        ClearPendingSelection();
        break;
    case 4:
        ClearPendingSelection();
        m_files.DeleteAll();
        UpdateList(false);
        // An empty count list differs from the counts of any partition with banks, so the next
        // UpdateBankSelector rebuilds the selector entries.
        m_bankFileCounts.clear();
        break;
    default:
        break;
    }
}

void CLibrarianCtrl::ReleaseUnzipFolders()
{
    // The unzipped files are read until their downloads are over, or the transcoder's.
    if (m_unzipFolders.empty() || m_dropBusy || m_transcoding)
        return;
    // One queued file is enough to keep all the folders. The next state 0 tries again.
    for (const auto& [location, file] : m_files) {
        if (file->GetTransferFlag() == Kivo::Protocol::FileTransfer::kTransferQueued)
            return;
    }
    m_unzipFolders.clear();
}

void CLibrarianCtrl::OnCompleted(const SCommandResult& result)
{
    const int32_t command = result.m_command;
    // Results of any other kind neither select a location nor announce a change.
    if (result.m_kind != 0)
        return;
    if (command == kCmdDownload || command == kCmdSwap || command == kCmdMove || command == kCmdRename ||
        command == kCmdCopy) {
        // The location is parked rather than selected here. OnStateText selects it on state 0 and
        // discards it on state 3 or 4.
        AddPendingSelection(result.m_location);
    } else if (command == kCmdDelete && IsShown()) {
        SendEvent(EVT_LIBRARIAN_UPDATED, true);
    }
}

void CLibrarianCtrl::OnPartitionState(int32_t partition, int32_t state, const SPartitionInfo& info,
                                      const CFileMap& files, const wxString& text, int32_t fromCache)
{
    // The old files go whatever the state is, so any state other than 0 leaves the list empty
    // while m_info keeps its last value.
    m_files.DeleteAll();
    if (state == 0) {
        m_info = info;
        m_files.CopyFrom(files);
        // Needs the new m_info and m_files, and has to come before UpdateList because it settles
        // m_selectedBank, which the bank filter reads.
        UpdateBankSelector();
    }
    UpdateList(false);
}

void CLibrarianCtrl::OnFileUpdated(int32_t partition, const CFile& file)
{
    // Only a file already stored at this location is updated; others are ignored. The row is
    // refreshed in place, so filters, match count and missing dependencies stay as the last
    // UpdateList left them.
    CFile* stored = m_files.Find(file.GetFileLocation());
    if (stored == nullptr)
        return;
    *stored = file;
    m_fileList->UpdateFile(*stored);
}

// --- list refresh --------------------------------------------------------------------

void CLibrarianCtrl::UpdateList(bool headersOnly)
{
    // Painting is held back until the Thaw at the end. An early return added in between would
    // leave the panel frozen.
    Freeze();
    m_missingAll.clear();
    m_missingByFile.clear();
    auto& queue = Kivo::FileManager::Util::CRestoreQueue::Get();
    // The names are taken before the loop, which removes entries from the queue as it goes.
    const std::set<wxString> queueNames = QueuedNames();

    if (auto* product = Kivo::Product::GetCurrentProduct())
        m_statusLabel->SetLabel(product->GetName());
    if (m_info.m_bankCount == 1)
        m_bankChoice->Hide();

    bool restoreWanted = false;
    bool notValidYet = false;
    m_headers.Clear();
    if (m_partition == -1) {
        m_headers.Add("No valid datatype");
        m_fileList->SetColumns(m_headers);
    } else {
        // Flag 8 changes only the title of the second column, not the number or order of columns.
        for (const char* title : {"Bank", m_info.m_flags[8] ? "FFSID" : "Location", "Name", "Info", "Version",
                                  "Category", "Size", "Date", ""})
            m_headers.Add(title);
        if (headersOnly) {
            m_fileList->SetColumns(m_headers);
        } else {
            const bool allBanks = IsShowingAll();
            const wxString search = m_search->GetValue();
            SListFilter filter;
            filter.allBanks = allBanks;
            filter.selectedBank = m_selectedBank;
            filter.organize = m_organize;
            filter.libraryPartition = !m_libraryKeys.empty();
            auto* product = Kivo::Product::GetCurrentProduct();
            // The callback supplies the alternative categories of a key, or an empty list when
            // there is no current product.
            filter.categoryKeys = BuildCategoryKeys(m_categoryFilter, [product](uint32_t key) {
                std::vector<uint32_t> out;
                if (product) {
                    Kivo::Product::TCategoryList list;
                    product->GetAlternativeCategories(key, list);
                    out.assign(list.begin(), list.end());
                }
                return out;
            });
            const bool categoryShown = m_viewSettings.Flag(SViewSettings::kCategoryColumn);
            const Kivo::FileManager::Util::CCommandRef ref(m_commandEx);
            CFileMap rows;
            for (const auto& [location, file] : m_files) {
                // A file rejected here or by the search skips the dependency check too, so the
                // missing sets cover only files that end up in the list.
                if (!PassesBankFilter(filter, file->GetBank(), file->GetCategory()))
                    continue;
                if (!search.empty()) {
                    // A temporary item is built so that the search can also match the status text,
                    // which the list control derives from an item.
                    CItem item(*file, &m_fileList->GetRowModel());
                    item.m_isEmpty = false;
                    const wxString category =
                        categoryShown ? m_viewSettings.Formatter().FormatCategory(uint32_t(file->GetCategory()))
                                      : wxString();
                    if (!MatchesSearch(search, file->GetName(), categoryShown, category,
                                       m_fileList->GetStatusText(item)))
                        continue;
                }
                (void)rows.Insert(std::make_unique<CFile>(*file));
                if (m_commandEx == nullptr)
                    continue;
                const bool inQueue = queueNames.count(file->GetName()) != 0;
                Kivo::Protocol::FileTransfer::TDepList found;
                Kivo::Protocol::FileTransfer::TDepList missing;
                // A result of 1 means the answer is not ready yet. Any other value except 0 takes
                // the file off the restore queue, and only 0 lets the found and missing lists be
                // used.
                const int32_t split = Kivo::FileManager::Util::SplitDependencies(ref, *file, found, missing);
                if (split == 1) {
                    notValidYet = true;
                } else if (split != 0) {
                    if (inQueue)
                        queue.Remove(file->GetName());
                } else {
                    // A queued file with nothing missing is done and leaves the queue. One that
                    // still lacks something makes this pass ask for a restore.
                    if (inQueue && missing.empty())
                        queue.Remove(file->GetName());
                    else if (inQueue)
                        restoreWanted = true;
                    for (const auto& record : missing) {
                        // The partition index is used for a lookup just below, so records with an
                        // invalid one are skipped first.
                        if (!ref.IsValidPartition(record.m_partition))
                            continue;
                        auto* model = ModelPartition(record.m_partition);
                        const wxString partitionName = m_commandEx->GetPartitionConst(record.m_partition).GetDescriptor().m_name;
                        const Kivo::FileManager::Util::CDependency dependency(
                            m_commandEx, &record, partitionName, model ? model->GetItemNoun() : wxString());
                        const wxString text = dependency.GetText();
                        m_missingAll.emplace(text, record.m_partition);
                        m_missingByFile[location].emplace(text, record.m_partition);
                    }
                }
            }
            SListOptions options;
            options.banks = BuildSlotLayout(m_info, allBanks, m_selectedBank);
            options.canDelete = m_info.m_flags[0];
            options.canRename = m_info.m_flags[1];
            options.unused = m_info.m_flags[2];
            options.showDate = m_info.m_flags[3];
            options.preferCopy = m_info.m_flags[4];
            options.hideSize = m_info.m_flags[5];
            options.hideBank = m_info.m_flags[6];
            options.value = m_info.m_value4;
            m_fileList->SetOptions(options);
            // Counted before the rows are emptied. RunSearch reads it for the status text.
            m_matchCount = int32_t(rows.GetCount());
            m_fileList->SetFiles(m_headers, rows, m_organize, !search.empty());
            rows.DeleteAll();
        }
    }
    if (ShouldPromptRestore({restoreWanted, notValidYet}, queue.IsPosted())) {
        // Marked as posted before the event is queued, so a further UpdateList that runs before
        // the handler passes this on to ShouldPromptRestore.
        queue.SetPosted(true);
        wxCommandEvent event(EVT_FILE_LIST_RESTORE, GetId());
        event.SetEventObject(this);
        // Restores the dropped files only.
        event.SetInt(kRestoreDroppedOnly);
        GetEventHandler()->AddPendingEvent(event);
    }
    Thaw();
}

// Rebuilds the selector from m_info and m_files, keeps the user's choice where possible and
// settles m_selectedBank. UpdateList should follow, since the filter depends on the result.
void CLibrarianCtrl::UpdateBankSelector()
{
    const int32_t n = m_info.m_bankCount;
    const auto library = GetLibraryBanks(LibraryType(m_info.m_name));
    m_libraryKeys.clear();
    // A single-bank partition with library banks is divided by category key instead. The extra -1
    // goes last: three library banks give four keys, with -1 at index 3.
    if (n == 1 && !library.empty()) {
        for (const auto& bank : library)
            m_libraryKeys.push_back(bank.key);
        m_libraryKeys.push_back(-1);
    }
    if (!IsBankListHidden())
        m_bankList->Fill(m_info, m_files, m_selectedBank);

    // Read before the selector is cleared, since clearing loses the selection.
    const int selection = m_bankChoice->GetSelection();
    const int32_t previous = selection == wxNOT_FOUND ? -1 : m_bankOrder.ToBank(selection, n);
    // The clamp keeps the count vector and the accesses to the bank array within bounds even if
    // the reported number of banks is negative or too large.
    const int32_t banks = std::clamp<int32_t>(n, 0, int32_t(Kivo::FileManager::kMaxBanks));
    std::vector<int32_t> counts(size_t(banks), 0);
    int32_t total = 0;
    for (const auto& [location, file] : m_files) {
        const int32_t bank = file->GetBank();
        if (bank >= 0 && bank < banks)
            ++counts[size_t(bank)];
        // Files with a bank out of range are counted here but in no bank, so the figure for "All"
        // can exceed the sum of the other entries.
        ++total;
    }
    const bool changed = counts != m_bankFileCounts || m_bankChoice->GetCount() == 0;
    m_bankFileCounts = counts;
    // The index n stands for "All". With four banks, a previous 2 stays 2, while -1 or 5 becomes
    // 4. A single bank always gives 0.
    const auto chosen = [&]() -> int32_t {
        if (n == 1)
            return 0;
        return previous < 0 || previous > n ? n : previous;
    };
    int32_t entry = 0;
    if (changed) {
        m_bankChoice->Clear();
        if (n > 1 || library.empty()) {
            for (int32_t position = 0; position < banks; ++position) {
                const int32_t bank = m_bankOrder.ToBank(position, n);
                const bool valid = bank >= 0 && bank < banks;
                m_bankChoice->Append(FormatBankEntry(valid ? m_info.m_banks[size_t(bank)].GetLabel() : wxString(),
                                                     valid ? counts[size_t(bank)] : 0));
            }
            m_bankChoice->Append(FormatBankEntry("All", total));
            entry = chosen();
        } else {
            // No entries are added for a library partition. It has one bank, and UpdateList hides
            // the selector in that case.
            entry = 0;
        }
    } else {
        entry = chosen();
    }
    const int32_t position = m_bankOrder.ToPosition(entry, n);
    if (position >= 0 && position < int32_t(m_bankChoice->GetCount()))
        m_bankChoice->SetSelection(position);
    // For a library partition this is an index into m_libraryKeys. A negative value moves to the
    // last key, so four keys give index 3; otherwise the earlier choice stays.
    m_selectedBank = m_libraryKeys.empty() ? entry : (m_selectedBank < 0 ? int32_t(m_libraryKeys.size()) - 1 : m_selectedBank);
}

// The old selection is dropped before the rows change, and the dependencies are worked out after
// that. The library panel is synced last so that it sees the finished state.
void CLibrarianCtrl::OnBankChoice(wxCommandEvent&)
{
    const int selection = m_bankChoice->GetSelection();
    m_selectedBank = selection == wxNOT_FOUND ? -1 : m_bankOrder.ToBank(selection, m_info.m_bankCount);
    m_fileList->DeselectAll();
    UpdateList(false);
    UpdateSelectionDependencies();
    if (IsShown())
        m_fileList->SetFocus();
    m_fileList->SetKeepSelection(true);
    if (m_libraryPanel)
        m_libraryPanel->SyncWithHost();
}

void CLibrarianCtrl::SelectBank(int32_t index)
{
    const int32_t n = m_info.m_bankCount;
    // Both -1 and -2 pick the "All" entry, which sits after the last bank.
    const int32_t position = (index == -1 || index == -2) ? n : m_bankOrder.ToPosition(index, n);
    if (position >= 0 && position < int32_t(m_bankChoice->GetCount()))
        m_bankChoice->SetSelection(position);
    // Setting the selection from code raises no choice event, so the handler is called by hand to
    // filter the list.
    wxCommandEvent event(wxEVT_CHOICE, kBankChoiceId);
    OnBankChoice(event);
}

void CLibrarianCtrl::SetOrganizeMode(bool on)
{
    m_organize = on;
    UpdateList(false);
}

void CLibrarianCtrl::ClearFiles()
{
    m_files.DeleteAll();
    UpdateList(false);
    // Makes the next UpdateBankSelector rebuild its entries, as on state 4.
    m_bankFileCounts.clear();
}

void CLibrarianCtrl::SetActive(bool active)
{
    if (active && IsShown())
        m_fileList->SetFocus();
    m_fileList->SetKeepSelection(active);
}

// Turns an index in the library keys into a category filter: with keys 3, 7 and -1, index 1
// filters on 7. Index 2 gives the unsigned form of -1, 4294967295. An index outside the keys
// leaves the filter unchanged and only switches the bank.
void CLibrarianCtrl::OnBankSelected(int32_t index)
{
    if (index >= 0 && size_t(index) < m_libraryKeys.size())
        m_categoryFilter = m_libraryKeys[size_t(index)] == -1
                               ? std::vector<uint32_t>{uint32_t(-1)}
                               : std::vector<uint32_t>{uint32_t(m_libraryKeys[size_t(index)])};
    m_selectedBank = index;
    m_fileList->DeselectAll();
    UpdateList(false);
}

// --- search --------------------------------------------------------------------------

bool CLibrarianCtrl::IsSearchActive() const { return !m_search->GetValue().empty(); }

// UpdateList walks all stored files, so the rebuild is left to RunSearch after the delay instead
// of being done inside the text event.
void CLibrarianCtrl::OnSearchText(wxCommandEvent&) { m_searchDelay->Start(kSearchDelayMs); }

void CLibrarianCtrl::OnSearchKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        ClearSearch();
        return;
    }
    // Without Skip the search box would not receive the key, and typing would do nothing.
    event.Skip();
}

void CLibrarianCtrl::RunSearch()
{
    // Has to come first, since it sets the match count used in the status text.
    UpdateList(false);
    const bool active = IsSearchActive();
    if (active)
        SetStatusText(FormatSearchResult(m_matchCount));
    else if (m_searchShown)
        SetStatusText(wxString());
    // The status is cleared only if a search had been shown, so other status text is left alone.
    // The flag is stored before the event goes out because that event is handled at once.
    m_searchShown = active;
    SendEvent(EVT_LIBRARIAN_UPDATED, false);
}

}  // namespace Kivo::FileManager::View
