/*
 * Plans where downloaded files land in a partition by trying locations one at a time, giving a
 * slow but easily followed result to compare with another planner's. LiteralDownload sorts the
 * files by how much their headers name, then searches for a free location per file, marking each
 * find as taken before the next search. The free test asks the partition once per location and
 * remembers the answer, so the partition must not change while a plan is being made.
 * LiteralBankDownload works bank by bank from the headers alone and does not look at the files
 * already stored.
 */
#include "bench/fm_manager/LiteralPlanner.h"

#include <algorithm>
#include <vector>

namespace FmBench {

using Kivo::FileManager::CLocalFileCollection;
using Kivo::FileManager::CLocalFileRef;
using Kivo::FileManager::CPartition;
using Kivo::FileManager::SPartitionInfo;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

// One placement, held back until the whole set has been placed.
struct SPlanned {
    SFileLocation location;
    wxString name;
};

// Location 0 is left out of the default range when the partition is excluded from download checks.
int32_t FirstLocation(const SPartitionInfo& info)
{
    return info.IsExcludedFromDownloadChecks() ? 1 : 0;
}

// The bank indexes m_banks unchecked, so callers must keep it within the descriptor's banks.
int32_t LocationCount(const SPartitionInfo& info, int32_t bank)
{
    return int32_t(info.m_banks[size_t(bank)].GetLocationCount());
}

// What is known of each location of one partition: not yet looked at, taken (by a model
// file or a planned download) or free.
class CTaken {
public:
    explicit CTaken(const CPartition& partition) : m_partition(partition) {}

    bool IsFree(const SFileLocation& at)
    {
        std::vector<char>& bank = Bank(at.m_bank);
        char& state = bank[size_t(at.m_location)];
        if (state == kUnknown) {
            CPartition::CFile* file = nullptr;
            // Asked once per location; Take overwrites the state directly, so a planned location
            // never reaches this query.
            state = m_partition.GetFileAtLocation(at, file) == 0 && file ? kTaken : kFree;
        }
        return state == kFree;
    }
    void Take(const SFileLocation& at) { Bank(at.m_bank)[size_t(at.m_location)] = kTaken; }

private:
    static constexpr char kUnknown = 0, kTaken = 1, kFree = 2;
    std::vector<char>& Bank(int32_t bank)
    {
        if (size_t(bank) >= m_banks.size())
            m_banks.resize(size_t(bank) + 1);
        std::vector<char>& states = m_banks[size_t(bank)];
        // The size is at least 1 even for a bank without locations, so an empty table can only
        // mean one not set up yet.
        if (states.empty())
            states.assign(size_t(std::max(LocationCount(m_partition.GetDescriptor(), bank), 1)), kUnknown);
        return states;
    }

    // Held by reference, so the partition must outlive this table.
    const CPartition& m_partition;
    std::vector<std::vector<char>> m_banks;
};

// Tries the half-open range from..end, cut to the bank's size; found is written only on success. p
// only labels the result.
bool ScanLiterally(const CPartition& partition, int32_t p, int32_t bank, int32_t from, int32_t end, CTaken& planned,
                   SFileLocation& found)
{
    const int32_t stop = std::min(end, LocationCount(partition.GetDescriptor(), bank));
    for (int32_t location = std::max(from, 0); location < stop; ++location) {
        if (planned.IsFree(SFileLocation(p, bank, location))) {
            found = SFileLocation(p, bank, location);
            return true;
        }
    }
    return false;
}

// The free-location search in normal mode, step by step.
bool SearchLiterally(const CPartition& partition, int32_t p, int32_t startBank, int32_t startLocation,
                     CTaken& planned, SFileLocation& found)
{
    const SPartitionInfo& info = partition.GetDescriptor();
    const int32_t banks = std::min<int32_t>(info.m_bankCount, int32_t(Kivo::FileManager::kMaxBanks));
    const int32_t first = FirstLocation(info);
    const int32_t bank0 = startBank < 0 ? 0 : startBank;
    const int32_t from = startLocation < 0 ? first : startLocation;
    // False when the search starts at the very beginning, where the first pass has already covered
    // everything.
    const bool wraps = bank0 != 0 || from != first;
    // In bank mode the search ends with the bank it starts in.
    const int32_t last = std::min(partition.IsBankMode() ? bank0 : banks - 1, banks - 1);
    const int32_t all = 1 << 30;
    for (int32_t bank = bank0; bank <= last; ++bank) {
        if (ScanLiterally(partition, p, bank, bank == bank0 ? from : first, all, planned, found))
            return true;
        // The start bank is finished before moving on: from 1016 of 1024 with first 0, it tries
        // 1016 to 1023, then 0 to 1015, then the next bank.
        if (bank == bank0 && from != first && ScanLiterally(partition, p, bank, first, from, planned, found))
            return true;
    }
    if (!wraps)
        return false;
    // Starting in bank 3, this reaches banks 0 to 2; the later banks are gone over again but have
    // nothing free.
    for (int32_t bank = partition.IsBankMode() ? bank0 : 0; bank <= last; ++bank) {
        if (ScanLiterally(partition, p, bank, first, all, planned, found))
            return true;
    }
    return false;
}

bool ReadHeader(const CLocalFileRef& file, int32_t& bank, int32_t& location, wxString& error)
{
    const Kivo::FileStream::CMetaData* meta = file->GetMetaData();
    if (!meta) {
        error = file->GetErrorText();
        return false;
    }
    bank = meta->GetBank();
    location = meta->GetLocation();
    return true;
}

}  // namespace

