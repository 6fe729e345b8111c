/*
 * Puts a CFileListModel on screen as a wxListView that asks for each cell and row attribute while
 * painting. Changes go to the model first and then to the window; because rows move, the selection
 * is carried across by file location, not by row number. Keys, menu commands and activation only
 * post command events, leaving the work to their handlers. Drags start in BeginDrag, and drops
 * arrive through CLibrarianDropTarget, are turned into a location by DropLocation and end at the
 * owner.
 */
#include "kivo/filemanager/view/ui/FileListCtrl.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/view/DisplayScale.h"
#include "kivo/filemanager/view/logic/DropRules.h"
#include "kivo/filemanager/view/ui/ListColours.h"
#include "widgets/PopupMenu.h"

namespace Kivo::FileManager::View {

wxDEFINE_EVENT(EVT_FILE_LIST_SELECT_IN_INSTRUMENT, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_DESELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_REFRESH, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_DELETE, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_DELETE_FROM_QUEUE, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_UPLOAD, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_UPLOAD_TO_BUNDLE, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_DOWNLOAD, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_RESTORE, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_SUBSTITUTE, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_RELINK, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_RELINK_ENTRY, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_RENAME, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_DUPLICATE, wxCommandEvent);
// The control posts these two to itself when rows can span several locations. They fold a burst of
// selection changes into one step, after which the plain selected or deselected event goes out.
wxDEFINE_EVENT(EVT_FILE_LIST_SELECTED_DEFERRED, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_DESELECTED_DEFERRED, wxCommandEvent);
wxDEFINE_EVENT(EVT_FILE_LIST_SELECTION_CHANGED, wxCommandEvent);

// Focus and selection changes share OnItemSelected, which tells them apart by event type. The
// second menu range covers 100 ids, from kMenuRelinkEntryFirst to that value plus 99.
wxBEGIN_EVENT_TABLE(CFileListCtrl, wxListView)
    EVT_LIST_COL_CLICK(wxID_ANY, CFileListCtrl::OnColClick)
    EVT_LIST_BEGIN_DRAG(wxID_ANY, CFileListCtrl::OnBeginDrag)
    EVT_LIST_COL_BEGIN_DRAG(wxID_ANY, CFileListCtrl::OnColBeginDrag)
    EVT_LIST_ITEM_FOCUSED(wxID_ANY, CFileListCtrl::OnItemSelected)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, CFileListCtrl::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, CFileListCtrl::OnItemDeselected)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, CFileListCtrl::OnItemActivated)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_SELECTED_DEFERRED, CFileListCtrl::OnSelectedDeferred)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_DESELECTED_DEFERRED, CFileListCtrl::OnDeselectedDeferred)
    EVT_MENU_RANGE(kMenuUpload, kMenuRestore, CFileListCtrl::OnMenu)
    EVT_MENU_RANGE(kMenuRelinkEntryFirst, kMenuRelinkEntryFirst + 99, CFileListCtrl::OnMenu)
    EVT_CONTEXT_MENU(CFileListCtrl::OnContextMenu)
    EVT_CHAR(CFileListCtrl::OnChar)
    EVT_ERASE_BACKGROUND(CFileListCtrl::OnEraseBackground)
    EVT_SYS_COLOUR_CHANGED(CFileListCtrl::OnSysColourChanged)
wxEND_EVENT_TABLE()

namespace {

int Scaled(int value)
{
    int out = 0;
    return ScaleByDPI(out, value);
}

wxDragResult ToDrag(EDropResult r)
{
    switch (r) {
    case EDropResult::kNone: return wxDragNone;
    case EDropResult::kCopy: return wxDragCopy;
    case EDropResult::kMove: return wxDragMove;
    // Leaves the switch and ends as wxDragNone, so a kDefault result refuses the drop just as
    // kNone does.
    case EDropResult::kDefault: break;
    }
    return wxDragNone;
}

// DoDragDrop returns only when the drag has ended, which lets BeginDrag treat the call as the
// whole lifetime of the drag. The flag allows a move in addition to a copy.
wxDragResult RunToolkitDrag(CFileListCtrl& list, IDListDataObject& data)
{
    CDropSource source(&list, data);
    return source.DoDragDrop(wxDrag_AllowMove);
}

}  // namespace

CFileListCtrl::CFileListCtrl(IFileListCtrl* owner, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxListView(parent, id, pos, size, style, wxDefaultValidator, wxS("listCtrl")),
      m_owner(owner),
      m_model(owner),
      m_style(style),
      m_runDrag(&RunToolkitDrag)
{
    ApplyColours();
    // SetDropTarget passes ownership to the window, so m_dropTarget is a plain pointer that the
    // destructor leaves alone.
    m_dropTarget = new CLibrarianDropTarget(this);
    SetDropTarget(m_dropTarget);
    m_loadTimer = Kivo::GetClock().CreateTimer([this] { OnTimer(); });
    // In the generic list control the mouse events go to an inner window that draws the rows, so
    // handlers bound to the control itself would not see them.
    if (wxWindow* rows = GetRowWindow()) {
        rows->Bind(wxEVT_LEFT_DOWN, &CFileListCtrl::OnMouse, this);
        rows->Bind(wxEVT_LEFT_UP, &CFileListCtrl::OnMouse, this);
        rows->Bind(wxEVT_MOTION, &CFileListCtrl::OnMouse, this);
        rows->Bind(wxEVT_RIGHT_DOWN, &CFileListCtrl::OnRightDown, this);
        rows->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFileListCtrl::OnCaptureLost, this);
    }
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFileListCtrl::OnCaptureLost, this);
}

