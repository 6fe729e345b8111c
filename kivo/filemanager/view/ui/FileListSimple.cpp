/*
 * Fills a report list with rows that other code has worked out and sizes it to suit. A fill always
 * runs in the same order: Clear notifies the formatter and drops the old rows, a Build function
 * returns the new ones, InsertRows stores them in m_rows and creates the items, and FinishFill
 * sets widths and visibility. Each item carries its index in m_rows as item data, and the
 * selection queries go back through that index. Option mode 1 is the embedded form, which takes
 * its parent's background, is disabled when shown and fits its height to its rows.
 */
#include "kivo/filemanager/view/ui/FileListSimple.h"

#include <wx/imaglist.h>

#include "kivo/art/BitmapCache.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/view/logic/ListColourValues.h"
#include "kivo/filemanager/view/ui/ListColours.h"

namespace Kivo::FileManager::View {

namespace {

// A free function because it runs for the base class constructor, before m_options exists. Modes 0
// and 2 allow one selected row, mode 1 drops the border, and other values give a plain list with
// multiple selection.
long StyleOf(const CFileListSimple::SOptions& options)
{
    long style = wxLC_REPORT;
    if (options.mode == 0 || options.mode == 2)
        style |= wxLC_SINGLE_SEL;
    if (options.mode == 1)
        style |= wxBORDER_NONE;
    return style;
}

// A window without a parent falls back to its own background, so the result can be used without a
// check.
wxColour ParentBackground(wxWindow* window)
{
    return window->GetParent() ? window->GetParent()->GetBackgroundColour() : window->GetBackgroundColour();
}

}  // namespace

CFileListSimple::CFileListSimple(wxWindow* parent, int id, const wxSize& size, const SOptions& options,
                                 const wxFont& font)
    : wxListView(parent, id, wxDefaultPosition, size, StyleOf(options), wxDefaultValidator, wxS("listCtrl")),
      m_options(options),
      m_formatter(new CFormatter()),
      m_font(font)
{
    // m_slotTitle already holds its default here, since members are initialised before the
    // constructor body runs.
    const wxString titles[] = {wxString(), m_slotTitle, wxS("Bank"), wxS("Loc"), wxS("Name"), wxS("Size"),
                               wxS("Category"), wxS("Info")};
    // All eight columns are created whatever the options say. Unwanted ones later get width 0
    // instead of being removed, so the fixed column numbers in InsertRow and FinishFill stay
    // right.
    for (int i = 0; i < 8; ++i)
        InsertColumn(i, titles[i]);
    auto& cache = Kivo::Art::CBitmapCache::Get();
    auto* small = new wxImageList(16, 16, true, Kivo::Art::CBitmapCache::kIconCount);
    auto* normal = new wxImageList(32, 32, true, Kivo::Art::CBitmapCache::kIconCount);
    // Position i in both image lists is icon i of the cache. Leaving out a bitmap would shift the
    // number of every icon after it.
    for (int i = 0; i < Kivo::Art::CBitmapCache::kIconCount; ++i) {
        small->Add(cache.GetBitmap16(i));
        normal->Add(cache.GetBitmap32(i));
    }
    // AssignImageList hands the image lists over to the control, which deletes them; SetImageList
    // would leave that to this class.
    AssignImageList(small, wxIMAGE_LIST_SMALL);
    AssignImageList(normal, wxIMAGE_LIST_NORMAL);
}

CFileListSimple::~CFileListSimple() { delete m_formatter; }

void CFileListSimple::EnableMultipleSelection(bool on)
{
    // The flag means the opposite of the parameter, so it is cleared for on. The other style bits
    // are read first and written back unchanged.
    long style = GetWindowStyleFlag();
    style = on ? (style & ~wxLC_SINGLE_SEL) : (style | wxLC_SINGLE_SEL);
    SetWindowStyleFlag(style);
}

void CFileListSimple::ClearRows()
{
    m_filled = false;
    m_lookupError = false;
    m_slotLabels = false;
    // The items go first because their data are indices into m_rows.
    DeleteAllItems();
    m_rows.clear();
}

void CFileListSimple::Clear(ICommandEx& command, int32_t partition)
{
    // The formatter hears of the fill before any row is inserted, so it can settle its row colour
    // before InsertRow asks for it.
    m_formatter->OnFill(command, partition);
    ClearRows();
}

void CFileListSimple::Clear(const CFile& file, ICommandEx& command, int32_t mode)
{
    m_formatter->OnFill(file, command, mode);
    ClearRows();
}

void CFileListSimple::FillFromPartition(ICommandEx& command, int partition)
{
    Clear(command, partition);
    const SSimpleFill fill = BuildPartitionRows({&command, m_usersLookup, &m_partitionImages}, partition, m_options);
    m_lookupError = fill.lookupError;
    InsertRows(fill);
    // Any value but 0 hides the slot column, which has no meaning for a partition's own files.
    FinishFill(2);
    // Set last, so IsFilled stays false while rows are being inserted. It also becomes true after
    // a fill with a look-up error; HadLookupError tells the two apart.
    m_filled = true;
}

void CFileListSimple::FillFromFile(const CFile& file, ICommandEx& command, int mode)
{
    Clear(file, command, mode);
    m_count = 0;
    const SSimpleFill fill = BuildFileRows({&command, m_usersLookup, &m_partitionImages}, file, mode, m_options);
    m_lookupError = fill.lookupError;
    m_count = fill.count;
    // A users fill leaves the slot labels off, as ClearRows set them. Every mode other than 1 is
    // handled as a dependency fill, here and in the FinishFill call.
    if (mode != 1) {
        m_slotLabels = fill.slotLabels;
        m_slotTitle = fill.slotTitle;
    }
    InsertRows(fill);
    FinishFill(mode == 1 ? 1 : 0);
    m_filled = true;
}

void CFileListSimple::InsertRows(const SSimpleFill& fill)
{
    m_rows = fill.rows;
    // Each row goes to the top, so the sources are walked from the last to the first.
    for (size_t i = m_rows.size(); i-- > 0;)
        InsertRow(m_rows[i], i);
}

void CFileListSimple::InsertRow(const SSimpleRow& row, size_t data)
{
    wxItemAttr attr;
    attr.SetFont(m_font);
    if (m_options.mode == 1)
        attr.SetBackgroundColour(ParentBackground(this));
    // A highlighted row beats the formatter's colour, and either one replaces the parent
    // background chosen for mode 1.
    if (row.highlight)
        attr.SetBackgroundColour(GetListColours().colours[kAttentionColour]);
    else if (m_formatter->HasRowColour())
        attr.SetBackgroundColour(m_formatter->GetRowColour());
    // With three rows the calls arrive with data 2, 1 and 0, and each new item pushes the earlier
    // ones down, so the list ends up in the order of m_rows.
    const long item = InsertItem(0, wxString(), row.image);
    SetItemData(item, wxUIntPtr(data));
    SetItem(item, 1, row.slot);
    if (m_options.showBank)
        SetItem(item, 2, row.bank);
    SetItem(item, 3, row.loc);
    SetItem(item, 4, row.name);
    if (m_options.showSize)
        SetItem(item, 5, row.size);
    if (m_options.showCategory)
        SetItem(item, 6, row.category);
    if (m_options.showInfo)
        SetItem(item, 7, row.info);
    if (attr.HasBackgroundColour())
        SetItemBackgroundColour(item, attr.GetBackgroundColour());
    // An invalid font leaves the control's own font in place.
    if (m_font.IsOk())
        SetItemFont(item, m_font);
}

void CFileListSimple::FinishFill(int which)
{
    const bool embedded = m_options.mode == 1;
    // Only an embedded list disappears when it has no rows; a normal one stays visible and empty.
    if (!(embedded && GetItemCount() == 0)) {
        if (which == 0 && m_slotLabels) {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            column.SetText(m_slotTitle);
            SetColumn(1, column);
            SetColumnWidth(1, wxLIST_AUTOSIZE_USEHEADER);
        } else {
            SetColumnWidth(1, 0);
        }
        Show();
        SetBackgroundColour(ParentBackground(this));
        for (int c : {0, 3, 4})
            SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
        const std::pair<int, bool> flagged[] = {{2, m_options.showBank}, {5, m_options.showSize},
                                                {6, m_options.showCategory}, {7, m_options.showInfo}};
        for (const auto& [c, on] : flagged)
            SetColumnWidth(c, on ? wxLIST_AUTOSIZE_USEHEADER : 0);
        if (embedded) {
            Disable();
            wxRect rect;
            // The bottom of a wxRect is its last pixel row, so one is added: a last row at y 40
            // with height 20 has bottom 59 and gives height 60. Setting minimum and maximum to the
            // same height keeps a sizer from stretching the list, while the widths stay as they
            // were.
            if (GetItemRect(GetItemCount() - 1, rect)) {
                const int height = rect.GetBottom() + 1;
                SetSize(wxSize(GetSize().x, height));
                SetMinSize(wxSize(GetMinSize().x, height));
                SetMaxSize(wxSize(GetMaxSize().x, height));
            }
        }
    } else {
        Hide();
    }
    // The name column takes up the difference between columns 0 to 4 and the client width. With a
    // sum of 430, a client width of 400 and a name width of 200 it becomes 170; with a sum of 380
    // it grows to 220. It never gets narrower than 50, even if the columns then exceed the window.
    if (embedded) {
        int sum = 0;
        for (int c = 0; c <= 4; ++c)
            sum += GetColumnWidth(c);
        const int client = GetClientSize().x;
        if (sum != client) {
            const int name = GetColumnWidth(4) - (sum - client);
            SetColumnWidth(4, name <= 50 ? 50 : name);
        }
    }
}

const SSimpleRow* CFileListSimple::RowOf(long item) const
{
    const size_t index = size_t(GetItemData(item));
    // The pointer leads into m_rows and is valid only until the next clear or fill.
    return index < m_rows.size() ? &m_rows[index] : nullptr;
}

bool CFileListSimple::HasSelection() const { return GetSelectedItemCount() > 0; }

std::optional<SFileLocation> CFileListSimple::GetSelectedLocation() const
{
    const long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0)
        return std::nullopt;
    const SSimpleRow* row = RowOf(item);
    return row ? row->location : std::nullopt;
}

