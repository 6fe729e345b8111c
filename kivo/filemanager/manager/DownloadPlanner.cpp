/*
 * Works out how local files get onto an instrument partition: which location each one takes, which
 * files must go first and whether the blocks suffice. Download fits files in among the existing
 * ones, while DownloadBank clears a bank or the whole partition and fills it anew. Both collect
 * delete, erase and download steps, and only CCommandBatch::Commit passes these on to the model
 * and the queue, so checks belong before it. Those planners leave the reason for a refusal in
 * m_state.m_errorText; CheckFileTypes and CheckSpaceForFile answer through their own output
 * arguments instead.
 */
#include "kivo/filemanager/manager/DownloadPlanner.h"

#include <algorithm>
#include <map>
#include <set>

#include "kivo/filemanager/Codes.h"
#include "kivo/filemanager/manager/CommandBatch.h"
#include "kivo/filemanager/manager/FreeLocationSearch.h"
#include "kivo/filemanager/manager/SpaceCheck.h"
#include "kivo/filemanager/util/DownloadChecks.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/filemanager/util/ModelAccess.h"

namespace Kivo::FileManager {

using namespace Kivo::FileManager::Queue;

namespace {

bool HasBank(const Kivo::FileStream::CMetaData& meta)
{
    // Tests against the fixed maximum, not against the number of banks of a partition, so callers
    // that index banks need a tighter check.
    return meta.GetBank() >= 0 && meta.GetBank() < int32_t(kMaxBanks);
}

// Used in two places; the arguments must come as file count, bank name, capacity.
const char* const kBankTooSmallText = "You tried to download %d files, but bank \"%s\" can only contain a maximum "
                                      "of %d files.\n\nPlease try again with fewer files.";

bool HasLocation(const Kivo::FileStream::CMetaData& meta)
{
    return meta.GetLocation() >= 0;
}

}  // namespace

// Rounds up to whole blocks after adding the overhead per file. With blocks of 512 bytes and an
// overhead of 10, a file of 1000 bytes gives (1010 + 511) / 512 = 2. A negative size counts as
// zero, and an empty file still takes a block if there is overhead.
int32_t CDownloadPlanner::GetBlocks(const CPartition& partition, int64_t size)
{
    const uint64_t blockSize = partition.GetDescriptor().m_blockSize;
    // Prevents a division by zero when the partition reports no block size.
    if (blockSize == 0)
        return 0;
    const uint64_t bytes = uint64_t(std::max<int64_t>(size, 0)) + partition.GetDescriptor().m_fileOverhead;
    return int32_t((bytes + blockSize - 1) / blockSize);
}

// Hands the code back, so that a caller can set the text and leave in one statement.
int32_t CDownloadPlanner::Refuse(int32_t result, const wxString& text)
{
    m_state.m_errorText = text;
    return result;
}

int32_t CDownloadPlanner::Download(const SDownloadDestination& destination, const CLocalFileCollection& files,
                                   int32_t replaceMode)
{
    CCommandBatch batch(m_state, m_executor);
    // Opened before the other checks because it puts a default into the error text, which the
    // later refusals then overwrite.
    if (const int32_t result = batch.Open())
        return result;
    const SFileLocation& d = destination.m_location;
    if (files.GetCount() == 0)
        return Refuse(ICommand::kArgumentError, "Internal Error: No files to download");
    // A bank of -1 passes and leaves the choice to the files and the search. The value -2 is
    // refused here, whereas DownloadBank takes it as the whole partition.
    if (d.m_partition == -1 || d.m_bank == -2)
        return Refuse(ICommand::kArgumentError, "Internal Error: Destination undefined");
    if (d.m_bank >= int32_t(kMaxBanks))
        return Refuse(ICommand::kArgumentError, GetResultText(ICommand::kArgumentError));
    if (const int32_t result = batch.CheckPartition(d.m_partition))
        return result;
    const CPartition& partition = m_state.m_partitions.Get(d.m_partition);
    const SPartitionInfo& info = partition.GetDescriptor();
    uint64_t locations = 0;
    for (uint32_t bank = 0; bank < std::min<uint32_t>(uint32_t(info.m_bankCount), kMaxBanks); ++bank)
        locations += info.m_banks[bank].GetLocationCount();
    // Compares with the total number of locations, occupied or not. Whether enough of them are
    // free comes out later, when PlanLocation searches for each file.
    if (files.GetCount() > locations) {
        return Refuse(13, wxString::Format("You tried to download %d files, but the %s partition can only contain a "
                                           "maximum of %d files.\n\nPlease try again with fewer files.",
                                           int32_t(files.GetCount()), partition.GetName(), int32_t(locations)));
    }
    std::vector<CLocalFileRef> ordered;
    if (const int32_t result = Order(files, ordered))
        return result;
    // Build fills this separate queue, and its steps reach the batch only once the whole plan has
    // succeeded.
    CQueue steps;
    if (const int32_t result = Build(destination, ordered, replaceMode, steps))
        return result;
    steps.SetDownloads(true);
    while (std::unique_ptr<CEntry> step = steps.Pop())
        batch.Steps().Push(std::move(step));
    // Merge asks the batch's queue for downloads before it marks the queue of the run.
    batch.Steps().SetDownloads(true);
    batch.Commit();
    return ICommand::kSuccess;
}

int32_t CDownloadPlanner::ReadMetaData(const CLocalFileRef& file, const Kivo::FileStream::CMetaData*& meta)
{
    // Tested first, so that a vanished file gets its own message and not a general read error.
    if (!file->Exists())
        return Refuse(ICommand::kLocalFileError, "Local file does not exist");
    int32_t error = 0;
    meta = file->GetMetaData(&error);
    // Metadata always exists; a file that cannot be opened says so only in error.
    if (!meta || error != 0)
        return Refuse(MapStreamError(error), file->GetErrorText());
    return ICommand::kSuccess;
}

// Sorts the files by how much their metadata fixes: bank and location first, then one of the two,
// then neither. Files that want a certain place are planned before the undemanding ones can take
// it. Inside a group the given order is kept.
int32_t CDownloadPlanner::Order(const CLocalFileCollection& files, std::vector<CLocalFileRef>& ordered)
{
    std::vector<CLocalFileRef> groups[3];
    for (auto it = files.Begin(); !(it == files.End()); ++it) {
        CLocalFileRef file = *it;
        const Kivo::FileStream::CMetaData* meta = nullptr;
        if (const int32_t result = ReadMetaData(file, meta))
            return result;
        const int32_t named = (HasBank(*meta) ? 1 : 0) + (HasLocation(*meta) ? 1 : 0);
        // A file with a bank and a location has named = 2 and goes to group 0; one with neither
        // goes to group 2.
        groups[2 - named].push_back(file);
    }
    for (auto& group : groups)
        ordered.insert(ordered.end(), group.begin(), group.end());
    return ICommand::kSuccess;
}

// Finds the file that a download would collide with, or null. Where duplicate names are allowed, a
// name does not identify a file, so the destination decides; elsewhere the name is looked up
// across the partition.
const CPartition::CFile* CDownloadPlanner::FindExisting(const CPartition& partition, const SFileLocation& destination,
                                                        const wxString& name) const
{
    CPartition::CFile* file = nullptr;
    if (partition.GetDescriptor().HasDuplicateNames())
        return partition.GetFileAtLocation(destination, file) == 0 ? file : nullptr;
    if (!partition.IsValid())
        return nullptr;
    return partition.GetFile(name, file, false) == 0 ? file : nullptr;
}

// Plans each file in turn and adds up the blocks needed and the blocks freed by replacements. The
// space check comes after the loop, because one file's replacement can make room for another.
int32_t CDownloadPlanner::Build(const SDownloadDestination& destination, const std::vector<CLocalFileRef>& files,
                                int32_t replaceMode, CQueue& steps)
{
    const SFileLocation& d = destination.m_location;
    const int32_t p = d.m_partition;
    CPartition& partition = m_state.m_partitions.Get(p);
    // Deletes and downloads are gathered apart, so that all deletes come first in the result
    // whatever the order of the files.
    CQueue deletes;
    CQueue downloads;
    uint64_t needed = 0;
    uint64_t freed = 0;
    // Nothing is sent or deleted (a replacement deletes the instrument's file) before every
    // file has read back whole.
    for (const CLocalFileRef& file : files) {
        wxString text;
        if (const int32_t result = Util::CheckFileIntact(file, text))
            return Refuse(result, text);
    }
    // One search for the whole plan: each planned download is marked taken as it is planned
    // (a replaced file's location is taken again by its replacement at once).
    CFreeLocationSearch search(p, partition, nullptr, nullptr, false);
    for (const CLocalFileRef& file : files) {
        const Kivo::FileStream::CMetaData& meta = *file->GetMetaData();
        const int32_t blocks = GetBlocks(partition, meta.GetSize());
        const CPartition::CFile* existing = FindExisting(partition, d, file->GetName());
        SFileLocation at;
        // A replacement inherits the old file's location, so no search is needed, and the old
        // blocks count as freed.
        if (existing && replaceMode == 1) {
            const int32_t old = m_state.m_partitions.GetFileBlocks(existing->GetFileLocation());
            at = existing->GetFileLocation();
            deletes.Push(std::make_unique<CDelete>(at, old));
            // A negative count would turn into a huge number when made unsigned.
            freed += uint64_t(std::max(old, 0));
        } else {
            // Without permission to replace, a name that must be unique ends the whole plan. Where
            // duplicates are allowed, the file goes on to look for a free location.
            if (existing && !partition.GetDescriptor().HasDuplicateNames())
                return Refuse(6, "File \"" + file->GetFullName() + "\" does already exist.");
            if (const int32_t result = PlanLocation(destination, meta, search, at))
                return result;
        }
        search.Take(at);
        downloads.Push(std::make_unique<CDownload>(at, blocks, file));
        needed += uint64_t(std::max(blocks, 0));
    }
    // If a new file needs 10 blocks and the file it replaces held 4, the check gets 10 as needed
    // and 4 as freed.
    const SSpaceCheck space = CheckSpace(partition, needed, freed);
    if (space.m_result != 0)
        return Refuse(space.m_result, space.m_text);
    while (std::unique_ptr<CEntry> step = deletes.Pop())
        steps.Push(std::move(step));
    // Stands between the deletes and the downloads: the erase has to follow the deletes whose
    // blocks it reclaims and come before the downloads that use them.
    if (space.m_erase > 0)
        steps.Push(std::make_unique<CErase>(p, int32_t(space.m_erase)));
    while (std::unique_ptr<CEntry> step = downloads.Pop())
        steps.Push(std::move(step));
    return ICommand::kSuccess;
}

// Decides where to start looking, lets the search answer, and turns a failure into the message
// that fits the partition.
int32_t CDownloadPlanner::PlanLocation(const SDownloadDestination& destination,
                                       const Kivo::FileStream::CMetaData& meta, const CFreeLocationSearch& search,
                                       SFileLocation& found)
{
    const SFileLocation& d = destination.m_location;
    int32_t bank = d.m_bank;
    int32_t location = d.m_location;
    // With no bank chosen, the file's own bank and location are used together. A location without
    // a bank is ignored, since it would not say where to look. A file naming bank 3, location 7
    // starts there.
    if (d.m_bank < 0) {
        bank = HasBank(meta) ? meta.GetBank() : -1;
        // A chosen bank wins over the file's, but a missing location is still filled from the
        // file: bank 2 with no location and a file naming location 7 starts at 7 in bank 2.
        location = HasBank(meta) ? meta.GetLocation() : d.m_location;
    } else if (d.m_location < 0) {
        location = meta.GetLocation();
    }
    const CPartition& partition = m_state.m_partitions.Get(d.m_partition);
    // All negative locations are folded into -1 before the search. A failed search gives code 14
    // with banks and 17 without.
    if (!search.Find(bank, std::max(location, -1), found)) {
        const wxString noun = Util::ModelPartition(d.m_partition).GetItemNoun();
        if (partition.IsBankMode() && bank < 0)
            return Refuse(14, "The bank is full.\n\nPlease delete some " + noun + "s, and try again.");
        if (partition.IsBankMode()) {
            return Refuse(14, wxString::Format("The bank \"%s\" is full.\n\nPlease delete some %ss, and try again.",
                                               partition.GetDescriptor().m_banks[size_t(bank)].GetName(), noun));
        }
        return Refuse(17, wxString::Format("The %s partition is full.\n\nPlease delete some %ss, and try again.",
                                           partition.GetName(), noun));
    }
    // The search may answer with a location in another bank. That is accepted only if the caller
    // allowed it; otherwise a full bank is reported although the partition has room.
    if (d.m_bank >= 0 && found.m_bank != d.m_bank && destination.m_otherBank == 0) {
        const wxString noun = Util::ModelPartition(d.m_partition).GetItemNoun();
        return Refuse(14, "The bank \"" + partition.GetDescriptor().m_banks[size_t(d.m_bank)].GetName() +
                              "\" is full.\n\nPlease delete some " + noun + "s, or choose another bank for download.");
    }
    return ICommand::kSuccess;
}

// Replaces the content of bank k, or of the whole partition if k is -2, in which case each file
// goes to the bank its metadata names. The questions and checks run before the first delete step
// is planned.
int32_t CDownloadPlanner::DownloadBank(const CLocalFileCollection& files, int32_t p, int32_t k)
{
    m_state.m_errorText = GetResultText(ICommand::kSuccess);
    // Stricter than Download: any existing queue or open update is refused, so these steps are not
    // meant to join a run.
    if (m_state.m_requestState != kStateIdle || m_state.m_queue || m_state.m_updating)
        return Refuse(ICommand::kNotReady, "Instrument is not ready");
    if (files.GetCount() == 0)
        return Refuse(ICommand::kArgumentError, "Internal Error: No files to download.");
    if (p == -1 || k == -1)
        return Refuse(ICommand::kArgumentError, "Internal Error: Download location unspecified.");
    if (const int32_t result = m_state.m_partitions.Check(p, false))
        return Refuse(result, GetResultText(result));
    const CPartition& partition = m_state.m_partitions.Get(p);
    const SPartitionInfo& info = partition.GetDescriptor();
    const int32_t bankCount = std::min<int32_t>(info.m_bankCount, int32_t(kMaxBanks));
    // Since -1 was refused above, what remains is -2 or a real bank index.
    if (k != -2 && (k < 0 || k >= bankCount))
        return Refuse(ICommand::kArgumentError, GetResultText(ICommand::kArgumentError));
    // Done before AskSameNamed, so the user is not questioned about a set that cannot fit anyway.
    if (const int32_t result = CheckBankCount(files, p, k))
        return result;
    CLocalFileCollection kept;
    TReplaced replaced;
    if (const int32_t result = AskSameNamed(files, p, k, kept, replaced))
        return result;
    std::vector<std::vector<CLocalFileRef>> banks(static_cast<size_t>(bankCount));
    uint64_t needed = 0;
    // Works on kept, not on files, because the questions may have dropped some of them.
    if (const int32_t result = AssignBanks(kept, p, k, banks, needed))
        return result;
    // Opened after the questions, so that its readiness test sees the state as it is once they are
    // answered.
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    CQueue& steps = batch.Steps();
    // These files lie in other banks, so the loop over bank k below would not delete them.
    for (const auto& [at, file] : replaced) {
        auto step = std::make_unique<CDelete>(at, m_state.m_partitions.GetFileBlocks(at));
        step->m_replacement = file;
        steps.Push(std::move(step));
    }
    // A file of the bank whose name a new file takes is replaced by it, wherever it lands.
    std::map<wxString, CLocalFileRef> byName;
    if (partition.HasNameIndex()) {
        // If two new files share a name, the first one stays in the map and is taken as the
        // replacement.
        for (auto it = kept.Begin(); !(it == kept.End()); ++it)
            byName.emplace((*it)->GetName(), *it);
    }
    uint64_t freed = 0;
    // The steps only describe the deletes; the model itself changes in Commit, after this walk
    // over its files has ended.
    for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it) {
        const SFileLocation at = it->second->GetFileLocation();
        // With -2 no file is skipped and the whole partition is cleared.
        if (k != -2 && at.m_bank != k)
            continue;
        const int32_t blocks = m_state.m_partitions.GetFileBlocks(at);
        auto step = std::make_unique<CDelete>(at, blocks);
        if (const auto named = byName.find(it->second->GetName()); named != byName.end())
            step->m_replacement = named->second;
        steps.Push(std::move(step));
        freed += uint64_t(std::max(blocks, 0));
    }
    const SSpaceCheck space = CheckSpace(partition, needed, freed);
    if (space.m_result != 0)
        return Refuse(space.m_result, space.m_text);
    if (space.m_erase > 0)
        steps.Push(std::make_unique<CErase>(p, int32_t(space.m_erase)));
    // A bank that gets no files adds no download steps.
    for (int32_t bank = 0; bank < bankCount; ++bank)
        PlanBank(p, bank, banks[size_t(bank)], steps);
    steps.SetDownloads(true);
    batch.Commit();
    return ICommand::kSuccess;
}

