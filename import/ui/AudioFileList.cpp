/*
 * Shows media ids as rows of a virtual list and fetches their text from the current project when
 * the toolkit asks for it. SetFiles replaces the ids and sorts them; the selection methods walk
 * the same rows to translate between ids and row numbers. User actions do not change the project
 * here: menu choices, Delete and selection changes are queued as command events with this control
 * as their object. InitColumns has to run before the header can show an arrow; until then sorting
 * works without one.
 */
#include "import/ui/AudioFileList.h"

#include <set>

#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/utils.h>

#include "project/Clock.h"
#include "project/CurrentProject.h"
#include "project/MediaFile.h"
#include "project/Project.h"

wxDEFINE_EVENT(EVT_AUDIO_FILE_REMOVE, wxCommandEvent);
wxDEFINE_EVENT(EVT_AUDIO_FILE_ENABLE, wxCommandEvent);
wxDEFINE_EVENT(EVT_AUDIO_FILE_DISABLE, wxCommandEvent);
wxDEFINE_EVENT(EVT_AUDIO_FILE_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_AUDIO_FILE_DESELECTED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(CAudioFileList, wxListCtrl);

// clang-format off
wxBEGIN_EVENT_TABLE(CAudioFileList, wxListCtrl)
    EVT_LIST_COL_CLICK(wxID_ANY, CAudioFileList::OnHeaderClick)
    EVT_LIST_ITEM_RIGHT_CLICK(wxID_ANY, CAudioFileList::OnItemRightClick)
    EVT_LIST_BEGIN_DRAG(wxID_ANY, CAudioFileList::OnBeginDrag)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, CAudioFileList::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, CAudioFileList::OnItemDeselected)
    EVT_MENU(AudioFileList::kMenuRemove, CAudioFileList::OnRemove)
    EVT_MENU(AudioFileList::kMenuEnable, CAudioFileList::OnEnable)
    EVT_MENU(AudioFileList::kMenuDisable, CAudioFileList::OnDisable)
    EVT_CHAR(CAudioFileList::OnChar)
    EVT_ERASE_BACKGROUND(CAudioFileList::OnEraseBackground)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

const wxColour kGrey(0x80, 0x80, 0x80);
// Pixels of this colour come out transparent, so the arrows must not be drawn in it.
const wxColour kMaskColour(255, 0, 255);

// An 8 x 8 image with the mask colour everywhere.
wxImage BlankImage()
{
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), kMaskColour.Red(), kMaskColour.Green(), kMaskColour.Blue());
    image.SetMaskColour(kMaskColour.Red(), kMaskColour.Green(), kMaskColour.Blue());
    return image;
}

void Plot(wxImage& image, int x, int y, const wxColour& colour)
{
    image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
}

// A hollow triangle seven rows high: point up (ascending) or down.
wxImage Triangle(bool up)
{
    wxImage image = BlankImage();
    for (int row = 0; row < 7; ++row) {
        const int half = row / 2;  // widens by one pixel every second row
        const int y = up ? row : 6 - row;
        // The edges touch at columns 3 and 4 in the narrowest row. In the widest, half is 3, so
        // they reach columns 0 and 7, the full width of the image.
        Plot(image, 3 - half, y, kGrey);
        Plot(image, 4 + half, y, *wxWHITE);
    }
    const int base = up ? 6 : 0;
    for (int x = 0; x < 8; ++x)
        Plot(image, x, base, up ? *wxWHITE : kGrey);
    // The white base has just covered the grey left corner, so it is put back.
    if (up)
        Plot(image, 0, base, kGrey);
    return image;
}

}  // namespace

namespace AudioFileList {

std::vector<Widgets::SMenuEntry> ContextMenu(bool firstEnabled)
{
    std::vector<Widgets::SMenuEntry> entries;
    Widgets::SMenuEntry toggle;
    toggle.m_id = firstEnabled ? kMenuDisable : kMenuEnable;
    toggle.m_text = firstEnabled ? "Disable" : "Enable";
    entries.push_back(toggle);
    entries.push_back(Widgets::SMenuEntry::Separator());
    Widgets::SMenuEntry remove;
    remove.m_id = kMenuRemove;
    remove.m_text = "Remove";
    entries.push_back(remove);
    return entries;
}

}  // namespace AudioFileList

