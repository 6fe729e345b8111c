#pragma once
// What the bundle download wizard shows and decides, without a window: the bank list of the
// destination partition, the check of a chosen bank and mode against the rooms of the banked
// partitions, the bundle name broken into lines, and the bundle's content list as rows and as
// an HTML report. GUI thread.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/feature/BundleContent.h"
#include "kivo/filemanager/feature/BundleSpace.h"
#include "kivo/filemanager/format/FormatStream.h"
#include "kivo/protocol/filetransfer/records/File.h"

namespace Kivo::FileManager::Util {
class CRestore;
}

namespace Kivo::FileManager::Feature::BundleDialog {

struct SCheckResult {
    bool m_valid = true;
    wxString m_message;
};

class CBankSelectionModel {
public:
    // destination: the partition index the bundle's main files go to; the words already
    // capitalised; exempt: the model exempts the bundle's content version from capacity checks.
    CBankSelectionModel(ICommandEx& command, int32_t destination, const wxString& bundleWord, const wxString& itemWord,
                        bool exempt);

    int32_t GetDestination() const { return m_destination; }
    int32_t GetBankCount() const;
    // "A (1 program)": the bank's label, its files and the model's item noun.
    wxArrayString GetBankTexts() const;
    int32_t GetFirstBankWithRoom() const;
    // The proposed bank when it names one; any other (-1, -2 for all banks, beyond the last)
    // the first bank with room, or the first bank when all are full.
    int32_t ChooseBank(int32_t proposed) const;
    // The destination's files in the bank when replacing, else none.
    std::set<const Kivo::Protocol::FileTransfer::CFile*> GetDisregarded(int32_t bank, bool replace) const;
    // Banked partitions are judged here; byteProblems (from the byte partitions' planning)
    // only join the texts when a banked partition failed.
    SCheckResult Judge(const CPartitionAmounts& required, int32_t bank, bool replace,
                       const wxArrayString& byteProblems) const;

private:
    int32_t CountInBank(const CPartition& partition, int32_t bank) const;

    ICommandEx& m_command;
    int32_t m_destination;
    wxString m_bundleWord;
    wxString m_itemWord;
    bool m_exempt;
};

// The bundle file's name broken into lines: words longer than 30 characters in pieces of
// 30 each followed by "-" and a line break.
wxString BreakSourceName(const wxString& fileName);

struct SContentRow {
    wxString m_name;
    wxString m_size;
    bool m_downloaded = false;
};
using TContentRows = std::map<wxString, std::vector<SContentRow>>;

// The rows of the content list, grouped by lower-case type.
TContentRows BuildContentRows(Util::CRestore& restore, const CBundleContent& content, ICommandEx& command);
// Writes the "Bundle Content List" report, the group of firstType first; false when the
// file cannot be written, with the reason in error.
bool WriteContentList(const TContentRows& rows, const wxString& firstType, const wxString& path,
                      wxString* error = nullptr);

// The report writer with the rule for downloaded files.
class HTMLFormater : public Kivo::FileManager::Format::CFormatStreamHTML {
public:
    using CFormatStreamHTML::CFormatStreamHTML;
    void AddStyle() override;
};

}  // namespace Kivo::FileManager::Feature::BundleDialog
