/*
 * Turns a file map into list rows and answers the text, colour and permitted actions for them.
 * SetFiles does the rebuild: it creates the items in m_rows, hands raw pointers to m_rowModel,
 * which holds the display order, and resets the cell cache, which is indexed by display row. Cell
 * texts are computed on demand, and status texts are cached a second time on the item. Leaving
 * queue mode is finished only by the next SetFiles, and a sort by status is postponed until
 * SetEnabled reports it as due.
 */
#include "kivo/filemanager/view/logic/FileListModel.h"

#include <algorithm>
#include <set>
#include <utility>

#include <wx/datetime.h>

#include "kivo/product/Check.h"

namespace Kivo::FileManager::View {

namespace {

// Organise mode fills at most this many locations of a bank.
constexpr int32_t kMaxBankLocations = 1024;

bool SameLocation(const CFile& a, const CFile& b)
{
    return a.GetPartition() == b.GetPartition() && a.GetBank() == b.GetBank() && a.GetLocation() == b.GetLocation();
}

bool HasNonAscii(const wxString& name)
{
    for (const wxUniChar c : name)
        if (c.GetValue() >= 128)
            return true;
    return false;
}

bool RowBefore(const CItem* a, const CItem* b)
{
    // The unsigned casts sort negative values last: bank -1 compares as 4294967295.
    return std::make_pair(uint32_t(a->GetBank()), uint32_t(a->GetLocation())) <
           std::make_pair(uint32_t(b->GetBank()), uint32_t(b->GetLocation()));
}

}  // namespace

CFileListModel::CFileListModel(IFileListOwner* owner) : m_owner(owner)
{
    // The lambda captures this, so the row model calls back into this very object and must not
    // outlive it or be used by a copy.
    m_rowModel.SetStatusTextSource([this](CItem& item) { return GetStatusText(item); });
}

CFileListModel::SFillResult CFileListModel::SetFiles(const CFileMap& files, bool organize, bool filtered)
{
    SFillResult result;
    // Finishes a switch out of queue mode that SetDownloadQueueMode left pending, so completed
    // files keep their marking until new files arrive.
    if (m_leaveQueuePending) {
        m_completed.clear();
        m_leaveQueuePending = false;
        m_rowModel.SetStatusByTransfer(false);
    }
    result.fillEmpty = organize && !filtered;
    // The row model lets go of its raw pointers before m_rows destroys the items they point to.
    m_rowModel.ClearRows();
    m_rows.clear();

    const bool spans = SpansLocations();
    for (const auto& [location, file] : files) {
        if (file == nullptr)
            continue;
        auto row = std::make_unique<CItem>(*file, &m_rowModel);
        const bool head = spans && file->GetSpan() == 4;
        row->m_isSpanHead = head;
        m_rows.push_back(std::move(row));
        if (!head)
            continue;
        // A file with span 4 takes four locations. A head at location 8 is followed by
        // continuation rows at 9, 10 and 11, which remember the head's position so that
        // CompleteSpanSelection can tie them together.
        for (int32_t k = 1; k <= 3; ++k) {
            auto next = std::make_unique<CItem>(*file, &m_rowModel);
            next->SetLocation(file->GetLocation() + k);
            next->SetSpan(0);
            next->m_isContinuation = true;
            next->m_headBank = file->GetBank();
            next->m_headLocation = file->GetLocation();
            m_rows.push_back(std::move(next));
        }
    }

    if (result.fillEmpty) {
        // Continuation rows count as held, so no empty row is put on a location that a spanning
        // file covers.
        std::set<std::pair<int32_t, int32_t>> held;
        for (const auto& row : m_rows)
            held.emplace(row->GetBank(), row->GetLocation());
        const int32_t partition = m_owner ? m_owner->GetPartitionIndex() : -1;
        const size_t filesEnd = m_rows.size();
        for (const auto& [bank, count] : m_options.banks)
            for (int32_t l = 0; l < std::min(count, kMaxBankLocations); ++l)
                if (!held.contains({bank, l}))
                    m_rows.push_back(std::make_unique<CItem>(SFileLocation(partition, bank, l), &m_rowModel));
        // Empty rows were appended after the files and must be merged in. In a bank of 4 locations
        // with files at 0 and 2, the order 0, 2, 1, 3 becomes 0, 1, 2, 3.
        if (m_rows.size() != filesEnd)
            std::stable_sort(m_rows.begin(), m_rows.end(),
                             [](const auto& a, const auto& b) { return RowBefore(a.get(), b.get()); });
    }

    std::vector<CItem*> pointers;
    pointers.reserve(m_rows.size());
    for (const auto& row : m_rows)
        pointers.push_back(row.get());
    m_rowModel.SetRows(std::move(pointers));
    m_cache.assign(m_rows.size(), SCacheEntry());
    m_rowModel.ResetBankOrder();
    m_rowModel.SetCategoryByIndex(m_view.Extra(SViewSettings::kCategoriesByIndex));

    // m_organize still holds the previous mode here, so the location sort is forced only on
    // entering organise mode and a later column choice survives a refill.
    if (result.fillEmpty && !m_organize)
        m_rowModel.SetSort(CRowModel::kLocation, false);
    m_organize = organize;
    // Status texts differ while the list is disabled, so this sort is left to be done once
    // SetEnabled answers true.
    if (m_rowModel.GetColumn() == CRowModel::kStatus) {
        m_sortPending = true;
        result.sortPending = true;
    } else {
        m_rowModel.Sort();
    }
    return result;
}

int32_t CFileListModel::FindRow(int32_t bank, int32_t location) const
{
    const auto& rows = m_rowModel.GetRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->GetBank() == bank && rows[i]->GetLocation() == location)
            return int32_t(i);
    return -1;
}

