#include "kivo/filemanager/view/logic/SelectionDependencies.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Kivo::FileManager::View {

using Tumo::Protocol::FileTransfer::kDepNameSize;
using Tumo::Protocol::FileTransfer::SDepSpec;

namespace {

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
    static CSelectionDependencies list;
    return list;
}

bool CSelectionDependencies::SameRecord(const SDepSpec& a, const SDepSpec& b)
{
    return a.m_partition == b.m_partition && a.m_bank == b.m_bank && a.m_location == b.m_location &&
           strncmp(a.m_name, b.m_name, kDepNameSize) == 0;
}

namespace {

// The fields two records are compared by, as one hashable key.
std::string KeyOf(const SDepSpec& record)
{
    std::string key(reinterpret_cast<const char*>(&record.m_partition), sizeof(int32_t));
    key.append(reinterpret_cast<const char*>(&record.m_bank), sizeof(int32_t));
    key.append(reinterpret_cast<const char*>(&record.m_location), sizeof(int32_t));
    key.append(record.m_name, strnlen(record.m_name, kDepNameSize));
    return key;
}

}  // namespace

void CSelectionDependencies::Update(int32_t partition,
                                    const std::vector<const Kivo::Protocol::FileTransfer::CFile*>& selected)
{
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < m_entries.size(); ++i)
        index.emplace(KeyOf(m_entries[i].record), i);
    std::unordered_set<std::string> wanted;
    std::vector<bool> used(m_entries.size(), false);
    for (const auto* file : selected) {
        if (file == nullptr || file->GetValidity() != Kivo::Protocol::FileTransfer::kDepsRead)
            continue;
        for (const SDepSpec& record : file->GetDependencies()) {
            if (!Enters(record))
                continue;
            std::string key = KeyOf(record);
            if (!wanted.insert(key).second)
                continue;
            const auto it = index.find(key);
            if (it != index.end()) {
                if (it->second < used.size())
                    used[it->second] = true;
                m_entries[it->second].partitions.insert(partition);
            } else {
                index.emplace(std::move(key), m_entries.size());
                m_entries.push_back({record, {partition}});
            }
        }
    }
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i])
            m_entries[i].partitions.erase(partition);
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const SEntry& entry) { return entry.partitions.empty(); }),
                    m_entries.end());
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