CAudioFileList::CAudioFileList() = default;

CAudioFileList::CAudioFileList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

bool CAudioFileList::InitColumns()
{
    InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, GetClientSize().GetWidth() - 21);
    if (!InReportView()) {
        m_headerImages = nullptr;
        return false;
    }
    // The order matters to SortByColumn, which picks the images by number: 0 blank, 1 up for
    // ascending, 2 down for descending.
    auto* images = new wxImageList(8, 8, true, 3);
    images->Add(wxBitmap(BlankImage()));
    images->Add(wxBitmap(Triangle(true)));
    images->Add(wxBitmap(Triangle(false)));
    // The generic control draws a column's image from the small-image list.
    AssignImageList(images, wxIMAGE_LIST_SMALL);
    // The control owns the list after AssignImageList. This pointer is only borrowed and tells the
    // sorting code that there are images to set.
    m_headerImages = images;
    return true;
}

void CAudioFileList::RedrawAll(bool erase)
{
    ++m_redraws;
    Refresh(erase);
}

void CAudioFileList::SetFiles(const std::vector<int32_t>& ids)
{
    // The ids already held leave the selection, the scroll position and the redraw count as they
    // are.
    if (ids == m_rows.m_ids)
        return;
    m_rows.Reset(ids);
    SetItemCount(long(ids.size()));
    // A virtual list remembers its selection by row number. Without this the old selection would
    // pass to whatever files now occupy those rows.
    for (long row = 0; row < GetItemCount(); ++row)
        SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Keeps the current column and direction and applies them to the new rows.
    if (!ids.empty())
        SortByColumn(-1, -1);
    // SortByColumn returns without a redraw when there are fewer than two rows, so it is done here
    // in any case. With two or more rows, m_redraws therefore rises by two.
    RedrawAll(true);
}

void CAudioFileList::Clear()
{
    m_rows.Reset({});
    SetItemCount(0);
}

void CAudioFileList::SelectFile(int32_t id)
{
    if (id == -1)
        return;
    // Nothing to do when the file is already the sole selection; this also spares the scroll and
    // the refresh.
    if (GetSelectedItemCount() == 1) {
        const long selected = FirstSelected();
        if (selected >= 0 && size_t(selected) < m_rows.Size() && m_rows.IdAt(selected) == id)
            return;
    }
    // An id that is not in the list stays at -1: the loop then clears the whole selection and
    // nothing is scrolled.
    long found = -1;
    for (long row = 0; row < long(m_rows.Size()); ++row) {
        if (m_rows.IdAt(row) == id) {
            SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            found = row;
        } else {
            SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
    }
    if (found >= 0)
        EnsureVisible(found);
    Refresh(false);
}

void CAudioFileList::SelectFiles(const std::vector<int32_t>& ids)
{
    // Ids that are not listed are ignored and duplicates collapse in the set. With rows holding 3,
    // 5 and 7, the request {7, 3, 9} selects rows 0 and 2 and scrolls to row 2, the last match.
    const std::set<int32_t> wanted(ids.begin(), ids.end());
    long last = -1;
    for (long row = 0; row < long(m_rows.Size()); ++row) {
        if (wanted.count(m_rows.IdAt(row))) {
            SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            last = row;
        } else {
            SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
    }
    if (last >= 0)
        EnsureVisible(last);
}

void CAudioFileList::SelectAll()
{
    for (long row = 0; row < long(m_rows.Size()); ++row)
        SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

size_t CAudioFileList::GetSelectedFiles(std::vector<int32_t>& ids) const
{
    // The caller's old content is dropped; the ids come out in row order, not in the order of
    // selection.
    ids.clear();
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        // SetFiles and Clear replace m_rows before they set the item count, so a selected row of
        // the control can briefly lie past the end of m_rows.
        if (size_t(row) < m_rows.Size())
            ids.push_back(m_rows.IdAt(row));
    }
    return ids.size();
}

long CAudioFileList::FirstSelected() const { return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

void CAudioFileList::SetHeaderImage(int column, int image)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    wxListItem item;
    // The title and alignment are read first and written back together with the image, so that the
    // column keeps them.
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
    GetColumn(column, item);
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_IMAGE);
    item.SetImage(image);
    SetColumn(column, item);
}

int CAudioFileList::GetHeaderImage(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return -1;
    wxListItem item;
    item.SetMask(wxLIST_MASK_IMAGE);
    GetColumn(column, item);
    return item.GetImage();
}

void CAudioFileList::SortByColumn(int column, int descending)
{
    if (column != -1) {
        // The arrow has to leave the old column before m_sortColumn is overwritten, as nothing
        // else remembers where it was.
        if (column != m_sortColumn && m_headerImages)
            SetHeaderImage(m_sortColumn, 0);
        m_sortColumn = column;
    }
    if (descending != -1)
        m_descending = descending;
    if (m_headerImages)
        SetHeaderImage(m_sortColumn, m_descending ? 2 : 1);
    // There is no order to change, but the column, direction and arrow set above stay and apply to
    // the next SetFiles.
    if (m_rows.Size() < 2)
        return;
    // Column 0 is the only one with an order; another number would leave the rows in place.
    if (m_sortColumn == 0)
        AudioFileRows::SortByName(m_rows, m_descending != 0,
                                  AudioFileRows::CProjectNames(Project::GetCurrentProject()));
    RedrawAll(false);
}

void CAudioFileList::OnHeaderClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    // A click beside the columns. Passed on, -1 would only sort and redraw again.
    if (column == -1)
        return;
    // Clicking the sorted column flips the direction, 0 to 1 and back; clicking another column
    // takes over the current direction.
    if (column == m_sortColumn)
        SortByColumn(column, m_descending ? 0 : 1);
    else
        SortByColumn(column, m_descending);
}