// Compares the number of files with the bank's locations, or with those of all banks if k is -2.
// In the second case one bank can still be overfull, which AssignBanks finds out.
int32_t CDownloadPlanner::CheckBankCount(const CLocalFileCollection& files, int32_t p, int32_t k)
{
    const CPartition& partition = m_state.m_partitions.Get(p);
    const SPartitionInfo& info = partition.GetDescriptor();
    uint64_t locations = 0;
    for (int32_t bank = 0; bank < std::min<int32_t>(info.m_bankCount, int32_t(kMaxBanks)); ++bank)
        locations += info.m_banks[size_t(bank)].GetLocationCount();
    if (k >= 0 && files.GetCount() > info.m_banks[size_t(k)].GetLocationCount()) {
        return Refuse(ICommand::kBankTooSmall,
                      wxString::Format(kBankTooSmallText, int32_t(files.GetCount()), info.m_banks[size_t(k)].GetName(),
                                       int32_t(info.m_banks[size_t(k)].GetLocationCount())));
    }
    if (k == -2 && files.GetCount() > locations) {
        return Refuse(ICommand::kFileSystemTooSmall,
                      wxString::Format("You tried to download %d files, but the %s partition can only contain a "
                                       "maximum of %d files.\n\nPlease try again with fewer files.",
                                       int32_t(files.GetCount()), partition.GetName(), int32_t(locations)));
    }
    return ICommand::kSuccess;
}

