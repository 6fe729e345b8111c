// The bundle's download: the archive unpacked and judged, the bank chosen, every entry
// planned against what the instrument holds, the transfers queued and the dependencies
// rewritten as they arrive.
#include "kivo/filemanager/feature/backup/Bundle.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/feature/BundleSpace.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/ProgramConversion.h"
#include "kivo/filemanager/feature/backup/BundleSteps.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/soundlibrary/SoundLibrary.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::SDepSpec;

namespace {

// A completion names the local file either in full or relative to the working folder.
wxString RelativeTo(const wxString& path, const wxString& folder)
{
    // Content entries are looked up by their path below the working folder, so a full path is cut
    // down to that part and a path that is already relative passes through as it is. With the
    // folder /tmp/b, the path /tmp/b/Programs/x becomes Programs/x.
    wxString relative = path;
    if (wxFileName(path).IsAbsolute())
        MakeRelativePath(relative, folder);
    return relative;
}

}  // namespace

// ---- Download ----

int32_t CBundle::Download(const CLocalFileRef& bundle, const SFileLocation& location, CLocalFileCollection& files)
{
    // The argument check comes before the busy check, and both return before any member changes,
    // so a refused call leaves a running transfer untouched.
    if (!bundle || bundle->GetFullPath().empty())
        return kArgumentError;
    if (m_state != kIdle)
        return kBusy;
    Begin(bundle, 1, location);
    SetBundleName();
    m_handler->OnFeatureStarted(this);
    CStepProgress& steps = GetStepProgress();
    // The three progress steps are declared before any work starts: unpacking runs under the
    // first, and NextStep moves on once the meta document is accepted.
    steps.AddStep(10);
    steps.AddStep(100);
    steps.AddStep(2);
    const bool update = false;
    const int32_t loaded = UnpackAndLoad(bundle, update);
    if (loaded != kSuccess)
        return loaded;
    steps.NextStep();
    // A kSuccess from here means that the transfers are queued, not that they have arrived; the
    // rest happens in OnFileDownloaded.
    return RunDownload(files);
}

// Counts the files the partition's map places in each bank and returns the first bank holding
// fewer than its location count. With 50 locations per bank, 50 files in bank 0 and 12 in bank 1,
// the answer is 1. When every bank is full, or there are none, it returns 0, so the result is no
// proof of free room.
int32_t CBundle::FirstBankWithRoom(int32_t partition)
{
    const CPartition& p = m_command->GetPartitionConst(partition);
    const SPartitionInfo& info = p.GetDescriptor();
    // The smaller of the two counts bounds the loop, so a descriptor that lists fewer banks than
    // it announces is not read past its end.
    const int32_t banks = std::min<int32_t>(info.m_bankCount, int32_t(info.m_banks.size()));
    for (int32_t bank = 0; bank < banks; ++bank) {
        uint32_t used = 0;
        // The map can hold null entries, which must not count as used locations.
        for (const auto& entry : p.GetFileMap())
            if (entry.second && entry.second->GetFileLocation().m_bank == bank)
                ++used;
        if (used < info.m_banks[size_t(bank)].GetLocationCount())
            return bank;
    }
    return 0;
}

