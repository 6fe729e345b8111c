#pragma once
// Which files of an instrument partition to delete to make room for a download of a given
// size, and which files use them. Works on the file manager's models only; never deletes.
// Per partition: AnalyzePartition makes the candidate records, Build picks them in key order
// until the shortfall is covered (each Build first undoes the previous one's picks).
// GUI thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/SuggestedFiles.h"
#include "kivo/filesystem/WriteFailure.h"

namespace Kivo::SoundLibrary {
class CSoundLibrary;
}

namespace Kivo::FileManager::Util {

struct SFileUser {
    wxString m_name;
    Kivo::Protocol::FileTransfer::SFileLocation m_location;
};

struct SSuggestedFile {
    const Kivo::Protocol::FileTransfer::CFile* m_file = nullptr;  // into the partition model
    std::vector<SFileUser> m_users;
    uint32_t m_partition = 0;  // id of the partition that was built
};

class CSuggestedFileList : public ISuggestedFileList {
public:
    using CFile = Kivo::Protocol::FileTransfer::CFile;
    using TFiles = std::vector<SSuggestedFile>;

    struct SReference {
        wxString m_name;
        SFileLocation m_location;
        bool m_affected = false;
        bool m_ignored = false;
    };
    struct SCandidate {
        const CFile* m_file = nullptr;
        std::vector<SFileUser> m_users;
        bool m_notInLibrary = false;
        uint64_t m_sizeClass = 31;
        uint64_t m_allocated = 0;
        uint64_t m_key = 0;
        std::vector<std::shared_ptr<SReference>> m_references;
    };
    using TCandidates = std::vector<std::shared_ptr<SCandidate>>;

    // Whether the sound library can deliver a file of that name again.
    using TLibraryLookup = std::function<bool(const wxString& name)>;

    // library null: the process-wide sound library.
    explicit CSuggestedFileList(Kivo::SoundLibrary::CSoundLibrary* library = nullptr);
    explicit CSuggestedFileList(TLibraryLookup lookup);

    // What the restore asks (partitions by index of the command interface).
    void Clear() override;
    // AnalyzePartition; the command is kept for Build by index.
    void Exclude(ICommandEx* command, const CPartition& partition, std::set<wxString> names) override;
    // Build of that partition's model; wanted locations are disregarded users. Non-zero when
    // a file of the partition is suggested.
    int32_t Build(int32_t partition, std::set<SFileLocation> wanted, int64_t amount) override;
    std::vector<const CFile*> GetFiles() const override;
    std::set<int32_t> GetRequestedPartitions() const override { return m_requestedIndices; }
    std::unique_ptr<ISuggestedFileList> Clone() const override;

    void AnalyzePartition(ICommandEx* command, const CPartition& partition, std::set<wxString> names);
    // 1 while the shortfall is not covered, else 0.
    int32_t Build(const CPartition& partition, std::set<const CFile*> disregard, int64_t required);

    TFiles::const_iterator Begin() const { return m_files.begin(); }
    TFiles::const_iterator End() const { return m_files.end(); }
    const TFiles& GetEntries() const { return m_files; }
    size_t GetCount() const { return m_files.size(); }
    bool HasUncoveredShortfall() const;
    size_t CountShortPartitions() const;
    std::set<uint32_t> GetShortPartitions() const;
    const std::map<uint32_t, int64_t>& GetShortfalls() const { return m_shortfall; }
    int64_t GetFreed(uint32_t partition) const;
    int64_t GetRequired(uint32_t partition) const;
    // Unpicked records of the partition, the smallest key last.
    const TCandidates& GetCandidates(uint32_t partition) { return m_candidates[partition]; }
    // Records the last Build picked, in pick order.
    const TCandidates& GetPicked(uint32_t partition) { return m_picked[partition]; }
    // Computes and stores the record's deletion key with that much still missing.
    uint64_t ComputeKey(SCandidate& record, uint32_t p, int64_t remaining);
    // The command interface of the last analysis (null before).
    ICommandEx* GetCommand() const { return m_command; }

    // Writes "Auto-Remove-Report.html" into a new temporary folder (removed at exit) and has
    // it opened. The path written; empty when the file could not be made: the user is then
    // told the file and the system's reason, which failure gets as well.
    wxString ShowAutoDeleteList(Kivo::FileSystem::SWriteFailure* failure = nullptr) const;

    // The deletion key from its parts (smallest deletes first).
    static uint64_t ComposeKey(uint64_t nearestUser, uint64_t sizeClass, bool largerThanRemaining, uint64_t liveUsers,
                               bool notInLibrary, bool lastOfBank);
    // 31 - floor(log2(allocated)); 31 for 0 and 1.
    static uint64_t SizeClass(uint64_t allocated);
    // Bytes the file occupies in the partition: 0 when the allocation unit is 0.
    static uint64_t Allocated(const CPartition& partition, int64_t bytes);
    // (free + deleted units) x unit.
    static int64_t AvailableSpace(const CPartition& partition);

private:
    void ResetPartition(uint32_t p);
    void UndoPicks(uint32_t p);
    void SortCandidates(uint32_t p, int64_t remaining);
    void Trim(const CPartition& partition);
    int32_t IndexOfPartition(uint32_t id) const;

    Kivo::SoundLibrary::CSoundLibrary* m_library = nullptr;
    TLibraryLookup m_lookup;
    ICommandEx* m_command = nullptr;  // not owned
    TFiles m_files;
    std::map<uint32_t, int64_t> m_shortfall;
    std::map<uint32_t, int64_t> m_freed;
    std::map<uint32_t, int64_t> m_required;
    std::map<uint32_t, std::vector<std::shared_ptr<SReference>>> m_references;
    std::map<uint32_t, TCandidates> m_candidates;
    std::map<uint32_t, TCandidates> m_picked;
    std::map<uint32_t, std::map<int32_t, int64_t>> m_bankCandidates;
    std::set<int32_t> m_requestedIndices;
};

// The partition id's index among the command's partitions; -1 when none has that id.
int32_t FindPartitionIndexById(ICommandEx* command, uint32_t id);

}  // namespace Kivo::FileManager::Util
