/*
 * Shows the sound-library items for the host's current device, partition and banks in a sortable,
 * searchable list, and starts caching, transfers and substitutions from it. SyncWithHost compares
 * the host with m_built and hides, refreshes or rebuilds. Rebuild fills m_rows and m_chosen, which
 * share one index; that index is stored as item data because sorting moves the list rows.
 * RefreshRows asks the library again for each row and writes only changed cells. Files that need a
 * download go through m_transferHelper; library callbacks merely queue events, and OnFileReady
 * hands finished requests to the instrument.
 */
#include "kivo/filemanager/view/ui/SoundLibraryPanel.h"

#include <algorithm>

#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/wupdlock.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/view/ui/ListColours.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/filemanager/view/ui/Scaled.h"
#include "kivo/filemanager/view/ui/SoundLibraryButton.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/widget/ui/ButtonBase.h"
#include "widgets/PopupMenu.h"

namespace Kivo::FileManager::View {

wxDEFINE_EVENT(EVT_SOUND_LIBRARY_SELECTION, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_READY, wxThreadEvent);
wxDEFINE_EVENT(EVT_LIBRARY_UPDATED, wxThreadEvent);

namespace {

using Kivo::SoundLibrary::CSoundLibrary;
using Kivo::SoundLibrary::SItem;

// Column positions are used as plain numbers below: 0 cached mark, 1 on-instrument mark, 2 name, 3
// version, 4 size description, 5 size, 6 status. Moving one means changing CreateColumns,
// FitSizeDescriptions, InsertItemRow, UpdateRow and SelectFile together.
constexpr int kColumnCount = 7;
// Room around a cell's or a title's text, so that none is cut.
constexpr int kColumnMargin = 14;
constexpr int kSizeMenuFirst = kLibrarySizeMenuFirst;

wxBitmap Mark(const char* body)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 30 15\">";
    svg += body;
    svg += "</svg>";
    return wxBitmapBundle::FromSVG(svg.c_str(), wxSize(30, 15)).GetBitmap(wxSize(30, 15));
}

wxBitmapBundle LibraryIcon(const char* fill)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\"><g fill=\"";
    svg += fill;
    svg += "\"><path d=\"M2 3h4v14H2z M8 3h4v14H8z M13 4l4-1 3 13-4 1z\"/></g></svg>";
    return wxBitmapBundle::FromSVG(svg.c_str(), wxSize(20, 20));
}

}  // namespace

