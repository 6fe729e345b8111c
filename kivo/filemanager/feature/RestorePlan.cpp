#include "kivo/filemanager/feature/RestorePlan.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

const wxString& Key(const wxString& name)
{
    return name;
}

// A location as one number for hashing; parts compared unsigned like SFileLocation's order.
struct SLocationHash {
    size_t operator()(const SFileLocation& l) const
    {
        const uint64_t packed = (uint64_t(uint32_t(l.m_partition)) << 42) ^ (uint64_t(uint32_t(l.m_bank)) << 21) ^
                                uint64_t(uint32_t(l.m_location));
        return std::hash<uint64_t>()(packed);
    }
};
using TLocationSet = std::unordered_set<SFileLocation, SLocationHash>;

template <class T>
void AppendTo(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

void SRestorePlan::Append(const SRestorePlan& other)
{
    AppendTo(m_deletes, other.m_deletes);
    AppendTo(m_swapSources, other.m_swapSources);
    AppendTo(m_swapTargets, other.m_swapTargets);
    AppendTo(m_moveSources, other.m_moveSources);
    AppendTo(m_moveTargets, other.m_moveTargets);
}

void PlanDeletes(const std::vector<SPlacedFile>& instrument, const std::vector<SPlacedFile>& archive, bool whole,
                 SRestorePlan& plan)
{
    std::unordered_set<wxString> names;
    if (!whole)
        for (const SPlacedFile& f : archive)
            names.insert(Key(f.m_name));
    for (const SPlacedFile& f : instrument)
        if (whole || names.count(Key(f.m_name)) == 0)
            plan.m_deletes.push_back(f.m_location);
}

void PlanMovesAndSwaps(const std::vector<SPlacedFile>& instrument, const std::vector<SPlacedFile>& archive,
                       bool whole, SRestorePlan& plan)
{
    if (whole)
        return;
    const TLocationSet deletes(plan.m_deletes.begin(), plan.m_deletes.end());
    // Where each instrument file is once the deletes and the swaps planned so far have run.
    // Moves run after every swap, so they leave this picture alone: a place a move empties
    // is only ever filled by another move.
    std::unordered_map<wxString, size_t> byName(instrument.size() * 2);
    std::vector<SFileLocation> at(instrument.size());
    std::unordered_map<SFileLocation, size_t, SLocationHash> occupant;
    for (size_t i = 0; i < instrument.size(); ++i) {
        const SPlacedFile& f = instrument[i];
        if (deletes.count(f.m_location) != 0)
            continue;
        byName.emplace(Key(f.m_name), i);  // the first of a name
        at[i] = f.m_location;
        occupant[f.m_location] = i;
    }
    TLocationSet moveSources;

    for (const SPlacedFile& wanted : archive) {
        const SFileLocation& target = wanted.m_location;
        const auto found = byName.find(Key(wanted.m_name));
        if (found == byName.end())
            continue;  // downloaded, or deleted
        const size_t file = found->second;
        const SFileLocation source = at[file];
        if (source == target)
            continue;  // in place, or put there by an earlier swap
        const auto held = occupant.find(target);
        if (held == occupant.end() || moveSources.count(target) != 0) {
            // Free, or emptied by an earlier move.
            plan.m_moveSources.push_back(source);
            plan.m_moveTargets.push_back(target);
            moveSources.insert(source);
            continue;
        }
        plan.m_swapSources.push_back(source);
        plan.m_swapTargets.push_back(target);
        const size_t other = held->second;
        at[other] = source;
        at[file] = target;
        occupant[source] = other;
        occupant[target] = file;
    }
}

wxString FindDuplicateName(const std::vector<SPlacedFile>& archive)
{
    std::unordered_set<wxString> seen;
    for (const SPlacedFile& f : archive)
        if (!seen.insert(Key(f.m_name)).second)
            return f.m_name;
    return wxString();
}

uint64_t UnitsNeeded(const std::vector<uint64_t>& sizes, uint64_t overhead, uint64_t unit)
{
    if (unit == 0)
        unit = 1;
    uint64_t units = 0;
    for (uint64_t size : sizes)
        units += (size + overhead + unit - 1) / unit;
    return units;
}

bool KeepsExtractedFile(const wxString& relativeFolder, const std::vector<SPartitionFolders>& partitions)
{
    const int slash = relativeFolder.Find('/');
    if (slash == wxNOT_FOUND) {
        for (const SPartitionFolders& p : partitions)
            if (p.m_name == relativeFolder)
                return true;
        return false;
    }
    const wxString partition = relativeFolder.Left(size_t(slash));
    const wxString rest = relativeFolder.Mid(size_t(slash) + 1);
    for (const SPartitionFolders& p : partitions)
        if (p.m_name == partition)
            for (const wxString& bank : p.m_banks)
                if (bank == rest)
                    return true;
    return false;
}

}  // namespace Kivo::FileManager::Feature
