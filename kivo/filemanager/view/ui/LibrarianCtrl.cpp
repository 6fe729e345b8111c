#include "kivo/filemanager/view/ui/LibrarianCtrl.h"

#include "kivo/app/ui/DlgMsg.h"
#include "kivo/filemanager/view/ui/DlgRename.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/sizer.h>

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"
#include "kivo/filemanager/util/autodelete/ui/AutoDeleteDialog.h"
#include "kivo/filemanager/view/ui/SoundLibraryPanel.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/feature/ProgramConversion.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/DownloadChecks.h"
#include "kivo/filemanager/util/RestoreQueue.h"
#include "kivo/filemanager/view/ui/Scaled.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/widget/ui/LightAndDarkBitmap.h"

namespace Kivo::FileManager::View {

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

wxBitmapBundle KeyboardIcon(const char* fill)
{
    wxString svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 34 34\"><g id=\"Keyb_Connected-2\" fill=\"";
    svg += fill;
    svg += "\"><path d=\"M2 9h30v16H2z M4 11v12h26V11z\"/><path d=\"M7 11h2v7H7z M12 11h2v7h-2z M17 11h2v7h-2z "
           "M22 11h2v7h-2z M27 11h1v7h-1z\"/></g></svg>";
    return wxBitmapBundle::FromSVG(svg.utf8_str(), wxSize(20, 20));
}

Kivo::Product::SPartition* ModelPartition(int32_t index)
{
    auto* product = Kivo::Product::GetCurrentProduct();
    return product && index >= 0 ? product->GetPartitionAt(uint32_t(index)) : nullptr;
}

constexpr int32_t kCmdDownload = 2;
constexpr int32_t kCmdDelete = 5;
constexpr int32_t kCmdSwap = 6;
constexpr int32_t kCmdMove = 7;
constexpr int32_t kCmdRename = 8;
constexpr int32_t kCmdCopy = 18;

// The names of the dropped files waiting in the restore queue: the header's name, else
// the file's own.
std::set<wxString> QueuedNames()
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

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CLibrarianCtrl, wxPanel);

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

void CLibrarianCtrl::Construct()
{
    m_searchDelay = std::make_unique<Kivo::Delegate::CDelayed>(this, &CLibrarianCtrl::RunSearch);
    m_info = SPartitionInfo();
    m_dropLocation = SFileLocation(-1, -1, -1);
    m_transcoder = std::make_unique<Kivo::FileManager::Util::CTranscodeHelper>(this);

    m_statusLabel = new wxGenericStaticText(this, wxID_ANY, "Not Connected", wxDefaultPosition, wxDefaultSize, 0,
                                            "staticText");
    wxFont font = m_statusLabel->GetFont();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.2);
    font.MakeBold();
    m_statusLabel->SetFont(font);

    m_fileList = new CFileListCtrl(this, this, CFileListCtrl::kWindowId, wxDefaultPosition, wxDefaultSize,
                                   wxLC_REPORT | wxLC_VIRTUAL);

    m_bankList = new CBankListCtrl(this);
    m_bankList->AddObserver(this);
    m_bankList->Hide();

    auto* icon = new Kivo::Widget::CLightAndDarkBitmap(this, KeyboardIcon("#606060"), KeyboardIcon("#bfbfbf"));

    m_search = new wxSearchCtrl(this, kSearchId, wxString(), wxDefaultPosition, ScaledSize(150, -1), 0,
                                wxDefaultValidator, "searchCtrl");
    m_search->ShowCancelButton(true);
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
    m_bankSizer = new wxBoxSizer(wxVERTICAL);
    m_bankSizer->Add(m_bankList, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_bankSizer, 0, wxEXPAND);
    top->Add(rightColumn, 1, wxEXPAND);
    top->Add(ScaledValue(20), 1);
    SetSizer(top);

    m_fileList->Enable();
}

CLibrarianCtrl::~CLibrarianCtrl()
{
    m_searchDelay.reset();
    // No transcoding or restore reports to a panel on its way out.
    m_transcoder.reset();
    m_restore.reset();
    m_files.DeleteAll();
    if (m_fileList) {
        delete m_fileList;
        m_fileList = nullptr;
    }
    if (m_bankList)
        m_bankList->RemoveObserver(this);
}

bool CLibrarianCtrl::Enable(bool) { return true; }

bool CLibrarianCtrl::IsDragging() { return m_fileList && m_fileList->IsDragging(); }

int32_t CLibrarianCtrl::GetDragCount() { return m_fileList ? m_fileList->GetDragCount() : 0; }

void CLibrarianCtrl::SetPartitionIndex(int32_t index)
{
    m_partition = index;
    UpdateList(true);
}

void CLibrarianCtrl::SetCommand(Kivo::FileManager::ICommand* command)
{
    m_command = command;
    if (m_command)
        m_command->AddCallback(m_partition, this);
}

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

bool CLibrarianCtrl::IsBankListHidden() const
{
    return !m_viewSettings.Extra(SViewSettings::kCategoriesByIndex) &&
           !m_viewSettings.Extra(SViewSettings::kBankListLayout0);
}

void CLibrarianCtrl::SetBankOrder(const uint32_t* values, size_t count)
{
    m_bankOrder.Set(values, count);
    std::vector<int32_t> order(m_bankOrder.GetValues().begin(), m_bankOrder.GetValues().end());
    m_fileList->SetBankOrder(order.empty() ? nullptr : order.data(), int32_t(order.size()));
}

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

void CLibrarianCtrl::AddPendingSelection(const SFileLocation& location)
{
    if (!IsShowingAll() && location.m_bank != m_selectedBank)
        return;
    m_pendingSelection.push_back(location);
    m_hasPendingSelection = true;
}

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