// Builds the controls and the layout but loads no rows: the list stays empty until SyncWithHost or
// a search edit leads to Rebuild. The host must not be null and must stay alive as long as the
// panel uses it. A null library falls back to the shared instance, and a null statusSink is
// allowed.
CSoundLibraryPanel::CSoundLibraryPanel(wxWindow* parent, ISoundLibraryPanelHost* host,
                                       Kivo::SoundLibrary::IStatusBarDispatcher* statusSink, wxWindowID id,
                                       CSoundLibrary* library)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"),
      m_delayedRebuild([this] { Rebuild(); }),
      m_host(host),
      m_library(library ? library : CSoundLibrary::GetInstance()),
      m_statusSink(statusSink)
{
    m_transferHelper = std::make_unique<Kivo::FileManager::Util::CTransferHelper>(this, m_library);

    const bool dark = wxSystemSettings::GetAppearance().IsDark();
    auto* icon = new wxStaticBitmap(this, wxID_ANY, LibraryIcon(dark ? "#bfbfbf" : "#606060"));
    m_title = new wxStaticText(this, wxID_ANY, "Sound Library");
    wxFont titleFont = GetFont();
    titleFont.SetFractionalPointSize(titleFont.GetFractionalPointSize() * 1.2);
    titleFont.MakeBold();
    m_title->SetFont(titleFont);
    m_search = new wxSearchCtrl(this, kSearchId, wxEmptyString, wxDefaultPosition, wxSize(ScaledValue(150), -1), 0,
                                wxDefaultValidator, "searchCtrl");
    m_search->ShowCancelButton(true);
    m_list = new wxListView(this, kListId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT, wxDefaultValidator,
                            "listCtrl");
    m_list->SetMinSize(wxSize(ScaledValue(100), -1));
    // The order of the two Add calls fixes the indices UpdateRow uses: 0 is the on-instrument mark
    // and 1 the cached mark. AssignImageList hands the image list over to the control, which
    // deletes it.
    auto* images = new wxImageList(30, 15, true, 2);
    images->Add(Mark("<path fill=\"#808080\" d=\"M3 2h24v11H3z\"/><path fill=\"#ffffff\" d=\"M6 5h18v5H6z\"/>"
                     "<path fill=\"#8c1b10\" d=\"M9 5h3v5H9z M15 5h3v5h-3z\"/>"));
    images->Add(Mark("<circle fill=\"#8c1b10\" cx=\"15\" cy=\"7.5\" r=\"7\"/>"
                     "<path fill=\"#ffffff\" d=\"M14 3h2v6h3l-4 4-4-4h3z\"/>"));
    m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);

    m_transferButton = CSoundLibraryButton::MakeTransfer(this, kTransferId);
    m_substituteButton = CSoundLibraryButton::MakeSubstitute(this, kSubstituteId);
    m_saveButton = CSoundLibraryButton::MakeSave(this, kSaveId);
    m_transferButton->SetToolTip("Transfer selected files to keyboard");
    m_substituteButton->SetToolTip("Substitute selected file");

    m_sizePanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME, "panel");
    m_sizePanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    m_sizeLabel = new wxStaticText(m_sizePanel, wxID_ANY, "Size:");
    m_sizeLabel->SetFont(wxFont(wxFontInfo(wxSize(0, ScaledValue(12))).Family(wxFONTFAMILY_SWISS).Bold()));
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->AddSpacer(ScaledValue(10));
    sizeRow->Add(m_sizeLabel, 0, wxALIGN_CENTER_VERTICAL);
    sizeRow->AddSpacer(ScaledValue(10));
    for (size_t i = 0; i < kLibrarySizeButtons; ++i) {
        auto* button = new Kivo::Widget::CTabBarButton(m_sizePanel, kSizeButtonFirst + int(i), wxEmptyString,
                                                       wxDefaultPosition, ScaledSize(80, 20));
        m_sizeButtons.push_back(button);
        sizeRow->Add(button, 0, wxALIGN_CENTER_VERTICAL);
        sizeRow->AddSpacer(ScaledValue(10));
    }
    // An empty item of zero width and height 48 keeps the row's height while the label and the
    // buttons are hidden.
    sizeRow->Add(0, ScaledValue(48));
    m_sizePanel->SetSizer(sizeRow);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->Add(icon, 0, wxALIGN_CENTER_VERTICAL);
    header->AddSpacer(ScaledValue(5));
    header->Add(m_title, 0, wxALIGN_CENTER_VERTICAL);
    header->AddStretchSpacer(100);
    header->Add(m_search, 0, wxALIGN_CENTER_VERTICAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(header, 0, wxEXPAND);
    left->AddSpacer(ScaledValue(10));
    left->Add(m_list, 1, wxEXPAND);
    left->AddSpacer(ScaledValue(10));
    left->Add(m_sizePanel, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_transferButton, 0, wxALIGN_CENTER_HORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_substituteButton, 0, wxALIGN_CENTER_HORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_saveButton, 0, wxALIGN_CENTER_HORIZONTAL);
    buttons->AddStretchSpacer();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxEXPAND);
    top->AddSpacer(ScaledValue(5));
    top->Add(buttons, 0, wxEXPAND);
    top->AddSpacer(ScaledValue(5));
    SetSizer(top);

    CreateColumns();
    m_sizePanel->Hide();
    if (!IsLibraryPartition(m_host->GetPartitionName()))
        Hide();

    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &CSoundLibraryPanel::OnItemSelected, this);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, &CSoundLibraryPanel::OnItemDeselected, this);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CSoundLibraryPanel::OnItemActivated, this);
    m_list->Bind(wxEVT_LIST_COL_CLICK, &CSoundLibraryPanel::OnColumnClick, this);
    Bind(wxEVT_CONTEXT_MENU, &CSoundLibraryPanel::OnContextMenu, this);
    // The range runs from kTransferId to kSaveId, so the substitute button is served only as long
    // as its id lies between them.
    Bind(wxEVT_BUTTON, &CSoundLibraryPanel::OnCommand, this, kTransferId, kSaveId);
    Bind(wxEVT_BUTTON, &CSoundLibraryPanel::OnSizeButton, this, kSizeButtonFirst,
         kSizeButtonFirst + int(kLibrarySizeButtons) - 1);
    m_search->Bind(wxEVT_TEXT, &CSoundLibraryPanel::OnSearchText, this);
    m_search->Bind(wxEVT_KEY_DOWN, &CSoundLibraryPanel::OnSearchKey, this);
    Bind(EVT_FILE_READY, &CSoundLibraryPanel::OnFileReady, this);
    Bind(EVT_LIBRARY_UPDATED, &CSoundLibraryPanel::OnLibraryUpdatedEvent, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CSoundLibraryPanel::OnSysColour, this);

    m_tick = Kivo::GetClock().CreateTimer([this] { RefreshRows(); });
    if (m_library)
        m_library->AddListener(this);
}

// Unhooks the panel before its members go: the listener first, so that no new library events are
// queued, then the two timers whose callbacks use this, then the helper, and last the events still
// waiting.
CSoundLibraryPanel::~CSoundLibraryPanel()
{
    if (m_library)
        m_library->RemoveListener(this);
    m_delayedRebuild.Stop();
    if (m_tick)
        m_tick->Stop();
    // The helper withdraws its downloads; events queued before are dropped with the handler.
    m_transferHelper.reset();
    DeletePendingEvents();
}

