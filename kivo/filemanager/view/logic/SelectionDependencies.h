#pragma once
// The process-wide list of dependency records used by the program and preset files
// selected in any librarian, each with the partitions whose selection uses it. GUI
// thread only.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "kivo/protocol/filetransfer/records/File.h"

namespace Kivo::FileManager::View {

class CSelectionDependencies {
public:
    struct SEntry {
        Tumo::Protocol::FileTransfer::SDepSpec record;
        std::set<int32_t> partitions;
    };

    // What two records are compared by.
    struct SKey {
        int32_t partition;
        int32_t bank;
        int32_t location;
        std::string name;
        bool operator==(const SKey&) const = default;
    };
    struct SKeyHash {
        size_t operator()(const SKey& key) const;
    };

    // The registry's list, or a stand-in while none is installed.
    static CSelectionDependencies& Get();

    // Replaces what the panel of `partition` contributes with the records of the
    // selected files (null entries and files without valid records add nothing).
    void Update(int32_t partition, const std::vector<const Kivo::Protocol::FileTransfer::CFile*>& selected);
    // Whether a file matches an entry: by name (mode 0) or by address (mode 1).
    bool Includes(int32_t partition, int32_t bank, int32_t location, const wxString& name) const;
    const std::vector<SEntry>& GetEntries() const { return m_entries; }
    void Clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    // Same partition, bank, location and name (at most 128 bytes).
    static bool SameRecord(const Tumo::Protocol::FileTransfer::SDepSpec& a,
                           const Tumo::Protocol::FileTransfer::SDepSpec& b);

private:
    std::vector<SEntry> m_entries;
    // Record key -> position in m_entries.
    std::unordered_map<SKey, size_t, SKeyHash> m_index;
};

// "Included in current Program/Preset selection" or empty.
wxString GetSelectionText(const CSelectionDependencies& list, const Kivo::Protocol::FileTransfer::CFile& file);

}  // namespace Kivo::FileManager::View