// Takes an unpacked bundle through the user's choices, the deletes and the planning, and leaves
// the transfers queued. The dialog comes first and changes nothing on the instrument; after it,
// all deletes and downloads go into one command batch, so a planning failure can still discard
// them together.
int32_t CBundle::RunDownload(CLocalFileCollection& files)
{
    // The folder this bundle came from becomes the upload folder, where the save dialog of a later
    // bundle upload opens.
    m_command->SetUploadFolder(wxFileName(m_bundleFile->GetFullPath()).GetPath());
    // A target that names no single bank (-1 or -2) offers the bundle's source bank in the dialog
    // instead. Only this copy changes; PlanFile still compares against the untouched m_target.
    SFileLocation destination = m_target;
    if (destination.m_bank == -1 || destination.m_bank == -2)
        destination.m_bank = m_sourceBank;
    // Recomputed for each download, because OnFileDownloaded rewrites dependency lists only when
    // the content has at least one listed dependency.
    m_hasNestedEntries = false;
    for (auto it = m_content->Begin(); it != m_content->End(); ++it)
        m_hasNestedEntries = m_hasNestedEntries || (*it)->GetKind() == SBundleEntry::ListedDependency;
    const Kivo::Product::SPartition* model = BundleModelPartition(m_target.m_partition);
    SBundleDownloadRequest request;
    request.m_restore = m_restore.get();
    request.m_bundlePath = m_bundleFile->GetFullPath();
    request.m_bundleName = m_bundleName;
    request.m_itemNoun = model ? model->GetItemNoun() : wxString();
    request.m_dependencyNoun = model ? model->GetFileNounPlural() : wxString();
    request.m_content = m_content.get();
    request.m_contentVersion = m_contentVersion;
    request.m_command = m_command;
    request.m_destination = destination;
    request.m_replace = m_sourceBank != -1 && m_sourceBank != -2;
    request.m_hasSoundPartitions = m_hasSoundPartitions;
    request.m_hasNestedEntries = m_hasNestedEntries;
    SBundleDownloadAnswer answer;
    const int shown = ShowBundleDownload(request, answer);
    if (shown != wxID_OK) {
        Stop();
        Progress(0);
        Status(shown == wxID_CANCEL ? "Bundle download cancelled." : "Unknown error occured");
        return kCancel;
    }
    m_replaceBank = answer.m_replace;
    int32_t bank = answer.m_bank;
    // The answer counts only when there are suggested files to delete. It then leaves those files
    // on the instrument and makes PlanEntry skip all dependencies; with no suggestions the full
    // bundle is planned whatever the answer was.
    const bool programsOnly = answer.m_downloadOnly && m_restore->GetSuggestedFiles().GetFiles().size() > 0;

    // The first top-level entry stands for the whole bundle: its path decides the partition in
    // which a bank is searched or emptied.
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    int32_t partitionIndex = -1;
    const bool known = !top.empty() && FindPartitionIndex(*m_command, CBundleMeta::ToSlashSeparators(top.front()->GetName()), partitionIndex);
    // A bank that names none (-2 "all banks" included) becomes the first with room.
    if (bank < 0 && known)
        bank = FirstBankWithRoom(partitionIndex);
    // Locations are collected first and deleted later in one call, after the user has agreed. An
    // empty bank gives an empty list and so no question on its account.
    TLocations replaced;
    if (m_replaceBank) {
        if (!known) {
            Fail("Unable to build delete list: Internal error", "Unable to build delete list: Internal error");
            return kError;
        }
        for (const auto& entry : m_command->GetPartitionConst(partitionIndex).GetFileMap())
            if (entry.second && entry.second->GetFileLocation().m_bank == bank)
                replaced.push_back(entry.second->GetFileLocation());
    }
    // From here on every return has to close the batch, through EndUpdate on the failing paths or
    // CancelUpdate on the successful one.
    if (!m_command->BeginUpdate()) {
        FailWithCommandError("Unable to lock queue");
        return kError;
    }
    const size_t autoDeleted = programsOnly ? 0 : m_restore->GetSuggestedFiles().GetFiles().size();
    if (!replaced.empty() || autoDeleted != 0) {
        if (!AskReplaceBank(bank, replaced.size(), autoDeleted)) {
            m_command->EndUpdate();
            // AskReplaceBank returns false both for a "No" and for an internal error. After an
            // error the feature has already been reset, which shows as idle with no content, and a
            // cancel message must not cover the error text.
            if (m_state == kIdle && m_content == nullptr)
                return kError;  // reported already
            Stop();
            Progress(0);
            Status("Bundle download cancelled.");
            return kCancel;
        }
        if (!replaced.empty() && m_command->Delete(replaced) != 0) {
            m_command->EndUpdate();
            FailWithCommandError("Unable to perform pre-download delete");
            return kError;
        }
    }
    if (!programsOnly)
        m_restore->DeleteSuggestedFiles();
    m_running = true;
    const int32_t planned = PlanDownload(bank, files, programsOnly);
    if (planned != kSuccess) {
        // Drops the deletes and downloads planned in this batch.
        m_command->EndUpdate();
        Stop();
        // Only these two results get a message here. For kError and kFolderError the planning
        // methods have already told the user what failed.
        if (planned == kNoMoreFiles) {
            Progress(0);
            Status("Instrument is up to date.");
            Kivo::GetUserPrompt().MessageBox("All files are already downloaded to instrument.",
                                             m_bundleName + " Download", wxOK | wxICON_INFORMATION);
        } else if (planned == kCancel) {
            Progress(0);
            Status("Bundle download cancelled.");
            Kivo::GetUserPrompt().MessageBox(m_bundleName + " download cancelled.", m_bundleName + " Download",
                                             wxOK | wxICON_INFORMATION);
        }
        return planned;
    }
    // A bundle the program converter wrote carries its report: its summary follows the planning.
    const wxString report = JoinBundlePath(m_workFolder.GetPath(), "conversion-report.html");
    IConversionSummary* summary = Kivo::TService<IConversionSummary>::Get();
    if (summary && m_isConverted && wxFileName::FileExists(report)) {
        // The working folder goes with the download's end, maybe before a viewer reads the
        // report: a copy lives in a folder of its own until the program ends.
        Kivo::FileSystem::CTempFolder kept(1);
        const wxString copy = JoinBundlePath(kept.GetPath(), "conversion-report.html");
        // If the copy fails, the summary is given the original in the working folder, which serves
        // only as long as that folder exists.
        const bool copied = !kept.GetPath().empty() && Kivo::FileSystem::CopyFileSafely(report, copy, true);
        // The counts are raised to at least 0 before the cast, since -1 as a size_t would turn
        // into a huge number.
        summary->ShowSummary(request.m_itemNoun, copied ? copy : report, size_t(std::max(m_conversionCount, 0)),
                             size_t(std::max(m_issueCount, 0)));
    }
    // OnFileDownloaded moves on to kDownloadComplete only from this state, so it is set once
    // everything is queued.
    m_state = kDownloading;
    m_command->CancelUpdate();  // keeps the batch behind the queued transfers
    return kSuccess;
}