void CFileListSimple::GetSelectedLocations(std::vector<SFileLocation>& out) const
{
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (const SSimpleRow* row = RowOf(item); row && row->location)
            out.push_back(*row->location);
}

int32_t CFileListSimple::GetSelectedDependencyIndex() const
{
    const long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const SSimpleRow* row = item >= 0 ? RowOf(item) : nullptr;
    return row ? row->dependencyIndex : -1;
}

int32_t CFileListSimple::CheckUsers(ICommandEx& command, const SFileLocation& location, TLocations& out)
{
    // A look-up set with SetUsersLookup takes precedence over the file manager's.
    const int32_t result = m_usersLookup ? m_usersLookup(location, out)
                                         : Kivo::FileManager::Util::GetUsers(
                                               Kivo::FileManager::Util::CCommandRef(&command), location, out);
    // The error flag is only ever raised here, so one failure among several calls stays visible
    // until the next clear or fill.
    if (result != 0)
        m_lookupError = true;
    return result;
}

wxString CFileListSimple::GetBankLabel(ICommandEx& command, const SFileLocation& location) const
{
    // The partition number has to be checked before GetPartitionConst is called with it. A bank
    // outside the list gives an empty label as well: with 4 banks, only 0 to 3 have one.
    if (!Kivo::FileManager::Util::CCommandRef(&command).IsValidPartition(location.m_partition))
        return wxString();
    const auto& banks = command.GetPartitionConst(location.m_partition).GetBanks().m_banks;
    return location.m_bank >= 0 && size_t(location.m_bank) < banks.size() ? banks[size_t(location.m_bank)].GetLabel()
                                                                          : wxString();
}

void CFileListSimple::RefreshColours(wxEvent& event)
{
    SListColours& palette = GetListColours();
    if (palette.dark) {
        palette.dark = false;
        palette.Update();
    }
    SetBackgroundColour(ParentBackground(this));
    // Rows were given backgrounds of their own on insertion, so changing the list's background
    // alone would leave them in the old colour.
    for (long item = 0; item < GetItemCount(); ++item) {
        if (m_options.mode == 1)
            SetItemBackgroundColour(item, ParentBackground(this));
        else if (m_formatter->HasRowColour())
            SetItemBackgroundColour(item, m_formatter->GetRowColour());
    }
    // Lets other handlers, including the control's default one, see the event too.
    event.Skip();
}

wxBitmap GetPartitionBitmap(CPartitionImages& images, int32_t partition)
{
    // The icon map turns the partition into an icon number of the bitmap cache.
    return Kivo::Art::CBitmapCache::Get().GetBitmap32(images.Get(partition));
}

wxBitmapBundle GetPartitionBundle(CPartitionImages& images, int32_t partition)
{
    // A bundle lets the control that shows it pick the size that suits its display scale.
    return Kivo::Art::CBitmapCache::Get().GetBundle(images.Get(partition));
}

}  // namespace Kivo::FileManager::View
