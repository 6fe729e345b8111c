#pragma once
// The bank list's rows without a display: per-bank file counts, the rebuild rule, the
// bank form and the library-category form.

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::FileManager::View {

// The sound-library kind of a partition: "Samp Lib" is "sample", "Piano" is "piano",
// other names unchanged.
wxString LibraryType(const wxString& partitionName);

// A library bank as the list shows it: its name and its category key.
struct SLibraryBankRow {
    wxString name;
    int32_t key = 0;
};

class CBankListModel {
public:
    // Counts the files per bank and rebuilds the rows when a count changed; answers
    // whether it did. Files of a bank at or beyond the bank count are not counted.
    bool Fill(const Kivo::FileManager::SPartitionInfo& partition, const Kivo::Protocol::FileTransfer::CFileMap& files,
              const std::vector<SLibraryBankRow>& libraryBanks);
    // The row to select for a request: the row itself when valid, else -1.
    int32_t SelectionFor(int32_t selected) const;

    const wxString& GetTitle() const { return m_title; }
    const std::vector<wxString>& GetRows() const { return m_rows; }
    // Category form only: one key per row, -1 for "All"; empty in the bank form.
    const std::vector<int32_t>& GetRowKeys() const { return m_rowKeys; }
    const std::vector<int32_t>& GetCounts() const { return m_counts; }

private:
    std::vector<int32_t> m_counts;
    std::vector<int32_t> m_rowKeys;
    std::vector<wxString> m_rows;
    wxString m_title;
};

}  // namespace Kivo::FileManager::View
