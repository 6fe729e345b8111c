#pragma once
// The librarian's rules without a display: which banks are shown, the space a file
// takes, the bank selector's entries and order, the list filters and slot layout, the
// duplicate walk, and the texts of its questions and results.

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::SFileLocation;

// -1 and -2 mean every bank; so does the bank count with two or more banks, and the
// number of library keys (the "All" row) with at most one bank.
bool IsShowingAll(int32_t selectedBank, int32_t bankCount, size_t libraryKeyCount);

// The space a file of `size` bytes takes: whole units of (size + extra); a unit of 0
// gives size + extra.
uint64_t RoundToPage(uint64_t size, uint32_t unit, uint32_t extra);

// Blanks between a bank label and its count so the count sits at the right of a
// selector `width` wide; always at least one.
int32_t BankEntryBlankCount(int32_t width, int32_t labelWidth, int32_t countWidth, int32_t blankWidth,
                            int32_t margin);
// The selector entry: label, blanks, then "<count> <noun>s". `measure` gives the pixel
// width of a text in the selector's font; a `width` of 0 takes `fallbackWidth`.
wxString FormatBankEntry(const wxString& label, int32_t count, const wxString& noun,
                         const std::function<int32_t(const wxString&)>& measure, int32_t width, int32_t fallbackWidth,
                         int32_t margin);

// The display order of the first six banks.
class CBankOrder {
public:
    static constexpr size_t kMaxEntries = 6;
    // Null values or a count of 0 switch the order off.
    void Set(const uint32_t* values, size_t count);
    bool IsActive() const { return m_active; }
    // The bank shown at a display position; -1, -2 and the bank count pass unchanged.
    int32_t ToBank(int32_t position, int32_t bankCount) const;
    // The display position of a bank; -1, -2 and the bank count pass unchanged.
    int32_t ToPosition(int32_t bank, int32_t bankCount) const;
    const std::vector<uint32_t>& GetValues() const { return m_values; }

private:
    bool m_active = false;
    std::vector<uint32_t> m_values;
};

// What the bank and category filters of a list rebuild need.
struct SListFilter {
    bool allBanks = false;
    int32_t selectedBank = -1;
    bool organize = false;
    bool libraryPartition = false;  // library keys present (one-bank partition)
    std::vector<uint32_t> categoryKeys;
};

// The filter keys: every key followed by its alternative codes with the 16-bit halves
// exchanged.
std::vector<uint32_t> BuildCategoryKeys(const std::vector<uint32_t>& filter,
                                        const std::function<std::vector<uint32_t>(uint32_t)>& alternatives);
bool PassesBankFilter(const SListFilter& filter, int32_t bank, int32_t category);
// Case-insensitive substring test on the name, then (when `categoryShown`) the category
// text, then the status text.
bool MatchesSearch(const wxString& search, const wxString& name, bool categoryShown, const wxString& categoryText,
                   const wxString& statusText);
// "Found no matches", "Found 3 matches".
wxString FormatSearchResult(int32_t matchCount);

// (bank, location count) pairs the list fills with empty rows; counts clamped to 1024.
std::vector<std::pair<int32_t, int32_t>> BuildSlotLayout(const Kivo::FileManager::SPartitionInfo& info,
                                                         bool allBanks, int32_t selectedBank);

// The free locations after `start` for `needed` copies, walking the banks in order and
// wrapping to bank 0; at most one full round. Answers fewer when the partition is short.
std::vector<SFileLocation> FindDuplicateDestinations(const Kivo::FileManager::SPartitionInfo& info,
                                                     const Kivo::Protocol::FileTransfer::CFileMap& files,
                                                     const SFileLocation& start, size_t needed);

// The delete question. `name` is used for a single location; `fromQueue` adds the
// download-queue ending; a non-empty `warning` adds it and the substitute tip.
wxString BuildDeleteQuestion(size_t count, const wxString& name, const wxString& itemNoun,
                             const wxString& userNounPlural, bool fromQueue, const wxString& warning);
// The in-use warning: `total` locations asked about, `inUse` of them used by `users`.
wxString BuildInUseWarning(size_t total, size_t inUse, int64_t users, const wxString& itemNoun,
                           const wxString& userNounPlural);

// Download results other than 0: the status text (and whether an error box follows).
wxString DownloadResultText(int32_t result, const wxString& resultText, bool& showError);

// Whether a list rebuild queues the restore prompt.
struct SRestoreDecision {
    bool wanted = false;      // a queued dropped file has missing dependencies
    bool notValidYet = false; // some file answered "not valid yet"
};
bool ShouldPromptRestore(const SRestoreDecision& decision, bool alreadyPosted);

}  // namespace Kivo::FileManager::View