bool LiteralDownload(const CPartition& partition, const SFileLocation& to, const CLocalFileCollection& files,
                     TPlan& plan, wxString& error)
{
    // Files naming bank and location, then those naming one of them, then the rest.
    std::vector<CLocalFileRef> groups[3];
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        int32_t bank = 0, location = 0;
        if (!ReadHeader(files.At(i), bank, location, error))
            return false;
        const bool hasBank = bank >= 0 && bank < int32_t(Kivo::FileManager::kMaxBanks);
        // A header with bank 5 and no location gives 2 - 1 - 0 = 1, the middle group. Grouping
        // reads every header first, so an unreadable file refuses the download before any search.
        groups[2 - (hasBank ? 1 : 0) - (location >= 0 ? 1 : 0)].push_back(files.At(i));
    }
    std::vector<SPlanned> planned;
    CTaken taken(partition);
    for (const auto& group : groups) {
        for (const CLocalFileRef& file : group) {
            CPartition::CFile* existing = nullptr;
            if (partition.GetFile(file->GetName(), existing, false) == 0 && existing) {
                error = "File \"" + file->GetFullName() + "\" does already exist.";
                return false;
            }
            int32_t bank = 0, location = 0;
            // The result can be ignored because the grouping loop has already read this header
            // successfully.
            ReadHeader(file, bank, location, error);
            const bool hasBank = bank >= 0 && bank < int32_t(Kivo::FileManager::kMaxBanks);
            int32_t startBank = to.m_bank, startLocation = to.m_location;
            // A bank in the destination overrides the header's. Without one, a header location
            // counts only together with a header bank: 5:1016 starts there, while a location alone
            // is ignored.
            if (to.m_bank < 0) {
                startBank = hasBank ? bank : -1;
                startLocation = hasBank ? location : to.m_location;
            } else if (to.m_location < 0) {
                startLocation = location;
            }
            SFileLocation found;
            if (!SearchLiterally(partition, to.m_partition, startBank, std::max(startLocation, -1), taken, found)) {
                error = "full";
                return false;
            }
            // Outside bank mode the search may run on into other banks. That is fine for a bank
            // taken from a header, but a bank given in the destination is binding.
            if (to.m_bank >= 0 && found.m_bank != to.m_bank) {
                error = "bank full";
                return false;
            }
            taken.Take(found);
            planned.push_back({found, file->GetName()});
        }
    }
    // Written only after every file has a place, so a refused download leaves plan as it was.
    for (const SPlanned& step : planned)
        plan[step.name] = step.location;
    return true;
}

bool LiteralBankDownload(const CPartition& partition, int32_t p, const CLocalFileCollection& files, TPlan& plan,
                         wxString& error)
{
    const SPartitionInfo& info = partition.GetDescriptor();
    const int32_t first = FirstLocation(info);
    for (int32_t bank = 0; bank < std::min<int32_t>(info.m_bankCount, 32); ++bank) {
        const int32_t count = LocationCount(info, bank);
        // Records only what this call hands out in this bank.
        std::vector<char> claimedAt(size_t(std::max(count, 0)) + 1, 0);
        const auto isClaimed = [&claimedAt](int32_t location) {
            return location >= 0 && size_t(location) < claimedAt.size() && claimedAt[size_t(location)];
        };
        const auto claim = [&claimedAt](int32_t location) {
            if (location >= 0 && size_t(location) < claimedAt.size())
                claimedAt[size_t(location)] = 1;
        };
        std::vector<CLocalFileRef> rest;
        for (uint32_t i = 0; i < files.GetCount(); ++i) {
            int32_t fileBank = 0, location = 0;
            if (!ReadHeader(files.At(i), fileBank, location, error))
                return false;
            if (fileBank != bank)
                continue;
            // First come, first served: with 4 locations from 0 and headers naming 2, 2, -1 and 9,
            // the first file gets 2 and the others wait, then take 0, 1 and 3.
            if (location >= first && location < count && !isClaimed(location)) {
                claim(location);
                plan[files.At(i)->GetName()] = SFileLocation(p, bank, location);
            } else {
                rest.push_back(files.At(i));
            }
        }
        for (const CLocalFileRef& file : rest) {
            int32_t location = first;
            // Ends at count at the latest, since no location from count upwards is ever claimed.
            while (isClaimed(location))
                ++location;
            if (location >= count) {
                // Entries made so far stay in plan, so callers should not use it after a refusal.
                error = "bank full";
                return false;
            }
            claim(location);
            plan[file->GetName()] = SFileLocation(p, bank, location);
        }
    }
    return true;
}

}  // namespace FmBench