CFileListCtrl::~CFileListCtrl()
{
    // The timer's callback captures this, so the timer goes before the rest of the object is taken
    // apart.
    m_loadTimer.reset();
    // A refused drag may still hold the mouse, and wxWidgets requires a window to give up its
    // capture before it is destroyed.
    if (m_refusalShown) {
        wxWindow* rows = GetRowWindow();
        if (rows && rows->HasCapture())
            rows->ReleaseMouse();
    }
}

// Finds the inner row window among the children by address. The comparison uses void pointers
// because the public wxWidgets headers only forward-declare the type of m_mainWin. The result is
// null when no child matches, and callers have to allow for that.
wxWindow* CFileListCtrl::GetRowWindow() const
{
    for (wxWindow* child : GetChildren())
        if (static_cast<const void*>(child) == static_cast<const void*>(m_mainWin))
            return child;
    return nullptr;
}

// The attributes hold copies of the palette's colours and of the list's font, so this has to run
// again whenever either source changes.
void CFileListCtrl::ApplyColours()
{
    const SListColours& palette = GetListColours();
    m_attrQueued.SetTextColour(palette.colours[0]);
    wxFont bold = GetFont();
    bold.SetNumericWeight(700);
    m_attrQueued.SetFont(bold);
    m_attrNotQueued.SetTextColour(palette.colours[5]);
    m_attrError.SetBackgroundColour(palette.colours[9]);
    m_attrDependencies.SetBackgroundColour(palette.colours[10]);
    m_attrMarked.SetBackgroundColour(palette.colours[8]);
    m_attrDisabled.SetBackgroundColour(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour());
}

void CFileListCtrl::OnSysColourChanged(wxSysColourChangedEvent& event)
{
    // The palette follows the system colours (its window colour among them).
    SListColours& palette = GetListColours();
    palette.dark = false;
    // The order matters: ApplyColours copies from the palette, so the palette is updated first,
    // and the repaint comes last, once attributes and cell cache are both renewed.
    palette.Update();
    ApplyColours();
    m_model.ClearCellCache();
    Refresh();
    event.Skip();
}

void CFileListCtrl::SetColumns(const wxArrayString& titles)
{
    m_titles = titles;
    const int count = int(titles.size());
    // Columns known to the model take its scaled width. Columns beyond kColumns each get an equal
    // share of the client width, so with 8 titles and 800 pixels such a column is 100 wide.
    const auto widthOf = [&](int c) {
        if (c < CFileListModel::kColumns)
            return Scaled(m_model.GetColumnWidth(c));
        return count > 0 ? GetClientSize().x / count : 0;
    };
    const auto alignOf = [](int c) {
        if (c == 1 || c == 6)
            return wxLIST_FORMAT_RIGHT;
        return c == 4 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT;
    };
    // With an unchanged column count the columns are edited in place, which is what lets widths
    // set by the user last across refreshes. A different count rebuilds them all with computed
    // widths.
    if (GetColumnCount() == count) {
        for (int c = 0; c < count; ++c) {
            wxListItem item;
            item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
            item.SetText(m_model.GetHeaderText(titles[size_t(c)], c));
            item.SetAlign(alignOf(c));
            SetColumn(c, item);
            const int computed = widthOf(c);
            // A width of 0 means hidden. With current 120 and computed 80 the 120 stays; with
            // current 0 and computed 80 the column reappears at 80; with current 120 and computed
            // 0 it is hidden.
            const int current = GetColumnWidth(c);
            // A user's width survives; hiding and showing still apply.
            if (!(current != 0 && computed != 0))
                SetColumnWidth(c, computed);
        }
        return;
    }
    DeleteAllColumns();
    for (int c = 0; c < count; ++c)
        InsertColumn(c, m_model.GetHeaderText(titles[size_t(c)], c), alignOf(c), widthOf(c));
}

// Builds each header from the plain title kept in m_titles rather than from the text on screen, so
// an old sort mark cannot pile up under a new one. Headers that already match are not touched, and
// nothing is repainted if none changed.
void CFileListCtrl::UpdateSortMarks()
{
    bool changed = false;
    for (int c = 0; c < GetColumnCount() && size_t(c) < m_titles.size(); ++c) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        GetColumn(c, item);
        const wxString text = m_model.GetHeaderText(m_titles[size_t(c)], c);
        if (item.GetText() == text)
            continue;
        item.SetText(text);
        SetColumn(c, item);
        changed = true;
    }
    if (changed)
        Refresh();
}

