#pragma once
// Finds a location of a partition that no model file holds and no planned step will
// fill. Planned targets are collected once, so each candidate costs a set look-up, not a
// scan of the plan. Locations only ever become taken during a search's life (the model
// must not change meanwhile), so a repeated search from the same start resumes where the
// last one stopped instead of rescanning the taken run before it. GUI thread only.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/Queue.h"

namespace Kivo::FileManager {

class CFreeLocationSearch {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;

    // planned: downloads and moves (and in copy mode copies) whose targets count as
    // taken; deletes: files those steps remove count as gone. Both may be null.
    CFreeLocationSearch(int32_t index, const CPartition& partition, const Queue::CQueue* planned,
                        const Queue::CQueue* deletes, bool copyMode);

    // Bank -1 means 0 and location -1 the first location. False when none is free.
    bool Find(int32_t startBank, int32_t startLocation, SFileLocation& found) const;
    // A newly planned step's target counts as taken from now on.
    void Take(const SFileLocation& location) { m_taken.insert(location); }

    // 1 for partitions whose locations start at 1, else 0.
    static int32_t GetFirstLocation(const SPartitionInfo& info) { return info.IsExcludedFromDownloadChecks() ? 1 : 0; }

private:
    // Locations from..end-1 of one bank, capped at its count.
    struct SRange {
        int32_t bank;
        int32_t from;
        int32_t end;
    };
    // Where the last search from a start stopped: a range of its scan order and a location.
    struct SResume {
        size_t range;
        int32_t location;
    };

    bool IsFree(const SFileLocation& location) const;
    bool Scan(int32_t bank, int32_t from, int32_t end, SFileLocation& found) const;
    // The ranges a search from bank0 and location from visits, in order.
    std::vector<SRange> ScanOrder(int32_t bank0, int32_t from) const;

    int32_t m_index;
    const CPartition& m_partition;
    std::set<SFileLocation> m_taken;
    std::set<SFileLocation> m_deleted;
    bool m_copyMode;
    // Per start bank and location, after -1 is resolved.
    mutable std::map<std::pair<int32_t, int32_t>, SResume> m_resume;
};

}  // namespace Kivo::FileManager
