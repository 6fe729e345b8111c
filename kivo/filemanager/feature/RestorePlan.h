#pragma once
// The plain planning behind a backup update and a restore: which extracted files an update
// keeps, which archive files share a name, how much room an archive needs, and which
// deletes, swaps and moves bring a partition's files to the places the archive records.
// Each partition is planned into its own lists; callers append them in partition order.

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager::Feature {

// A file by name (without extension) and location: on the instrument its place, in an
// archive the place its header records.
struct SPlacedFile {
    wxString m_name;
    Kivo::Protocol::FileTransfer::SFileLocation m_location;
};

struct SRestorePlan {
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_deletes;
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_swapSources;
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_swapTargets;
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_moveSources;
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_moveTargets;

    bool IsEmpty() const { return m_deletes.empty() && m_swapSources.empty() && m_moveSources.empty(); }
    void Append(const SRestorePlan& other);
};

// The plan of one partition, appended to plan: first the deletes (every instrument file of a
// whole partition, else those whose name no archive file has, in the instrument's order);
// then, for a partition matched by name, the swaps and moves (archive in collection order).
// The file manager runs the deletes, then the swaps, then the moves, each in order: a file
// goes to an occupied place by a swap, to a free place or one a planned move empties by a
// move, and the place a file is taken from is where the swaps planned before leave it. The
// first instrument file of a name counts.
void PlanRestore(const std::vector<SPlacedFile>& instrument, const std::vector<SPlacedFile>& archive, bool whole,
                 SRestorePlan& plan);

// The first name (compared exactly) that two archive files share; empty when none does.
wxString FindDuplicateName(const std::vector<SPlacedFile>& archive);

// Allocation units the files need: each file's size plus the overhead, rounded up to whole
// units. A unit of 0 counts bytes.
uint64_t UnitsNeeded(const std::vector<uint64_t>& sizes, uint64_t overhead, uint64_t unit);

// A configured partition as an update sees it: its name and its banks' names.
struct SPartitionFolders {
    wxString m_name;
    std::vector<wxString> m_banks;
};

// Whether an update keeps an extracted file whose folder, relative to the backup folder and
// with "/" between parts, is relativeFolder: directly in a configured partition's folder, or
// in the folder of one of its banks. Everything else (the old "meta.xml" among it) goes.
bool KeepsExtractedFile(const wxString& relativeFolder, const std::vector<SPartitionFolders>& partitions);

}  // namespace Kivo::FileManager::Feature