// Looks for new files whose name is already taken in a bank other than k. Each file ends up kept,
// kept with the old file noted in replaced, or dropped.
int32_t CDownloadPlanner::AskSameNamed(const CLocalFileCollection& files, int32_t p, int32_t k,
                                       CLocalFileCollection& kept, TReplaced& replaced)
{
    const CPartition& partition = m_state.m_partitions.Get(p);
    for (auto it = files.Begin(); !(it == files.End()); ++it) {
        CLocalFileRef file = *it;
        // Names matter across banks only if the partition has a name index, and with -2 the other
        // banks are cleared too, so no question is needed.
        if (k < 0 || !partition.HasNameIndex()) {
            kept.AddRef(file);
            continue;
        }
        const Kivo::FileStream::CMetaData* meta = nullptr;
        if (const int32_t result = ReadMetaData(file, meta))
            return result;
        Util::SFileStatus status;
        if (Util::GetFileStatus(partition, file, status) != 0)
            return Refuse(ICommand::kLocalFileError, status.m_text);
        // A file of that name inside bank k will be deleted with the rest of the bank.
        if (!(status.m_flags & Util::SFileStatus::kOnInstrument) || status.m_location.m_bank == k) {
            kept.AddRef(file);
            continue;
        }
        Util::SDownloadItem item;
        if (const int32_t answer = Util::AskReplace(partition, file, "Bank Download", ICommand::kReplaceAsk, item)) {
            // A local file error brings its own description; other answers use the general text
            // for their code.
            const wxString text = answer == ICommand::kLocalFileError ? item.m_status.m_text : GetResultText(answer);
            return Refuse(answer, text);
        }
        // Without the replace flag the other bank already holds this very file.
        if (!(item.m_flags & Util::SDownloadItem::kReplace))
            continue;
        const auto same = [&](const auto& entry) { return entry.first == status.m_location; };
        // Two new files can point to the same old one, which must be deleted only once.
        if (std::none_of(replaced.begin(), replaced.end(), same))
            replaced.emplace_back(status.m_location, file);
        kept.AddRef(file);
    }
    return ICommand::kSuccess;
}

