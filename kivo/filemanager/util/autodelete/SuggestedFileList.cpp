/*
 * Picks files to delete from a partition until enough space comes free. AnalyzePartition collects
 * the candidates with their users, size and library presence; Build then sorts them by key, takes
 * the lowest, marks its users as affected and repeats, and Trim gives back what was picked in
 * excess. Build finds nothing to pick unless AnalyzePartition ran for that partition. The working
 * data is kept per partition id, while m_files holds the picks of all partitions together.
 * Candidates with a common user share one SReference, so a mark made through one is seen by the
 * others.
 */
#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include <wx/filename.h>
#include <wx/mstream.h>

#include "kivo/app/DocumentOpener.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/format/FormatStream.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tumo/NameHash.h"

namespace Kivo::FileManager::Util {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

constexpr int64_t kLargeShortfall = 0xA00000;  // above this, log2(n) picks per sort
constexpr uint64_t kProbeLimit = 1000;

// The descriptor's id, not the position in the command, is the key of the per-partition maps;
// FindPartitionIndexById leads back from id to position.
uint32_t PartitionId(const CPartition& partition)
{
    return uint32_t(partition.GetDescriptor().m_index);
}

constexpr int kReplyFlagDependencies = 10;

// The users of every file of one partition, found in one pass over the dependency lists
// instead of one pass per file. Records named by name are looked up by their name bytes;
// any other kind of record (by hash or location) makes every look-up go through GetUsers,
// which resolves them.
class CUserIndex {
public:
    // Walks the partitions that report dependencies and collects, for each name, the locations of
    // the files that use it. The loops end as soon as one record rules out look-up by name; what
    // was collected by then is not used, because Find tests m_slow first.
    CUserIndex(const CCommandRef& command, int32_t partition) : m_command(command)
    {
        const int32_t count = command.GetPartitionCount();
        for (int32_t i = 0; i < count && !m_slow; ++i) {
            const CPartition& holder = command.GetPartition(i);
            if (!holder.GetDescriptor().GetReplyFlag(kReplyFlagDependencies))
                continue;
            for (auto it = holder.FilesBegin(); it != holder.FilesEnd() && !m_slow; ++it) {
                const CFile& user = *it->second;
                if (user.GetValidity() != Kivo::Protocol::FileTransfer::kDepsRead)
                    continue;
                for (const auto& record : user.GetDependencies()) {
                    if (record.m_state == kDepNone || record.m_partition != partition)
                        continue;
                    if (record.m_mode != kDepByName || record.m_state != kDepNamed) {
                        m_slow = true;
                        break;
                    }
                    auto& users = m_byName[std::string(record.m_name, record.GetNameLength())];
                    // The records of one user are read in a row, so comparing with the last entry
                    // is enough to list a user once even when it names the same file twice.
                    if (users.empty() || !(users.back() == user.GetFileLocation()))
                        users.push_back(user.GetFileLocation());
                }
            }
        }
    }

    // 0 with the users of the file at location, as GetUsers gives them.
    int32_t Find(const CFile& file, const SFileLocation& location, TLocations& users) const
    {
        std::string bytes;
        // A name that cannot be expressed in Windows-1252 has no bytes to compare with the
        // records, so it goes through GetUsers as well.
        if (m_slow || !Tumo::WideToWindows1252(file.GetName().ToStdWstring(), bytes))
            return GetUsers(m_command, location, users);
        // A name nobody refers to is no error: users stays as the caller passed it and the result
        // is 0.
        const auto found = m_byName.find(bytes);
        if (found != m_byName.end())
            users = found->second;
        return 0;
    }

private:
    // Held by reference, so the CCommandRef has to outlive the index; AnalyzePartition declares it
    // first for that reason.
    const CCommandRef& m_command;
    bool m_slow = false;
    std::unordered_map<std::string, TLocations> m_byName;
};

}  // namespace

// Both a null command and an unknown id give -1; FormatShortfallLines and IndexOfPartition then
// fall back to the id itself.
int32_t FindPartitionIndexById(ICommandEx* command, uint32_t id)
{
    if (!command)
        return -1;
    const int32_t count = CCommandRef(command).GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) {
        if (uint32_t(command->GetPartitionConst(i).GetDescriptor().m_index) == id)
            return i;
    }
    return -1;
}