// Rows come out in ascending order, so front() is the topmost selected row; BuildMenu relies on
// that.
std::vector<size_t> CFileListCtrl::SelectedRows() const
{
    std::vector<size_t> rows;
    for (long i = GetFirstSelected(); i >= 0; i = GetNextSelected(i))
        rows.push_back(size_t(i));
    return rows;
}

void CFileListCtrl::SetSelectedQuietly(const std::vector<long>& rows, bool selected)
{
    if (rows.empty())
        return;
    // While the handler is disabled, the list's own selection handlers do not run. The last row is
    // changed after it is enabled again, so a batch is handled once: for rows 0 to 4, rows 0 to 3
    // change quietly and row 4 is reported. The early return above also protects rows.back() from
    // an empty vector.
    SetEvtHandlerEnabled(false);
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        Select(rows[i], selected);
    SetEvtHandlerEnabled(true);
    Select(rows.back(), selected);
}

void CFileListCtrl::SetFiles(const wxArrayString& titles, const CFileMap& files, bool organize, bool filtered)
{
    Freeze();
    const bool fillEmpty = organize && !filtered;
    // The top row and the selected locations must be read before the model changes, because
    // afterwards the window's row numbers refer to other files.
    m_topRow = GetTopItem();
    std::vector<SFileLocation> remembered;
    if (m_keepSelection)
        GetSelectedLocations(remembered);
    // Horizontal rules are drawn only where empty slots are shown, in an unfiltered organize view.
    // Starting from m_style, the style given at construction, makes them disappear again
    // afterwards.
    const long style = fillEmpty ? (m_style | wxLC_HRULES) : m_style;
    if (style != GetWindowStyleFlag())
        SetWindowStyleFlag(style);
    SetColumns(titles);
    m_model.SetFiles(files, organize, filtered);
    // The window learns the new count only after the model holds the new rows, so it does not ask
    // for a row the model lacks.
    SetItemCount(long(m_model.GetRowCount()));
    UpdateSortMarks();
    Refresh(false);
    if (!remembered.empty()) {
        DeselectAll();
        SelectLocations(remembered);
    } else if (GetItemCount() > 0) {
        // EnsureVisible scrolls no further than it must, so going to the last row first makes the
        // old top row land at the top again. With 100 rows, 20 visible and a top row of 30, the
        // view jumps to 80 to 99 and then back up to start at 30. The min covers a list that has
        // become shorter.
        EnsureVisible(GetItemCount() - 1);
        EnsureVisible(std::min<long>(m_topRow, GetItemCount() - 1));
    }
    // When the owner shows everything and the bank column is not hidden, the first column is
    // fitted to its content or header, but never below 105 scaled units.
    if (m_owner && m_owner->IsShowingAll() && !m_model.GetOptions().hideBank && GetColumnCount() > 0) {
        SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
        if (GetColumnWidth(0) < Scaled(105))
            SetColumnWidth(0, Scaled(105));
    }
    Thaw();
}

void CFileListCtrl::UpdateFile(const CFile& file)
{
    // A negative row means the file has no row in the current view, and nothing needs repainting.
    const int32_t row = m_model.UpdateFile(file);
    if (row >= 0)
        RefreshRow(row);
}

void CFileListCtrl::SetDownloadQueueMode(bool on)
{
    // Read before the model's call so that the test below uses the earlier organize state. The
    // model's call stands first in the condition and therefore runs every time; only the second
    // test can be skipped.
    const bool wasOrganize = m_model.IsOrganize();
    if (m_model.SetDownloadQueueMode(on) || (on && !wasOrganize))
        Refresh(false);
}

void CFileListCtrl::SortByStatus()
{
    m_model.GetRowModel().SetSort(CRowModel::kStatus, false);
    Sort(CRowModel::kStatus);
}

// Reordering the model leaves the window's selection on the same row numbers, which now show other
// files. The locations are therefore saved first, the stale selection is cleared, and the files
// are selected again at their new rows.
void CFileListCtrl::Sort(int32_t column)
{
    std::vector<SFileLocation> remembered;
    GetSelectedLocations(remembered);
    m_model.ClickColumn(column);
    UpdateSortMarks();
    Refresh(false);
    DeselectAll();
    SelectLocations(remembered);
}

bool CFileListCtrl::Enable(bool enable)
{
    // The model's answer tells whether a sort is due with this change of state. If so, the
    // selection is saved before the sort and restored after it; without m_keepSelection nothing is
    // saved and the list ends with no selection.
    const bool sortNow = m_model.SetEnabled(enable);
    const bool result = wxListView::Enable(enable);
    if (sortNow) {
        Freeze();
        std::vector<SFileLocation> remembered;
        if (m_keepSelection)
            GetSelectedLocations(remembered);
        m_model.Sort();
        Refresh(false);
        DeselectAll();
        SelectLocations(remembered);
        Thaw();
    }
    Refresh(false);
    return result;
}

