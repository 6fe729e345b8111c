/*
 * Orders the rows of a file list by one column and direction, holding pointers to rows it does not
 * own. SelectColumn and the setters only record state; no row moves until Sort is called. Sort
 * compares through Less, or through LessByKey once it has prepared lower-case texts, and both
 * settle equal text, number and date keys with CompareLocation. That comparison passes banks
 * through MapBank, and the bank order it applies is switched on or off only by ResetBankOrder.
 */
#include "kivo/filemanager/view/logic/RowModel.h"

#include <algorithm>
#include <ranges>

#include "kivo/product/vocabulary/SoundCategories.h"

namespace Kivo::FileManager::View {

namespace {

// [category][subcategory] -> position in the sound category index order.
std::vector<std::vector<int32_t>> MakeCategoryOrder()
{
    // The widest category sets the width of all 19 rows, so one bound on the subcategory serves
    // the whole table. Cells that no index pair names stay 0, the same value as the first
    // position.
    uint32_t width = 0;
    for (int32_t c = 0; c <= 18; ++c)
        width = std::max(width, Kivo::Product::GetSubCategoryCount(c));
    std::vector<std::vector<int32_t>> table(19, std::vector<int32_t>(width, 0));
    for (uint32_t i = 0; i < Kivo::Product::GetSoundCategoryCount(); ++i) {
        const auto pair = Kivo::Product::SoundCategoryIndex(i).GetCategory();
        if (pair.m_category >= 0 && pair.m_category <= 18 && pair.m_subCategory < width)
            table[size_t(pair.m_category)][pair.m_subCategory] = int32_t(i);
    }
    return table;
}

// The text after the last underscore: "Grand_Piano_XL" gives "XL". A name without an underscore is
// used whole, and one that ends in an underscore gives an empty text.
wxString InfoPart(const wxString& name)
{
    const int at = name.Find('_', true);
    return at == wxNOT_FOUND ? name : name.Mid(size_t(at) + 1);
}

}  // namespace

CItem::CItem(const SFileLocation& location, CRowModel* model) : CFile(location), m_rowModel(model) {}

CItem::CItem(const CFile& file, CRowModel* model) : CFile(file), m_isEmpty(false), m_rowModel(model) {}

CRowModel::CRowModel() : m_categoryOrder(MakeCategoryOrder()) {}

CRowModel::~CRowModel() = default;

int32_t CRowModel::GetCategoryOrder(uint32_t code) const
{
    if (code == 0xFFFFFFFFu)
        return 0;
    // The category sits in the high 16 bits and the subcategory in the lowest 8; bits 8 to 15 are
    // ignored. Code 0x00030002 reads row 3, column 2.
    const uint32_t category = code >> 16;
    const uint32_t sub = code & 0xFF;
    if (category > 18 || sub >= m_categoryOrder[category].size())
        return 0;
    return m_categoryOrder[category][sub];
}

void CRowModel::SelectColumn(int32_t column)
{
    // The comparison must come before the assignment below, which would otherwise make every
    // choice look like a repeated one.
    if (column == m_column)
        m_descending = !m_descending;
    m_column = column;
    ResetBankOrder();
}

void CRowModel::SetSort(int32_t column, bool descending)
{
    m_column = column;
    m_descending = descending;
}

void CRowModel::ResetBankOrder()
{
    // m_order points into this object's own array, so values written by a later SetBankOrder show
    // through it at once. The active flag is a copy and follows only at the next reset.
    m_orderActive = m_ownOrderActive;
    m_order = m_ownOrder.data();
    m_orderLength = int32_t(m_ownOrder.size());
}

void CRowModel::SetBankOrder(const int32_t* values, int32_t count)
{
    m_ownOrderActive = values != nullptr && count != 0;
    // Starting from the identity lets banks beyond count keep their own number: two values {1, 0}
    // give {1, 0, 2, 3, 4, 5}.
    m_ownOrder = {0, 1, 2, 3, 4, 5};
    if (values != nullptr)
        for (int32_t i = 0; i < std::min<int32_t>(count, 6); ++i)
            m_ownOrder[size_t(i)] = values[i];
}

int32_t CRowModel::GetBankOrderEntry(int32_t bank) const
{
    return bank >= 0 && bank < 6 ? m_ownOrder[size_t(bank)] : bank;
}

int32_t CRowModel::IndexOf(const CItem* item) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), item);
    return it == m_rows.end() ? -1 : int32_t(it - m_rows.begin());
}

int32_t CRowModel::MapBank(int32_t bank) const
{
    if (m_orderActive && m_order != nullptr && bank >= 0 && bank < m_orderLength)
        return m_order[bank];
    return bank;
}

