#pragma once
// Rows of the instrument file list and their sort order: the row model keeps the rows in
// display order, the sort column and direction, and the bank order of the location order.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "kivo/protocol/filetransfer/records/File.h"

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;

class CRowModel;

// A row: a file, an empty location of a bank, or a location that a four-location file
// also occupies (a continuation row).
class CItem : public CFile {
public:
    CItem() = default;
    CItem(const SFileLocation& location, CRowModel* model);
    CItem(const CFile& file, CRowModel* model);
    CItem(const CItem&) = default;
    CItem& operator=(const CItem&) = default;
    ~CItem() override = default;

    bool IsFile() const { return !m_isEmpty && !m_isContinuation; }

    bool m_isEmpty = true;
    bool m_isContinuation = false;
    bool m_isSpanHead = false;
    int32_t m_headBank = -1;
    int32_t m_headLocation = -1;
    CRowModel* m_rowModel = nullptr;
    wxString m_statusText;
    bool m_statusCached = false;
    // Scratch of a sort by a text column: the row's text in lower case.
    std::wstring m_sortKey;
};

class CRowModel {
public:
    enum EColumn : int32_t {
        kBank = 0, kLocation, kName, kInfo, kVersion, kCategory, kSize, kDate, kStatus, kTransfer,
        kColumnCount
    };

    CRowModel();
    ~CRowModel();
    CRowModel(const CRowModel&) = delete;
    CRowModel& operator=(const CRowModel&) = delete;

    // The same column again reverses the direction; another keeps it.
    void SelectColumn(int32_t column);
    void SetSort(int32_t column, bool descending);
    void SetCategoryByIndex(bool on) { m_categoryByIndex = on; }
    void SetStatusByTransfer(bool on) { m_statusByTransfer = on; }
    bool IsStatusByTransfer() const { return m_statusByTransfer; }
    void ResetBankOrder();
    // Up to six entries; active when values is given and count is not 0.
    void SetBankOrder(const int32_t* values, int32_t count);
    bool HasBankOrder() const { return m_ownOrderActive; }
    int32_t GetBankOrderEntry(int32_t bank) const;
    void SetRows(std::vector<CItem*> rows) { m_rows = std::move(rows); }
    void ClearRows() { m_rows.clear(); }
    int32_t IndexOf(const CItem* item) const;
    CItem* At(size_t index) const { return index < m_rows.size() ? m_rows[index] : nullptr; }
    size_t GetCount() const { return m_rows.size(); }
    const std::vector<CItem*>& GetRows() const { return m_rows; }
    int32_t GetColumn() const { return m_column; }
    bool IsDescending() const { return m_descending; }
    void Sort();

    // The status column's text of a row, given by the list.
    void SetStatusTextSource(std::function<wxString(CItem&)> source) { m_statusText = std::move(source); }

    // Position of a category code in the sound category index order; 0 for a code not
    // among the index pairs and for -1.
    int32_t GetCategoryOrder(uint32_t code) const;

    // a before b in location order; tieBreak reverses it for a descending sort.
    bool CompareLocation(const CItem& a, const CItem& b, bool tieBreak) const;
    bool Less(CItem& a, CItem& b) const;

private:
    int32_t MapBank(int32_t bank) const;
    // Less for the text columns over the rows' prepared keys.
    bool LessByKey(const CItem& a, const CItem& b) const;
    wxString StatusText(CItem& item) const;

    int32_t m_column = kLocation;
    bool m_descending = false;
    bool m_orderActive = false;
    const int32_t* m_order = nullptr;
    int32_t m_orderLength = 0;
    std::vector<CItem*> m_rows;
    bool m_ownOrderActive = false;
    std::array<int32_t, 6> m_ownOrder{0, 1, 2, 3, 4, 5};
    bool m_categoryByIndex = false;
    bool m_statusByTransfer = false;
    std::function<wxString(CItem&)> m_statusText;
    std::vector<std::vector<int32_t>> m_categoryOrder;  // [category][subcategory] -> index position
};

}  // namespace Kivo::FileManager::View