void CLibrarianCtrl::GetBankLabel(wxString& out, int32_t bank)
{
    out = bank >= 0 && bank < int32_t(Kivo::FileManager::kMaxBanks) ? m_info.m_banks[size_t(bank)].GetLabel()
                                                                     : wxString();
}

uint64_t CLibrarianCtrl::RoundToPage(uint64_t size)
{
    return View::RoundToPage(size, m_info.m_blockSize, m_info.m_fileOverhead);
}

wxArrayString CLibrarianCtrl::GetBankLabels() const
{
    wxArrayString out;
    for (const auto& bank : m_info.m_banks)
        out.Add(bank.GetLabel());
    return out;
}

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
    for (const auto& [location, file] : m_files) {
        if (file->GetTransferFlag() == Kivo::Protocol::FileTransfer::kTransferQueued)
            return;
    }
    m_unzipFolders.clear();
}

void CLibrarianCtrl::OnCompleted(const SCommandResult& result)
{
    const int32_t command = result.m_command;
    if (result.m_kind != 0)
        return;
    if (command == kCmdDownload || command == kCmdSwap || command == kCmdMove || command == kCmdRename ||
        command == kCmdCopy) {
        AddPendingSelection(result.m_location);
    } else if (command == kCmdDelete && IsShown()) {
        SendEvent(EVT_LIBRARIAN_UPDATED, true);
    }
}

void CLibrarianCtrl::OnPartitionState(int32_t partition, int32_t state, const SPartitionInfo& info,
                                      const CFileMap& files, const wxString& text, int32_t fromCache)
{
    m_files.DeleteAll();
    if (state == 0) {
        m_info = info;
        m_files.CopyFrom(files);
        UpdateBankSelector();
    }
    UpdateList(false);
}

void CLibrarianCtrl::OnFileUpdated(int32_t partition, const CFile& file)
{
    CFile* stored = m_files.Find(file.GetFileLocation());
    if (stored == nullptr)
        return;
    *stored = file;
    m_fileList->UpdateFile(*stored);
}

// --- list refresh --------------------------------------------------------------------

void CLibrarianCtrl::UpdateList(bool headersOnly)
{
    Freeze();
    m_missingAll.clear();
    m_missingByFile.clear();
    auto& queue = Kivo::FileManager::Util::CRestoreQueue::Get();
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
                if (!PassesBankFilter(filter, file->GetBank(), file->GetCategory()))
                    continue;
                if (!search.empty()) {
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
                const int32_t split = Kivo::FileManager::Util::SplitDependencies(ref, *file, found, missing);
                if (split == 1) {
                    notValidYet = true;
                } else if (split != 0) {
                    if (inQueue)
                        queue.Remove(file->GetName());
                } else {
                    if (inQueue && missing.empty())
                        queue.Remove(file->GetName());
                    else if (inQueue)
                        restoreWanted = true;
                    for (const auto& record : missing) {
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
            m_matchCount = int32_t(rows.GetCount());
            m_fileList->SetFiles(m_headers, rows, m_organize, !search.empty());
            rows.DeleteAll();
        }
    }
    if (ShouldPromptRestore({restoreWanted, notValidYet}, queue.IsPosted())) {
        queue.SetPosted(true);
        wxCommandEvent event(EVT_FILE_LIST_RESTORE, GetId());
        event.SetEventObject(this);
        // Restores the dropped files only.
        event.SetInt(kRestoreDroppedOnly);
        GetEventHandler()->AddPendingEvent(event);
    }
    Thaw();
}

void CLibrarianCtrl::UpdateBankSelector()
{
    const int32_t n = m_info.m_bankCount;
    const auto library = GetLibraryBanks(LibraryType(m_info.m_name));
    m_libraryKeys.clear();
    if (n == 1 && !library.empty()) {
        for (const auto& bank : library)
            m_libraryKeys.push_back(bank.key);
        m_libraryKeys.push_back(-1);
    }
    if (!IsBankListHidden())
        m_bankList->Fill(m_info, m_files, m_selectedBank);

    const int selection = m_bankChoice->GetSelection();
    const int32_t previous = selection == wxNOT_FOUND ? -1 : m_bankOrder.ToBank(selection, n);
    const int32_t banks = std::clamp<int32_t>(n, 0, int32_t(Kivo::FileManager::kMaxBanks));
    std::vector<int32_t> counts(size_t(banks), 0);
    int32_t total = 0;
    for (const auto& [location, file] : m_files) {
        const int32_t bank = file->GetBank();
        if (bank >= 0 && bank < banks)
            ++counts[size_t(bank)];
        ++total;
    }
    const bool changed = counts != m_bankFileCounts || m_bankChoice->GetCount() == 0;
    m_bankFileCounts = counts;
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
            entry = 0;
        }
    } else {
        entry = chosen();
    }
    const int32_t position = m_bankOrder.ToPosition(entry, n);
    if (position >= 0 && position < int32_t(m_bankChoice->GetCount()))
        m_bankChoice->SetSelection(position);
    m_selectedBank = m_libraryKeys.empty() ? entry : (m_selectedBank < 0 ? int32_t(m_libraryKeys.size()) - 1 : m_selectedBank);
}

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
    const int32_t position = (index == -1 || index == -2) ? n : m_bankOrder.ToPosition(index, n);
    if (position >= 0 && position < int32_t(m_bankChoice->GetCount()))
        m_bankChoice->SetSelection(position);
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
    m_bankFileCounts.clear();
}