wxString CAudioFileList::OnGetItemText(long item, long column) const
{
    // Nothing is cached, so a name changed in the project shows up at the next repaint.
    return AudioFileRows::RowText(m_rows, item, column, AudioFileRows::CProjectNames(Project::GetCurrentProject()));
}

// Rows share the image list with the header, and image 0 is the blank one, so no arrow appears
// beside a name.
int CAudioFileList::OnGetItemImage(long) const { return 0; }

void CAudioFileList::OnItemRightClick(wxListEvent&)
{
    // The menu is built for the first selected row, whichever row the event names.
    const long first = FirstSelected();
    if (first < 0 || size_t(first) >= m_rows.Size())
        return;
    const AudioFileRows::CProjectNames names(Project::GetCurrentProject());
    wxString name;
    const int32_t id = m_rows.IdAt(first);
    // An id that the project can give no name for gets no menu.
    if (!names.GetFileName(id, name))
        return;
    const int chosen = Widgets::GetPopupMenu().Show(*this, AudioFileList::ContextMenu(names.IsEnabled(id)),
                                                     ScreenToClient(wxGetMousePosition()));
    // Handled after the menu has closed, as a queued menu event.
    if (chosen != Widgets::IPopupMenu::kNoChoice) {
        auto* command = new wxCommandEvent(wxEVT_MENU, chosen);
        command->SetEventObject(this);
        wxQueueEvent(GetEventHandler(), command);
    }
}

void CAudioFileList::OnBeginDrag(wxListEvent&)
{
    // Only the first selected file is dragged, even when several are selected.
    const long first = FirstSelected();
    if (first < 0 || size_t(first) >= m_rows.Size())
        return;
    const Project::CProject* project = Project::GetCurrentProject();
    const Project::CMediaFile* file = project ? project->GetMediaFile(m_rows.IdAt(first)) : nullptr;
    if (!file)
        return;
    if (m_dragOut) {
        m_dragOut(file->GetFullName());
        return;
    }
    // Both objects may live on the stack because DoDragDrop returns only when the drag has ended.
    wxFileDataObject data;
    data.AddFile(file->GetFullName());
    wxDropSource source(data, this);
    source.DoDragDrop(wxDrag_CopyOnly);
}

void CAudioFileList::Post(const wxEventType& type, int id)
{
    // Queued rather than processed at once, so the receiver runs after the control has finished
    // with its own event and may change the list. wxQueueEvent takes ownership of the event.
    auto* event = new wxCommandEvent(type, id);
    event->SetEventObject(this);
    wxQueueEvent(GetEventHandler(), event);
}