// Runs in the constructor and again in each Rebuild, where m_showSizes may have changed. Columns 4
// and 6 have no title, so the title minimum does not apply to them and column 4 can shrink to 0
// when sizes are not shown.
void CSoundLibraryPanel::CreateColumns()
{
    static const struct {
        const char* title;
        int width;
        wxListColumnFormat align;
    } columns[kColumnCount] = {
        {"Cache", 40, wxLIST_FORMAT_LEFT}, {"Inst", 40, wxLIST_FORMAT_LEFT},   {"Name", 175, wxLIST_FORMAT_LEFT},
        {"Version", 70, wxLIST_FORMAT_CENTRE}, {"", 24, wxLIST_FORMAT_LEFT}, {"Size", 70, wxLIST_FORMAT_RIGHT},
        {"", 150, wxLIST_FORMAT_LEFT},
    };
    // A titled column is never narrower than its title with a sort mark.
    const wxString mark = wxString::FromUTF8("\xE2\x96\xBE");
    for (int i = 0; i < kColumnCount; ++i) {
        int width = i == 4 && !m_showSizes ? 0 : ScaledValue(columns[i].width);
        if (*columns[i].title)
            width = std::max(width, TextWidth(wxString(columns[i].title) + mark, false));
        m_list->AppendColumn(columns[i].title, columns[i].align, width);
    }
    // The status column holds the longest progress texts in the bold of a running download.
    SLibraryRowState running;
    running.downloading = true;
    running.received = running.total = 100;
    int status = TextWidth(LibraryStatusText(running), true);
    // A second sample, with a total of -1, is measured as well and the wider text wins. 999 * 1024
    // * 1024 is 1047527424, which still fits a 32-bit int.
    running.total = -1;
    running.received = 999 * 1024 * 1024;
    status = std::max(status, TextWidth(LibraryStatusText(running), true));
    m_list->SetColumnWidth(kColumnCount - 1, std::max(m_list->GetColumnWidth(kColumnCount - 1), status));
}

// Measures with an explicit font, so a bold width can be asked for while the list itself is set in
// normal weight. The result already includes the scaled margin; callers must not add it again.
int CSoundLibraryPanel::TextWidth(const wxString& text, bool bold) const
{
    const wxFont font = bold ? m_list->GetFont().Bold() : m_list->GetFont();
    int width = 0, height = 0;
    m_list->GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
    return width + ScaledValue(kColumnMargin);
}

// Widens column 4 to the longest description of any file in m_rows, not just the chosen one, so
// that picking another size later needs no new width. It measures in bold because a row may turn
// bold. The columns must exist and m_rows must be filled.
void CSoundLibraryPanel::FitSizeDescriptions()
{
    if (!m_showSizes)
        return;
    int width = ScaledValue(24);
    for (const SItem& item : m_rows)
        for (const auto& file : item.files)
            if (!file.sizeDescription.empty())
                width = std::max(width, TextWidth(file.sizeDescription, true));
    m_list->SetColumnWidth(4, width);
}

wxString CSoundLibraryPanel::GetColumnTitle(int column) const
{
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    m_list->GetColumn(column, item);
    return item.GetText();
}

// Brings the panel in line with the host. PlanLibrarySync weighs the key of the last build against
// the current one: hiding ends here, a refresh keeps rows and chosen sizes and redraws their
// state, and otherwise the library is read again. Both visible outcomes leave transfer and
// substitute disabled until a selection event enables them.
void CSoundLibraryPanel::SyncWithHost()
{
    wxWindowUpdateLocker freeze(this);
    const SLibraryBuildKey host{m_host->GetDeviceId(), m_host->GetPartitionName(), m_host->GetBanks()};
    const bool connected = m_host->IsInstrumentConnected();
    const ELibrarySync action = PlanLibrarySync(m_built, host, connected);
    if (action == ELibrarySync::kHide) {
        Hide();
        Layout();
        return;
    }
    Show();
    SetTransferEnabled(false);
    SetSubstituteEnabled(false);
    Layout();
    if (action == ELibrarySync::kRefresh) {
        RefreshRows();
        return;
    }
    Rebuild();
    m_sizeLabel->Hide();
    for (auto* button : m_sizeButtons)
        button->Hide();
    SetTransferEnabled(false);
    SetSubstituteEnabled(false);
    Layout();
}

// Reads the library again for the host's current key and the search text. The order matters:
// m_showSizes must be known before CreateColumns, m_rows complete before FitSizeDescriptions, and
// m_chosen[i] present before InsertItemRow(i), which finds the row's key through it. Without a
// library the list is left empty.
void CSoundLibraryPanel::Rebuild()
{
    m_list->DeleteAllItems();
    m_list->DeleteAllColumns();
    m_rows.clear();
    m_chosen.clear();
    // This must be cleared together with the list items: a leftover record would make UpdateRow
    // skip cells that the new rows still lack.
    m_shown.clear();
    SLibraryBuildKey key{m_host->GetDeviceId(), m_host->GetPartitionName(), {}};
    const wxString type = LibraryType(key.partitionName);
    m_showSizes = type == "piano";
    m_sizePanel->Show(m_showSizes);
    CreateColumns();
    key.banks = m_host->GetBanks();
    m_statusTexts.clear();
    const wxString search = m_search->GetValue();
    if (m_library) {
        for (const auto& bank : key.banks) {
            // Packs the two category halves into one number, X low and Y high. Going through
            // uint16_t keeps the sign bits of a negative X out of Y's half: X = 3 and Y = 2 give
            // 0x00020003, X = -1 and Y = 2 give 0x0002FFFF.
            const int32_t category =
                int32_t(uint32_t(uint16_t(bank.categoryX)) | (uint32_t(uint16_t(bank.categoryY)) << 16));
            std::vector<SItem> items;
            m_library->GetItems(key.deviceId, type, category, items);
            for (auto& item : items)
                if (MatchesLibrarySearch(search, item.name))
                    m_rows.push_back(std::move(item));
        }
    }
    m_built = key;
    FitSizeDescriptions();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // The callback uses m_library without a test because m_rows gets entries only when there
        // is a library.
        m_chosen.push_back(
            ChooseLibraryFile(m_rows[i], [this](const wxString& url) { return m_library->IsOnInstrument(url); }));
        InsertItemRow(i);
    }
    Layout();
}