void CLibrarianCtrl::SetActive(bool active)
{
    if (active && IsShown())
        m_fileList->SetFocus();
    m_fileList->SetKeepSelection(active);
}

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

void CLibrarianCtrl::OnSearchText(wxCommandEvent&) { m_searchDelay->Start(kSearchDelayMs); }

void CLibrarianCtrl::OnSearchKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        ClearSearch();
        return;
    }
    event.Skip();
}

void CLibrarianCtrl::RunSearch()
{
    UpdateList(false);
    const bool active = IsSearchActive();
    if (active)
        SetStatusText(FormatSearchResult(m_matchCount));
    else if (m_searchShown)
        SetStatusText(wxString());
    m_searchShown = active;
    SendEvent(EVT_LIBRARIAN_UPDATED, false);
}

// --- file texts ----------------------------------------------------------------------

void CLibrarianCtrl::GetDependencyText(wxString& out, const CItem& item, int32_t& count)
{
    out.clear();
    count = 0;
    if (!IsEnabled() || m_commandEx == nullptr || !item.IsFile())
        return;
    if (item.GetValidity() == Kivo::Protocol::FileTransfer::kDepsFailed) {
        count = 1;
        out = "An error occured while retrieving dependencies.";
        return;
    }
    const Kivo::FileManager::Util::CCommandRef ref(m_commandEx);
    Kivo::Protocol::FileTransfer::TDepList found;
    Kivo::Protocol::FileTransfer::TDepList missing;
    if (Kivo::FileManager::Util::SplitDependencies(ref, item, found, missing) >= 2) {
        out = "An error occured retrieving file info.";
        return;
    }
    count = int32_t(missing.size());
    wxString parts;
    for (const auto& record : missing) {
        auto* model = ModelPartition(record.m_partition);
        const wxString partitionName =
            ref.IsValidPartition(record.m_partition)
                ? m_commandEx->GetPartitionConst(record.m_partition).GetDescriptor().m_name
                : wxString();
        const Kivo::FileManager::Util::CDependency dependency(m_commandEx, &record, partitionName,
                                                              model ? model->GetItemNoun() : wxString());
        if (!parts.empty())
            parts += ", ";
        parts += model ? model->GetItemNoun() : wxString();
        parts += " - ";
        parts += dependency.GetText();
    }
    if (!parts.empty())
        out = "Not found: " + parts;
    if (!m_viewSettings.Extra(SViewSettings::kMissingSoundTips))
        return;
    for (const auto& record : found) {
        if (!ref.IsValidPartition(record.m_partition))
            continue;
        const auto& descriptor = m_commandEx->GetPartitionConst(record.m_partition).GetDescriptor();
        if (!descriptor.m_flags[11])
            continue;
        const Kivo::FileManager::Util::CDependency dependency(m_commandEx, &record, descriptor.m_name, wxString());
        if (dependency.IsComplete())
            continue;
        if (!out.empty())
            out += ", ";
        out += "Program ";
        out += dependency.GetText();
        out += " is missing a piano/sample";
        ++count;
    }
}

void CLibrarianCtrl::GetUsersText(wxString& out, const CItem& item, int32_t& count)
{
    out.clear();
    count = 0;
    if (!IsEnabled() || !item.IsFile())
        return;
    Kivo::FileManager::TLocations users;
    if (m_commandEx == nullptr ||
        Kivo::FileManager::Util::GetUsers(Kivo::FileManager::Util::CCommandRef(m_commandEx), item.GetFileLocation(),
                                          users) != 0) {
        out = "An error occured retrieving file info.";
        return;
    }
    count = int32_t(users.size());
    if (count == 0)
        out = "Unused";
}

void CLibrarianCtrl::GetSelectionText(wxString& out, const CItem& item)
{
    out = View::GetSelectionText(CSelectionDependencies::Get(), item);
}

wxString CLibrarianCtrl::LibraryBankName(int32_t key)
{
    for (const auto& bank : GetLibraryBanks(LibraryType(m_info.m_name))) {
        if (bank.key == key)
            return bank.name;
    }
    return {};
}

std::vector<std::pair<wxString, int32_t>> CLibrarianCtrl::GetCategoryChoicePairs()
{
    std::vector<std::pair<wxString, int32_t>> out;
    auto* product = Kivo::Product::GetCurrentProduct();
    if (m_libraryKeys.empty()) {
        if (m_selectedBank == -1 || m_selectedBank == -2) {
            out.emplace_back(wxString(), -1);
            return out;
        }
        if (product == nullptr)
            return out;
        Kivo::Product::TCategoryList keys;
        if (product->GetLibraryCategories(m_info.m_name == "Samp Lib" ? 1 : 0, uint32_t(m_selectedBank), keys) != 0)
            return out;
        for (const int32_t key : keys)
            out.emplace_back(LibraryBankName(key), key);
        return out;
    }
    if (m_categoryFilter.empty()) {
        out.emplace_back(wxString(), -1);
        return out;
    }
    for (const uint32_t key : m_categoryFilter) {
        out.emplace_back(LibraryBankName(int32_t(key)), int32_t(key));
        if (product == nullptr)
            continue;
        Kivo::Product::TCategoryList alternatives;
        product->GetAlternativeCategories(key, alternatives);
        for (const int32_t code : alternatives)
            out.emplace_back(LibraryBankName(code), code);
    }
    return out;
}

void CLibrarianCtrl::GetCategoryChoices(wxArrayString& out)
{
    out.Clear();
    for (const auto& [name, key] : GetCategoryChoicePairs())
        out.Add(name);
}

// --- commands ------------------------------------------------------------------------

