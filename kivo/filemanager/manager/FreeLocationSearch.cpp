/*
 * Picks a free location by walking an ordered list of bank ranges. The constructor reduces the
 * queues to a set of taken and a set of deleted locations, ScanOrder lays out the ranges, and Find
 * runs Scan over them, which asks IsFree about each candidate. Find does not reserve what it
 * returns: a caller that plans a step there calls Take, or the next Find offers the same location
 * again.
 */
#include "kivo/filemanager/manager/FreeLocationSearch.h"

#include <algorithm>
#include <limits>

namespace Kivo::FileManager {

using namespace Kivo::FileManager::Queue;

CFreeLocationSearch::CFreeLocationSearch(int32_t index, const CPartition& partition, const CQueue* planned,
                                         const CQueue* deletes, bool copyMode)
    : m_index(index), m_partition(partition), m_copyMode(copyMode)
{
    for (size_t i = 0; planned && i < planned->GetCount(); ++i) {
        const CEntry& entry = *planned->At(i);
        // A move counts only by its target. Its source is still held in the model and is not
        // offered, although the move will empty it.
        if (entry.m_type == kDownload)
            m_taken.insert(entry.m_location);
        else if (entry.m_type == kMove)
            m_taken.insert(static_cast<const CMove&>(entry).m_second);
        else if (entry.m_type == kCopy && copyMode)
            m_taken.insert(static_cast<const CCopy&>(entry).m_second);
    }
    for (size_t i = 0; deletes && i < deletes->GetCount(); ++i) {
        if (deletes->At(i)->m_type == kDelete)
            m_deleted.insert(deletes->At(i)->m_location);
    }
}

bool CFreeLocationSearch::IsFree(const SFileLocation& location) const
{
    // Tested before the deletions, so a location that is deleted and then refilled by a planned
    // step stays taken.
    if (m_taken.count(location))
        return false;
    CPartition::CFile* file = nullptr;
    const bool held = m_partition.GetFileAtLocation(location, file) == 0 && file;
    return !held || m_deleted.count(location);
}

bool CFreeLocationSearch::Scan(int32_t bank, int32_t from, int32_t end, SFileLocation& found) const
{
    const SPartitionInfo& info = m_partition.GetDescriptor();
    // The unsigned count is capped before the cast; a value above the int32_t range would
    // otherwise turn negative and end the loop at once.
    const int32_t count = int32_t(std::min<uint32_t>(info.m_banks[size_t(bank)].GetLocationCount(),
                                                     uint32_t(std::numeric_limits<int32_t>::max())));
    for (int32_t location = std::max(from, 0); location < std::min(end, count); ++location) {
        const SFileLocation candidate(m_index, bank, location);
        if (IsFree(candidate)) {
            found = candidate;
            return true;
        }
    }
    return false;
}

// Example with three banks, first location 0, neither bank nor copy mode, start bank 1 and
// location 5: bank 1 from 5, bank 1 from 0 to 4, bank 2 from 0, then the second pass over banks 0,
// 1 and 2 from 0.
std::vector<CFreeLocationSearch::SRange> CFreeLocationSearch::ScanOrder(int32_t bank0, int32_t from) const
{
    const SPartitionInfo& info = m_partition.GetDescriptor();
    const int32_t banks = std::min<int32_t>(info.m_bankCount, int32_t(info.m_banks.size()));
    const int32_t first = GetFirstLocation(info);
    const int32_t all = std::numeric_limits<int32_t>::max();
    const bool bankMode = m_partition.IsBankMode();
    // A start bank beyond the table has nothing to scan; outside bank mode the second
    // pass still covers every bank from 0.
    const int32_t last = std::min(bankMode ? bank0 : banks - 1, banks - 1);
    std::vector<SRange> order;
    for (int32_t bank = bank0; bank <= last; ++bank) {
        order.push_back({bank, bank == bank0 || m_copyMode ? from : first, all});
        if (!m_copyMode && bank == bank0 && from != first)
            order.push_back({bank, first, from});
    }
    // The second pass, when the search did not start at the very beginning.
    if (bank0 != 0 || from != first) {
        for (int32_t bank = bankMode ? bank0 : 0; bank <= last; ++bank)
            order.push_back({bank, first, all});
    }
    return order;
}

bool CFreeLocationSearch::Find(int32_t startBank, int32_t startLocation, SFileLocation& found) const
{
    const SPartitionInfo& info = m_partition.GetDescriptor();
    const int32_t bank0 = startBank < 0 ? 0 : startBank;
    const int32_t from = startLocation < 0 ? GetFirstLocation(info) : startLocation;
    const std::vector<SRange> order = ScanOrder(bank0, from);
    // The first range may be a second-pass one that starts before from.
    const SResume start{0, std::numeric_limits<int32_t>::min()};
    // A known start keeps its stored position, since try_emplace changes nothing then. Once all
    // ranges are used up the index stays at the end, and later calls fail without scanning.
    SResume& resume = m_resume.try_emplace({bank0, from}, start).first->second;
    for (; resume.range < order.size(); ++resume.range) {
        const SRange& range = order[resume.range];
        if (Scan(range.bank, std::max(resume.location, range.from), range.end, found)) {
            resume.location = found.m_location;
            return true;
        }
        // The position belongs to the range just finished; the minimum lets the next range begin
        // at its own from.
        resume.location = std::numeric_limits<int32_t>::min();
    }
    return false;
}

}  // namespace Kivo::FileManager