CSuggestedFileList::CSuggestedFileList(Kivo::SoundLibrary::CSoundLibrary* library) : m_library(library) {}

CSuggestedFileList::CSuggestedFileList(TLibraryLookup lookup) : m_lookup(std::move(lookup)) {}

// Packs the criteria so that a plain number comparison ranks them, the highest bits first: last of
// its bank (50), not in the library (49), live users (33 to 48), larger than what remains (32),
// size class (24 to 31), nearest user (0 to 23). The lowest key is deleted first. Size class 11
// with two live users and nothing else gives (11 << 24) + (2 << 33) = 17364418560. The masks keep
// a large value from spilling into a more important field.
uint64_t CSuggestedFileList::ComposeKey(uint64_t nearestUser, uint64_t sizeClass, bool largerThanRemaining,
                                        uint64_t liveUsers, bool notInLibrary, bool lastOfBank)
{
    return (nearestUser & 0xFFFFFF) | ((sizeClass & 0xFF) << 24) | (uint64_t(largerThanRemaining) << 32) |
           ((liveUsers & 0xFFFF) << 33) | (uint64_t(notInLibrary) << 49) | (uint64_t(lastOfBank) << 50);
}

// Larger files get a lower class and so go earlier: 1048576 bytes have log 20 and class 11, and
// from 2^31 bytes on the class is 0. Without the early return, a size of 0 would wrap to a huge
// log and land in the class of the largest files.
uint64_t CSuggestedFileList::SizeClass(uint64_t allocated)
{
    if (allocated <= 1)
        return 31;
    const uint64_t log = uint64_t(std::bit_width(allocated) - 1);
    return log >= 31 ? 0 : 31 - log;
}

// Rounds size plus overhead up to whole blocks: 8192 bytes with an overhead of 100 and blocks of
// 4096 take 3 blocks, 12288 bytes. A negative size counts as 0 but still pays the overhead, and
// the early return avoids a division by zero.
uint64_t CSuggestedFileList::Allocated(const CPartition& partition, int64_t bytes)
{
    const SPartitionInfo& info = partition.GetDescriptor();
    if (info.m_blockSize == 0)
        return 0;
    const uint64_t unit = info.m_blockSize;
    const uint64_t total = uint64_t(std::max<int64_t>(bytes, 0)) + info.m_fileOverhead;
    return (total + unit - 1) / unit * unit;
}

int64_t CSuggestedFileList::AvailableSpace(const CPartition& partition)
{
    const SPartitionUsage& usage = partition.GetUsage();
    // Deleted blocks count as available like free ones. The first operand is widened before the
    // addition, so the sum cannot overflow an int.
    const int64_t units = int64_t(std::max(usage.m_freeBlocks, 0)) + std::max(usage.m_deletedBlocks, 0);
    return units * int64_t(partition.GetDescriptor().m_blockSize);
}

void CSuggestedFileList::Clear()
{
    m_files.clear();
    m_shortfall.clear();
    m_freed.clear();
    m_required.clear();
    m_requestedIndices.clear();
    // Partitions known from an earlier analysis keep their map entries, emptied and set to 0,
    // which the queries read as not short.
    std::vector<uint32_t> ids;
    for (const auto& entry : m_candidates)
        ids.push_back(entry.first);
    for (uint32_t id : ids)
        ResetPartition(id);
}

// Leaves m_files alone: earlier picks of this partition stay listed until the next Build drops
// them through UndoPicks.
void CSuggestedFileList::ResetPartition(uint32_t p)
{
    m_candidates[p].clear();
    m_picked[p].clear();
    m_references[p].clear();
    m_bankCandidates[p].clear();
    m_freed[p] = 0;
    m_shortfall[p] = 0;
}

void CSuggestedFileList::Exclude(ICommandEx* command, const CPartition& partition, std::set<wxString> names)
{
    AnalyzePartition(command, partition, std::move(names));
}