// Appends the row and stores the m_rows index as item data, the only link from a list row to its
// item once the list is sorted. The size cells are written here and in SelectFile, the state cells
// by UpdateRow. A chosen index beyond the files leaves both size cells blank.
void CSoundLibraryPanel::InsertItemRow(size_t index)
{
    const SItem& item = m_rows[index];
    const long row = m_list->InsertItem(m_list->GetItemCount(), wxEmptyString, -1);
    m_list->SetItemData(row, long(index));
    m_list->SetItem(row, 2, item.name);
    m_list->SetItem(row, 3, item.version);
    const size_t chosen = m_chosen[index];
    if (chosen < item.files.size()) {
        m_list->SetItem(row, 4, item.files[chosen].sizeDescription);
        m_list->SetItem(row, 5, SizeText(item.files[chosen].size));
    }
    UpdateRow(row);
}

const SItem* CSoundLibraryPanel::RowItem(long listRow) const
{
    if (listRow < 0 || listRow >= m_list->GetItemCount())
        return nullptr;
    const size_t index = size_t(m_list->GetItemData(listRow));
    return index < m_rows.size() ? &m_rows[index] : nullptr;
}

// Takes an index into m_rows, not a list position. The key depends on the chosen file, so it must
// be asked for again after another size is picked. Out of range gives an empty key, which callers
// take as nothing to look up.
wxString CSoundLibraryPanel::KeyOf(size_t row) const
{
    return row < m_rows.size() ? LibraryRowKey(m_rows[row], m_chosen[row]) : wxString();
}

int64_t CSoundLibraryPanel::SizeOf(size_t row) const
{
    if (row >= m_rows.size() || m_chosen[row] >= m_rows[row].files.size())
        return 0;
    return m_rows[row].files[m_chosen[row]].size;
}

// Gathers a fresh snapshot from two sources: the library for cache, instrument and download
// progress, the helper for done and failed. An empty key or a missing library gives the default
// state. An update is reported only for a file that is not on the instrument.
SLibraryRowState CSoundLibraryPanel::QueryState(const wxString& key) const
{
    SLibraryRowState state;
    if (key.empty() || !m_library)
        return state;
    state.cached = m_library->IsDownloaded(key);
    state.onInstrument = m_library->IsOnInstrument(key);
    state.queued = m_library->IsQueued(key);
    state.total = m_library->GetFileSize(key);
    int64_t received = 0;
    state.downloading = m_library->IsCurrentDownload(key, &received);
    state.received = received;
    state.done = m_transferHelper->IsDownloadDone(key);
    state.failed = m_transferHelper->IsFailed(key);
    state.updateAvailable = !state.onInstrument && m_library->IsUpdateAvailable(key);
    return state;
}

// Recomputes one row's state and writes the differences. m_statusTexts and m_shown go by the
// m_rows index, not the list position, so the records stay right after a sort; both are grown on
// demand because other methods clear them.
void CSoundLibraryPanel::UpdateRow(long listRow)
{
    const size_t index = size_t(m_list->GetItemData(listRow));
    if (index >= m_rows.size())
        return;
    const SLibraryRowState state = QueryState(KeyOf(index));
    const wxString status = LibraryStatusText(state);
    if (m_statusTexts.size() <= index)
        m_statusTexts.resize(index + 1);
    m_statusTexts[index] = status;
    // The list is told only what differs from what it shows: a tick over unchanged rows
    // touches no cell.
    if (m_shown.size() <= index)
        m_shown.resize(index + 1);
    SShownRow& shown = m_shown[index];
    const bool bold = IsLibraryRowBold(state);
    if (!shown.valid || shown.bold != bold) {
        wxFont font = m_list->GetFont();
        font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        m_list->SetItemFont(listRow, font);
    }
    if (!shown.valid || shown.failed != state.failed)
        m_list->SetItemBackgroundColour(listRow, GetListColours().colours[state.failed ? 10 : 11]);
    const wxString version = LibraryVersionText(m_rows[index].version, state);
    if (!shown.valid || shown.version != version)
        m_list->SetItem(listRow, 3, version);
    if (!shown.valid || shown.status != status)
        m_list->SetItem(listRow, 6, status);
    const int cacheImage = state.cached ? 1 : -1;
    const int instImage = state.onInstrument ? 0 : -1;
    if (!shown.valid || shown.cacheImage != cacheImage)
        m_list->SetItemColumnImage(listRow, 0, cacheImage);
    if (!shown.valid || shown.instImage != instImage)
        m_list->SetItemColumnImage(listRow, 1, instImage);
    // The record is replaced after the comparisons, which need the old values. When progress
    // alters the status text alone, a single SetItem call is made.
    shown = SShownRow{true, bold, state.failed, cacheImage, instImage, version, status};
    // One shot is enough: the tick runs RefreshRows, which comes back here for each row and starts
    // it again while a download is running. With no download left, the tick ends by itself.
    if (state.downloading && m_tick && !m_tick->IsRunning())
        m_tick->StartOnce(200);
}

void CSoundLibraryPanel::RefreshRows()
{
    wxWindowUpdateLocker freeze(this);
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        UpdateRow(row);
}