// Appends to out without clearing it, as GetSelectedRowLocations does too. The two differ only in
// the flag they pass to the model.
void CFileListCtrl::GetSelectedLocations(std::vector<SFileLocation>& out) const
{
    const auto locations = m_model.GetLocations(SelectedRows(), true);
    out.insert(out.end(), locations.begin(), locations.end());
}

void CFileListCtrl::GetSelectedRowLocations(std::vector<SFileLocation>& out) const
{
    const auto locations = m_model.GetLocations(SelectedRows(), false);
    out.insert(out.end(), locations.begin(), locations.end());
}

uint64_t CFileListCtrl::GetSelectedSize() const { return m_model.GetSelectedSize(SelectedRows()); }

void CFileListCtrl::SelectLocations(const std::vector<SFileLocation>& locations)
{
    std::vector<long> rows;
    for (const SFileLocation& l : locations) {
        // Locations without a row are skipped, so files that have gone since the selection was
        // saved simply drop out of it.
        const int32_t row = m_model.FindRow(l.m_bank, l.m_location);
        // The model may hold rows the window has not been told of yet.
        if (row >= 0 && row < GetItemCount())
            rows.push_back(row);
    }
    for (long r : rows) {
        Select(r, true);
        Focus(r);
    }
    if (rows.empty())
        return;
    // Scrolls in order of rising importance: the remembered top row, then the first requested
    // location, then the last. If they do not all fit in the window, the last one wins.
    if (m_topRow >= 0 && m_topRow < GetItemCount())
        EnsureVisible(m_topRow);
    EnsureVisible(rows.front());
    EnsureVisible(rows.back());
}

void CFileListCtrl::SelectAll()
{
    std::vector<long> rows;
    for (long i = 0; i < GetItemCount(); ++i)
        rows.push_back(i);
    SetSelectedQuietly(rows, true);
}

void CFileListCtrl::DeselectAll()
{
    std::vector<long> rows;
    for (long i = GetFirstSelected(); i >= 0; i = GetNextSelected(i))
        rows.push_back(i);
    SetSelectedQuietly(rows, false);
}

// Unlike SelectAll and DeselectAll, this changes the rows with the handler enabled, so the
// selection handlers run as it goes along.
void CFileListCtrl::InvertSelection()
{
    for (long i = 0; i < GetItemCount(); ++i)
        Select(i, !IsSelected(i));
}

// Sets item to null on a miss as well as returning false, so callers can test the result and then
// use the item in the same expression.
bool CFileListCtrl::FindRow(const SFileLocation& location, CItem*& item) const
{
    const int32_t row = m_model.FindRow(location.m_bank, location.m_location);
    item = row >= 0 ? m_model.GetRow(size_t(row)) : nullptr;
    return item != nullptr;
}

bool CFileListCtrl::IsSpanHead(const SFileLocation& location) const
{
    CItem* item = nullptr;
    return FindRow(location, item) && item->m_isSpanHead;
}

bool CFileListCtrl::IsSpanContinuation(const SFileLocation& location) const
{
    CItem* item = nullptr;
    return FindRow(location, item) && item->m_isContinuation;
}

void CFileListCtrl::RefreshRow(long row)
{
    wxRect rect;
    if (GetItemRect(row, rect))
        RefreshRect(rect, false);
}

// Repaints one rectangle from the top left of the first row to the bottom right of the last, so
// first must not lie below last.
void CFileListCtrl::RefreshRows(long first, long last)
{
    wxRect top;
    wxRect bottom;
    if (GetItemRect(first, top) && GetItemRect(last, bottom))
        RefreshRect(wxRect(top.GetTopLeft(), bottom.GetBottomRight()), false);
}

wxString CFileListCtrl::OnGetItemText(long item, long column) const
{
    // The toolkit's callback is const while the model's GetCellText is not, hence the cast. This
    // runs for each visible cell during painting and should stay cheap.
    return const_cast<CFileListModel&>(m_model).GetCellText(size_t(item), int32_t(column));
}

wxItemAttr* CFileListCtrl::OnGetItemAttr(long item) const
{
    const wxItemAttr* chosen = &m_attrNormal;
    switch (const_cast<CFileListModel&>(m_model).GetAttribute(size_t(item))) {
    case ERowAttr::kDisabled: chosen = &m_attrDisabled; break;
    case ERowAttr::kMarked: chosen = &m_attrMarked; break;
    case ERowAttr::kError: chosen = &m_attrError; break;
    case ERowAttr::kDependencies: chosen = &m_attrDependencies; break;
    case ERowAttr::kQueued: chosen = &m_attrQueued; break;
    case ERowAttr::kNotQueued: chosen = &m_attrNotQueued; break;
    case ERowAttr::kNormal: break;
    }
    // The toolkit wants a non-const pointer, so it gets one to a copy and cannot alter the shared
    // attributes. The copy is overwritten by the next call, so the pointer must not be kept.
    m_attrCurrent = *chosen;
    return &m_attrCurrent;
}

void CFileListCtrl::OnEraseBackground(wxEraseEvent& event)
{
    // The toolkit's own erase; the rows repaint themselves without flicker.
    event.Skip();
}