// Asks one question covering both kinds of loss, the replaced bank and the suggested files. For a
// bank with files and 2 suggested deletes, the text joins both with " and "; a part whose count is
// 0 is left out. Returns true only for "Yes".
bool CBundle::AskReplaceBank(int32_t bank, size_t replaced, size_t autoDeleted)
{
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    int32_t partitionIndex = -1;
    if (top.empty() ||
        !FindPartitionIndex(*m_command, CBundleMeta::ToSlashSeparators(top.front()->GetName()), partitionIndex)) {
        OnError(wxString("Unable to get partition"));
        return false;
    }
    const SPartitionInfo& info = m_command->GetPartitionConst(partitionIndex).GetDescriptor();
    // The casts make one comparison catch both ends: a bank of -1 becomes 4294967295 and is
    // refused like one that is too large. This must stay ahead of the m_banks access below.
    if (uint32_t(bank) >= uint32_t(info.m_bankCount) || uint32_t(bank) >= info.m_banks.size()) {
        OnError(wxString("Meta data srcBank out of range"));
        return false;
    }
    wxString text;
    if (replaced > 0) {
        text << wxString::Format("The entire contents of %s will be replaced", info.m_banks[size_t(bank)].GetName());
        if (autoDeleted > 0)
            text << " and ";
    }
    if (autoDeleted > 1)
        text << wxString::Format("%zu samples/pianos will be deleted", autoDeleted);
    else if (autoDeleted == 1)
        text << wxString::Format("%zu sample/piano will be deleted", autoDeleted);
    text << ".\n\nDo you wish to continue?";
    return Kivo::GetUserPrompt().MessageBox(text, m_bundleName + " Download", wxYES_NO | wxICON_QUESTION) == wxYES;
}