void CLibrarianCtrl::DeleteSelection()
{
    std::vector<SFileLocation> locations;
    m_fileList->GetSelectedLocations(locations);
    DeleteFiles(locations);
}

bool CLibrarianCtrl::GetInUseWarning(const std::vector<SFileLocation>& locations, wxString& text)
{
    size_t inUse = 0;
    int64_t users = 0;
    for (const auto& location : locations) {
        Kivo::FileManager::TLocations found;
        if (m_commandEx == nullptr ||
            Kivo::FileManager::Util::GetUsers(Kivo::FileManager::Util::CCommandRef(m_commandEx), location, found) != 0)
            continue;
        users += int64_t(found.size());
        if (!found.empty())
            ++inUse;
    }
    if (inUse == 0)
        return false;
    text = BuildInUseWarning(locations.size(), inUse, users, m_viewSettings.m_itemNoun,
                             m_viewSettings.m_relatedNounPlural);
    return true;
}

bool CLibrarianCtrl::DeleteFiles(const std::vector<SFileLocation>& locations)
{
    bool fromQueue = false;
    if (m_fileList->IsDownloadQueueMode()) {
        fromQueue = true;
        for (const auto& location : locations) {
            const CFile* file = m_files.Find(location);
            if (file && file->GetTransferFlag() != Kivo::Protocol::FileTransfer::kTransferQueued)
                fromQueue = false;
        }
    }
    wxString warning;
    if (m_viewSettings.Flag(SViewSettings::kUsedByOthers))
        GetInUseWarning(locations, warning);
    wxString name;
    if (locations.size() == 1) {
        if (const CFile* file = m_files.Find(locations.front()))
            name = file->GetName();
    }
    const wxString question = BuildDeleteQuestion(locations.size(), name, m_viewSettings.m_itemNoun,
                                                  m_viewSettings.m_relatedNounPlural, fromQueue, warning);
    const long icon = warning.empty() ? wxICON_QUESTION : wxICON_EXCLAMATION;
    const int answer = Kivo::GetUserPrompt().MessageBox(question, "Delete", wxYES_NO | wxNO_DEFAULT | icon);
    if (answer != wxYES) {
        SetStatusText("Delete cancelled.");
        return false;
    }
    if (m_command == nullptr)
        return false;
    const int32_t result = m_command->Delete(locations);
    if (result == 0)
        return true;
    SetStatusText(wxString::Format("Delete failed: %s", m_command->GetResultText(result)));
    ShowError(m_command->GetErrorText(), "Delete Failed");
    return false;
}

void CLibrarianCtrl::DuplicateSelection()
{
    std::vector<SFileLocation> sources;
    m_fileList->GetSelectedLocations(sources);
    if (sources.empty() || m_command == nullptr)
        return;
    const auto destinations = FindDuplicateDestinations(m_info, m_files, sources.back(), sources.size());
    if (destinations.size() < sources.size()) {
        wxString status = "Duplicate failed: ";
        status += m_info.m_name;
        status += " partition does not contain enough empty locations";
        SetStatusText(status);
        ShowError(wxString::Format("Duplicate failed since %s partition does not contain enough empty locations.",
                                   m_info.m_name),
                  "Duplicate Failed");
        return;
    }
    const int32_t result = m_command->Copy(sources, destinations);
    if (result != 0) {
        wxString text = "Duplicate failed: ";
        text += m_command->GetResultText(result);
        SetStatusText(text);
        ShowError(text, "Duplicate Failed");
        return;
    }
    bool otherBank = false;
    for (size_t i = 0; i < sources.size(); ++i)
        otherBank = otherBank || destinations[i].m_bank != sources[i].m_bank;
    if (!IsShowingAll() && otherBank) {
        const int32_t all = m_info.m_bankCount;
        if (all >= 0 && all < int32_t(m_bankChoice->GetCount()))
            m_bankChoice->SetSelection(all);
        wxCommandEvent event(wxEVT_CHOICE, kBankChoiceId);
        OnBankChoice(event);
    }
}

void CLibrarianCtrl::DownloadWithDialog()
{
    SFileLocation target(m_partition, m_info.m_bankCount == 1 ? -1 : m_selectedBank, -1);
    if (m_organize) {
        std::vector<SFileLocation> rows;
        m_fileList->GetSelectedRowLocations(rows);
        if (!rows.empty()) {
            target.m_bank = rows.front().m_bank;
            target.m_location = rows.front().m_location;
        }
    }
    Kivo::FileManager::CLocalFileCollection files;
    if (Kivo::FileManager::Util::ChooseDownloadFiles(m_commandEx, target, files, false, true) ==
        Kivo::FileManager::Util::kChooseOk)
        Download(target, files, 3);
}

int32_t CLibrarianCtrl::Download(const SFileLocation& target, const Kivo::FileManager::CLocalFileCollection& files,
                                 int32_t flags)
{
    bool box = false;
    if (!m_info.m_flags[1]) {
        SetStatusText(DownloadResultText(20, wxString(), box));
        return 20;
    }
    if (m_command == nullptr)
        return Kivo::FileManager::ICommand::kNotConnected;
    const int32_t result = m_command->DownloadFiles(target, files, flags);
    if (result == 0)
        return 0;
    SetStatusText(DownloadResultText(result, m_command->GetResultText(result), box));
    if (box)
        ShowError(m_command->GetErrorText(), "Download Failed");
    return result;
}

void CLibrarianCtrl::SelectInInstrument()
{
    std::vector<SFileLocation> locations;
    m_fileList->GetSelectedLocations(locations);
    if (locations.size() != 1 || m_command == nullptr)
        return;
    const int32_t result = m_command->SetFocus(locations.front());
    if (result != 0)
        SetStatusText(wxString::Format("Focus failed: %s", m_command->GetResultText(result)));
}