bool CFileListModel::SetEnabled(bool enabled)
{
    // Cells filled while disabled can hold status texts without the transfer flag, so they are
    // dropped before the list is enabled.
    if (enabled)
        ClearCellCache();
    m_enabled = enabled;
    if (!m_sortPending)
        return false;
    m_sortPending = false;
    return true;
}

void CFileListModel::ClearCellCache()
{
    for (SCacheEntry& e : m_cache)
        e = SCacheEntry();
}

// Clears only the copy on each item. A status text already in the cell cache stays until
// ClearCellCache.
void CFileListModel::InvalidateStatusTexts()
{
    for (const auto& row : m_rows)
        row->m_statusCached = false;
}

bool CFileListModel::ShowsBankColumn() const
{
    return m_owner != nullptr && m_owner->IsShowingAll() && !m_options.hideBank;
}

int32_t CFileListModel::GetColumnWidth(int32_t column) const
{
    switch (column) {
    case 0: return ShowsBankColumn() ? 105 : 0;
    case 1: return 80;
    case 2: return 190;
    case 3: return m_view.Flag(SViewSettings::kInfoColumn) ? 80 : 0;
    case 4: return 70;
    case 5: return m_view.Flag(SViewSettings::kCategoryColumn) ? 100 : 0;
    case 6: return m_options.hideSize ? 0 : 65;
    case 7: return m_options.showDate && m_view.Flag(SViewSettings::kDateColumn) ? 105 : 0;
    case 8: return 300;
    default: return 0;
    }
}

bool CFileListModel::IsResizeVetoed(int32_t column) const
{
    return (column == 0 || column == 5 || column == 6 || column == 7) && GetColumnWidth(column) == 0;
}

wxString CFileListModel::GetHeaderText(const wxString& title, int32_t column) const
{
    if (column != m_rowModel.GetColumn())
        return title;
    return title + (m_rowModel.IsDescending() ? wxString::FromUTF8("\u25BE") : wxString::FromUTF8("\u25B4"));
}

wxString CFileListModel::GetCellText(size_t row, int32_t column)
{
    CItem* item = m_rowModel.At(row);
    if (item == nullptr)
        return wxS("err item");
    if (column < 0 || column >= kColumns)
        return wxS("err col");
    // The cache is indexed by display row, not by item, which is why a change of order has to
    // clear it.
    if (m_cache.size() < m_rowModel.GetCount())
        m_cache.resize(m_rowModel.GetCount());
    SCacheEntry& entry = m_cache[row];
    if (!entry.valid[size_t(column)]) {
        entry.texts[size_t(column)] = ComputeCellText(*item, column);
        entry.valid[size_t(column)] = true;
    }
    return entry.texts[size_t(column)];
}