void CSoundLibraryPanel::SelectAll(bool select)
{
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        m_list->Select(row, select);
}

void CSoundLibraryPanel::SetHidden(bool hidden)
{
    Show(!hidden);
    if (!hidden) {
        SetTransferEnabled(false);
        SetSubstituteEnabled(false);
    }
    Layout();
}

void CSoundLibraryPanel::SetTransferEnabled(bool enabled)
{
    m_transferButton->Enable(enabled);
    if (m_buttonListener)
        m_buttonListener->TransferEnabled(enabled);
}

void CSoundLibraryPanel::SetSubstituteEnabled(bool enabled)
{
    m_substituteButton->Enable(enabled);
    if (m_buttonListener)
        m_buttonListener->SubstituteEnabled(enabled);
}

bool CSoundLibraryPanel::HasSearchText() const
{
    return !m_search->GetValue().empty();
}

void CSoundLibraryPanel::ClearSearch()
{
    m_search->SetValue(wxEmptyString);
}

// Returns m_rows indices in the order the rows appear in the list; TransferSelected hands out its
// targets in that order.
std::vector<size_t> CSoundLibraryPanel::SelectedRows() const
{
    std::vector<size_t> out;
    for (long row = m_list->GetFirstSelected(); row != -1; row = m_list->GetNextSelected(row)) {
        const size_t index = size_t(m_list->GetItemData(row));
        if (index < m_rows.size())
            out.push_back(index);
    }
    return out;
}

// Both actions need a connected instrument; transfer takes one or more rows, substitute exactly
// one. With three rows selected, transfer is on and substitute off.
void CSoundLibraryPanel::UpdateButtonsForSelection()
{
    const size_t count = size_t(m_list->GetSelectedItemCount());
    const bool connected = m_host->IsInstrumentConnected();
    SetTransferEnabled(connected && count >= 1);
    SetSubstituteEnabled(connected && count == 1);
}

// Updates the panel before it sends EVT_SOUND_LIBRARY_SELECTION, so a handler finds buttons and
// sizes that match the selection. ProcessEvent runs the handlers at once. The event's int is the
// list position, which need not be the m_rows index after a sort.
void CSoundLibraryPanel::OnItemSelected(wxListEvent& event)
{
    UpdateSizePanel();
    UpdateButtonsForSelection();
    wxCommandEvent selection(EVT_SOUND_LIBRARY_SELECTION, GetId());
    selection.SetEventObject(this);
    selection.SetInt(int(event.GetIndex()));
    GetEventHandler()->ProcessEvent(selection);
}

void CSoundLibraryPanel::OnItemDeselected(wxListEvent&)
{
    UpdateSizePanel();
    UpdateButtonsForSelection();
}

void CSoundLibraryPanel::OnItemActivated(wxListEvent&)
{
    TransferSelected();
}

void CSoundLibraryPanel::OnColumnClick(wxListEvent& event)
{
    SortBy(event.GetColumn());
}

// First copies the sort values into keys, one entry per m_rows entry, then lets the list reorder
// itself. m_rows keeps its order, so the indices in the item data, m_chosen and m_shown stay
// valid. Taking the values beforehand also keeps the library's answers fixed while rows are
// compared.
void CSoundLibraryPanel::SortBy(int32_t column)
{
    m_sort.Click(column);
    std::vector<SLibrarySortRow> keys(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const wxString key = KeyOf(i);
        auto& k = keys[i];
        k.cached = m_library && !key.empty() && m_library->IsDownloaded(key);
        k.onInstrument = m_library && !key.empty() && m_library->IsOnInstrument(key);
        k.name = m_rows[i].name;
        k.version = m_rows[i].version;
        if (m_chosen[i] < m_rows[i].files.size())
            k.sizeDescription = m_rows[i].files[m_chosen[i]].sizeDescription;
        k.size = SizeOf(i);
        k.status = i < m_statusTexts.size() ? m_statusTexts[i] : wxString();
    }
    struct SContext {
        const CLibrarySort* sort;
        const std::vector<SLibrarySortRow>* keys;
    } context{&m_sort, &keys};
    // The callback must be a plain function, so it captures nothing and reaches its data through
    // the pointer; context lives long enough because SortItems returns only when the sort is done.
    // a and b are item data, that is m_rows indices, not positions. Before is asked both ways
    // round, and if neither row comes before the other they count as equal.
    m_list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr data) -> int {
            const auto* c = reinterpret_cast<const SContext*>(data);
            const auto& ka = (*c->keys)[size_t(a)];
            const auto& kb = (*c->keys)[size_t(b)];
            return c->sort->Before(ka, kb) ? -1 : (c->sort->Before(kb, ka) ? 1 : 0);
        },
        reinterpret_cast<wxIntPtr>(&context));
    std::vector<wxString> titles;
    for (int i = 0; i < m_list->GetColumnCount(); ++i)
        titles.push_back(GetColumnTitle(i));
    titles = m_sort.MarkTitles(titles);
    for (int i = 0; i < int(titles.size()); ++i) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        item.SetText(titles[size_t(i)]);
        m_list->SetColumn(i, item);
    }
    m_statusTexts.clear();
    RefreshRows();
}