// Queues the event, so its handler runs after the current one has returned and may rebuild the
// list or open a dialog. QueueEvent takes ownership of the heap object.
void CFileListCtrl::Post(const wxEventType& type, int value)
{
    auto* event = new wxCommandEvent(type, value);
    event->SetInt(value);
    event->SetEventObject(this);
    GetEventHandler()->QueueEvent(event);
}

// Runs the handlers before returning, in contrast to Post, so the caller must expect the list to
// have changed afterwards.
void CFileListCtrl::Send(const wxEventType& type, int value)
{
    wxCommandEvent event(type, value);
    event.SetInt(value);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

// Selection and keys --------------------------------------------------------------------

void CFileListCtrl::OnItemSelected(wxListEvent& event)
{
    const int row = int(event.GetIndex());
    // Shrinking the rows can report the focus of a row that is gone.
    if (event.GetEventType() == wxEVT_LIST_ITEM_FOCUSED && (row < 0 || row >= GetItemCount() || !IsSelected(row)))
        return;
    if (m_model.SpansLocations()) {
        // One waiting event is enough, because OnSelectedDeferred reads the whole selection
        // afresh. The event carries the row that began the burst; rows selected later while it
        // waits post nothing.
        if (!m_selectPending) {
            m_selectPending = true;
            Post(EVT_FILE_LIST_SELECTED_DEFERRED, row);
        }
        return;
    }
    Send(EVT_FILE_LIST_SELECTED, row);
}

void CFileListCtrl::OnItemDeselected(wxListEvent& event)
{
    const int row = int(event.GetIndex());
    // Folds a burst in the same way as selection does, with a flag of its own so that a waiting
    // selection event does not swallow a deselection.
    if (m_model.SpansLocations()) {
        if (!m_deselectPending) {
            m_deselectPending = true;
            Post(EVT_FILE_LIST_DESELECTED_DEFERRED, row);
        }
        return;
    }
    Send(EVT_FILE_LIST_DESELECTED, row);
}

void CFileListCtrl::OnSelectedDeferred(wxCommandEvent& event)
{
    // Cleared first, so that a selection made from here on can post a new event.
    m_selectPending = false;
    // Selecting the missing rows of a span would otherwise re-enter OnItemSelected and post this
    // same event again. The handler has to be enabled once more before the final Send, or the
    // list's own handlers would miss it.
    SetEvtHandlerEnabled(false);
    const std::vector<size_t> added = m_model.CompleteSpanSelection(SelectedRows());
    for (size_t r : added) {
        Select(long(r), true);
        Focus(long(r));
    }
    if (!added.empty()) {
        // Returns to the old top row before showing the lowest and then the highest added row,
        // which keeps the view from moving further than the completed span needs.
        EnsureVisible(std::min<long>(m_topRow, GetItemCount() - 1));
        EnsureVisible(long(*std::min_element(added.begin(), added.end())));
        EnsureVisible(long(*std::max_element(added.begin(), added.end())));
    }
    SetEvtHandlerEnabled(true);
    Send(EVT_FILE_LIST_SELECTED, event.GetInt());
}

void CFileListCtrl::OnDeselectedDeferred(wxCommandEvent& event)
{
    m_deselectPending = false;
    Send(EVT_FILE_LIST_DESELECTED, event.GetInt());
}

void CFileListCtrl::OnItemActivated(wxListEvent& event)
{
    if (m_model.GetView().Flag(SViewSettings::kSelectInInstrument))
        Post(EVT_FILE_LIST_SELECT_IN_INSTRUMENT, int(event.GetIndex()));
}

void CFileListCtrl::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_BACK || key == WXK_DELETE) {
        // In queue mode the keys remove entries from the queue and the canDelete option is not
        // consulted; elsewhere it must be set. The key is consumed even when nothing may be
        // deleted.
        if (IsDownloadQueueMode()) {
            if (CanDeleteSelection())
                Post(EVT_FILE_LIST_DELETE_FROM_QUEUE, 0);
        } else if (m_model.GetOptions().canDelete && CanDeleteSelection()) {
            Post(EVT_FILE_LIST_DELETE, 0);
        }
        return;
    }
    if (key == WXK_ESCAPE) {
        DeselectAll();
        // Posted even if nothing was selected, when DeselectAll itself causes no event. Skipping
        // the key lets it travel on to other handlers.
        Post(EVT_FILE_LIST_DESELECTED, 0);
        event.Skip();
        return;
    }
    if (key == WXK_F5) {
        Post(EVT_FILE_LIST_REFRESH, 0);
        return;
    }
    // Only a plain arrow key triggers a load; with Ctrl, Shift or Alt it just moves or extends the
    // selection. The target is worked out from the state before the move, since the toolkit moves
    // the focus only after the Skip below.
    if ((key == WXK_UP || key == WXK_DOWN) && m_loadMode &&
        m_model.GetView().Flag(SViewSettings::kSelectInInstrument) && !event.ControlDown() && !event.ShiftDown() &&
        !event.AltDown()) {
        const int32_t target = CFileListModel::NextLoadRow(SelectedRows(), int32_t(GetFocusedItem()), key == WXK_DOWN,
                                                           size_t(GetItemCount()));
        if (target >= 0) {
            m_pendingLoadRow = target;
            if (m_loadTimer)
                m_loadTimer->StartOnce(kLoadDelayMs);
            else
                OnTimer();
        }
    }
    event.Skip();
}

