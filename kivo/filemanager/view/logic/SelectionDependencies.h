#pragma once
// The process-wide list of dependency records used by the program and preset files
// selected in any librarian, each with the partitions whose selection uses it. GUI
// thread only.

#include <cstdint>
#include <set>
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

    static CSelectionDependencies& Get();

    // Replaces what the panel of `partition` contributes with the records of the
    // selected files (null entries and files without valid records add nothing).
    void Update(int32_t partition, const std::vector<const Kivo::Protocol::FileTransfer::CFile*>& selected);
    // Whether a file matches an entry: by name (mode 0) or by address (mode 1).
    bool Includes(int32_t partition, int32_t bank, int32_t location, const wxString& name) const;
    const std::vector<SEntry>& GetEntries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

    // Same partition, bank, location and name (at most 128 bytes).
    static bool SameRecord(const Tumo::Protocol::FileTransfer::SDepSpec& a,
                           const Tumo::Protocol::FileTransfer::SDepSpec& b);

private:
    std::vector<SEntry> m_entries;
};

// "Included in current Program/Preset selection" or empty.
wxString GetSelectionText(const CSelectionDependencies& list, const Kivo::Protocol::FileTransfer::CFile& file);

}  // namespace Kivo::FileManager::View