wxString CFileListModel::ComputeCellText(CItem& item, int32_t column)
{
    // An empty location shows just its bank and location columns, and a continuation row stops
    // before the version column.
    if (item.m_isEmpty && column > 1)
        return wxString();
    if (item.m_isContinuation && column >= 4)
        return wxString();
    const IFormatter& f = m_view.Formatter();
    switch (column) {
    case 0: {
        wxString label;
        if (ShowsBankColumn())
            m_owner->GetBankLabel(label, item.GetBank());
        return label;
    }
    case 1: return f.FormatLocation(uint32_t(item.GetLocation()));
    case 2: return f.FormatName(item.GetName());
    case 3: return f.FormatInfo(item.GetName());
    case 4: return m_view.Flag(SViewSettings::kVersionColumn) ? f.FormatVersion(uint32_t(item.GetVersion())) : wxString();
    case 5:
        return m_view.Flag(SViewSettings::kCategoryColumn) ? f.FormatCategory(uint32_t(item.GetCategory())) : wxString();
    case 6:
        // A size of -1 gives no text. Other negative values are widened through uint32_t to avoid
        // sign extension, so -2 counts as 4294967294 bytes before page rounding.
        if (m_options.hideSize || item.GetSize() == -1)
            return wxString();
        return f.FormatSize(m_owner ? m_owner->RoundToPage(uint64_t(uint32_t(item.GetSize())))
                                    : uint64_t(uint32_t(item.GetSize())));
    case 7:
        if (!m_options.showDate || !m_view.Flag(SViewSettings::kDateColumn) || item.GetTime() == 0)
            return wxString();
        return wxDateTime(wxLongLong(item.GetTime())).Format(wxS("%c"));
    case 8: return GetStatusText(item);
    default: return wxString();
    }
}

bool CFileListModel::IsCompleted(const CItem& item) const
{
    // Matching is by location because m_completed holds copies of items, which outlast the rows
    // they were taken from.
    return std::any_of(m_completed.begin(), m_completed.end(),
                       [&](const CItem& c) { return SameLocation(c, item); });
}

wxString CFileListModel::GetStatusText(CItem& item)
{
    if (item.m_statusCached)
        return item.m_statusText;
    const int32_t flag = item.GetTransferFlag();
    // Asking for a text has a side effect: a file seen downloading or completed is remembered, so
    // with status 0 it reads as Completed once its flag returns to 0. IsCompleted keeps it from
    // being added twice.
    if ((flag == Kivo::Protocol::FileTransfer::kTransferDownloading ||
         flag == Kivo::Protocol::FileTransfer::kTransferCompleted) &&
        !IsCompleted(item))
        m_completed.push_back(item);

    wxString text;
    if (m_enabled && flag != 0) {
        text = item.GetTransferFlagText(flag);
    } else {
        switch (item.GetStatus()) {
        case 0: {
            int32_t count = 0;
            // Completed takes precedence over dependency texts, and those over users texts; the
            // selection mark is then put in front of whichever was chosen.
            if (IsCompleted(item))
                text = wxS("Completed");
            else if (m_owner && m_view.Flag(SViewSettings::kDependencyTexts))
                m_owner->GetDependencyText(text, item, count);
            else if (m_owner && m_view.Flag(SViewSettings::kUsedByOthers))
                m_owner->GetUsersText(text, item, count);
            wxString mark;
            if (m_owner)
                m_owner->GetSelectionText(mark, item);
            if (!mark.empty())
                text = mark + wxS(" ") + text;
            break;
        }
        case 1: text = wxS("Unknown file status"); break;
        case 2: text = wxS("Broken - Invalid checksum"); break;
        case 3: text = wxS("Unsupported version"); break;
        case 4: text = wxS("Unsupported type"); break;
        case 5: text = wxS("Unsupported format"); break;
        case 6: text = wxS("Name error"); break;
        case 7: text = wxS("Memory pool is exhausted"); break;
        default: text = wxS("Unknown state"); break;
        }
    }
    if (HasNonAscii(item.GetName())) {
        if (!text.empty())
            text += wxS(", ");
        text += wxS("Please Substitute this file with a new one from ");
        text += Kivo::Product::kMakerWebAddress;
        text += wxS(".");
    }
    // Texts made while disabled lack the flag text, so they are not kept on the item.
    if (m_enabled) {
        item.m_statusText = text;
        item.m_statusCached = true;
    }
    return text;
}

