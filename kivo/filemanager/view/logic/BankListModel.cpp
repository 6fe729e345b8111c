/*
 * Turns a partition and its file map into the rows of the bank list. Fill counts the files per
 * bank first and uses those counts as the test for rebuilding, so title, rows and keys stay as
 * they were while the counts match. SelectionFor then checks a requested row against the rows of
 * the last rebuild.
 */
#include "kivo/filemanager/view/logic/BankListModel.h"

#include <algorithm>

namespace Kivo::FileManager::View {

wxString LibraryType(const wxString& partitionName)
{
    if (partitionName == "Samp Lib")
        return "sample";
    if (partitionName == "Piano")
        return "piano";
    return partitionName;
}

bool CBankListModel::Fill(const Kivo::FileManager::SPartitionInfo& partition,
                          const Kivo::Protocol::FileTransfer::CFileMap& files,
                          const std::vector<SLibraryBankRow>& libraryBanks)
{
    const int32_t bankCount = std::clamp<int32_t>(partition.m_bankCount, 0, int32_t(kMaxBanks));
    std::vector<int32_t> counts(size_t(bankCount), 0);
    for (const auto& [location, file] : files) {
        const int32_t bank = file ? file->GetBank() : location.m_bank;
        if (bank >= 0 && bank < bankCount)
            ++counts[size_t(bank)];
    }
    // The title is empty only before the first rebuild, so a partition with no banks, whose counts
    // equal the initial empty list, still gets its "All" row.
    if (counts == m_counts && !m_title.empty())
        return false;
    m_counts = std::move(counts);
    m_rows.clear();
    m_rowKeys.clear();
    if (bankCount == 1 && !libraryBanks.empty()) {
        m_title = "Category";
        for (const auto& bank : libraryBanks) {
            m_rowKeys.push_back(bank.key);
            m_rows.push_back(bank.name);
        }
        m_rowKeys.push_back(-1);
    } else {
        m_title = "Bank";
        for (int32_t bank = 0; bank < bankCount; ++bank)
            m_rows.push_back(partition.m_banks[size_t(bank)].GetLabel());
    }
    m_rows.push_back("All");
    return true;
}

int32_t CBankListModel::SelectionFor(int32_t selected) const
{
    return selected >= 0 && size_t(selected) < m_rows.size() ? selected : -1;
}

}  // namespace Kivo::FileManager::View