SCategoryChoices CLibrarianCtrl::CollectCategories() const
{
    const Kivo::Product::SPartition* descriptor = ModelPartition(m_partition);
    // The descriptor's map: by code, the first name of a code wins.
    std::map<uint32_t, wxString> byCode;
    if (descriptor) {
        for (const auto& [code, name] : descriptor->GetCategoryList())
            byCode.emplace(code, name);
    }
    const std::vector<std::pair<uint32_t, wxString>> map(byCode.begin(), byCode.end());
    return Kivo::FileManager::View::CollectCategories(map, m_files, [descriptor](uint32_t code) {
        return descriptor ? descriptor->LookupCategoryName(code) : wxString();
    });
}

void CLibrarianCtrl::UploadSelection()
{
    std::vector<SFileLocation> locations;
    m_fileList->GetSelectedLocations(locations);
    if (m_command == nullptr)
        return;
    const int32_t result = m_command->Upload(locations, 0, wxString());
    // 3: the user cancelled.
    if (result != 0 && result != 3)
        SetStatusText(wxString::Format("Upload failed: %s", m_command->GetResultText(result)));
}

void CLibrarianCtrl::RenameSelection()
{
    if (m_commandEx == nullptr || m_command == nullptr)
        return;
    const Kivo::FileManager::Util::CCommandRef ref(m_commandEx);
    if (!ref.IsValidPartition(m_partition))
        return;
    CLookup lookup(m_commandEx->GetPartitionConst(m_partition));
    std::vector<SFileLocation> selection;
    m_fileList->GetSelectedLocations(selection);
    const bool categories = m_viewSettings.Flag(SViewSettings::kEditCategories);
    int32_t flags = 1;
    SCategoryChoices choices;
    if (categories) {
        choices = CollectCategories();
        flags |= CDlgRename::kOfferCategories;
    }
    if (!m_viewSettings.Extra(SViewSettings::kExtraSix))
        flags |= CDlgRename::kRefuseNamesInUse;
    CDlgRename::SOptions options(&lookup, flags, m_info.m_value4);
    options.categoryCodes = &choices.codes;
    options.categoryNames = &choices.names;
    const TRenameAsk ask = m_renameAsk ? m_renameAsk
                                       : TRenameAsk([&options](const SFileLocation& location, const wxString& name,
                                                               int32_t category, wxString& newName,
                                                               int32_t& newCategory) {
                                             CDlgRename dialog(options, location, name, category);
                                             if (dialog.ShowModal() != wxID_OK)
                                                 return false;
                                             newName = dialog.GetName();
                                             newCategory = dialog.GetCategory();
                                             return true;
                                         });
    const SRenamePlan plan = CollectRenames(
        selection, [this](const SFileLocation& location) -> const CFile* { return m_files.Find(location); },
        categories, lookup, ask);
    if (plan.cancelled) {
        SetStatusText("Rename cancelled.");
        return;
    }
    if (plan.records.empty())
        return;
    std::vector<SFileLocation> locations;
    wxArrayString names;
    std::vector<int32_t> codes;
    for (const auto& record : plan.records) {
        locations.push_back(record.location);
        names.Add(record.name);
        codes.push_back(record.category);
    }
    const int32_t result = m_command->SetFileProps(plan.flags, locations, names, codes);
    if (result != 0)
        SetStatusText(wxString::Format("SetCategory failed: %s", m_command->GetResultText(result)));
}

// --- selection dependencies -----------------------------------------------------------

void CLibrarianCtrl::UpdateSelectionDependencies()
{
    std::vector<SFileLocation> rows;
    m_fileList->GetSelectedRowLocations(rows);
    std::vector<const CFile*> selected;
    const Kivo::FileManager::Util::CCommandRef ref(m_commandEx);
    if (m_commandEx && ref.IsValidPartition(m_partition)) {
        const auto& partition = m_commandEx->GetPartitionConst(m_partition);
        for (const auto& location : rows) {
            CFile* file = nullptr;
            if (partition.GetFileAtLocation(location, file) == 0)
                selected.push_back(file);
        }
    }
    CSelectionDependencies::Get().Update(m_partition, selected);
}

void CLibrarianCtrl::OnListSelected(wxCommandEvent& event)
{
    event.SetId(GetId());
    event.Skip();
    wxCommandEvent changed(EVT_FILE_LIST_SELECTION_CHANGED, GetId());
    changed.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(changed);
}

void CLibrarianCtrl::OnRelabel(wxCommandEvent& event)
{
    event.SetId(GetId());
    event.Skip();
}

// --- drops, archive and helper progress ----------------------------------------------

wxDragResult CLibrarianCtrl::DropFiles(const SFileLocation& location, wxFileDataObject& data, wxDragResult proposed)
{
    // A second drop would overwrite the files and location of the one still handled.
    if (m_dropBusy || m_transcoding)
        return wxDragNone;
    Kivo::FileManager::CLocalFileCollection files;
    Kivo::FileManager::CLocalFileCollection::AddPaths(data.GetFilenames(), files);
    if (files.GetCount() == 0)
        return wxDragNone;
    m_droppedFiles = files;
    m_dropLocation = location;
    m_dropBusy = true;
    // Handled a moment later from a timer the panel owns, so the drag ends before any
    // dialog and nothing arrives once the panel is gone.
    if (!m_dropTimer)
        m_dropTimer = Kivo::GetClock().CreateTimer([this] { OnDeferredDrop(); });
    m_dropTimer->StartOnce(kDeferredDropMs);
    return proposed;
}