void CSuggestedFileList::AnalyzePartition(ICommandEx* command, const CPartition& partition,
                                          std::set<wxString> names)
{
    // Kept as a raw pointer for the later Build by index and for IndexOfPartition, so the command
    // has to stay alive as long as they are used. The candidates likewise point at the partition's
    // own files.
    m_command = command;
    const uint32_t p = PartitionId(partition);
    ResetPartition(p);
    // A look-up function given at construction wins, then the library given there, then the
    // process-wide one.
    Kivo::SoundLibrary::CSoundLibrary* library =
        m_lookup ? nullptr : (m_library ? m_library : Kivo::SoundLibrary::CSoundLibrary::GetInstance());
    const CCommandRef ref(command);
    std::unique_ptr<CUserIndex> index;  // for the partition index the files' locations name
    int32_t indexed = -1;
    auto& references = m_references[p];
    for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it) {
        const CFile* file = it->second;
        if (!file || names.count(file->GetName()))
            continue;
        auto record = std::make_shared<SCandidate>();
        record->m_file = file;
        const SFileLocation& where = file->GetFileLocation();
        m_candidates[p].push_back(record);
        // Counts candidates only. Files left out by name are not counted, so a bank with one
        // candidate and several protected files still treats that candidate as its last.
        m_bankCandidates[p][where.m_bank] += 1;

        TLocations users;
        // The index is built on first need and reused while the files name the same partition
        // index; another index replaces it.
        if (command && ref.IsValidPartition(where.m_partition) && (!index || indexed != where.m_partition)) {
            index = std::make_unique<CUserIndex>(ref, where.m_partition);
            indexed = where.m_partition;
        }
        const bool indexFits = index && indexed == where.m_partition;
        if (command && (indexFits ? index->Find(*file, where, users) : GetUsers(ref, where, users)) == 0) {
            for (const SFileLocation& at : users) {
                if (!ref.IsValidPartition(at.m_partition))
                    continue;
                CFile* user = nullptr;
                if (command->GetPartitionConst(at.m_partition).GetFileAtLocation(at, user) != 0 || !user)
                    continue;
                const wxString name = user->GetName();
                record->m_users.push_back({name, at});
                // A user is identified by name and location together. A program that uses two
                // samples gets one shared reference, so picking the first sample also changes the
                // key of the second.
                auto found = std::find_if(references.begin(), references.end(), [&](const auto& reference) {
                    return reference->m_name == name && reference->m_location == at;
                });
                if (found == references.end()) {
                    references.push_back(std::make_shared<SReference>(SReference{name, at, false, false}));
                    // push_back may move the vector's storage, which makes the old iterator
                    // invalid, so it is set again.
                    found = references.end() - 1;
                }
                record->m_references.push_back(*found);
            }
        }
        record->m_allocated = Allocated(partition, file->GetSize());
        record->m_sizeClass = SizeClass(record->m_allocated);
        if (m_lookup)
            record->m_notInLibrary = !m_lookup(file->GetName());
        else
            record->m_notInLibrary = !library || library->GetFileUrl(file->GetName()).empty();
    }
}

// Rates one candidate against the current state, so the key goes stale as soon as another pick
// marks users, empties a bank or lowers the remaining amount. Ignored references count nowhere;
// affected ones count against the live ones.
uint64_t CSuggestedFileList::ComputeKey(SCandidate& record, uint32_t p, int64_t remaining)
{
    uint64_t nearest = 0;
    int64_t live = 0;
    int64_t affected = 0;
    for (const auto& reference : record.m_references) {
        if (reference->m_ignored)
            continue;
        if (reference->m_affected) {
            ++affected;
            continue;
        }
        ++live;
        const SFileLocation& at = reference->m_location;
        // Bank, location and partition form one number, and its complement makes users near the
        // front weigh more: bank 1, location 2, partition 3 gives 0x010203 and the value 0xFEFDFC.
        // The largest value wins, so a file with a user far in front is kept longer.
        const uint32_t place = (uint32_t(at.m_bank) << 16) | (uint32_t(at.m_location) << 8) | uint32_t(at.m_partition);
        const uint64_t value = 0xFFFFFF - std::min<uint64_t>(place, 0xFFFFFF);
        nearest = std::max(nearest, value);
    }
    // Users already hit by an earlier pick are subtracted: 3 live and 1 affected leave 2, while 1
    // live and 2 affected are held at 0.
    const uint64_t liveLeft = uint64_t(std::clamp<int64_t>(live - affected, 0, 0xFFFF));
    const int32_t bank = record.m_file->GetFileLocation().m_bank;
    const bool lastOfBank = m_bankCandidates[p][bank] == 1;
    record.m_key = ComposeKey(nearest, record.m_sizeClass, uint64_t(remaining) < record.m_allocated, liveLeft,
                              record.m_notInLibrary, lastOfBank);
    return record.m_key;
}