void CAudioFileList::OnItemSelected(wxListEvent& event)
{
    // A second row added to the selection posts nothing. The event's id is the row number, not the
    // media id.
    if (GetSelectedItemCount() == 1)
        Post(EVT_AUDIO_FILE_SELECTED, int(event.GetIndex()));
    event.Skip();
}

// Unlike a selection, this is posted whatever number of rows is still selected.
void CAudioFileList::OnItemDeselected(wxListEvent& event) { Post(EVT_AUDIO_FILE_DESELECTED, int(event.GetIndex())); }

// These three events carry no file ids; a receiver can get them from GetSelectedFiles.
void CAudioFileList::OnRemove(wxCommandEvent&) { Post(EVT_AUDIO_FILE_REMOVE, 0); }
void CAudioFileList::OnEnable(wxCommandEvent&) { Post(EVT_AUDIO_FILE_ENABLE, 0); }
void CAudioFileList::OnDisable(wxCommandEvent&) { Post(EVT_AUDIO_FILE_DISABLE, 0); }

void CAudioFileList::OnChar(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // Both keys end here even with nothing selected, so they never reach the type-ahead search.
    if (code == WXK_BACK || code == WXK_DELETE) {
        if (GetSelectedItemCount() > 0)
            Post(EVT_AUDIO_FILE_REMOVE, 0);
        return;
    }
    // Consumed without Skip, so the control's own key handling does not see it.
    if (code == WXK_F5)
        return;
    // Control characters, the space and the special keys, which wx numbers from 300, go on to the
    // control for navigation and shortcuts.
    if (code < 33 || code > 299 || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    // The Unicode value comes first so that letters outside ASCII can be matched; the key code
    // stands in when there is none.
    const wxUniChar typed = event.GetUnicodeKey() != WXK_NONE ? wxUniChar(event.GetUnicodeKey()) : wxUniChar(code);
    const long selected = FirstSelected();
    const AudioFileRows::STypeAheadStep step =
        AudioFileRows::TypeAhead(m_typeAhead, typed, Project::NowMillis(), selected, m_rows,
                                 AudioFileRows::CProjectNames(Project::GetCurrentProject()));
    if (step.m_found >= 0) {
        // The old rows are cleared before the new one is set, so that exactly one row is selected
        // when OnItemSelected checks the count and it posts its event.
        for (long row = FirstSelected(); row != -1; row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        SetItemState(step.m_found, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        EnsureVisible(step.m_found);
    } else if (step.m_bell) {
        if (m_bell)
            m_bell();
        else
            wxBell();
    }
}

void CAudioFileList::OnEraseBackground(wxEraseEvent& event)
{
    // Erases only the area round the rows. The rows paint their own background, and erasing
    // beneath them first would make them flicker.
    wxDC* dc = event.GetDC();
    if (m_rows.Size() == 0 || !dc) {
        event.Skip();
        return;
    }
    const long top = GetTopItem();
    // GetCountPerPage counts the rows that fit, so top plus that count is the partly visible row
    // below them. With 100 rows, top 10 and 20 to a page this is min(30, 99) = 30.
    const long last = std::min<long>(top + GetCountPerPage(), long(m_rows.Size()) - 1);
    wxRect first, bottom;
    // The label rectangle gives the left edge and the bounds give the right and bottom ones, so
    // the strip left of the text is erased too.
    if (!GetItemRect(top, first, wxLIST_RECT_LABEL) || !GetItemRect(last, bottom, wxLIST_RECT_BOUNDS)) {
        event.Skip();
        return;
    }
    const wxRect rows(first.GetTopLeft(), bottom.GetBottomRight());
    const wxRect client(GetClientSize());
    dc->SetBrush(wxBrush(GetBackgroundColour()));
    dc->SetPen(*wxTRANSPARENT_PEN);
    // The four bands round the rows.
    dc->DrawRectangle(0, 0, client.width, rows.y);
    // GetBottom is the last pixel inside the rows. For rows from y 20 with height 100 it is 119,
    // so in a client area 300 high this band starts at 120 and is 180 high.
    dc->DrawRectangle(0, rows.GetBottom() + 1, client.width, client.height - rows.GetBottom() - 1);
    dc->DrawRectangle(0, rows.y, rows.x, rows.height);
    dc->DrawRectangle(rows.GetRight() + 1, rows.y, client.width - rows.GetRight() - 1, rows.height);
}