void CLibrarianCtrl::OnDeferredDrop()
{
    Kivo::FileManager::CLocalFileCollection files = m_droppedFiles;
    m_droppedFiles.Clear();
    const wxDragResult result = HandleDroppedFiles(m_dropLocation, files, wxDragCopy);
    m_dropBusy = false;
    if (!m_transcoding)
        SendEvent(EVT_LIBRARIAN_DROP_ENDED, false, int(result));
}

void CLibrarianCtrl::NotifyActivated() { SendEvent(EVT_LIBRARIAN_ACTIVATE, false); }

wxDragResult CLibrarianCtrl::HandleDroppedFiles(const SFileLocation& location,
                                                Kivo::FileManager::CLocalFileCollection& files, wxDragResult result)
{
    NotifyActivated();
    if (files.GetCount() == 1 && files.At(0)->GetExt().CmpNoCase("zip") == 0) {
        // A failed or cancelled unzip ends the drop; the archive itself is not downloaded.
        const int unzipped = Unzip(files);
        if (unzipped == Kivo::Zip::kZipCancelled)
            return wxDragCancel;
        if (unzipped != Kivo::Zip::kZipOk)
            return wxDragError;
    }

    // Stored programs and bundles of older models are converted first (for the current
    // model, by the installed conversion); the rest goes as it is.
    auto* conversion = Kivo::TService<Kivo::FileManager::Feature::IProgramConversion>::Get();
    Kivo::FileManager::CLocalFileCollection toConvert;
    Kivo::FileManager::CLocalFileCollection direct;
    for (uint32_t i = 0; i < files.Size(); ++i) {
        const Kivo::FileManager::CLocalFileRef file = files.At(i);
        if (!file)
            continue;
        if (conversion && conversion->CanConvert(file->GetExt()))
            toConvert.AddRef(file);
        else
            direct.AddRef(file);
    }
    if (toConvert.Size() > 0) {
        const Kivo::Product::SPartition* descriptor = ModelPartition(m_partition);
        const wxString noun = descriptor ? descriptor->GetItemNoun() : m_viewSettings.m_itemNoun;
        if (conversion->Convert(noun, toConvert, direct) > 1) {
            SetStatusText("Conversion cancelled.");
            return wxDragCancel;
        }
    }

    // Remembered for the restore of missing dependencies once they are on the instrument.
    auto& queue = Kivo::FileManager::Util::CRestoreQueue::Get();
    queue.Set(direct);
    for (uint32_t i = 0; i < toConvert.Size(); ++i) {
        // A converted bundle that leaves its sounds to the library restores them unasked.
        if (conversion->LeavesSoundsToLibrary(toConvert.At(i)->GetExt()))
            queue.SetAutoRestore();
    }

    switch (m_transcoder->AskConvert(direct, false)) {
    case Kivo::FileManager::Util::kNothingToConvert: {
        const wxDragResult answer = DownloadDropped(location, direct, result);
        HandToLibrary(direct);
        return answer;
    }
    case Kivo::FileManager::Util::kConversionStarted:
        m_dropLocation = location;
        m_transcoding = true;
        return result;
    case Kivo::FileManager::Util::kConversionDeclined:
        return wxDragCancel;
    default:
        // The transcoder has shown its error text through OnTranscodeText.
        return wxDragError;
    }
}

void CLibrarianCtrl::OnTranscodeDone(int32_t result, Kivo::FileManager::CLocalFileCollection& files)
{
    m_transcoding = false;
    if (result != 0) {
        SetStatusText("An error occured: File convert failed!");
        SendEvent(EVT_LIBRARIAN_DROP_ENDED, false, int(wxDragError));
        return;
    }
    SendEvent(EVT_LIBRARIAN_DROP_ENDED, false, int(DownloadDropped(m_dropLocation, files, wxDragCopy)));
}

void CLibrarianCtrl::SetTranscodeJobFactory(Kivo::FileManager::Util::TTranscodeJobFactory factory)
{
    m_transcoder = std::make_unique<Kivo::FileManager::Util::CTranscodeHelper>(this, std::move(factory));
    m_transcoding = false;
}

void CLibrarianCtrl::HandToLibrary(const Kivo::FileManager::CLocalFileCollection& files)
{
    // Only the library the program runs with; none is made here.
    auto* library = Kivo::TService<Kivo::SoundLibrary::CSoundLibrary>::Get();
    if (library && library->ImportDroppedFiles() == 0)
        library->AddDroppedFiles(files);
}

// --- restore of missing dependencies ----------------------------------------------------

void CLibrarianCtrl::OnRestore(wxCommandEvent& event)
{
    if (event.GetInt() != kRestoreDroppedOnly) {
        RestoreMissing();
        return;
    }
    // The list update's own event: the dropped files only. When they miss nothing the
    // queue has been emptied and nothing else is restored.
    if (Kivo::FileManager::Util::CRestoreQueue::Get().Size() > 0)
        (void)RestoreDroppedFiles();
}

void CLibrarianCtrl::RestoreMissing()
{
    if (Kivo::FileManager::Util::CRestoreQueue::Get().Size() > 0 && RestoreDroppedFiles())
        return;
    std::vector<SFileLocation> selection;
    m_fileList->GetSelectedLocations(selection);
    if (!selection.empty()) {
        RestoreSelection();
        return;
    }
    (void)RunRestore(m_missingAll, {});
}

