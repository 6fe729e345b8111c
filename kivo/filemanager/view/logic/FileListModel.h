#pragma once
// The instrument file list without a display: its rows (files, empty locations in organise
// mode, continuation rows of four-location files), cell and status texts, row attributes,
// sort state, column widths and the selection tests. The window asks it for everything.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/filemanager/view/logic/RowModel.h"
#include "kivo/filemanager/view/logic/ViewSettings.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::FileManager {
class ICommandEx;
}

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::CFileMap;

// What the list asks its owner (the librarian) that needs no drag-and-drop types.
class IFileListOwner {
public:
    virtual int32_t GetPartitionIndex() = 0;
    virtual void GetPartitionName(wxString& out) = 0;
    // -2 when all banks are shown.
    virtual int32_t GetShownBank() = 0;
    virtual void GetBankLabel(wxString& out, int32_t bank) = 0;
    virtual bool IsShowingAll() = 0;
    virtual bool HasSingleBank() = 0;
    virtual void SetStatusText(const wxString& text) = 0;
    // The room a file of that size takes on the instrument.
    virtual uint64_t RoundToPage(uint64_t size) = 0;
    virtual void GetDependencyText(wxString& out, const CItem& item, int32_t& count) = 0;
    virtual void GetUsersText(wxString& out, const CItem& item, int32_t& count) = 0;
    virtual Kivo::FileManager::ICommandEx* GetCommandEx() = 0;
    virtual void GetSelectionText(wxString& out, const CItem& item) = 0;
    virtual void GetCategoryChoices(wxArrayString& out) = 0;
    virtual ~IFileListOwner() = default;
};

// The row attributes, in the order in which the first that applies decides.
enum class ERowAttr { kNormal, kDisabled, kMarked, kError, kDependencies, kQueued, kNotQueued };

class CFileListModel {
public:
    static constexpr int32_t kColumns = 10;

    explicit CFileListModel(IFileListOwner* owner);
    CFileListModel(const CFileListModel&) = delete;
    CFileListModel& operator=(const CFileListModel&) = delete;

    void SetView(const SViewSettings& view) { m_view = view; }
    const SViewSettings& GetView() const { return m_view; }
    void SetOptions(const SListOptions& options) { m_options = options; }
    const SListOptions& GetOptions() const { return m_options; }

    struct SFillResult {
        bool fillEmpty = false;
        bool sortPending = false;
    };
    // Rebuilds every row from the map; sorts unless the status column is the sort column.
    SFillResult SetFiles(const CFileMap& files, bool organize, bool filtered);
    bool IsOrganize() const { return m_organize; }

    size_t GetRowCount() const { return m_rowModel.GetCount(); }
    CItem* GetRow(size_t row) const { return m_rowModel.At(row); }
    int32_t FindRow(int32_t bank, int32_t location) const;
    CRowModel& GetRowModel() { return m_rowModel; }

    // The toolkit's enabled state: enabling clears the cell cache. Answers true when a
    // pending status sort must run now (the caller keeps the selection around it).
    bool SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    bool IsSortPending() const { return m_sortPending; }
    void Sort() { m_rowModel.Sort(); }

    wxString GetCellText(size_t row, int32_t column);
    wxString GetStatusText(CItem& item);
    ERowAttr GetAttribute(size_t row);
    void ClearCellCache();
    void InvalidateStatusTexts();

    // Column click: clears the cache and selects the column (same one reverses).
    void ClickColumn(int32_t column);
    // Column 8 descending.
    void SortByStatus();
    // Answers true when the mode changed (the window then redraws).
    bool SetDownloadQueueMode(bool on);
    bool IsDownloadQueueMode() const { return m_queueMode; }
    bool IsLeaveQueuePending() const { return m_leaveQueuePending; }
    // The display row replaced, -1 when no row has that place.
    int32_t UpdateFile(const CFile& file);

    void SetHighlight(int32_t first, int32_t count);
    int32_t GetHighlightFirst() const { return m_highlightFirst; }
    int32_t GetHighlightCount() const { return m_highlightCount; }

    // Widths before display scaling; 10 and more are left to the window.
    int32_t GetColumnWidth(int32_t column) const;
    bool ShowsBankColumn() const;
    bool IsResizeVetoed(int32_t column) const;
    // "▴" or "▾" after the sort column's title.
    wxString GetHeaderText(const wxString& title, int32_t column) const;

    // Selection tests over display rows.
    bool CanDeleteSelection(const std::vector<size_t>& selected) const;
    bool CanRelinkSelection(const std::vector<size_t>& selected) const;
    bool CanSubstituteSelection(const std::vector<size_t>& selected) const;
    std::vector<SFileLocation> GetLocations(const std::vector<size_t>& selected, bool filesOnly) const;
    uint64_t GetSelectedSize(const std::vector<size_t>& selected) const;
    // Rows to add so that a four-location file is selected whole.
    std::vector<size_t> CompleteSpanSelection(const std::vector<size_t>& selected) const;
    // The row after the last (down) or before the first selected row; -1 when none.
    static int32_t NextLoadRow(const std::vector<size_t>& selected, int32_t focused, bool down, size_t rowCount);
    bool SpansLocations() const { return m_view.Flag(SViewSettings::kSpansLocations); }

    const std::vector<CItem>& GetCompleted() const { return m_completed; }

private:
    struct SCacheEntry {
        std::array<bool, kColumns> valid{};
        std::array<wxString, kColumns> texts;
    };
    wxString ComputeCellText(CItem& item, int32_t column);
    bool IsCompleted(const CItem& item) const;

    IFileListOwner* m_owner;
    SViewSettings m_view;
    SListOptions m_options;
    std::vector<std::unique_ptr<CItem>> m_rows;
    CRowModel m_rowModel;
    std::vector<SCacheEntry> m_cache;
    std::vector<CItem> m_completed;
    bool m_organize = false;
    bool m_queueMode = false;
    bool m_leaveQueuePending = false;
    bool m_sortPending = false;
    bool m_enabled = true;
    int32_t m_highlightFirst = -1;
    int32_t m_highlightCount = 0;
};

}  // namespace Kivo::FileManager::View