// Works in two passes: first every entry is judged and its file checked, then deletes and
// downloads are queued. A cancel or a damaged file in the first pass therefore ends the download
// before this method has queued a command. Returns kNoMoreFiles when no entry needs work.
int32_t CBundle::PlanDownload(int32_t bank, CLocalFileCollection& files, bool programsOnly)
{
    m_pending = 0;
    m_libraryRestores.clear();
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    // When a whole bank is replaced, the entries keep the content's own order and none is dropped
    // for sharing a stored place.
    if (!m_replaceBank) {
        const int32_t sorted = SortByStoredPlace(top);
        if (sorted != kSuccess)
            return sorted;
    }
    std::vector<SDownloadItem> items;
    for (SBundleEntry* entry : top) {
        const int32_t result = PlanEntry(entry, bank, items, programsOnly);
        // Up-to-date entries must not end the loop, so just the three results that stand for a
        // cancel or a failure do.
        if (result == kCancel || result == kError || result == kFolderError)
            return result;
    }
    if (items.empty())
        return kNoMoreFiles;
    // Orders by partition, bank and location. Compared as unsigned, an open -1 sorts after every
    // real number. Programs that all aim at location 0 tie, and the stable sort then keeps the
    // order SortByStoredPlace gave them.
    std::stable_sort(items.begin(), items.end(), [](const SDownloadItem& a, const SDownloadItem& b) {
        return std::make_tuple(uint32_t(a.m_target.m_partition), uint32_t(a.m_target.m_bank),
                               uint32_t(a.m_target.m_location)) <
               std::make_tuple(uint32_t(b.m_target.m_partition), uint32_t(b.m_target.m_bank),
                               uint32_t(b.m_target.m_location));
    });
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    for (const SDownloadItem& item : items) {
        // The delete is queued ahead of the download of the same item, so the old file is gone
        // before its successor is sent.
        if (item.m_deleteExisting) {
            const int32_t code = m_command->Delete(TLocations{item.m_existing});
            if (code != 0) {
                Fail("Unable to delete file: " + m_command->GetResultText(code), m_command->GetErrorText());
                return kError;
            }
        }
        if (!item.m_download)
            continue;
        // The caller's collection receives every file that is to be transferred, while the command
        // gets a collection of one, because each file has its own destination.
        files.AddRef(item.m_file);
        CLocalFileCollection one;
        one.AddRef(item.m_file);
        SDownloadDestination destination;
        destination.m_location = item.m_target;
        // The exemption covers files bound for the target partition only; dependencies going to
        // other partitions are still passed with 0.
        const bool exempt = item.m_target.m_partition == m_target.m_partition && product &&
                            product->IsCapacityCheckExempt(m_contentVersion);
        const int32_t code = m_command->Download(destination, one, exempt ? 1 : 0);
        if (code != 0) {
            wxString text;
            text.Printf("Unable to download %s: %s", item.m_file->GetFullName(), m_command->GetResultText(code));
            FailWithCommandError(text);
            return kError;
        }
        // Counts queued downloads, not deletes. OnFileDownloaded counts it down, and reaching 0
        // marks the end of the download.
        ++m_pending;
    }
    return kSuccess;
}

