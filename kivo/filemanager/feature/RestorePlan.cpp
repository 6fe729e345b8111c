#include "kivo/filemanager/feature/RestorePlan.h"

#include <functional>
#include <string_view>

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

// A name by its characters, without copying the string.
struct SNameKey {
    std::wstring_view m_text;
    bool operator==(const SNameKey& other) const { return m_text == other.m_text; }
};

SNameKey Key(const wxString& name)
{
    return {std::wstring_view(name.wx_str(), name.length())};
}

struct SNameHash {
    size_t operator()(const SNameKey& k) const { return std::hash<std::wstring_view>()(k.m_text); }
};

struct SLocationHash {
    size_t operator()(const SFileLocation& l) const
    {
        uint64_t h = (uint64_t(uint32_t(l.m_partition)) << 32 | uint32_t(l.m_bank)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(l.m_location)) * 0xC2B2AE3D27D4EB4Full;
        return size_t(h ^ (h >> 29));
    }
};

constexpr uint32_t kNone = UINT32_MAX;

// Open addressing from a key to a number, sized once for at most count keys; the keys
// point into lists that outlive the table.
template <class K, class H>
class CFlatTable {
public:
    explicit CFlatTable(size_t count)
    {
        size_t capacity = 16;
        while (capacity < count * 2)
            capacity *= 2;
        m_mask = capacity - 1;
        m_slots.resize(capacity);
    }

    // The slot for key: its value is kNone while the key is absent.
    uint32_t& operator[](const K& key)
    {
        size_t i = H()(key) & m_mask;
        while (m_slots[i].m_value != kNone && !(m_slots[i].m_key == key))
            i = (i + 1) & m_mask;
        m_slots[i].m_key = key;
        return m_slots[i].m_value;
    }

    uint32_t Find(const K& key) const
    {
        size_t i = H()(key) & m_mask;
        while (m_slots[i].m_value != kNone) {
            if (m_slots[i].m_key == key)
                return m_slots[i].m_value;
            i = (i + 1) & m_mask;
        }
        return kNone;
    }

private:
    struct SSlot {
        K m_key{};
        uint32_t m_value = kNone;
    };
    size_t m_mask = 0;
    std::vector<SSlot> m_slots;
};

using TNameTable = CFlatTable<SNameKey, SNameHash>;
using TLocationTable = CFlatTable<SFileLocation, SLocationHash>;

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
    if (whole) {
        for (const SPlacedFile& f : instrument)
            plan.m_deletes.push_back(f.m_location);
        return;
    }
    TNameTable names(archive.size());
    for (const SPlacedFile& f : archive)
        names[Key(f.m_name)] = 0;
    for (const SPlacedFile& f : instrument)
        if (names.Find(Key(f.m_name)) == kNone)
            plan.m_deletes.push_back(f.m_location);
}

void PlanMovesAndSwaps(const std::vector<SPlacedFile>& instrument, const std::vector<SPlacedFile>& archive,
                       bool whole, SRestorePlan& plan)
{
    if (whole)
        return;
    // Every instrument place gets a number; the places a file can be taken from or be put
    // into by a swap are all among them.
    const size_t count = instrument.size();
    TLocationTable places(count);
    std::vector<uint32_t> placeOf(count);
    uint32_t placeCount = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t& place = places[instrument[i].m_location];
        if (place == kNone)
            place = placeCount++;
        placeOf[i] = place;
    }
    std::vector<uint8_t> deleted(placeCount, 0);
    for (const SFileLocation& l : plan.m_deletes) {
        const uint32_t place = places.Find(l);
        if (place != kNone)
            deleted[place] = 1;
    }
    // Where each instrument file is once the deletes and the swaps planned so far have run.
    // Moves run after every swap, so they leave this picture alone: a place a move empties
    // is only ever filled by another move.
    TNameTable byName(count);
    std::vector<uint32_t> at(count, kNone);      // file -> place
    std::vector<uint32_t> occupant(placeCount, kNone);  // place -> file
    std::vector<uint8_t> moveSource(placeCount, 0);
    std::vector<SFileLocation> placeLocation(placeCount);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t place = placeOf[i];
        placeLocation[place] = instrument[i].m_location;
        if (deleted[place])
            continue;
        uint32_t& first = byName[Key(instrument[i].m_name)];
        if (first == kNone)
            first = uint32_t(i);  // the first of a name
        at[i] = place;
        occupant[place] = uint32_t(i);
    }

    for (const SPlacedFile& wanted : archive) {
        const uint32_t file = byName.Find(Key(wanted.m_name));
        if (file == kNone)
            continue;  // downloaded, or deleted
        const SFileLocation& target = wanted.m_location;
        const uint32_t source = at[file];
        const SFileLocation& sourceLocation = placeLocation[source];
        if (sourceLocation == target)
            continue;  // in place, or put there by an earlier swap
        const uint32_t targetPlace = places.Find(target);
        const uint32_t held = targetPlace == kNone ? kNone : occupant[targetPlace];
        if (held == kNone || moveSource[targetPlace]) {
            // Free, or emptied by an earlier move.
            plan.m_moveSources.push_back(sourceLocation);
            plan.m_moveTargets.push_back(target);
            moveSource[source] = 1;
            continue;
        }
        plan.m_swapSources.push_back(sourceLocation);
        plan.m_swapTargets.push_back(target);
        at[held] = source;
        at[file] = targetPlace;
        occupant[source] = held;
        occupant[targetPlace] = file;
    }
}

wxString FindDuplicateName(const std::vector<SPlacedFile>& archive)
{
    TNameTable seen(archive.size());
    for (const SPlacedFile& f : archive) {
        uint32_t& slot = seen[Key(f.m_name)];
        if (slot != kNone)
            return f.m_name;
        slot = 0;
    }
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
