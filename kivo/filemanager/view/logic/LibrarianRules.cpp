/*
 * Calculations and texts behind the librarian's list and bank selector, worked out from the
 * arguments alone except in CBankOrder, which keeps an order between calls. Set fills that order,
 * then ToBank and ToPosition translate through it in opposite directions. The slot layout and the
 * duplicate walk both clamp the bank count to kMaxBanks before indexing the partition's banks.
 * BuildDeleteQuestion takes a finished warning text, of the kind BuildInUseWarning makes, and
 * extends its question only when that text is not empty.
 */
#include "kivo/filemanager/view/logic/LibrarianRules.h"

#include <algorithm>
#include <cmath>

namespace Kivo::FileManager::View {

bool IsShowingAll(int32_t selectedBank, int32_t bankCount, size_t libraryKeyCount)
{
    if (selectedBank == -1 || selectedBank == -2)
        return true;
    // With 4 banks, 0 to 3 name single banks and 4 is the row for all. With at most one bank the
    // library keys are counted instead: 5 keys make row 5 the one for all.
    if (bankCount >= 2)
        return selectedBank == bankCount;
    // The sign test comes first because a negative value cast to size_t would become huge.
    return selectedBank >= 0 && size_t(selectedBank) == libraryKeyCount;
}

uint64_t RoundToPage(uint64_t size, uint32_t unit, uint32_t extra)
{
    const uint64_t total = size + extra;
    if (unit == 0)
        return total;
    // Adding unit - 1 before the division rounds up: size 1000 with extra 16 and unit 512 gives
    // 1527 / 512 = 2 units, so 1024. An exact multiple stays as it is.
    return (total + unit - 1) / unit * unit;
}

int32_t BankEntryBlankCount(int32_t width, int32_t labelWidth, int32_t countWidth, int32_t blankWidth, int32_t margin)
{
    if (blankWidth <= 0)
        return 1;
    // Width 200 less label 60, count 50 and margin 10 leaves 80, which is 20 blanks of width 4.
    // Texts wider than the selector give a negative result and fall back to one blank; the cap of
    // 1000 bounds the padding.
    const double blanks = std::round(double(width - labelWidth - countWidth - margin) / double(blankWidth));
    return blanks < 1.0 ? 1 : int32_t(std::min(blanks, 1000.0));
}

wxString FormatBankEntry(const wxString& label, int32_t count, const wxString& noun,
                         const std::function<int32_t(const wxString&)>& measure, int32_t width, int32_t fallbackWidth,
                         int32_t margin)
{
    wxString countText = wxString::Format("%d ", count);
    countText += noun;
    countText += "s";
    const int32_t fill = width == 0 ? fallbackWidth : width;
    const int32_t blanks = BankEntryBlankCount(fill, measure(label), measure(countText), measure(" "), margin);
    wxString out = label;
    out.append(size_t(blanks), ' ');
    out += countText;
    return out;
}

void CBankOrder::Set(const uint32_t* values, size_t count)
{
    // Clearing first means that switching the order off also drops the old values. Entries past
    // kMaxEntries are ignored.
    m_values.clear();
    m_active = values != nullptr && count != 0;
    if (m_active)
        m_values.assign(values, values + std::min(count, kMaxEntries));
}

int32_t CBankOrder::ToBank(int32_t position, int32_t bankCount) const
{
    // The bank count is tested before the table, which may hold more entries than there are banks.
    // With values {2, 0, 1} and 3 banks, position 0 gives bank 2 while position 3 stays 3.
    if (!m_active || position < 0 || position == bankCount || size_t(position) >= m_values.size())
        return position;
    return int32_t(m_values[size_t(position)]);
}

int32_t CBankOrder::ToPosition(int32_t bank, int32_t bankCount) const
{
    if (!m_active || bank < 0 || bank == bankCount)
        return bank;
    // The first match wins if a bank is listed twice; a bank absent from the order keeps its own
    // number as position.
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i] == uint32_t(bank))
            return int32_t(i);
    }
    return bank;
}

std::vector<uint32_t> BuildCategoryKeys(const std::vector<uint32_t>& filter,
                                        const std::function<std::vector<uint32_t>(uint32_t)>& alternatives)
{
    std::vector<uint32_t> keys = filter;
    // Walks the filter rather than keys: appending to keys could reallocate it during the loop,
    // and added codes would be expanded in turn.
    for (const uint32_t key : filter) {
        // Calling an empty std::function throws, so without a lookup the filter is returned
        // unchanged.
        if (!alternatives)
            break;
        // Swapping the halves turns 0x00010002 into 0x00020001.
        for (const uint32_t code : alternatives(key))
            keys.push_back((code << 16) | (code >> 16));
    }
    return keys;
}

bool PassesBankFilter(const SListFilter& filter, int32_t bank, int32_t category)
{
    if (!filter.libraryPartition)
        return filter.allBanks || bank == filter.selectedBank;
    // Files with category -1 or 0 pass whatever the keys are, and an empty key list filters
    // nothing.
    if (category == -1 || category == 0 || filter.allBanks || filter.organize || filter.categoryKeys.empty())
        return true;
    const auto& keys = filter.categoryKeys;
    // A key of -1 among the filter keys lets every category through.
    return std::find(keys.begin(), keys.end(), uint32_t(category)) != keys.end() ||
           std::find(keys.begin(), keys.end(), uint32_t(-1)) != keys.end();
}

bool MatchesSearch(const wxString& search, const wxString& name, bool categoryShown, const wxString& categoryText,
                   const wxString& statusText)
{
    if (search.empty())
        return true;
    const wxString needle = search.Lower();
    if (name.Lower().Contains(needle))
        return true;
    if (categoryShown && categoryText.Lower().Contains(needle))
        return true;
    return statusText.Lower().Contains(needle);
}