// Sizes are offered only for a single selected row; with none or several, labels stays empty and
// the label and buttons vanish. Two labels, for example, show buttons 0 and 1 and hide the rest.
// SelectFile then marks the chosen size.
void CSoundLibraryPanel::UpdateSizePanel()
{
    std::vector<wxString> labels;
    long selected = -1;
    if (m_list->GetSelectedItemCount() == 1) {
        selected = m_list->GetFirstSelected();
        if (const SItem* item = RowItem(selected))
            labels = LibrarySizeButtons(*item);
    }
    m_sizeLabel->Show(!labels.empty());
    for (size_t i = 0; i < m_sizeButtons.size(); ++i) {
        if (i < labels.size())
            m_sizeButtons[i]->SetLabel(labels[i]);
        m_sizeButtons[i]->Show(i < labels.size());
    }
    if (!labels.empty())
        SelectFile(size_t(m_list->GetItemData(selected)));
    m_sizePanel->Layout();
}

// Serves both the size buttons and the context menu. A button index goes through
// LibrarySizeButtonChoice, while a menu index is the file index itself. Without exactly one
// selected row, or with an index beyond the item's files, nothing changes.
void CSoundLibraryPanel::ChooseVariant(size_t variant, bool fromButton)
{
    if (m_list->GetSelectedItemCount() != 1)
        return;
    const size_t row = size_t(m_list->GetItemData(m_list->GetFirstSelected()));
    if (row >= m_rows.size())
        return;
    const size_t chosen = fromButton ? LibrarySizeButtonChoice(variant) : variant;
    if (chosen >= m_rows[row].files.size())
        return;
    m_chosen[row] = chosen;
    SelectFile(row);
}

// Shows the file that m_chosen already names, so callers set that first. row is an m_rows index,
// and FindItem looks up its list position by item data. The size cells are written here because
// UpdateRow does not touch them; the refresh is needed because another file means another key with
// its own state.
void CSoundLibraryPanel::SelectFile(size_t row)
{
    wxWindowUpdateLocker freeze(this);
    const long listRow = m_list->FindItem(-1, wxUIntPtr(row));
    for (auto* button : m_sizeButtons)
        button->SetActive(false);
    if (listRow != -1 && row < m_rows.size() && m_chosen[row] < m_rows[row].files.size()) {
        const auto& file = m_rows[row].files[m_chosen[row]];
        m_list->SetItem(listRow, 4, file.sizeDescription);
        m_list->SetItem(listRow, 5, SizeText(file.size));
        if (m_chosen[row] < m_sizeButtons.size())
            m_sizeButtons[m_chosen[row]]->SetActive(true);
    }
    m_statusTexts.clear();
    RefreshRows();
}

void CSoundLibraryPanel::OnSizeButton(wxCommandEvent& event)
{
    ChooseVariant(size_t(event.GetId() - kSizeButtonFirst), true);
}

// Rebuild empties the list and queries the library for each bank, so it is put off by a delay
// instead of running inside the text event.
void CSoundLibraryPanel::OnSearchText(wxCommandEvent&)
{
    m_delayedRebuild.Start(250);
}

// Escape clears the text and is consumed here; SetValue sends a text event, which leads to the
// rebuild. Other keys are skipped so that the control still gets them.
void CSoundLibraryPanel::OnSearchKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        m_search->SetValue(wxEmptyString);
        return;
    }
    event.Skip();
}

void CSoundLibraryPanel::OnSysColour(wxSysColourChangedEvent& event)
{
    SListColours& palette = GetListColours();
    if (palette.dark) {
        palette.dark = false;
        palette.Update();
    }
    // the palette may have changed: every row is set again
    m_shown.clear();
    RefreshRows();
    event.Skip();
}

// Takes both the real button events and the event ShowContextMenu builds from a menu choice. The
// save button has two meanings: with a selection it caches those rows, without one it caches all
// listed rows.
void CSoundLibraryPanel::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kMenuTransfer:
    case kTransferId:
        TransferSelected();
        break;
    case kMenuSubstitute:
    case kSubstituteId:
        SubstituteSelected();
        break;
    case kMenuCache:
        CacheSelected();
        break;
    case kMenuCacheAll:
        CacheAll();
        break;
    case kSaveId:
        if (m_list->GetSelectedItemCount() > 0)
            CacheSelected();
        else
            CacheAll();
        break;
    case kMenuCancelAll:
        CancelAll();
        break;
    default:
        break;
    }
}

// A menu asked for by keyboard brings wxDefaultPosition; it then opens at the first selected row,
// or not at all when none is selected.
void CSoundLibraryPanel::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint pos = event.GetPosition();
    if (pos == wxDefaultPosition) {
        const long first = m_list->GetFirstSelected();
        if (first == -1)
            return;
        wxRect rect;
        m_list->GetItemRect(first, rect);
        pos = m_list->ClientToScreen(rect.GetTopLeft());
    }
    ShowContextMenu(ScreenToClient(pos));
}