// Orders the programs by the bank and location stored in their own metadata, so that they keep
// their relative places when they go to another bank. Every file must be readable: the first one
// without metadata ends the download with kFolderError.
int32_t CBundle::SortByStoredPlace(std::vector<SBundleEntry*>& entries)
{
    if (entries.empty())
        return kSuccess;
    int32_t index = -1;
    if (!FindPartitionIndex(*m_command, CBundleMeta::ToSlashSeparators(entries.front()->GetName()), index)) {
        const wxString text = "Unable to parse path " + entries.front()->GetName();
        Fail(text, text);
        return kFolderError;
    }
    std::vector<std::tuple<uint32_t, uint32_t, size_t, SBundleEntry*>> places;
    for (size_t i = 0; i < entries.size(); ++i) {
        CLocalFileRef file = CLocalFile::Create(JoinBundlePath(m_workFolder.GetPath(), entries[i]->GetName()));
        Kivo::FileStream::CMetaData* meta = file->GetMetaData();
        if (!meta) {
            Kivo::GetUserPrompt().MessageBox(file->GetErrorText(), "Download Error", wxOK | wxICON_ERROR);
            Stop();
            return kFolderError;
        }
        places.emplace_back(uint32_t(meta->GetBank()), uint32_t(meta->GetLocation()), i, entries[i]);
        file->Close();
    }
    // Entries with the same stored place stay in content order, which decides the one kept below.
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
        return std::make_pair(std::get<0>(a), std::get<1>(a)) < std::make_pair(std::get<0>(b), std::get<1>(b));
    });
    entries.clear();
    for (size_t i = 0; i < places.size(); ++i) {
        // Of several entries with the same stored bank and location only the first stays. Places
        // (0,3), (0,3), (0,7) leave two entries. The comparison with the direct neighbour is
        // enough because the list is sorted.
        if (i > 0 && std::get<0>(places[i]) == std::get<0>(places[i - 1]) &&
            std::get<1>(places[i]) == std::get<1>(places[i - 1]))
            continue;
        entries.push_back(std::get<3>(places[i]));
    }
    return kSuccess;
}

// Plans one entry and then, unless only programs are wanted, its dependencies by recursion. A file
// the bundle lacks is no failure: it is noted for the sound library or as left out, and planning
// goes on.
int32_t CBundle::PlanEntry(SBundleEntry* entry, int32_t bank, std::vector<SDownloadItem>& items, bool programsOnly)
{
    // A file shared by several programs is planned once. Since the mark is set before the
    // recursion below, entries that depend on each other also end here.
    if (entry->IsPresent())
        return kSuccess;
    SDownloadItem item;
    const int32_t r = PlanFile(entry->GetName(), bank, item);
    if (r == kMissingFile) {
        // The bundle lacks the file: the sound library may bring it after the download.
        Kivo::SoundLibrary::CSoundLibrary* library = Kivo::SoundLibrary::CSoundLibrary::GetInstance();
        const wxFileName file(entry->GetName());
        const wxString url = library ? library->GetFileUrl(file.GetName()) : wxString();
        const int32_t partition =
            library ? Kivo::SoundLibrary::CSoundLibrary::GetPartitionIndex(library->GetManager(), file.GetFullName())
                    : -1;
        // The library can restore a file only with both a URL and a partition for it; otherwise
        // its name goes to the left-out list. Both are sets, so a file missing for several
        // programs is noted once.
        if (!url.empty() && partition != -1)
            m_libraryRestores[partition].insert(url);
        else
            m_leftOut.insert(file.GetFullName());
        return kSuccess;
    }
    if (r == kUpToDate) {
        entry->SetPresent(true);
        // No completion will arrive for a file that is not transferred, so its location is
        // recorded now for RewriteDependencies.
        entry->SetLocation(item.m_existing);
    } else if (r == kSuccess) {
        entry->SetPresent(true);
        items.push_back(item);
    } else {
        return r;
    }
    int32_t result = r;
    if (entry->IsListed() && !programsOnly) {
        for (SBundleEntry* dependency : entry->GetDependencies()) {
            result = PlanEntry(dependency, bank, items, false);
            if (result == kCancel || result == kError || result == kFolderError)
                break;
        }
    }
    return result;
}