// Distributes the files over the banks, adds their blocks to needed and refuses a bank that would
// overflow. The caller passes needed in as zero and banks with one list for each bank.
int32_t CDownloadPlanner::AssignBanks(const CLocalFileCollection& files, int32_t p, int32_t k,
                                      std::vector<std::vector<CLocalFileRef>>& banks, uint64_t& needed)
{
    const CPartition& partition = m_state.m_partitions.Get(p);
    const SPartitionInfo& info = partition.GetDescriptor();
    for (auto it = files.Begin(); !(it == files.End()); ++it) {
        CLocalFileRef file = *it;
        const Kivo::FileStream::CMetaData* meta = nullptr;
        if (const int32_t result = ReadMetaData(file, meta))
            return result;
        const int32_t bank = k >= 0 ? k : meta->GetBank();
        // Guards the index into banks. A file without a bank, or with one the partition lacks,
        // stops the whole download when all banks are replaced.
        if (bank < 0 || bank >= int32_t(banks.size())) {
            return Refuse(ICommand::kArgumentError, "The file \"" + file->GetFullName() +
                                                        "\" names no bank of the " + partition.GetName() +
                                                        " partition.");
        }
        needed += uint64_t(std::max(GetBlocks(partition, meta->GetSize()), 0));
        banks[size_t(bank)].push_back(file);
    }
    // Needs the finished lists, as the message gives the total for the bank: 130 files naming a
    // bank of 128 locations are refused with both numbers.
    for (size_t bank = 0; bank < banks.size(); ++bank) {
        const uint32_t count = info.m_banks[bank].GetLocationCount();
        if (banks[bank].size() <= count)
            continue;
        const wxString label = info.m_banks[bank].GetName();
        const int32_t n = int32_t(banks[bank].size());
        if (k >= 0)
            return Refuse(ICommand::kBankTooSmall, wxString::Format(kBankTooSmallText, n, label, int32_t(count)));
        return Refuse(ICommand::kBankTooSmall,
                      wxString::Format("The set of files you are trying to download have destination conflicts.\n%d "
                                       "files want to go in bank \"%s\", but that bank can only contain %d files.\n\n"
                                       "Please try again with different set of files.",
                                       n, label, int32_t(count)));
    }
    // Every file replaces the bank's content: each must read back whole before anything is deleted.
    for (const auto& bankFiles : banks) {
        for (const CLocalFileRef& file : bankFiles) {
            wxString text;
            if (const int32_t result = Util::CheckFileIntact(file, text))
                return Refuse(result, text);
        }
    }
    return ICommand::kSuccess;
}