// Leaves the candidates in descending key order, so Build can take the lowest cheaply from the
// back. The map needs distinct keys, so a tie moves up to the next free value: 7, 7, 9 are stored
// as 7, 8, 9. Of two equal keys, the earlier record gets the lower value and is picked first.
void CSuggestedFileList::SortCandidates(uint32_t p, int64_t remaining)
{
    TCandidates& candidates = m_candidates[p];
    std::map<uint64_t, std::shared_ptr<SCandidate>> sorted;
    // Next value to try after a taken one, so runs of equal keys are skipped in one step.
    std::unordered_map<uint64_t, uint64_t> next;
    const auto findFree = [&](uint64_t key) {
        uint64_t at = key;
        std::vector<uint64_t> path;
        while (sorted.count(at)) {
            path.push_back(at);
            const auto jump = next.find(at);
            at = jump == next.end() ? at + 1 : jump->second;
        }
        // Points each value visited straight at the free one, so the next record with the same key
        // does not walk the whole run again.
        for (uint64_t visited : path)
            next[visited] = at;
        return at;
    };
    bool abandoned = false;
    for (const auto& record : candidates) {
        const uint64_t key = ComputeKey(*record, p, remaining);
        const uint64_t slot = findFree(key);
        // A tie moved up by 1000 or more ends this attempt. The candidates have not been changed
        // yet, so the other way of sorting starts from the full list.
        if (slot - key >= kProbeLimit) {
            abandoned = true;
            break;
        }
        sorted.emplace(slot, record);
    }
    if (abandoned) {
        // No free value: by key, ties in their current order (the earlier deleted first).
        for (const auto& record : candidates)
            ComputeKey(*record, p, remaining);
        // A stable ascending sort followed by the reversal puts the earlier of two equal keys
        // nearer the back, the same tie rule as above.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a->m_key < b->m_key; });
        std::reverse(candidates.begin(), candidates.end());
        return;
    }
    candidates.clear();
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        candidates.push_back(it->second);
}

// Makes Build repeatable with another amount by returning its earlier picks to the candidates and
// the bank counts. It works from m_picked, which also holds the files Trim took out of m_files, so
// those come back too.
void CSuggestedFileList::UndoPicks(uint32_t p)
{
    for (const auto& record : m_picked[p]) {
        m_candidates[p].push_back(record);
        m_bankCandidates[p][record->m_file->GetFileLocation().m_bank] += 1;
    }
    m_picked[p].clear();
    std::erase_if(m_files, [p](const SSuggestedFile& entry) { return entry.m_partition == p; });
}

// Returns 0 when the picks cover the shortfall and 1 when they do not. The earlier picks are
// undone first, so that they are candidates again for this run.
int32_t CSuggestedFileList::Build(const CPartition& partition, std::set<const CFile*> disregard, int64_t required)
{
    const uint32_t p = PartitionId(partition);
    UndoPicks(p);
    m_required[p] = required;
    // With 5000000 bytes required and 3000000 available, 2000000 have to come free.
    m_shortfall[p] = required - AvailableSpace(partition);
    for (const auto& reference : m_references[p]) {
        // Set afresh for each reference, so files disregarded in an earlier run count again. The
        // match is by partition and name; bank and location are not compared.
        reference->m_ignored = std::any_of(disregard.begin(), disregard.end(), [&](const CFile* file) {
            return file && file->GetFileLocation().m_partition == reference->m_location.m_partition &&
                   file->GetName() == reference->m_name;
        });
    }
    m_freed[p] = 0;
    TCandidates& candidates = m_candidates[p];
    bool covered = false;
    while (!candidates.empty() && !covered) {
        const int64_t remaining = m_shortfall[p] - m_freed[p];
        // Sorted again in each round, because the picks before it changed the affected users, the
        // bank counts and the remaining amount.
        SortCandidates(p, remaining);
        size_t batch = 1;
        // While more than 10 MiB are missing, several files are taken per sort to save work: 100
        // candidates give 6. Within such a batch the order is not refreshed. A single candidate
        // would give 0, hence the lower limit of 1.
        if (remaining > kLargeShortfall)
            batch = std::max<size_t>(1, size_t(std::bit_width(candidates.size()) - 1));
        for (size_t i = 0; i < batch && !candidates.empty(); ++i) {
            std::shared_ptr<SCandidate> record = candidates.back();
            candidates.pop_back();
            for (const auto& reference : record->m_references)
                reference->m_affected = true;
            int64_t& inBank = m_bankCandidates[p][record->m_file->GetFileLocation().m_bank];
            if (inBank > 0)
                --inBank;
            m_files.push_back({record->m_file, record->m_users, p});
            m_picked[p].push_back(record);
            m_freed[p] += int64_t(Allocated(partition, record->m_file->GetSize()));
            // Tested after each file, so a batch stops as soon as the shortfall is met.
            if (m_freed[p] >= m_shortfall[p]) {
                covered = true;
                break;
            }
        }
    }
    Trim(partition);
    return m_freed[p] < m_shortfall[p] ? 1 : 0;
}