void CFileListCtrl::OnTimer()
{
    m_pendingLoadRow = kNoPendingRow;
    // The list may have been disabled or the setting switched off during the delay, so both are
    // checked again. The event carries -1 instead of a row, and being queued it is handled after
    // the arrow key has moved the selection, even when no timer exists.
    if (IsEnabled() && m_model.GetView().Flag(SViewSettings::kSelectInInstrument))
        Post(EVT_FILE_LIST_SELECT_IN_INSTRUMENT, -1);
}

// Columns ---------------------------------------------------------------------------------

void CFileListCtrl::OnColClick(wxListEvent& event)
{
    // The toolkit reports a negative column for a click on the header beyond the last column.
    if (event.GetColumn() >= 0)
        Sort(event.GetColumn());
}

void CFileListCtrl::OnColBeginDrag(wxListEvent& event)
{
    if (m_model.IsResizeVetoed(event.GetColumn()))
        event.Veto();
    else
        event.Skip();
}

// Menu ------------------------------------------------------------------------------------

std::vector<SMenuItem> CFileListCtrl::BuildMenu()
{
    SContextMenuInput input;
    wxString partitionName;
    if (m_owner)
        m_owner->GetPartitionName(partitionName);
    const auto& descriptor = Kivo::FileManager::Util::ModelPartitionNamed(partitionName);
    input.relinkPlural = descriptor.GetContentNounPlural();
    input.relinkNoun = descriptor.GetItemNoun();
    input.dependencies = &descriptor.GetDependencyInfo();
    const std::vector<size_t> selected = SelectedRows();
    // Looks up dependency texts on demand for the topmost selected row. It yields no text when
    // nothing is selected or the position is out of range; without a command object or a valid
    // partition, the name passed on is empty.
    input.dependencyText = [this, selected](int32_t position) -> std::optional<wxString> {
        const CItem* item = selected.empty() ? nullptr : m_model.GetRow(selected.front());
        ICommandEx* command = m_owner ? m_owner->GetCommandEx() : nullptr;
        if (item == nullptr || position < 0 || size_t(position) >= item->GetDependencies().size())
            return std::nullopt;
        const auto& spec = item->GetDependencies()[size_t(position)];
        const Kivo::FileManager::Util::CCommandRef ref(command);
        const wxString name = command && ref.IsValidPartition(spec.m_partition)
                                  ? command->GetPartitionConst(spec.m_partition).GetName()
                                  : wxString();
        const wxString noun = Kivo::FileManager::Util::ModelPartitionNamed(name).GetItemNoun();
        return Kivo::FileManager::Util::CDependency(command, &spec, name, noun).GetText();
    };
    return BuildContextMenu(m_model, m_owner, selected, input);
}

namespace {

// Converts submenus by calling itself, so nesting may be of any depth. Only plain entries take
// over an id and an enabled state.
std::vector<Widgets::SMenuEntry> ToEntries(const std::vector<SMenuItem>& items)
{
    std::vector<Widgets::SMenuEntry> entries;
    for (const SMenuItem& item : items) {
        if (item.separator)
            entries.push_back(Widgets::SMenuEntry::Separator());
        else if (item.isSubMenu)
            entries.push_back(Widgets::SMenuEntry::SubMenu(item.label, ToEntries(item.sub)));
        else {
            Widgets::SMenuEntry e;
            e.m_id = item.id;
            e.m_text = item.label;
            e.m_enabled = item.enabled;
            entries.push_back(e);
        }
    }
    return entries;
}

}  // namespace

void CFileListCtrl::ShowContextMenu(const wxPoint& pos)
{
    const std::vector<Widgets::SMenuEntry> entries = ToEntries(BuildMenu());
    if (entries.empty())
        return;
    // The chosen id comes back as the return value, and the command runs only after the menu has
    // closed.
    const int id = Widgets::GetPopupMenu().Show(*this, entries, pos);
    if (id != Widgets::IPopupMenu::kNoChoice)
        RunMenuCommand(id);
}

void CFileListCtrl::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint pos = event.GetPosition();
    // A menu opened from the keyboard has no position, so it appears at the first selected row, or
    // not at all without a selection. Mouse positions arrive in screen coordinates and are
    // converted, whereas the row's rectangle is already in client coordinates.
    if (pos == wxDefaultPosition) {
        const long first = GetFirstSelected();
        if (first < 0)
            return;
        wxRect rect;
        GetItemRect(first, rect);
        pos = rect.GetTopLeft();
    } else {
        pos = ScreenToClient(pos);
    }
    ShowContextMenu(pos);
}