// Gives each file of one bank a location, without regard to what lies there now, because the old
// content is deleted first. Wishes from the metadata are met where possible and the other files
// fill the gaps from the front.
void CDownloadPlanner::PlanBank(int32_t p, int32_t bank, const std::vector<CLocalFileRef>& files, CQueue& steps)
{
    const CPartition& partition = m_state.m_partitions.Get(p);
    const int32_t first = CFreeLocationSearch::GetFirstLocation(partition.GetDescriptor());
    const int32_t count = int32_t(partition.GetDescriptor().m_banks[size_t(bank)].GetLocationCount());
    std::set<int32_t> claimed;
    std::vector<std::pair<CLocalFileRef, int32_t>> kept;
    std::vector<CLocalFileRef> rest;
    for (const CLocalFileRef& file : files) {
        const int32_t location = file->GetMetaData()->GetLocation();
        // Inserting fails for a location that is already claimed, so the first file to ask for it
        // wins. If files want 2, 2 and nothing, and the first location is 0, the first gets 2 and
        // the others get 0 and 1.
        if (location >= first && location < count && claimed.insert(location).second)
            kept.emplace_back(file, location);
        else
            rest.push_back(file);
    }
    for (const auto& [file, location] : kept) {
        const int32_t blocks = GetBlocks(partition, file->GetMetaData()->GetSize());
        steps.Push(std::make_unique<CDownload>(SFileLocation(p, bank, location), blocks, file));
    }
    int32_t next = first;
    for (const CLocalFileRef& file : rest) {
        // The search has no upper limit of its own; AssignBanks has refused more files than the
        // bank has locations. Since next only moves forward, earlier locations are not looked at
        // again.
        while (claimed.count(next))
            ++next;
        claimed.insert(next);
        const int32_t blocks = GetBlocks(partition, file->GetMetaData()->GetSize());
        steps.Push(std::make_unique<CDownload>(SFileLocation(p, bank, next), blocks, file));
    }
}