bool CLibrarianCtrl::RestoreDroppedFiles()
{
    auto& queue = Kivo::FileManager::Util::CRestoreQueue::Get();
    const std::set<wxString> names = QueuedNames();
    TSelected files;
    TMissing missing;
    const Kivo::FileManager::Util::CCommandRef ref(m_commandEx);
    for (const auto& [location, file] : m_files) {
        if (names.count(file->GetName()) == 0)
            continue;
        files.insert(location);
        if (m_commandEx == nullptr)
            continue;
        Kivo::Protocol::FileTransfer::TDepList found;
        Kivo::Protocol::FileTransfer::TDepList absent;
        if (Kivo::FileManager::Util::SplitDependencies(ref, *file, found, absent) != 0)
            continue;
        for (const auto& record : absent) {
            if (!ref.IsValidPartition(record.m_partition))
                continue;
            auto* model = ModelPartition(record.m_partition);
            const wxString partitionName =
                m_commandEx->GetPartitionConst(record.m_partition).GetDescriptor().m_name;
            const Kivo::FileManager::Util::CDependency dependency(m_commandEx, &record, partitionName,
                                                                  model ? model->GetItemNoun() : wxString());
            missing.emplace(dependency.GetText(), record.m_partition);
        }
    }
    if (missing.empty()) {
        queue.Clear();
        return false;
    }
    if (queue.IsAutoRestore()) {
        queue.ClearAutoRestore();
        queue.Clear();
        (void)RunRestore(missing, files);
        return true;
    }
    const int answer =
        Kivo::GetUserPrompt().MessageBox("The dropped files have missing dependencies. Do you want to try to restore them?",
                                         "Restore missing files", wxYES_NO | wxICON_QUESTION);
    queue.Clear();
    if (answer == wxYES)
        (void)RunRestore(missing, files);
    return true;
}

void CLibrarianCtrl::RestoreSelection()
{
    std::vector<SFileLocation> selection;
    m_fileList->GetSelectedLocations(selection);
    TSelected files;
    TMissing missing;
    for (const auto& location : selection) {
        files.insert(location);
        const auto found = m_missingByFile.find(location);
        if (found != m_missingByFile.end())
            missing.insert(found->second.begin(), found->second.end());
    }
    (void)RunRestore(missing, files);
}

void CLibrarianCtrl::RestoreAll() { (void)RunRestore(m_missingAll, {}); }

int32_t CLibrarianCtrl::RunRestore(const TMissing& missing, const TSelected& files)
{
    if (m_restoreRun)
        return m_restoreRun(missing, files, m_partition);
    if (!m_restore) {
        static Kivo::FileManager::Util::CAutoDeleteDialogShower shower;
        m_restore = std::make_unique<Kivo::FileManager::Util::CRestore>(
            this, std::make_unique<Kivo::FileManager::Util::CSuggestedFileList>(), &shower);
    }
    m_restore->SetCommand(m_commandEx);
    return m_restore->Restore(missing, files, m_partition);
}

int CLibrarianCtrl::Unzip(Kivo::FileManager::CLocalFileCollection& files)
{
    SetStatusText("Unzipping...");
    auto folder = std::make_unique<Kivo::FileSystem::CTempFolder>(0);
    int result = Kivo::Zip::kZipFailed;
    wxString reason = "Archive extraction error";
    if (files.GetCount() > 0 && folder->Create() == 0) {
        Kivo::Zip::CArchive archive(files.At(0)->GetFullPath(), *this);
        result = archive.Extract(folder->GetPath());
        if (!archive.GetError().empty())
            reason = archive.GetError();
    }
    if (result != Kivo::Zip::kZipOk) {
        SetStatusText("Unzip failed: " + reason);
        return result == Kivo::Zip::kZipCancelled ? Kivo::Zip::kZipCancelled : Kivo::Zip::kZipFailed;
    }
    SetStatusText(wxString());
    files.Clear();
    files.AddFolder(folder->GetPath(), 0);
    m_unzipFolders.push_back(std::move(folder));
    return Kivo::Zip::kZipOk;
}