void CFileListCtrl::OnRightDown(wxMouseEvent& event)
{
    // On a row the toolkit goes on to handle the click as usual. On empty space the selection is
    // cleared and the menu shown directly, and the click is not passed on.
    if (HitRow(event.GetPosition()) >= 0) {
        event.Skip();
        return;
    }
    DeselectAll();
    ShowContextMenu(event.GetPosition());
}

void CFileListCtrl::RunMenuCommand(int id)
{
    // Must come before the switch, and the fixed command ids must stay below
    // kMenuRelinkEntryFirst. The event carries the entry's position: id kMenuRelinkEntryFirst plus
    // 3 posts 3.
    if (id >= kMenuRelinkEntryFirst) {
        Post(EVT_FILE_LIST_RELINK_ENTRY, id - kMenuRelinkEntryFirst);
        return;
    }
    switch (id) {
    case kMenuUpload: Post(EVT_FILE_LIST_UPLOAD, 0); break;
    case kMenuDelete:
        if (CanDeleteSelection())
            Post(EVT_FILE_LIST_DELETE, 0);
        break;
    case kMenuRename: Post(EVT_FILE_LIST_RENAME, 0); break;
    case kMenuDownload: Post(EVT_FILE_LIST_DOWNLOAD, 0); break;
    case kMenuSelectInInstrument:
        if (m_model.GetView().Flag(SViewSettings::kSelectInInstrument))
            Post(EVT_FILE_LIST_SELECT_IN_INSTRUMENT, -1);
        break;
    case kMenuDeleteFromQueue:
        if (CanDeleteSelection())
            Post(EVT_FILE_LIST_DELETE_FROM_QUEUE, 0);
        break;
    case kMenuSubstitute: Post(EVT_FILE_LIST_SUBSTITUTE, 0); break;
    case kMenuRelink: Post(EVT_FILE_LIST_RELINK, 0); break;
    case kMenuUploadToBundle: Post(EVT_FILE_LIST_UPLOAD_TO_BUNDLE, 0); break;
    case kMenuDuplicate: Post(EVT_FILE_LIST_DUPLICATE, 0); break;
    case kMenuRestore: Post(EVT_FILE_LIST_RESTORE, 0); break;
    default: break;
    }
}

// Drag source ------------------------------------------------------------------------------

void CFileListCtrl::Refuse(const wxString& text)
{
    m_refusalShown = true;
    if (wxWindow* rows = GetRowWindow()) {
        // With the mouse captured, the row window receives the button's release even outside its
        // bounds, and OnMouse can then end the refusal. The check avoids capturing twice.
        if (!rows->HasCapture())
            rows->CaptureMouse();
        rows->SetCursor(wxCursor(wxCURSOR_NO_ENTRY));
    }
    if (m_owner)
        m_owner->SetStatusText(text);
}

void CFileListCtrl::EndRefusal()
{
    if (!m_refusalShown)
        return;
    // Cleared before the mouse is released, so that any handler run by the release finds the
    // refusal already over. The capture is released only if it is still held, as wxWidgets
    // requires.
    m_refusalShown = false;
    if (wxWindow* rows = GetRowWindow()) {
        if (rows->HasCapture())
            rows->ReleaseMouse();
        rows->SetCursor(wxNullCursor);
    }
}

void CFileListCtrl::BeginDrag()
{
    if (!m_model.IsOrganize()) {
        Refuse(wxS("Enable organize mode to move or swap files."));
        return;
    }
    IDListDataObject data(m_owner ? m_owner->GetPartitionIndex() : -1);
    for (size_t r : SelectedRows()) {
        const CItem* item = m_model.GetRow(r);
        // Empty slots in the selection are passed over, so only rows with a file are dragged and
        // counted.
        if (item == nullptr || item->m_isEmpty)
            continue;
        // A single queued row with a transfer flag refuses the whole drag, even if other selected
        // rows could be moved.
        if (IsDownloadQueueMode() && item->GetTransferFlag() != 0) {
            Refuse(wxS("Only downloaded ") + m_model.GetView().m_itemNoun + wxS("s are allowed to be moved."));
            return;
        }
        data.AddLocation(item->GetBank(), item->GetLocation());
    }
    if (data.GetLocations().empty())
        return;
    // Both fields are set before the drag runs because drop targets are called while it is in
    // progress, and they are reset once it returns.
    m_dragging = true;
    m_dragCount = int32_t(data.GetLocations().size());
    m_runDrag(*this, data);
    m_dragging = false;
    m_dragCount = 0;
}

void CFileListCtrl::OnMouse(wxMouseEvent& event)
{
    if (event.LeftUp() && m_refusalShown)
        EndRefusal();
    // Clears a drag state left standing although the button is already up, so the list does not go
    // on reporting a drag.
    if (!event.LeftIsDown() && m_dragging) {
        m_dragging = false;
        m_dragCount = 0;
    }
    event.Skip();
}

