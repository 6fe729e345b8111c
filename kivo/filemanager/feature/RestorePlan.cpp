#include "kivo/filemanager/feature/RestorePlan.h"

#include <algorithm>
#include <string_view>

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

std::wstring_view Text(const wxString& name)
{
    return {name.wx_str(), name.length()};
}

uint64_t Mix(uint64_t h)
{
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

uint32_t NameHash(std::wstring_view text)
{
    uint64_t h = 0xCBF29CE484222325ull ^ text.size();
    for (const wchar_t c : text)
        h = (h ^ uint32_t(c)) * 0x100000001B3ull;
    return uint32_t(Mix(h));
}

size_t LocationHash(const SFileLocation& l)
{
    return size_t(Mix((uint64_t(uint32_t(l.m_partition)) << 32 | uint32_t(l.m_bank)) * 0x9E3779B97F4A7C15ull ^
                      uint32_t(l.m_location)));
}

constexpr uint32_t kNone = UINT32_MAX;

// A power of two with room for count keys at most two thirds full.
size_t Capacity(size_t count)
{
    size_t capacity = 16;
    while (capacity < count + count / 2)
        capacity *= 2;
    return capacity;
}

// Open addressing from a file's name to the first of its files (an index into files). A
// slot keeps the name's hash and, when the name is short and one byte per character, the
// name itself, so most lookups read nothing but the slot.
class CNameIndex {
public:
    CNameIndex(const std::vector<SPlacedFile>& files, size_t count)
        : m_files(files), m_mask(Capacity(count) - 1), m_slots(m_mask + 1)
    {
    }

    // Adds files[file] unless its name is there; answers the file the name stands for.
    uint32_t Insert(uint32_t file, uint32_t hash)
    {
        const std::wstring_view text = Text(m_files[file].m_name);
        size_t i = hash & m_mask;
        for (;; i = (i + 1) & m_mask) {
            SSlot& slot = m_slots[i];
            if (slot.m_file == kNone)
                break;
            if (Same(slot, hash, text))
                return slot.m_file;
        }
        SSlot& slot = m_slots[i];
        slot.m_hash = hash;
        slot.m_file = file;
        slot.m_length = kLong;
        if (text.size() <= sizeof(slot.m_text)) {
            size_t k = 0;
            while (k < text.size() && uint32_t(text[k]) < 256) {
                slot.m_text[k] = char(text[k]);
                ++k;
            }
            if (k == text.size())
                slot.m_length = uint8_t(k);
        }
        return file;
    }

    uint32_t Find(const wxString& name, uint32_t hash) const
    {
        const std::wstring_view text = Text(name);
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const SSlot& slot = m_slots[i];
            if (slot.m_file == kNone)
                return kNone;
            if (Same(slot, hash, text))
                return slot.m_file;
        }
    }

    // Asks for the slot a hash starts at ahead of its use: lookups of different names do not
    // depend on each other, so their waits for memory can overlap.
    void Prefetch(uint32_t hash) const { __builtin_prefetch(&m_slots[hash & m_mask]); }

private:
    static constexpr uint8_t kLong = 0xFF;  // the name is only in the file list

    struct alignas(32) SSlot {
        uint32_t m_hash = 0;
        uint32_t m_file = kNone;
        uint8_t m_length = kLong;
        char m_text[23] = {};
    };

    bool Same(const SSlot& slot, uint32_t hash, std::wstring_view text) const
    {
        if (slot.m_hash != hash)
            return false;
        if (slot.m_length == kLong)
            return Text(m_files[slot.m_file].m_name) == text;
        if (slot.m_length != text.size())
            return false;
        for (size_t k = 0; k < text.size(); ++k)
            if (uint32_t(text[k]) != uint8_t(slot.m_text[k]))
                return false;
        return true;
    }

    const std::vector<SPlacedFile>& m_files;
    size_t m_mask;
    std::vector<SSlot> m_slots;
};