ERowAttr CFileListModel::GetAttribute(size_t row)
{
    CItem* item = m_rowModel.At(row);
    if (!m_enabled)
        return ERowAttr::kDisabled;
    // The drop highlight is tested before the null and empty checks, so empty locations can be
    // marked as targets. The sum is 64-bit to avoid overflow.
    if (m_highlightFirst >= 0 && int64_t(row) >= m_highlightFirst &&
        int64_t(row) < int64_t(m_highlightFirst) + m_highlightCount)
        return ERowAttr::kMarked;
    if (item == nullptr || item->m_isEmpty)
        return ERowAttr::kNormal;
    if (item->GetStatus() != 0)
        return ERowAttr::kError;
    if (m_owner) {
        wxString mark;
        m_owner->GetSelectionText(mark, *item);
        if (!mark.empty())
            return ERowAttr::kMarked;
        if (m_view.Flag(SViewSettings::kDependencyTexts) || m_view.Flag(SViewSettings::kUsedByOthers)) {
            wxString text;
            int32_t count = 0;
            m_owner->GetDependencyText(text, *item, count);
            if (count > 0)
                return ERowAttr::kDependencies;
        }
    }
    // While leaving queue mode is pending, finished files keep the queued colour, but the rest are
    // already normal rather than not queued.
    if (m_queueMode || m_leaveQueuePending) {
        const int32_t flag = item->GetTransferFlag();
        if ((flag >= 1 && flag <= 4) || IsCompleted(*item))
            return ERowAttr::kQueued;
        return m_queueMode ? ERowAttr::kNotQueued : ERowAttr::kNormal;
    }
    return ERowAttr::kNormal;
}

void CFileListModel::ClickColumn(int32_t column)
{
    // Sorting moves items to other rows, so cells cached per row would show the wrong file's
    // texts.
    ClearCellCache();
    m_rowModel.SelectColumn(column);
    m_rowModel.Sort();
}

void CFileListModel::SortByStatus()
{
    m_rowModel.SetSort(CRowModel::kStatus, false);
    ClickColumn(CRowModel::kStatus);
}

// Answers whether the mode changed. Switching off leaves the transfer status and the completed
// list in place until the next SetFiles, and organise mode keeps its order when switching on.
bool CFileListModel::SetDownloadQueueMode(bool on)
{
    if (on) {
        m_rowModel.SetStatusByTransfer(true);
        if (!m_organize) {
            m_rowModel.SetSort(CRowModel::kTransfer, false);
            m_rowModel.Sort();
        }
    } else {
        m_leaveQueuePending = true;
    }
    if (m_queueMode == on)
        return false;
    ClearCellCache();
    m_queueMode = on;
    return true;
}

int32_t CFileListModel::UpdateFile(const CFile& file)
{
    const auto& rows = m_rowModel.GetRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        CItem& row = *rows[i];
        if (!SameLocation(row, file) || row.m_isContinuation)
            continue;
        // The assignment replaces the item in place, so the row model's pointer stays valid.
        // SetFiles sets the head flag separately from construction, so it has to be carried over.
        // The row keeps its position, with no new sort.
        const bool head = row.m_isSpanHead;
        row = CItem(file, &m_rowModel);
        row.m_isSpanHead = head;
        if (i < m_cache.size())
            m_cache[i] = SCacheEntry();
        return int32_t(i);
    }
    return -1;
}

void CFileListModel::SetHighlight(int32_t first, int32_t count)
{
    m_highlightFirst = first;
    m_highlightCount = first < 0 ? 0 : count;
}

bool CFileListModel::CanDeleteSelection(const std::vector<size_t>& selected) const
{
    bool anyFile = false;
    for (size_t r : selected) {
        const CItem* item = m_rowModel.At(r);
        if (item == nullptr || !item->IsFile())
            continue;
        anyFile = true;
        // In queue mode flags 0 and 1 may be deleted; one file with another flag blocks the whole
        // selection.
        if (m_queueMode && item->GetTransferFlag() != 0 && item->GetTransferFlag() != 1)
            return false;
    }
    return anyFile;
}