void CFileListCtrl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Ends a refused drag as the button's release does.
    if (m_refusalShown) {
        // The capture is already gone at this point, so unlike EndRefusal this must not release it
        // and only restores the state and cursor.
        m_refusalShown = false;
        if (wxWindow* rows = GetRowWindow())
            rows->SetCursor(wxNullCursor);
    }
}

// Drop receiver ----------------------------------------------------------------------------

long CFileListCtrl::HitRow(const wxPoint& point) const
{
    int flags = 0;
    const long row = const_cast<CFileListCtrl*>(this)->HitTest(point, flags);
    // A point counts as on a row if the toolkit flags it so or returns an index within the list;
    // everything else becomes -1.
    return (flags & wxLIST_HITTEST_ONITEM) || (row >= 0 && row < GetItemCount()) ? row : -1;
}

void CFileListCtrl::ClearHighlight()
{
    // The old range has to be read before the model forgets it, as those rows still need
    // repainting. With first 4 and count 3, rows 4 to 6 are repainted.
    const int32_t first = m_model.GetHighlightFirst();
    const int32_t count = m_model.GetHighlightCount();
    m_model.SetHighlight(-1, 0);
    if (first >= 0 && count > 0)
        RefreshRows(first, first + count - 1);
}

wxDragResult CFileListCtrl::OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed)
{
    // Drag positions are those of the rows' window, below the header.
    const wxWindow* rows = GetRowWindow();
    const int scroll = ComputeDragScroll(y, rows ? rows->GetClientSize().y : GetClientSize().y);
    if (scroll != 0 && GetItemCount() > 0) {
        // Moves by one row per call. With top row 10 and 20 rows per page, scrolling up reveals
        // row 9 and scrolling down reveals row 30; both are held within the list.
        const long top = GetTopItem();
        const long target = scroll < 0 ? std::max<long>(top - 1, 0)
                                       : std::min<long>(top + GetCountPerPage(), GetItemCount() - 1);
        EnsureVisible(target);
        m_topRow = target;
    }
    const bool ownDrag = m_parentDragDrop && m_parentDragDrop->IsDragging();
    // The number of files is known only for a drag of the panel's own rows; any other drag is
    // highlighted as a single row.
    const int32_t count = ownDrag ? m_parentDragDrop->GetDragCount() : 1;
    // Looks up the row near the left edge, so only the height of the pointer matters.
    const long row = HitRow(wxPoint(1, y));
    if (m_model.IsOrganize()) {
        if (row >= 0) {
            // Moving about within the row where the highlight starts repaints nothing, which
            // avoids flicker as this is called continuously during a drag.
            if (row != m_model.GetHighlightFirst()) {
                ClearHighlight();
                const SHighlight h = ComputeHighlight(int32_t(row), count, int32_t(GetItemCount()));
                if (h.first >= 0) {
                    m_model.SetHighlight(h.first, h.count);
                    RefreshRows(h.first, h.first + h.count - 1);
                }
            }
        } else {
            ClearHighlight();
        }
    }
    return ToDrag(ComputeDragResult(m_model.IsOrganize(), row >= 0, ownDrag, proposed == wxDragCopy,
                                    m_model.GetOptions().preferCopy));
}

void CFileListCtrl::OnDragLeave() { ClearHighlight(); }

bool CFileListCtrl::DropLocation(wxCoord x, wxCoord y, SFileLocation& out)
{
    ClearHighlight();
    const bool organize = m_model.IsOrganize();
    const long row = HitRow(organize ? wxPoint(1, y) : wxPoint(x, y));
    // Organize mode needs an actual row as the target. Otherwise a drop on empty space is
    // accepted, with -1 for bank and location, and ComputeDropLocation settles the target from
    // what the owner shows.
    if (organize && row < 0)
        return false;
    const CItem* item = row >= 0 ? m_model.GetRow(size_t(row)) : nullptr;
    const int32_t partition = m_owner ? m_owner->GetPartitionIndex() : -1;
    out = ComputeDropLocation(partition, item ? item->GetBank() : -1, item ? item->GetLocation() : -1, item != nullptr,
                              m_owner && m_owner->IsShowingAll(), m_owner && m_owner->HasSingleBank(),
                              m_owner ? m_owner->GetShownBank() : -1);
    return true;
}

wxDragResult CFileListCtrl::OnDropFiles(wxCoord x, wxCoord y, wxFileDataObject& files, wxDragResult proposed)
{
    SFileLocation location;
    // DropLocation stands first in the condition so that the highlight is cleared even if there is
    // no owner to take the files.
    if (!DropLocation(x, y, location) || !m_owner)
        return wxDragNone;
    return m_owner->DropFiles(location, files, proposed);
}

wxDragResult CFileListCtrl::OnDropLocations(wxCoord x, wxCoord y, IDListDataObject& data, wxDragResult proposed)
{
    SFileLocation location;
    if (!DropLocation(x, y, location) || !m_owner)
        return wxDragNone;
    // The owner decides what the drop does and its result goes back to the drag source, so the
    // list itself changes nothing here beyond the highlight.
    return m_owner->DropLocations(location, data, proposed);
}

}  // namespace Kivo::FileManager::View