wxString FormatSearchResult(int32_t matchCount)
{
    wxString out = "Found ";
    out += matchCount < 1 ? wxString("no") : wxString::Format("%d", matchCount);
    out += " matches";
    return out;
}

std::vector<std::pair<int32_t, int32_t>> BuildSlotLayout(const Kivo::FileManager::SPartitionInfo& info,
                                                         bool allBanks, int32_t selectedBank)
{
    constexpr uint32_t kMaxSlots = 1024;
    const int32_t bankCount = std::clamp<int32_t>(info.m_bankCount, 0, int32_t(kMaxBanks));
    const auto slots = [&](int32_t bank) {
        return int32_t(std::min(info.m_banks[size_t(bank)].GetLocationCount(), kMaxSlots));
    };
    std::vector<std::pair<int32_t, int32_t>> layout;
    if (allBanks) {
        for (int32_t bank = 0; bank < bankCount; ++bank)
            layout.emplace_back(bank, slots(bank));
        return layout;
    }
    // A single bank is used whatever the selection says; with several, a selection outside the
    // range gives an empty layout.
    const int32_t bank = bankCount == 1 ? 0 : selectedBank;
    if (bank >= 0 && bank < bankCount)
        layout.emplace_back(bank, slots(bank));
    return layout;
}

std::vector<SFileLocation> FindDuplicateDestinations(const Kivo::FileManager::SPartitionInfo& info,
                                                     const Kivo::Protocol::FileTransfer::CFileMap& files,
                                                     const SFileLocation& start, size_t needed)
{
    std::vector<SFileLocation> out;
    const int32_t bankCount = std::clamp<int32_t>(info.m_bankCount, 0, int32_t(kMaxBanks));
    uint64_t totalLocations = 0;
    for (int32_t bank = 0; bank < bankCount; ++bank)
        totalLocations += info.m_banks[size_t(bank)].GetLocationCount();
    // This return also guards the clamp below, whose upper bound would be -1 with no banks.
    if (needed == 0 || totalLocations == 0)
        return out;
    int32_t bank = std::clamp<int32_t>(start.m_bank, 0, bankCount - 1);
    // The start location is itself the first one examined. With two banks of 4, start at bank 0
    // location 2 (taken) and 3 needed, the walk yields 0/3, 1/0 and 1/1 if those are free. The
    // 64-bit position keeps the increment from overflowing.
    int64_t position = std::max<int32_t>(start.m_location, 0);
    // One step per location of the partition, plus the start's own out-of-range step.
    for (uint64_t step = 0; step <= totalLocations && out.size() < needed; ++step) {
        const int64_t count = info.m_banks[size_t(bank)].GetLocationCount();
        if (position < count) {
            const SFileLocation here(start.m_partition, bank, int32_t(position));
            if (files.Find(here) == nullptr)
                out.push_back(here);
        }
        ++position;
        // Also leaves a bank without locations, or one whose end the start lies beyond, after a
        // single step.
        if (position >= count) {
            position = 0;
            bank = bank + 1 >= bankCount ? 0 : bank + 1;
        }
    }
    return out;
}

wxString BuildDeleteQuestion(size_t count, const wxString& name, const wxString& itemNoun,
                             const wxString& userNounPlural, bool fromQueue, const wxString& warning)
{
    wxString object;
    if (count < 2)
        object = wxString::Format("the %s \"%s\"", itemNoun, name);
    else
        object = wxString::Format("these %zu %ss", count, itemNoun);
    wxString out = wxString::Format("Are you sure you want to delete %s%s?", object,
                                    fromQueue ? wxString(" from download queue") : wxString());
    if (!warning.empty()) {
        out += "\n\n";
        out += warning;
        out += wxString::Format("\n\nTip: If you want to replace a %s with another, and relink the %s using the old "
                                "%s to use the new %s, please use the \"Substitute\" command from the toolbar.",
                                itemNoun, userNounPlural, itemNoun, itemNoun);
    }
    return out;
}

wxString BuildInUseWarning(size_t total, size_t inUse, int64_t users, const wxString& itemNoun,
                           const wxString& userNounPlural)
{
    if (inUse == 0)
        return {};
    wxString out;
    if (total == 1) {
        out = "This ";
        out += itemNoun;
        out += " is in use.";
    } else if (inUse < total) {
        out = wxString::Format(" %zu of these %ss are in use.", inUse, itemNoun);
    } else {
        out = "These ";
        out += itemNoun;
        out += "s are in use.";
    }
    // The wording follows the locations in use, not the total: 1 of 3 reads "using this", 2 of 3
    // "using these".
    const bool several = inUse > 1;
    out += wxString::Format(" If you proceed, the %lld %s using th%s %s%s will be incomplete.", (long long)users,
                            userNounPlural, several ? "ese" : "is", itemNoun, several ? "s" : "");
    return out;
}

wxString DownloadResultText(int32_t result, const wxString& resultText, bool& showError)
{
    // Set on every path, so the caller's earlier value never survives; only results without a
    // fixed text here turn it on.
    showError = false;
    switch (result) {
    case 0:
        return {};
    case 2:
        return "All files already downloaded.";
    case 3:
        return "Download cancelled.";
    case 20:
        return "Download is not supported by this file system.";
    default:
        showError = true;
        return wxString::Format("Download failed: %s", resultText);
    }
}

bool ShouldPromptRestore(const SRestoreDecision& decision, bool alreadyPosted)
{
    return decision.wanted && !decision.notValidYet && !alreadyPosted;
}

}  // namespace Kivo::FileManager::View