// Runs the checks one after another and stops at the first that fails, with the reason in text.
// The type checks come before the warning about names, so a set of the wrong type is refused
// without bothering the user.
int32_t CDownloadPlanner::CheckFileTypes(const Util::CCommandRef& command, const CLocalFileCollection& files,
                                         const SFileLocation& location, wxString& text)
{
    if (!Util::CheckFileExtensions(command, location.m_partition, files, text))
        return ICommand::kWrongType;
    if (const int32_t result = Util::CheckDownloadFiles(command, location, files, text))
        return result;
    // Skipped for partitions that accept mixed types; elsewhere all files must share one
    // extension.
    if (!Util::ModelPartition(location.m_partition).m_mixedTypes && !Util::HaveSameExtension(command, files)) {
        wxString names;
        for (auto it = files.Begin(); !(it == files.End()); ++it)
            names += (names.empty() ? "" : ", ") + (*it)->GetFullName();
        text = "The files you are trying to download are of different file types:\n " + names +
               ".\n\nPlease make sure you download one file type at a time, and try again.";
        return ICommand::kNotAllowed;
    }
    if (!Util::WarnNonStandardNames(command, files)) {
        text = "Download was cancelled.";
        return ICommand::kCancelled;
    }
    // Where names are indexed, two files of one download may not share a name.
    if (command->GetPartitionConst(location.m_partition).HasNameIndex()) {
        CLocalFileCollection sorted(files);
        // Sorts a copy, leaving the caller's order alone. The comparison below sees only
        // neighbours, so equal names have to end up side by side: B, A, B becomes A, B, B.
        sorted.Sort(1);
        wxString previous;
        for (uint32_t i = 0; i < sorted.GetCount(); ++i) {
            const wxString name = sorted.At(i)->GetName();
            // The first file has no predecessor; without this test an empty name would match the
            // empty start value.
            if (i > 0 && name == previous) {
                text = "The files your are trying to download contains a duplicate name: \"" + name + "\"";
                return ICommand::kArgumentError;
            }
            previous = name;
        }
    }
    return ICommand::kSuccess;
}