// Compares one bundle file with what its partition holds, asking the user where needed, and fills
// in the item. The caller queues the item only on kSuccess; on kUpToDate it uses just m_existing.
int32_t CBundle::PlanFile(const wxString& name, int32_t bank, SDownloadItem& item)
{
    int32_t index = -1;
    if (!FindPartitionIndex(*m_command, CBundleMeta::ToSlashSeparators(name), index)) {
        wxString text;
        text.Printf("Unable to parse path %s", name);
        Fail(text, text);
        return kFolderError;
    }
    const wxString path = JoinBundlePath(m_workFolder.GetPath(), name);
    CLocalFileRef file = CLocalFile::Create(path);
    Util::SDownloadItem record;
    const int32_t answer =
        Util::AskReplace(m_command->GetPartitionConst(index), file, m_bundleName + " Download", ICommand::kReplaceAsk,
                         record);
    if (answer == 3)
        return kCancel;
    if (answer != 0 && answer != 2) {
        FailWithCommandError("Unable to open file: " + record.m_status.m_text);
        Kivo::GetUserPrompt().MessageBox(record.m_status.m_text, "File Error", wxOK | wxICON_ERROR);
        return kError;
    }
    item.m_existing = record.m_status.m_location;
    // No flag means nothing to delete or transfer, so the file counts as up to date before its
    // presence in the bundle is even checked.
    if (record.m_flags == 0)
        return kUpToDate;
    // Bit 1 asks for a delete and bit 2 for a transfer: flags of 3 replace an existing file, flags
    // of 2 only add one.
    item.m_deleteExisting = (record.m_flags & 1) != 0;
    item.m_download = (record.m_flags & 2) != 0;
    if (item.m_download) {
        item.m_file = file;
        // Bank and location start open at -1. The chosen bank applies only to the target
        // partition; a dependency in another partition keeps -1.
        item.m_target = SFileLocation(index, -1, -1);
        if (index == m_target.m_partition && bank != -1 && bank != -2)
            item.m_target.m_bank = bank;
        // Replacing a bank leaves the location open. Otherwise a requested location holds only in
        // its own bank: with a target of bank 2, location 5, choosing bank 2 gives 5 and choosing
        // bank 3 gives 0.
        if (!m_replaceBank)
            item.m_target.m_location =
                bank == m_target.m_bank && m_target.m_location != -1 ? m_target.m_location : 0;
    }
    if (!file->Exists())
        return kMissingFile;
    if (answer == 2)
        return kUpToDate;
    if (item.m_download) {
        // Read whole with its checksum now: a damaged file ends the download before anything runs.
        int32_t error = 0;
        if (!file->GetStream(&error, false) || error != 0) {
            const wxString text = file->GetErrorText();
            file->Close();
            Kivo::GetUserPrompt().MessageBox(text, "Download Error", wxOK | wxICON_ERROR);
            Stop();
            return kFolderError;
        }
        file->Close();
    }
    return kSuccess;
}

// Records where a file ended up and, with the last pending one, finishes the download. Dependency
// lists have to wait for that moment, because the locations they name are known only after the
// files have arrived.
void CBundle::OnFileDownloaded(const SFileLocation& location, const wxString& path)
{
    m_downloaded.push_back(location);
    if (SBundleEntry* entry = m_content->FindByName(RelativeTo(path, m_workFolder.GetPath())))
        entry->SetLocation(location);
    if (m_pending > 0)
        --m_pending;
    if (m_pending != 0)
        return;
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    if (m_hasNestedEntries && product && product->GetBundleOptions().m_setDependencies != 0)
        RewriteDependencies();
    // The state is tested again because rewriting the dependencies can fail, and a failed download
    // must not be marked complete.
    if (m_state == kDownloading)
        m_state = kDownloadComplete;
}

// Gives each top-level program a dependency list with the places its files have on this
// instrument, taken from the locations PlanEntry and OnFileDownloaded recorded. The list follows
// the order of the entry's dependencies, and the first refused list ends the loop.
void CBundle::RewriteDependencies()
{
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    for (SBundleEntry* entry : top) {
        TDepSpecs list;
        for (SBundleEntry* dependency : entry->GetDependencies()) {
            const SFileLocation& at = dependency->GetLocation();
            list.push_back(SDepSpec(at.m_partition, at.m_bank, at.m_location));
        }
        if (m_command->SetDependency(entry->GetLocation(), list) != 0) {
            const wxString why = m_command->GetErrorText();
            Fail(why, why);
            return;
        }
    }
}

}  // namespace Kivo::FileManager::Feature
