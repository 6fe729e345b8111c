/*
 * Keeps one entry for each distinct dependency record, together with the set of partitions whose
 * selection names it. Update replaces one partition's share: it adds the records of the selected
 * files, withdraws the partition from entries no longer named and drops entries left without a
 * partition. m_index maps a record's key to its position in m_entries, so the two must change
 * together. Includes and GetSelectionText then read the entries to tell whether a file is used by
 * a current selection.
 */
#include "kivo/filemanager/view/logic/SelectionDependencies.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "kivo/app/Services.h"

namespace Kivo::FileManager::View {

using Tumo::Protocol::FileTransfer::kDepNameSize;
using Tumo::Protocol::FileTransfer::SDepSpec;

namespace {

// A record enters only if it can identify a file: by partition and name in mode 0, by a full
// address in mode 1. Records of other modes enter too, though Includes matches none of them.
bool Enters(const SDepSpec& record)
{
    if (record.m_mode == 0)
        return record.m_name[0] != '\0' && record.m_partition != -1;
    if (record.m_mode == 1)
        return record.m_partition != -1 && record.m_bank != -1 && record.m_location != -1;
    return true;
}

}  // namespace

CSelectionDependencies& CSelectionDependencies::Get()
{
    static CSelectionDependencies standIn;
    return Kivo::TService<CSelectionDependencies>::GetOr(standIn);
}

bool CSelectionDependencies::SameRecord(const SDepSpec& a, const SDepSpec& b)
{
    // The mode is not compared. strncmp is bounded because a name may fill its whole array with no
    // terminator.
    return a.m_partition == b.m_partition && a.m_bank == b.m_bank && a.m_location == b.m_location &&
           strncmp(a.m_name, b.m_name, kDepNameSize) == 0;
}

namespace {

// The fields two records are compared by.
CSelectionDependencies::SKey KeyOf(const SDepSpec& record)
{
    // Must cover the same fields as SameRecord, with the same bound on the name.
    return {record.m_partition, record.m_bank, record.m_location,
            std::string(record.m_name, strnlen(record.m_name, kDepNameSize))};
}

}  // namespace

void CSelectionDependencies::Update(int32_t partition,
                                    const std::vector<const Kivo::Protocol::FileTransfer::CFile*>& selected)
{
    // seen: entries this selection has already named (one look-up per record).
    const size_t before = m_entries.size();
    std::vector<uint8_t> seen(before, 0);
    for (const auto* file : selected) {
        if (file == nullptr || file->GetValidity() != Kivo::Protocol::FileTransfer::kDepsRead)
            continue;
        for (const SDepSpec& record : file->GetDependencies()) {
            if (!Enters(record))
                continue;
            // The size before the push is the position the new entry will take. If the key exists
            // already, nothing is inserted and the stored position is used.
            const auto [it, inserted] = m_index.try_emplace(KeyOf(record), m_entries.size());
            if (inserted) {
                m_entries.push_back({record, {partition}});
                // Keeps seen as long as m_entries, so a repeat of this record later in the
                // selection finds its flag.
                seen.push_back(1);
                continue;
            }
            if (seen[it->second])
                continue;
            seen[it->second] = 1;
            m_entries[it->second].partitions.insert(partition);
        }
    }
    bool emptied = false;
    // Entries from before onward were added by this call and need no check. With an empty
    // selection every older entry loses this partition.
    for (size_t i = 0; i < before; ++i) {
        if (!seen[i]) {
            m_entries[i].partitions.erase(partition);
            emptied = emptied || m_entries[i].partitions.empty();
        }
    }
    if (!emptied)
        return;
    // With entry 0 used by {1} and entry 1 by {1, 2}, an empty selection for partition 1 removes
    // the first and moves the second, now {2}, to position 0.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const SEntry& entry) { return entry.partitions.empty(); }),
                    m_entries.end());
    // Positions moved: the index follows.
    m_index.clear();
    m_index.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(KeyOf(m_entries[i].record), i);
}

size_t CSelectionDependencies::SKeyHash::operator()(const SKey& key) const
{
    size_t hash = std::hash<std::string>()(key.name);
    // The step through uint32_t makes -1 contribute 4294967295 whatever the width of size_t;
    // overflow simply wraps.
    for (const int32_t value : {key.partition, key.bank, key.location})
        hash = hash * 31 + size_t(uint32_t(value));
    return hash;
}

bool CSelectionDependencies::Includes(int32_t partition, int32_t bank, int32_t location, const wxString& name) const
{
    if (m_entries.empty())
        return false;
    const wxScopedCharBuffer bytes = name.utf8_str();
    for (const SEntry& entry : m_entries) {
        const SDepSpec& record = entry.record;
        if (record.m_partition != partition)
            continue;
        if (record.m_mode == 0) {
            const size_t length = strnlen(record.m_name, kDepNameSize);
            // Equal lengths are required, so a name that only begins like the record's does not
            // match. The comparison is by UTF-8 bytes and respects case; bank and location play no
            // part.
            if (length != 0 && length == bytes.length() && memcmp(record.m_name, bytes.data(), length) == 0)
                return true;
        } else if (record.m_mode == 1) {
            if (record.m_bank == bank && record.m_location == location)
                return true;
        }
    }
    return false;
}

wxString GetSelectionText(const CSelectionDependencies& list, const Kivo::Protocol::FileTransfer::CFile& file)
{
    const auto& location = file.GetFileLocation();
    if (list.Includes(location.m_partition, location.m_bank, location.m_location, file.GetName()))
        return "Included in current Program/Preset selection";
    return {};
}

}  // namespace Kivo::FileManager::View