void CSuggestedFileList::Trim(const CPartition& partition)
{
    const uint32_t p = PartitionId(partition);
    // When even all the picks do not suffice, there is no surplus to give back.
    if (m_freed[p] < m_shortfall[p])
        return;
    // Goes from the last pick to the first and drops a file when the rest still frees more than is
    // missing. With picks of 4, 3 and 10 and a shortfall of 12, 17 are freed: dropping 10 would
    // leave 7, dropping 3 leaves 14, then dropping 4 would leave 10, so 4 and 10 stay. A rest that
    // exactly equals the shortfall does not count as more.
    for (size_t i = m_files.size(); i-- > 0;) {
        if (m_files[i].m_partition != p)
            continue;
        const int64_t size = int64_t(Allocated(partition, m_files[i].m_file->GetSize()));
        if (m_freed[p] - size > m_shortfall[p]) {
            m_freed[p] -= size;
            // The entry swapped in from the back has a higher index and was already looked at, so
            // the downward walk misses none. The order of m_files is not kept.
            std::swap(m_files[i], m_files.back());
            m_files.pop_back();
        }
    }
}

// The same work for a partition given by its index in the command, with the disregarded files
// given by location. Here 1 means that at least one file is suggested for the partition; it does
// not tell whether the shortfall is covered.
int32_t CSuggestedFileList::Build(int32_t partition, std::set<SFileLocation> wanted, int64_t amount)
{
    // Noted before the checks, so a request counts even when there is no command yet or the index
    // is not valid.
    if (amount != 0)
        m_requestedIndices.insert(partition);
    const CCommandRef ref(m_command);
    if (!m_command || !ref.IsValidPartition(partition))
        return 0;
    std::set<const CFile*> disregard;
    for (const SFileLocation& at : wanted) {
        if (!ref.IsValidPartition(at.m_partition))
            continue;
        CFile* file = nullptr;
        if (m_command->GetPartitionConst(at.m_partition).GetFileAtLocation(at, file) == 0 && file)
            disregard.insert(file);
    }
    const CPartition& model = m_command->GetPartitionConst(partition);
    Build(model, std::move(disregard), amount);
    const uint32_t p = PartitionId(model);
    return std::any_of(m_files.begin(), m_files.end(), [p](const SSuggestedFile& entry) { return entry.m_partition == p; })
               ? 1
               : 0;
}

std::vector<const CFile*> CSuggestedFileList::GetFiles() const
{
    std::vector<const CFile*> files;
    files.reserve(m_files.size());
    for (const SSuggestedFile& entry : m_files)
        files.push_back(entry.m_file);
    return files;
}

std::unique_ptr<ISuggestedFileList> CSuggestedFileList::Clone() const
{
    return std::make_unique<CSuggestedFileList>(*this);
}

bool CSuggestedFileList::HasUncoveredShortfall() const
{
    for (const auto& [id, freed] : m_freed) {
        const auto shortfall = m_shortfall.find(id);
        // A partition without a shortfall entry counts as 0. One partition that frees less than it
        // lacks is enough for true.
        if (freed < (shortfall == m_shortfall.end() ? 0 : shortfall->second))
            return true;
    }
    return false;
}

size_t CSuggestedFileList::CountShortPartitions() const
{
    return GetShortPartitions().size();
}