int32_t CLibrarianCtrl::AskSubstitute(const SFileLocation& location,
                                      const Kivo::FileManager::CLocalFileCollection& files, wxDragResult)
{
    SSubstituteCheck check;
    check.usedByOthers = m_viewSettings.Flag(SViewSettings::kUsedByOthers);
    check.organize = m_organize;
    check.slot = location.m_location;
    check.fileCount = files.GetCount();
    const bool bankKnown = location.m_bank >= 0 && location.m_bank < int32_t(Kivo::FileManager::kMaxBanks);
    const bool beyond = bankKnown && location.m_location >= 0 &&
                        uint32_t(location.m_location) >= m_info.m_banks[size_t(location.m_bank)].GetLocationCount();
    const CFile* old = m_files.Find(SFileLocation(m_partition, location.m_bank, location.m_location));
    check.slotFree = !beyond && old == nullptr;
    if (!SubstituteApplies(check))
        return 2;
    const Kivo::Product::SPartition* descriptor = ModelPartition(m_partition);
    const Kivo::FileManager::CLocalFileRef dropped = files.At(0);
    const Kivo::FileStream::CMetaData* meta = dropped->GetMetaData();
    if (descriptor == nullptr || meta == nullptr || descriptor->CheckFileType(meta->GetType()) != 0)
        return 2;
    const wxString oldName = old ? old->GetName() : wxString("(Unknown)");
    const wxString newName = dropped->GetName();
    Kivo::FileManager::TLocations users;
    if (m_commandEx == nullptr ||
        Kivo::FileManager::Util::GetUsers(Kivo::FileManager::Util::CCommandRef(m_commandEx), location, users) != 0)
        return 2;
    const wxString text = BuildSubstituteQuestion(descriptor->GetItemNoun(), descriptor->GetContentNounPlural(),
                                                  oldName, newName, users.size());
    Kivo::CDlgMsg dialog(this, text, "Substitute", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    dialog.SetButtonLabel(Kivo::kDlgMsgYes, "Substitute");
    dialog.SetButtonLabel(Kivo::kDlgMsgNo, "Just Download");
    switch (dialog.ShowModal()) {
    case wxID_YES:
        StartSubstitute(location, dropped->GetFullPath());
        return 0;
    case wxID_CANCEL:
        return 1;
    default:
        return 2;
    }
}

void CLibrarianCtrl::StartSubstitute(const SFileLocation& location, const wxString& path)
{
    SelectLocations({location});
    SendEvent(EVT_LIBRARIAN_SUBSTITUTE_FILE, false, 0, path);
}

wxDragResult CLibrarianCtrl::DownloadDropped(const SFileLocation& location,
                                             const Kivo::FileManager::CLocalFileCollection& files, wxDragResult result)
{
    const int32_t answer = AskSubstitute(location, files, result);
    if (answer == 0)
        return result;
    if (answer == 1)
        return wxDragNone;
    const SFileLocation target = DropDownloadTarget(location, m_organize, IsShowingAll(),
                                                    m_viewSettings.Flag(SViewSettings::kIgnoreDropBank));
    return Download(target, files, 3) == 0 ? result : wxDragNone;
}

SMoveContext CLibrarianCtrl::MoveContext() const
{
    SMoveContext context;
    context.partition = m_partition;
    const int32_t bankCount = std::clamp<int32_t>(m_info.m_bankCount, 0, int32_t(Kivo::FileManager::kMaxBanks));
    for (int32_t bank = 0; bank < bankCount; ++bank)
        context.bankCounts.push_back(int32_t(std::min<uint32_t>(m_info.m_banks[size_t(bank)].GetLocationCount(),
                                                                 uint32_t(INT32_MAX))));
    context.occupied = [this](const SFileLocation& location) {
        return m_files.Find(SFileLocation(m_partition, location.m_bank, location.m_location)) != nullptr;
    };
    context.spans = m_fileList->SpansLocations();
    context.isSpanHead = [this](const SFileLocation& location) { return m_fileList->IsSpanHead(location); };
    context.isSpanContinuation = [this](const SFileLocation& location) {
        return m_fileList->IsSpanContinuation(location);
    };
    return context;
}

wxDragResult CLibrarianCtrl::DropLocations(const SFileLocation& target, IDListDataObject& data, wxDragResult proposed)
{
    if (!m_organize)
        return wxDragNone;
    // The receiving list becomes the active one first: the selection and the toolbar then act
    // on it, not on the list the rows came from.
    NotifyActivated();
    // Only rows dragged from a list of this partition panel are moved.
    IParentDragDrop* parent = m_fileList->GetParentDragDrop();
    if (parent == nullptr || !parent->IsDragging())
        return wxDragNone;
    SMovePermissions permissions;
    permissions.duplicate = m_info.AllowsDuplicate();
    permissions.move = m_info.AllowsMove();
    permissions.swap = m_info.AllowsSwap();
    const SMoveContext context = MoveContext();
    const SLocationDrop drop = DecideLocationDrop(context, data.GetPartition(), data.GetLocations(), target,
                                                  proposed == wxDragCopy, IsShowingAll(), permissions);
    if (drop.operation == EMoveOperation::kNone || m_command == nullptr) {
        if (!drop.errorText.empty())
            ShowError(drop.errorText, drop.errorTitle);
        if (!drop.status.empty())
            SetStatusText(drop.status);
        return wxDragNone;
    }
    std::vector<SFileLocation> selection;
    bool sent = false;
    switch (drop.operation) {
    case EMoveOperation::kSwap: {
        const int32_t result = m_command->Swap(drop.sources, drop.destinations);
        if (result != 0) {
            SetStatusText(wxString::Format("Swap failed: %s", m_command->GetResultText(result)));
            ShowError(m_command->GetErrorText(), "Swap Failed");
            return wxDragNone;
        }
        selection = drop.destinations;
        sent = true;
        break;
    }
    case EMoveOperation::kMove: {
        const SMovePlan plan = PlanMoves(drop.sources, drop.destinations, context.occupied);
        if (plan.sources.empty())
            return wxDragNone;
        const int32_t result = m_command->Move(plan.sources, plan.targets);
        if (result != 0) {
            SetStatusText(wxString::Format("Move failed: %s", m_command->GetResultText(result)));
            ShowError(m_command->GetErrorText(), "Move Failed");
            break;
        }
        if (m_fileList->GetKeepSelection())
            selection = plan.targets;
        for (const auto& location : plan.stayed)
            AddPendingSelection(location);
        sent = true;
        break;
    }
    case EMoveOperation::kDuplicate: {
        const int32_t result = m_command->Copy(drop.sources, drop.destinations);
        if (result != 0) {
            SetStatusText(wxString::Format("Duplicate failed: %s", m_command->GetResultText(result)));
            ShowError(m_command->GetErrorText(), "Duplicate Failed");
            break;
        }
        sent = true;
        break;
    }
    case EMoveOperation::kNone:
        break;
    }
    if (sent && m_fileList->GetKeepSelection())
        SelectLocations(selection);
    return proposed;
}

bool CLibrarianCtrl::Percent(double percent)
{
    if (m_progress == nullptr)
        return false;
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = percent;
    record.m_command = 20;
    return m_progress->SetPercent(record);
}

int CLibrarianCtrl::OnZipProgress(double percent)
{
    if (wxTheApp)
        wxTheApp->Yield(true);
    return Percent(percent) ? 1 : 0;
}

}  // namespace Kivo::FileManager::View