void CSoundLibraryPanel::ShowContextMenu(const wxPoint& pos)
{
    const std::vector<size_t> selected = SelectedRows();
    std::vector<SLibraryRowState> states;
    for (size_t row : selected) {
        const wxString key = KeyOf(row);
        if (key.empty())
            continue;
        SLibraryRowState s;
        s.cached = m_library && m_library->IsDownloaded(key);
        s.onInstrument = m_library && m_library->IsOnInstrument(key);
        states.push_back(s);
    }
    CPartitionCtrl* ctrl = m_host->GetPartitionCtrl();
    std::vector<SFileLocation> ctrlSelection;
    if (ctrl)
        ctrl->GetSelection(ctrlSelection);
    const SLibraryMenuState state =
        PlanLibraryMenu(states, m_host->IsInstrumentConnected(), ctrl != nullptr, ctrlSelection.size());
    // The substitution needs exactly one selected row, whatever its key.
    const bool substitute = state.substituteEnabled && selected.size() == 1;

    using Widgets::SMenuEntry;
    std::vector<SMenuEntry> entries;
    entries.push_back({kMenuCache, "Cache file for offline use", false, false, state.cacheEnabled});
    entries.push_back({kMenuTransfer, "Transfer to keyboard", false, false, state.transferEnabled});
    entries.push_back({kMenuSubstitute, "Substitute", false, false, substitute});
    entries.push_back(SMenuEntry::Separator());
    entries.push_back({kMenuCacheAll, "Cache all files for offline use"});
    entries.push_back({kMenuCancelAll, "Cancel all pending downloads"});
    if (selected.size() == 1) {
        const auto sizes = LibrarySizeMenu(m_rows[selected[0]]);
        if (!sizes.empty()) {
            std::vector<SMenuEntry> sub;
            for (size_t i = 0; i < sizes.size(); ++i)
                sub.push_back({kSizeMenuFirst + int(i), sizes[i]});
            entries.push_back(SMenuEntry::Separator());
            entries.push_back(SMenuEntry::SubMenu("Select Size", std::move(sub)));
        }
    }
    const int choice = Widgets::GetPopupMenu().Show(*this, entries, pos);
    // A size entry's id minus the first id is the file index: the third entry has
    // kLibrarySizeMenuFirst + 2 and gives 2. Other choices, apart from none, go to OnCommand by a
    // direct call and so need no binding of their own.
    if (choice >= kLibrarySizeMenuFirst && choice <= kLibrarySizeMenuLast) {
        ChooseVariant(size_t(choice - kLibrarySizeMenuFirst), false);
        return;
    }
    if (choice != Widgets::IPopupMenu::kNoChoice) {
        wxCommandEvent command(wxEVT_BUTTON, choice);
        OnCommand(command);
    }
}

void CSoundLibraryPanel::Message(const wxString& text, const wxString& title, long icon)
{
    Kivo::GetUserPrompt().MessageBox(text, title, wxOK | icon);
}

wxString CSoundLibraryPanel::ModelName() const
{
    const auto* product = Kivo::Product::GetCurrentProduct();
    return product ? product->GetName() : wxString();
}

// Checks everything before it starts anything: a selection, a partition control, a state other
// than 1, fitting targets and enough room. Only then does each row go either straight to the
// instrument, when it is cached, or as a request to the helper, to be finished by HandOverReady
// after the download.
void CSoundLibraryPanel::TransferSelected()
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty()) {
        Message(kLibrarySelectToTransfer, wxEmptyString, wxICON_INFORMATION);
        return;
    }
    CPartitionCtrl* ctrl = m_host->GetPartitionCtrl();
    if (!ctrl) {
        if (m_statusSink)
            m_statusSink->Dispatch(kLibraryNoInstrument, false);
        return;
    }
    if (ctrl->GetState() == 1) {
        Message(LibraryTransferBusyText(ModelName()), "Info", wxICON_INFORMATION);
        return;
    }
    std::vector<SFileLocation> occupied, slots;
    ctrl->GetSelection(occupied);
    ctrl->GetSelectedSlots(slots);
    const auto targets = PlanTransferTargets(occupied.size(), slots, selected.size());
    if (!targets) {
        Message(kLibraryMixedSlots, wxEmptyString, wxICON_INFORMATION);
        return;
    }
    const wxString partition = m_host->GetPartitionName();
    // The helper's queued size for this partition is added so that requests still waiting are
    // reckoned with. Negative sizes count as 0, since cast to unsigned they would become huge.
    // Rows of 30 and 50 with 20 queued need 100.
    uint64_t needed = 0;
    for (size_t row : selected)
        needed += uint64_t(std::max<int64_t>(0, SizeOf(row)));
    needed += uint64_t(std::max<int64_t>(0, m_transferHelper->GetQueuedSize(partition)));
    const wxString space = CheckTransferSpace(ctrl->GetAvailableBytes(), needed);
    if (!space.empty()) {
        Message(space, wxEmptyString, wxICON_INFORMATION);
        return;
    }
    // t advances only for rows that are acted on, so targets are used without gaps: with three
    // rows and the second skipped, the first and third get targets 0 and 1. A failed transfer
    // counts too, so t == 0 means that nothing was attempted.
    size_t t = 0;
    for (size_t row : selected) {
        const wxString key = KeyOf(row);
        if (key.empty() || !m_library)
            continue;
        const auto step = PlanTransferStep(m_library->IsOnInstrument(key), m_library->IsDownloaded(key));
        if (step == ELibraryTransferStep::kSkip)
            continue;
        SFileLocation target = (*targets)[t];
        if (step == ELibraryTransferStep::kTransferCached) {
            if (!m_library->TransferToInstrument(key, target))
                Message(kLibraryTransferError, "Transfer error", wxICON_ERROR);
        } else {
            Kivo::FileManager::Util::STransferItem request;
            request.m_url = key;
            request.m_replace = false;
            request.m_location = target;
            request.m_partitionName = partition;
            request.m_size = SizeOf(row);
            // The request is queued before the download is asked for, so it is in place whenever
            // the file arrives.
            m_transferHelper->EnqueueTransfer(request);
            m_transferHelper->Add(key, 1);
        }
        ++t;
    }
    if (t == 0)
        Message(kLibraryAllOnInstrument, kLibraryAllOnInstrument, wxICON_INFORMATION);
    RefreshRows();
}