bool CRowModel::CompareLocation(const CItem& a, const CItem& b, bool tieBreak) const
{
    // As unsigned values, a bank or location of -1 becomes 4294967295 and sorts last instead of
    // first.
    const uint32_t ba = uint32_t(MapBank(a.GetBank()));
    const uint32_t bb = uint32_t(MapBank(b.GetBank()));
    const uint32_t sa = uint32_t(a.GetLocation());
    const uint32_t sb = uint32_t(b.GetLocation());
    // A descending sort works on the reversed range, which would turn ties round as well. Swapping
    // the operands turns them back, so equal names at locations 3 and 7 of one bank show as 3, 7
    // in both directions.
    if (tieBreak && m_descending)
        return bb < ba || (ba == bb && sb < sa);
    return ba < bb || (ba == bb && sa < sb);
}

wxString CRowModel::StatusText(CItem& item) const
{
    return m_statusText ? m_statusText(item) : item.m_statusText;
}

bool CRowModel::Less(CItem& a, CItem& b) const
{
    // Needs only operator< on the keys; when neither is smaller, the location decides.
    const auto byKey = [&](auto ka, auto kb) {
        if (ka < kb)
            return true;
        if (kb < ka)
            return false;
        return CompareLocation(a, b, true);
    };
    switch (m_column) {
    case kBank:
    case kLocation: return CompareLocation(a, b, false);
    // CmpNoCase returns a sign, so comparing it with 0 lets byKey see before, after or equal.
    case kName: return byKey(a.GetName().CmpNoCase(b.GetName()), 0);
    case kInfo: return byKey(InfoPart(a.GetName()).CmpNoCase(InfoPart(b.GetName())), 0);
    case kVersion: return byKey(a.GetVersion(), b.GetVersion());
    case kCategory:
        if (m_categoryByIndex)
            return byKey(GetCategoryOrder(uint32_t(a.GetCategory())), GetCategoryOrder(uint32_t(b.GetCategory())));
        return byKey(a.GetCategory(), b.GetCategory());
    case kSize: return byKey(a.GetSize(), b.GetSize());
    // An empty row counts as time 0, whatever time its base record holds.
    case kDate: return byKey(a.m_isEmpty ? 0 : a.GetTime(), b.m_isEmpty ? 0 : b.GetTime());
    case kStatus:
        if (m_statusByTransfer)
            return a.GetTransferFlag() > b.GetTransferFlag();
        if (a.GetStatus() != b.GetStatus())
            return a.GetStatus() < b.GetStatus();
        if (const int c = StatusText(a).CmpNoCase(StatusText(b)); c != 0)
            return c < 0;
        return byKey(a.GetTransferFlag(), b.GetTransferFlag());
    case kTransfer: return a.GetTransferFlag() > b.GetTransferFlag();
    default: return false;
    }
}

// Must test in the same order as Less does for these columns. It relies on the keys Sort fills in
// beforehand; outside Sort they are empty.
bool CRowModel::LessByKey(const CItem& a, const CItem& b) const
{
    if (m_column == kStatus) {
        if (a.GetStatus() != b.GetStatus())
            return a.GetStatus() < b.GetStatus();
        if (const int c = a.m_sortKey.compare(b.m_sortKey); c != 0)
            return c < 0;
        if (a.GetTransferFlag() != b.GetTransferFlag())
            return a.GetTransferFlag() < b.GetTransferFlag();
        return CompareLocation(a, b, true);
    }
    if (const int c = a.m_sortKey.compare(b.m_sortKey); c != 0)
        return c < 0;
    return CompareLocation(a, b, true);
}

void CRowModel::Sort()
{
    if (m_column < 0 || m_column >= kColumnCount)
        return;
    // Text columns compare lower-case keys made once per row (the same order as a
    // comparison that ignores case); the status texts are made before any comparison.
    const bool byKey = m_column == kName || m_column == kInfo || (m_column == kStatus && !m_statusByTransfer);
    if (byKey)
        for (CItem* row : m_rows) {
            const wxString text = m_column == kName   ? row->GetName()
                                  : m_column == kInfo ? InfoPart(row->GetName())
                                                      : StatusText(*row);
            row->m_sortKey = text.Lower().ToStdWstring();
        }
    const auto less = [this, byKey](CItem* a, CItem* b) { return byKey ? LessByKey(*a, *b) : Less(*a, *b); };
    // Reverse iterators give the descending order with the same strict comparison. Negating less
    // instead would call equal rows smaller than each other, which std::sort does not allow.
    if (m_descending)
        std::sort(m_rows.rbegin(), m_rows.rend(), less);
    else
        std::sort(m_rows.begin(), m_rows.end(), less);
    if (byKey)
        for (CItem* row : m_rows)
            row->m_sortKey.clear();
}

}  // namespace Kivo::FileManager::View