// Tells whether one file fits, and by how much it does not. It ignores the bank in location and
// looks at the partition as a whole.
int32_t CDownloadPlanner::CheckSpaceForFile(const CLocalFileRef& file, const SFileLocation& location, int32_t replace,
                                            Kivo::ProtocolManager::SSpaceShortage& shortage)
{
    // Cleared at once, so that an early return leaves no figures from a previous call.
    shortage = {};
    const CPartition& partition = m_state.m_partitions.Get(location.m_partition);
    const SPartitionInfo& info = partition.GetDescriptor();
    int32_t error = 0;
    const Kivo::FileStream::CMetaData* meta = file->GetMetaData(&error);
    if (!meta || error != 0)
        return MapStreamError(error);
    const int64_t needed = GetBlocks(partition, meta->GetSize());
    // Deleted blocks count as available, since an erase step can reclaim them.
    int64_t available = int64_t(info.m_usage.m_freeBlocks) + int64_t(info.m_usage.m_deletedBlocks);
    // Starts below zero by the number of files and then adds the locations of the banks. With 128
    // files on 128 locations the result is 0, or 1 if one of them is replaced.
    int64_t freeLocations = -int64_t(partition.GetFileCount());
    for (uint32_t bank = 0; bank < std::min<uint32_t>(uint32_t(info.m_bankCount), kMaxBanks); ++bank)
        freeLocations += info.m_banks[bank].GetLocationCount();
    CPartition::CFile* existing = nullptr;
    // A file of the same name either stops the check or gives its blocks and its location back to
    // the new one.
    if (partition.HasNameIndex() && partition.GetFile(file->GetName(), existing, false) == 0 && existing) {
        if (!replace)
            return ICommand::kFileExists;
        available += m_state.m_partitions.GetFileBlocks(existing->GetFileLocation());
        ++freeLocations;
    }
    if (available < needed) {
        const int64_t missing = needed - available;
        shortage.m_missingBlocks = int32_t(missing);
        // All missing blocks but one count in full, and the last one adds m_value3. With 10
        // needed, 7 available and blocks of 512 bytes this gives 1024 plus m_value3.
        shortage.m_missingBytes = int32_t((missing - 1) * int64_t(info.m_blockSize) + info.m_value3);
    }
    // Reported separately from the blocks, because a partition can lack locations, blocks or both.
    shortage.m_noFreeLocation = freeLocations <= 0 ? 1 : 0;
    return freeLocations > 0 && available >= needed ? ICommand::kSuccess : ICommand::kFileSystemFull;
}

}  // namespace Kivo::FileManager