// The hashes of the files' names, in one pass over the list.
std::vector<uint32_t> NameHashes(const std::vector<SPlacedFile>& files)
{
    std::vector<uint32_t> hashes(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        hashes[i] = NameHash(Text(files[i].m_name));
    return hashes;
}

// How many lookups ahead a loop asks for its table slots.
constexpr size_t kAhead = 8;

// From a place to a number, for the places of the given files and lookups of any other.
// Places are slots in banks: when the files' places fill a small enough grid of one
// partition, a place's number sits in a plain array at its grid cell; otherwise in an
// open-addressed table.
class CPlaceTable {
public:
    explicit CPlaceTable(const std::vector<SPlacedFile>& files)
    {
        const size_t count = files.size();
        if (count > 0) {
            const SFileLocation& first = files.front().m_location;
            int64_t minBank = first.m_bank, maxBank = first.m_bank;
            int64_t minLocation = first.m_location, maxLocation = first.m_location;
            bool onePartition = true;
            for (const SPlacedFile& f : files) {
                const SFileLocation& l = f.m_location;
                onePartition = onePartition && l.m_partition == first.m_partition;
                minBank = std::min<int64_t>(minBank, l.m_bank);
                maxBank = std::max<int64_t>(maxBank, l.m_bank);
                minLocation = std::min<int64_t>(minLocation, l.m_location);
                maxLocation = std::max<int64_t>(maxLocation, l.m_location);
            }
            const uint64_t banks = uint64_t(maxBank - minBank) + 1;
            const uint64_t locations = uint64_t(maxLocation - minLocation) + 1;
            if (onePartition && banks <= 4 * count + 64 && locations <= 4 * count + 64 &&
                banks * locations <= 4 * count + 64) {
                m_grid = true;
                m_partition = first.m_partition;
                m_minBank = minBank;
                m_minLocation = minLocation;
                m_banks = banks;
                m_locations = locations;
                m_cells.assign(banks * locations, kNone);
                return;
            }
        }
        m_mask = Capacity(count) - 1;
        m_slots.resize(m_mask + 1);
    }

    // The number held for l, one of the files' places: kNone until set.
    uint32_t& operator[](const SFileLocation& l)
    {
        if (m_grid)
            return m_cells[Cell(l)];
        size_t i = LocationHash(l) & m_mask;
        while (m_slots[i].m_value != kNone && !(m_slots[i].m_key == l))
            i = (i + 1) & m_mask;
        m_slots[i].m_key = l;
        return m_slots[i].m_value;
    }

    void Prefetch(const SFileLocation& l) const
    {
        if (!m_grid)
            __builtin_prefetch(&m_slots[LocationHash(l) & m_mask]);
    }

    uint32_t Find(const SFileLocation& l) const
    {
        if (m_grid) {
            if (l.m_partition != m_partition)
                return kNone;
            const uint64_t bank = uint64_t(int64_t(l.m_bank) - m_minBank);
            const uint64_t location = uint64_t(int64_t(l.m_location) - m_minLocation);
            return bank < m_banks && location < m_locations ? m_cells[bank * m_locations + location] : kNone;
        }
        for (size_t i = LocationHash(l) & m_mask;; i = (i + 1) & m_mask) {
            if (m_slots[i].m_value == kNone)
                return kNone;
            if (m_slots[i].m_key == l)
                return m_slots[i].m_value;
        }
    }

private:
    size_t Cell(const SFileLocation& l) const
    {
        return size_t(uint64_t(int64_t(l.m_bank) - m_minBank) * m_locations +
                      uint64_t(int64_t(l.m_location) - m_minLocation));
    }

    struct SSlot {
        SFileLocation m_key;
        uint32_t m_value = kNone;
    };
    bool m_grid = false;
    int32_t m_partition = 0;
    int64_t m_minBank = 0;
    int64_t m_minLocation = 0;
    uint64_t m_banks = 0;
    uint64_t m_locations = 0;
    std::vector<uint32_t> m_cells;
    size_t m_mask = 0;
    std::vector<SSlot> m_slots;
};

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

void PlanRestore(const std::vector<SPlacedFile>& instrument, const std::vector<SPlacedFile>& archive, bool whole,
                 SRestorePlan& plan)
{
    if (whole) {
        plan.m_deletes.reserve(plan.m_deletes.size() + instrument.size());
        for (const SPlacedFile& f : instrument)
            plan.m_deletes.push_back(f.m_location);
        return;
    }
    // Each name is hashed once and looked up once: the archive's names go into one index,
    // which answers for every instrument file the first archive file of its name.
    CNameIndex names(archive, archive.size());
    std::vector<uint32_t> firstOf(archive.size());  // archive file -> first archive file of its name
    {
        const std::vector<uint32_t> hashes = NameHashes(archive);
        for (size_t i = 0; i < archive.size(); ++i) {
            if (i + kAhead < archive.size())
                names.Prefetch(hashes[i + kAhead]);
            firstOf[i] = names.Insert(uint32_t(i), hashes[i]);
        }
    }
    const size_t count = instrument.size();
    std::vector<uint32_t> match(count);  // instrument file -> first archive file of its name
    {
        const std::vector<uint32_t> hashes = NameHashes(instrument);
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count)
                names.Prefetch(hashes[i + kAhead]);
            match[i] = names.Find(instrument[i].m_name, hashes[i]);
        }
    }

    // Every instrument place gets a number; the places a file can be taken from or be put
    // into by a swap are all among them. A file whose name no archive file has is deleted,
    // and its place with it.
    CPlaceTable places(instrument);
    std::vector<uint32_t> placeOf(count);
    uint32_t placeCount = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
            places.Prefetch(instrument[i + kAhead].m_location);
        uint32_t& place = places[instrument[i].m_location];
        if (place == kNone)
            place = placeCount++;
        placeOf[i] = place;
    }
    std::vector<uint8_t> deleted(placeCount, 0);
    for (size_t i = 0; i < count; ++i)
        if (match[i] == kNone) {
            plan.m_deletes.push_back(instrument[i].m_location);
            deleted[placeOf[i]] = 1;
        }

    // Where each instrument file is once the deletes and the swaps planned so far have run.
    // Moves run after every swap, so they leave this picture alone: a place a move empties
    // is only ever filled by another move. The first file of a name that survives the
    // deletes is the one the archive's file of that name stands for.
    std::vector<uint32_t> at(count, kNone);             // file -> place
    std::vector<uint32_t> occupant(placeCount, kNone);  // place -> file
    std::vector<uint8_t> moveSource(placeCount, 0);
    std::vector<SFileLocation> placeLocation(placeCount);
    std::vector<uint32_t> fileFor(archive.size(), kNone);  // first archive file of a name -> instrument file
    for (size_t i = 0; i < count; ++i) {
        const uint32_t place = placeOf[i];
        placeLocation[place] = instrument[i].m_location;
        if (deleted[place])
            continue;
        if (fileFor[match[i]] == kNone)
            fileFor[match[i]] = uint32_t(i);
        at[i] = place;
        occupant[place] = uint32_t(i);
    }

    std::vector<uint32_t> wantedPlace(archive.size());
    for (size_t w = 0; w < archive.size(); ++w) {
        if (w + kAhead < archive.size())
            places.Prefetch(archive[w + kAhead].m_location);
        wantedPlace[w] = places.Find(archive[w].m_location);
    }

    for (size_t w = 0; w < archive.size(); ++w) {
        const uint32_t file = fileFor[firstOf[w]];
        if (file == kNone)
            continue;  // downloaded, or deleted
        const SFileLocation& target = archive[w].m_location;
        const uint32_t source = at[file];
        const SFileLocation& sourceLocation = placeLocation[source];
        if (sourceLocation == target)
            continue;  // in place, or put there by an earlier swap
        const uint32_t targetPlace = wantedPlace[w];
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
    CNameIndex seen(archive, archive.size());
    for (size_t i = 0; i < archive.size(); ++i)
        if (seen.Insert(uint32_t(i), NameHash(Text(archive[i].m_name))) != i)
            return archive[i].m_name;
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