// The shortfall is not lowered by picks, so a partition whose picks cover it is still listed; only
// those at exactly 0, as after a reset, are left out.
std::set<uint32_t> CSuggestedFileList::GetShortPartitions() const
{
    std::set<uint32_t> ids;
    for (const auto& [id, shortfall] : m_shortfall)
        if (shortfall != 0)
            ids.insert(id);
    return ids;
}

int64_t CSuggestedFileList::GetFreed(uint32_t partition) const
{
    const auto it = m_freed.find(partition);
    return it == m_freed.end() ? 0 : it->second;
}

int64_t CSuggestedFileList::GetRequired(uint32_t partition) const
{
    const auto it = m_required.find(partition);
    return it == m_required.end() ? 0 : it->second;
}

int32_t CSuggestedFileList::IndexOfPartition(uint32_t id) const
{
    const int32_t index = FindPartitionIndexById(m_command, id);
    return index >= 0 ? index : int32_t(id);
}

wxString CSuggestedFileList::ShowAutoDeleteList(Kivo::FileSystem::SWriteFailure* failure) const
{
    // Common exit for failures: the caller gets the reason when it passed a place for it, the user
    // sees the message in either case, and the empty path tells the caller that there is no
    // report.
    const auto fail = [failure](const Kivo::FileSystem::SWriteFailure& why) {
        if (failure)
            *failure = why;
        Kivo::GetUserPrompt().MessageBox("The auto delete list could not be written: " + why.Describe(),
                                         "Auto Delete List", wxOK | wxICON_ERROR);
        return wxString();
    };
    Kivo::FileSystem::CTempFolder folder(1);
    if (folder.GetPath().empty())
        return fail(folder.GetFailure());
    const wxString path = folder.GetPath() + wxFileName::GetPathSeparator() + "Auto-Remove-Report.html";
    if (Kivo::FileSystem::FileExists(path))
        wxRemoveFile(path);

    wxMemoryOutputStream out;
    {
        // The inner block ends the writer's life before the stream's size is read, and the file is
        // not opened until the whole report exists in memory.
        Kivo::FileManager::Format::CFormatStreamHTML writer(out, "Auto Delete List");
        writer.BeginDocument();
        writer.BeginRow();
        for (const char* title : {"Sound Type", "Name", "Size", "Affected Programs", "Affected Presets"})
            writer.AddCell(title);
        writer.EndRow();
        for (const SSuggestedFile& entry : m_files) {
            const Kivo::Product::SPartition& holder = ModelPartition(IndexOfPartition(entry.m_partition));
            wxString type = holder.GetName();
            if (type.Lower() == "samp lib")
                type = "Sample";
            wxString programs;
            wxString presets;
            for (const SFileUser& user : entry.m_users) {
                const Kivo::Product::SPartition& at = ModelPartition(user.m_location.m_partition);
                // Partitions of kind 2 and 3 go to the programs column and letter their banks; the
                // others go to presets and number them. Bank 1 is shown as "B" in the first case
                // and as "2" in the second.
                const bool program = at.GetKind() == 2 || at.GetKind() == 3;
                const char bank = char((program ? 'A' : '1') + user.m_location.m_bank);
                wxString line;
                line << bank << ':' << at.FormatLocation(uint32_t(user.m_location.m_location)) << ' ' << user.m_name;
                wxString& cell = program ? programs : presets;
                if (!cell.empty())
                    cell += "\n";
                cell += line;
            }
            writer.BeginRow();
            writer.AddCell(type);
            writer.AddCell(entry.m_file->GetName());
            writer.AddCell(wxString::Format("%.1f MB", double(entry.m_file->GetSize()) / 1048576.0));
            writer.AddCell(programs);
            writer.AddCell(presets);
            writer.EndRow();
        }
        writer.EndDocument();
    }
    const size_t size = out.GetSize();
    std::string bytes(size, '\0');
    out.CopyTo(bytes.data(), size);
    Kivo::FileSystem::CSafeWrite write(path);
    // Each step runs only when the one before it succeeded, so the report is opened and its path
    // returned only after a successful commit.
    if (!write.IsOk() || !write.Write(bytes.data(), bytes.size()) || !write.Commit())
        return fail(write.GetFailure());
    Kivo::OpenDocument(path);
    return path;
}

}  // namespace Kivo::FileManager::Util