bool CFileListModel::CanRelinkSelection(const std::vector<size_t>& selected) const
{
    const bool users = m_view.Flag(SViewSettings::kUsedByOthers);
    if (m_queueMode || (!m_view.Flag(SViewSettings::kDependencyTexts) && !users))
        return false;
    if (selected.size() != 1)
        return false;
    const CItem* item = m_rowModel.At(selected[0]);
    if (item == nullptr || !item->IsFile())
        return false;
    // In the used by view a relink needs at least one user of the file; without an owner that
    // check is skipped.
    if (users && m_owner) {
        wxString text;
        int32_t count = 0;
        m_owner->GetUsersText(text, *item, count);
        return count > 0;
    }
    return true;
}

bool CFileListModel::CanSubstituteSelection(const std::vector<size_t>& selected) const
{
    if (m_queueMode || !m_view.Flag(SViewSettings::kUsedByOthers) || selected.size() != 1)
        return false;
    const CItem* item = m_rowModel.At(selected[0]);
    return item != nullptr && item->IsFile();
}

std::vector<SFileLocation> CFileListModel::GetLocations(const std::vector<size_t>& selected, bool filesOnly) const
{
    std::vector<SFileLocation> out;
    const int32_t partition = m_owner ? m_owner->GetPartitionIndex() : -1;
    for (size_t r : selected) {
        const CItem* item = m_rowModel.At(r);
        if (item == nullptr || (filesOnly && !item->IsFile()))
            continue;
        out.emplace_back(partition, item->GetBank(), item->GetLocation());
    }
    return out;
}

uint64_t CFileListModel::GetSelectedSize(const std::vector<size_t>& selected) const
{
    uint64_t total = 0;
    for (size_t r : selected) {
        const CItem* item = m_rowModel.At(r);
        if (item == nullptr || !item->IsFile())
            continue;
        const uint64_t size = uint64_t(uint32_t(item->GetSize()));
        // Each file is rounded on its own before adding, because rounding the total would
        // undercount partly filled pages.
        total += m_owner ? m_owner->RoundToPage(size) : size;
    }
    return total;
}

// Answers just the rows missing from the selection. Selecting the continuation at location 9 first
// adds its head at 8, and the head then adds 10 and 11.
std::vector<size_t> CFileListModel::CompleteSpanSelection(const std::vector<size_t>& selected) const
{
    std::vector<size_t> queue(selected.begin(), selected.end());
    std::set<size_t> seen(selected.begin(), selected.end());
    std::vector<size_t> added;
    const auto& rows = m_rowModel.GetRows();
    const auto add = [&](size_t r) {
        if (seen.insert(r).second) {
            added.push_back(r);
            queue.push_back(r);
        }
    };
    // The queue grows while it is walked, hence the index instead of iterators; seen admits each
    // row once, so the walk ends.
    for (size_t q = 0; q < queue.size(); ++q) {
        const CItem* item = m_rowModel.At(queue[q]);
        if (item == nullptr)
            continue;
        if (item->m_isSpanHead) {
            for (size_t r = 0; r < rows.size(); ++r)
                if (rows[r]->m_isContinuation && rows[r]->m_headBank == item->GetBank() &&
                    rows[r]->m_headLocation == item->GetLocation())
                    add(r);
        } else if (item->m_isContinuation) {
            for (size_t r = 0; r < rows.size(); ++r)
                if (rows[r]->m_isSpanHead && rows[r]->GetBank() == item->m_headBank &&
                    rows[r]->GetLocation() == item->m_headLocation)
                    add(r);
        }
    }
    return added;
}

int32_t CFileListModel::NextLoadRow(const std::vector<size_t>& selected, int32_t focused, bool down, size_t rowCount)
{
    int64_t target = -1;
    if (!selected.empty()) {
        const auto [lo, hi] = std::minmax_element(selected.begin(), selected.end());
        // With rows 3 and 5 selected, down gives 6 and up gives 2; a target outside the list, such
        // as 6 of 6 rows, gives -1.
        target = down ? int64_t(*hi) + 1 : int64_t(*lo) - 1;
    } else if (focused >= 0) {
        target = down ? int64_t(focused) + 1 : int64_t(focused) - 1;
    } else {
        return -1;
    }
    return target >= 0 && target < int64_t(rowCount) ? int32_t(target) : -1;
}

}  // namespace Kivo::FileManager::View