// Needs exactly one library row and one entry selected in the partition control, and refuses in
// states 1 and 2, where a transfer refuses in state 1 alone. A cached file replaces at once;
// otherwise the request carries m_replace, which leads HandOverReady to ReplaceOnInstrument.
void CSoundLibraryPanel::SubstituteSelected()
{
    CPartitionCtrl* ctrl = m_host->GetPartitionCtrl();
    if (!ctrl)
        return;
    const std::vector<size_t> selected = SelectedRows();
    std::vector<SFileLocation> occupied;
    ctrl->GetSelection(occupied);
    if (selected.size() != 1 || occupied.size() != 1) {
        Message(LibrarySubstituteSelectText(ModelName()), "Error", wxICON_INFORMATION);
        return;
    }
    if (ctrl->GetState() == 1 || ctrl->GetState() == 2) {
        Message(LibrarySubstituteBusyText(ModelName()), "Info", wxICON_INFORMATION);
        return;
    }
    const wxString key = KeyOf(selected[0]);
    if (key.empty() || !m_library)
        return;
    if (m_library->IsDownloaded(key)) {
        m_library->ReplaceOnInstrument(occupied[0], key);
    } else {
        Kivo::FileManager::Util::STransferItem request;
        request.m_url = key;
        request.m_replace = true;
        request.m_location = occupied[0];
        request.m_size = 0;
        m_transferHelper->EnqueueTransfer(request);
        m_transferHelper->Add(key, 1);
    }
    RefreshRows();
}

// Works on m_rows, hence on what the search leaves in the list, not on the whole library. Unlike
// CacheSelected it stays silent when there is nothing to fetch.
void CSoundLibraryPanel::CacheAll()
{
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const wxString key = KeyOf(row);
        if (!key.empty() && m_library && !m_library->IsDownloaded(key))
            m_transferHelper->Add(key, 0);
    }
    RefreshRows();
}

void CSoundLibraryPanel::CacheSelected()
{
    int started = 0;
    for (size_t row : SelectedRows()) {
        const wxString key = KeyOf(row);
        if (!key.empty() && m_library && !m_library->IsDownloaded(key)) {
            m_transferHelper->Add(key, 0);
            ++started;
        }
    }
    if (started == 0)
        Message(kLibraryAllCached, kLibraryAllCached, wxICON_INFORMATION);
    RefreshRows();
}

// Cancels the downloads and also drops the helper's queue, so that no request stays waiting for a
// file that will not come.
void CSoundLibraryPanel::CancelAll()
{
    if (m_library)
        m_library->CancelDownloads();
    m_transferHelper->ClearQueue();
    RefreshRows();
}

// Returns false without a message when the file is not cached; a refused transfer shows the file
// name and the library's refusal text in an error box.
bool CSoundLibraryPanel::SendToInstrument(const wxString& url, const SFileLocation& location)
{
    if (!m_library || !m_library->IsDownloaded(url))
        return false;
    SFileLocation target = location;
    wxString refusal;
    if (m_library->TransferToInstrument(url, target, &refusal))
        return true;
    Message(LibraryRestoreErrorText(wxFileName(m_library->GetDataPath(url)).GetFullName(), refusal), "Restore error",
            wxICON_ERROR);
    return false;
}

// Completes what TransferSelected and SubstituteSelected left to a download. m_replace picks the
// route: replace what is at the location, or send the file there. TakeReady may yield several
// requests or none; the rows are refreshed either way.
void CSoundLibraryPanel::HandOverReady()
{
    for (const auto& request : m_transferHelper->TakeReady()) {
        if (request.m_replace) {
            if (m_library)
                m_library->ReplaceOnInstrument(request.m_location, request.m_url);
        } else {
            SendToInstrument(request.m_url, request.m_location);
        }
    }
    RefreshRows();
}

// The callback does no work itself: wxQueueEvent may be called from any thread, takes ownership of
// the event and lets the handler run later on the GUI thread.
void CSoundLibraryPanel::OnLibraryUpdated()
{
    auto* event = new wxThreadEvent(EVT_LIBRARY_UPDATED, GetId());
    event->SetEventObject(this);
    wxQueueEvent(this, event);
}

// A failed download has nothing to hand over, so no event is queued. The url is not passed on,
// because HandOverReady asks the helper what is ready.
void CSoundLibraryPanel::OnFileDownloaded(const wxString&, bool failed)
{
    if (failed)
        return;
    auto* event = new wxThreadEvent(EVT_FILE_READY, GetId());
    event->SetEventObject(this);
    wxQueueEvent(this, event);
}

void CSoundLibraryPanel::OnFileReady(wxThreadEvent&)
{
    HandOverReady();
}

void CSoundLibraryPanel::OnLibraryUpdatedEvent(wxThreadEvent&)
{
    SyncWithHost();
}

}  // namespace Kivo::FileManager::View
