// The bundle's upload: the programs' dependencies walked on the instrument, every file
// uploaded into the working folder, the space checked, the meta document written and the
// archive packed.
#include "kivo/filemanager/feature/backup/Bundle.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/feature/BundleSpace.h"
#include "kivo/filemanager/feature/backup/BundleSteps.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SDepSpec;
using Kivo::Protocol::FileTransfer::TDepList;

namespace {

// An instrument file as the model's file specifications see it.
class CBundleFileType final : public Kivo::Product::IInstrumentFile {
public:
    // Holds a reference and no copy, so the file must outlive this object. BuildEntryPath creates
    // it as a temporary for a single GetFileExtension call.
    explicit CBundleFileType(const CFile& file) : m_file(file) {}
    Kivo::FileStream::CTag GetType() const override { return m_file.GetType(); }
    uint32_t GetVersion() const override { return uint32_t(m_file.GetVersion()); }
    int32_t GetStatus() const override { return m_file.GetStatus(); }
    // Ignored on purpose of the const reference: a specification that looks at the file through
    // this interface cannot change it.
    void SetStatus(int32_t) override {}

private:
    const CFile& m_file;
};

// The size a file takes in a partition counted by size; plain bytes for a unit of 0.
uint64_t TakenBytes(const CPartition& partition, uint64_t bytes)
{
    // With a unit of 0 there is no block to round up to, so just the overhead is added: 1000 bytes
    // with an overhead of 24 count as 1024. CheckCapacity treats the unit the same way when it
    // works out the limit.
    const SPartitionInfo& info = partition.GetDescriptor();
    if (info.m_blockSize == 0)
        return bytes + info.m_fileOverhead;
    return AllocatedSize(partition, bytes);
}

}  // namespace

// ---- Upload ----

int32_t CBundle::Upload(const TLocations& locations, const CLocalFileRef& bundle, int32_t sourceBank)
{
    // Both refusals come before Begin, so a bad or second call leaves a running upload's members
    // as they are.
    if (locations.empty() || !bundle || bundle->GetFullPath().empty())
        return kArgumentError;
    if (m_state != kIdle)
        return kBusy;
    Begin(bundle, 0, locations.front());
    m_command->SetUploadFolder(wxFileName(bundle->GetFullPath()).GetPath());
    m_sourceBank = sourceBank;
    // The name has to be set before the question below; later titles and the capacity report use
    // it as well.
    SetBundleName();
    // An existing file is replaced only with the user's consent. Declining returns kCancel before
    // this method moves the state to kReadingDependencies.
    if (wxFileName::FileExists(bundle->GetFullPath())) {
        wxString question = "A ";
        question << m_bundleName << " with this file name already exists.\n\nDo you wish to update this "
                 << m_bundleName << "?";
        if (Kivo::GetUserPrompt().MessageBox(question, m_bundleName + " Upload", wxYES_NO | wxICON_QUESTION) != wxYES)
            return kCancel;
        m_updateExisting = true;
    }
    m_state = kReadingDependencies;
    CStepProgress& steps = GetStepProgress();
    // Steps are added in the order the work leaves them: unpacking the old bundle (updates only),
    // reading dependencies, transferring, packing. The matching NextStep calls are below, in
    // StartUploads and in PackArchive, so a step added here needs its own call at the right place.
    if (m_updateExisting)
        steps.AddStep(10);
    steps.AddStep(2);
    steps.AddStep(100);
    steps.AddStep(10);
    TLocations selection;
    // Duplicates are dropped and the first-seen order is kept. The count of open queries is taken
    // from this list, so {A, B, A} must become {A, B} with 2 queries, not 3.
    for (const SFileLocation& location : locations)
        if (std::find(selection.begin(), selection.end(), location) == selection.end())
            selection.push_back(location);
    m_content = std::make_unique<CBundleContent>(selection, m_workFolder.GetPath());
    if (m_updateExisting) {
        const bool update = true;
        const int32_t loaded = UnpackAndLoad(bundle, update);
        if (loaded != kSuccess)
            return loaded;
        steps.NextStep();
    }
    // The counter and the walked set are filled before the request goes out, so an answer finds
    // them ready. Seeding the set with the selection keeps a selected file that is also another
    // file's dependency from being queried a second time.
    m_pendingQueries = int32_t(selection.size());
    m_walked.insert(selection.begin(), selection.end());
    m_running = true;
    const int32_t code = m_command->GetDependency(selection);
    if (code != 0) {
        wxString text;
        text.Printf("Unable to execute GetDependencyAsync: %s", m_command->GetResultText(code));
        FailWithCommandError(text);
        return kError;
    }
    // Reached only when the query was accepted; from here on the answers drive the upload through
    // OnDependenciesRead.
    m_handler->OnFeatureStarted(this);
    return kSuccess;
}

// Handles one answer. WalkDependencies first adds the queries for the children, and only then does
// DependencyWalkDone take this answer off the count, so the count cannot reach zero while children
// are still unread. On false the upload has already been failed or stopped and nothing more is
// counted.
void CBundle::OnDependenciesRead(const SFileLocation& location)
{
    if (WalkDependencies(location))
        DependencyWalkDone();
}

// Returns true when the walk may go on, which includes the case that the file was dropped from the
// bundle, and false after Fail or Stop. Example: with one selected file the count is 1; two
// children with lists of their own raise it to 3, and DependencyWalkDone then brings it to 2.
bool CBundle::WalkDependencies(const SFileLocation& location)
{
    CFile* file = nullptr;
    if (m_command->GetPartition(location.m_partition).GetFileAtLocation(location, file) != 0 || !file) {
        Fail("Unable to find file dependencies", "Unable to find file dependencies");
        return false;
    }
    if (file->GetValidity() != Kivo::Protocol::FileTransfer::kDepsRead) {
        Fail("File dependencies is invalid", "File dependencies is invalid");
        return false;
    }
    TDepList found;
    TDepList missing;
    // Results below 2 go on, because what could not be found is judged from the missing list that
    // follows and not from this code.
    if (Util::SplitDependencies(Util::CCommandRef(m_command), *file, found, missing) >= 2) {
        Fail("DepWalker failed. File dependencies is invalid", "DepWalker failed. File dependencies is invalid");
        return false;
    }
    // One dependency missing by location is enough to drop the file or cancel the upload. Files
    // whose missing dependencies are all of another mode stay in the bundle and are merely noted
    // for a later question.
    const bool missingByLocation = std::any_of(missing.begin(), missing.end(),
                                               [](const SDepSpec& d) { return d.m_mode == Util::kDepByLocation; });
    if (missingByLocation) {
        wxString report;
        if (!AskMissingDependencies(location, int32_t(missing.size()), report)) {
            Fail("Bundle Upload Cancelled", report);
            return false;
        }
        // The file is gone from the content, but its query still counts as answered. Returning
        // false here would leave the counter above zero and the uploads would not start.
        m_content->RemoveFile(location);
        return true;
    }
    // Collected for one common question in StartUploads, so the user is not asked file by file
    // during the walk.
    if (!missing.empty())
        m_missing.emplace_back(location, int32_t(missing.size()));

    std::vector<SFileLocation> collected;
    std::map<int32_t, TLocations> reads;  // per partition: files whose own lists are read next
    for (const SDepSpec& dependency : found) {
        if (dependency.m_state == Util::kDepNone)
            continue;
        SFileLocation at(dependency.m_partition, dependency.m_bank, dependency.m_location);
        // Content entries are keyed by location. A dependency given by location can be used as it
        // stands, any other is looked up by name on the instrument and replaced by the location
        // found there.
        if (dependency.m_mode != Util::kDepByLocation) {
            CFile* named = nullptr;
            const wxString name = Util::GetDependencyName(dependency);
            if (m_command->GetPartition(dependency.m_partition).GetFile(name, named, false) != 0 || !named) {
                Status("Bundle upload failed.");
                Stop();
                return false;
            }
            at = named->GetFileLocation();
        }
        collected.push_back(at);
        // The insert runs only for partitions with dependency lists and yields false for a
        // location walked before. That ends cycles: for A, B, A the second A is still recorded as
        // a dependency of B, but its list is not read again.
        const CPartition& partition = m_command->GetPartitionConst(at.m_partition);
        if (partition.GetDescriptor().HasDependencyLists() && m_walked.insert(at).second)
            reads[at.m_partition].push_back(at);
    }
    // The links are recorded before the children's queries go out, so a child's answer is not
    // walked ahead of its parent's link.
    m_content->AddDependencies(location, collected, !reads.empty());
    for (const auto& [partition, list] : reads) {
        const int32_t code = m_command->GetDependency(list);
        if (code != 0) {
            const wxString why = m_command->GetErrorText();
            Fail(why, why);
            return false;
        }
        // Counted per location and not per request, since OnDependenciesRead takes off one for
        // each location answered.
        m_pendingQueries += int32_t(list.size());
    }
    return true;
}

// Returns true to carry on without the file. On false, report holds the text for Fail: the plain
// reason if this is the last selected entry, where dropping it would leave nothing to upload and
// no question is asked, or else the cancellation text.
bool CBundle::AskMissingDependencies(const SFileLocation& location, int32_t missing, wxString& report)
{
    const Kivo::Product::SPartition* model = BundleModelPartition(location.m_partition);
    CFile* file = nullptr;
    m_command->GetPartition(location.m_partition).GetFileAtLocation(location, file);
    report.Printf("The %s \"%s\" cannot find %d of its %s, and will not be uploaded.",
                  model ? model->GetItemNoun() : wxString(), file ? file->GetName() : wxString(), missing,
                  model ? model->GetFileNounPlural() : wxString());
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    if (top.size() < 2)
        return false;
    // The question copies the report first, because the next line overwrites it with the
    // cancellation text.
    const wxString question = report + ".\n\nDo you wish to continue with the upload?";
    report = "Bundle upload cancelled due to missing dependencies.";
    return Kivo::GetUserPrompt().MessageBox(question, m_bundleName + " Upload",
                                            wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) == wxYES;
}

// Runs once per answered query and starts the uploads at the last one. The m_uploadsStarted flag
// lets that happen once per run, and the state check keeps a late answer from starting anything
// when the upload is no longer reading dependencies.
void CBundle::DependencyWalkDone()
{
    if (m_pendingQueries > 0)
        --m_pendingQueries;
    if (m_pendingQueries != 0 || m_uploadsStarted || m_state != kReadingDependencies)
        return;
    m_uploadsStarted = true;
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    // Possible because WalkDependencies may have removed each selected file in turn.
    if (top.empty()) {
        Fail("Bundle Upload Failed", "No files left to upload due to missing dependencies.\n\nPlease relink the "
                                     "missing dependencies, or try again with a different selection.");
        return;
    }
    StartUploads();
}

// Builds the path below the bundle folder as partition, bank, then name with extension: partition
// "Part", bank "A", file "Kick" and extension "xyz" give Part/A/Kick.xyz with the platform's
// separator. An empty result means that the file is not at that location, and callers must test
// for it.
wxString CBundle::BuildEntryPath(const SFileLocation& location)
{
    const CPartition& partition = m_command->GetPartitionConst(location.m_partition);
    CFile* file = nullptr;
    if (partition.GetFileAtLocation(location, file) != 0 || !file)
        return wxString();
    const SPartitionInfo& info = partition.GetDescriptor();
    wxString bank;
    // Tested against both the bank count and the table's length, as the two are separate values
    // and the index must be valid in the table.
    if (location.m_bank >= 0 && location.m_bank < info.m_bankCount && size_t(location.m_bank) < info.m_banks.size())
        bank = info.m_banks[size_t(location.m_bank)].GetName();
    const Kivo::Product::SPartition* model = BundleModelPartition(location.m_partition);
    wxString path = info.m_name;
    path << wxFileName::GetPathSeparator() << bank << wxFileName::GetPathSeparator() << file->GetName() << "."
         << (model ? model->GetFileExtension(CBundleFileType(*file)) : wxString());
    return path;
}

// The order matters: old files are pruned, capacity is checked and the last question is asked
// before anything is requested. Dependencies go first and the selected files after them.
void CBundle::StartUploads()
{
    GetStepProgress().NextStep();
    // Must come before any transfer, or it could delete a file just fetched. It is also needed
    // because PackArchive packs whatever lies in the folder.
    if (m_updateExisting)
        PruneUpdateFolder();
    // Everything is judged from the partition models before a single file is fetched.
    wxString report;
    if (!CheckCapacity(report)) {
        Fail("Bundle upload failed: Size error", report);
        return;
    }
    // One question covers the files noted during the walk. Its nouns come from the partition of
    // the first one, and the plural forms start at a count of 2.
    if (!m_missing.empty()) {
        const Kivo::Product::SPartition* model = BundleModelPartition(m_missing.front().first.m_partition);
        const size_t count = m_missing.size();
        wxString question;
        question.Printf("%zu %s%s cannot find %s used %s.\n\nDo you still wish to continue with the upload?", count,
                        model ? model->GetItemNoun() : wxString(), count >= 2 ? "s" : "",
                        count >= 2 ? "their" : "its", model ? model->GetFileNounPlural() : wxString());
        const wxString title = (model ? model->GetBundleName() : m_bundleName) + " Upload";
        if (Kivo::GetUserPrompt().MessageBox(question, title, wxYES_NO | wxICON_QUESTION) != wxYES) {
            Stop();
            Progress(0);
            Status("Bundle upload cancelled.");
            return;
        }
    }
    m_state = kUploading;
    std::vector<SBundleEntry*> dependencies;
    m_content->GetEntries(CBundleContent::DependenciesOnly, dependencies);
    std::reverse(dependencies.begin(), dependencies.end());  // children before their parents
    // UploadEntries has already reported its failure, so there is nothing left to do here but
    // leave.
    if (UploadEntries(dependencies) != kSuccess)
        return;
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    if (UploadEntries(top) != kSuccess)
        return;
    // In an update each entry may have been reused from the old bundle. Then no transfer is open
    // and no OnFileUploaded call would trigger the packing.
    if (m_pending == 0)
        PackArchive();
}

// Deletes the old bundle's files that the new one cannot reuse. A file stays only if its partition
// is counted by size, a file of that name is on the instrument and that file's location is part of
// the new content. Files of partitions counted in files are removed in any case and fetched again.
void CBundle::PruneUpdateFolder()
{
    if (!m_previousContent)
        return;
    for (auto it = m_previousContent->Begin(); it != m_previousContent->End(); ++it) {
        const wxString name = (*it)->GetName();
        const wxString path = JoinBundlePath(m_workFolder.GetPath(), name);
        const CPartition& partition = FindPartitionByName(*m_command, GetEntryPartitionName(
                                                                          CBundleMeta::ToSlashSeparators(name)));
        bool keep = false;
        if (!partition.GetDescriptor().IsCountedInFiles()) {
            CFile* file = nullptr;
            keep = partition.GetFile(wxFileName(name).GetName(), file, false) == 0 && file &&
                   m_content->FindByLocation(file->GetFileLocation()) != nullptr;
        }
        if (!keep && wxFileName::FileExists(path))
            wxRemoveFile(path);
    }
}

// Sends one request for the entries whose files are not there yet and adds their number to
// m_pending. With nothing to fetch it returns kSuccess without a request.
int32_t CBundle::UploadEntries(const std::vector<SBundleEntry*>& entries)
{
    TLocations collected;
    for (SBundleEntry* entry : entries) {
        const SFileLocation location = entry->GetLocation();
        // The same location may occur more than once in the list; it is fetched and counted once.
        if (std::find(collected.begin(), collected.end(), location) != collected.end())
            continue;
        SBundleEntry* node = m_content->FindByLocation(location);
        // Skips what the dependency pass has already requested or reused when the same file is
        // also among the selected ones.
        if (!node || node->IsPresent())
            continue;
        if (m_updateExisting && m_previousContent) {
            const wxString name = BuildEntryPath(location);
            const wxString kept = JoinBundlePath(m_previousContent->GetFolder(), name);
            if (!name.empty() && wxFileName::FileExists(kept)) {
                Util::SFileStatus status;
                const CPartition& partition = m_command->GetPartitionConst(location.m_partition);
                // The old copy is reused only if the flags equal kOnInstrument exactly; any
                // further flag set beside it sends the file to the upload instead.
                if (Util::GetFileStatus(partition, CLocalFile::Create(kept), status) == 0 &&
                    status.m_flags == Util::SFileStatus::kOnInstrument) {
                    // No OnFileUploaded call will come for a reused file, so its name and presence
                    // are set here.
                    node->SetName(name);
                    node->SetPresent(true);
                    continue;
                }
            }
        }
        collected.push_back(location);
    }
    if (collected.empty())
        return kSuccess;
    const int32_t code = m_command->Upload(collected, 1, m_workFolder.GetPath());
    if (code != 0) {
        wxString text;
        text.Printf("Unable to execute UploadAsync: %s", m_command->GetResultText(code));
        FailWithCommandError(text);
        return kError;
    }
    // Each requested location adds one and OnFileUploaded takes one off. Three dependencies and
    // one selected file make 4, and the fourth arrival starts the packing.
    m_pending += int32_t(collected.size());
    // Marked when the request is accepted, ahead of the arrival, so the second pass in
    // StartUploads does not ask again. Whether the files really exist is tested later in
    // CheckArchiveFiles.
    m_content->MarkPresent(collected);
    return kSuccess;
}

// Accepts an absolute path or one relative to the working folder and names the entry by the full
// path. The arrival that brings m_pending to zero packs the archive.
void CBundle::OnFileUploaded(const SFileLocation& location, const wxString& path)
{
    m_content->SetNameAt(location, wxFileName(path).IsAbsolute() ? path : JoinBundlePath(m_workFolder.GetPath(), path));
    if (m_pending > 0)
        --m_pending;
    if (m_pending == 0)
        PackArchive();
}

void CBundle::PackArchive()
{
    GetStepProgress().NextStep();
    Status("Creating program bundle...");
    // The optional hook runs ahead of the check and the folder listing, so both see whatever it
    // changes in the folder.
    if (m_beforePack)
        m_beforePack();
    if (!CheckArchiveFiles())
        return;
    // Written before the folder is listed, otherwise meta.xml would not be among the packed files.
    if (!WriteMeta()) {
        wxString text;
        text.Printf("Unable to save meta data %s", JoinBundlePath(m_workFolder.GetPath(), "meta.xml"));
        Fail(text, text);
        return;
    }
    CLocalFileCollection files;
    files.AddFolder(m_workFolder.GetPath(), 0);
    std::vector<wxString> paths;
    for (uint32_t i = 0; i < files.Size(); ++i)
        paths.push_back(files.At(i)->GetFullPath());
    int packed = 0;
    wxString reason;
    {
        // The inner block ends the archive object's life before the outcome is reported, so the
        // result and the error text are copied out first.
        Kivo::Zip::CArchive archive(m_bundleFile->GetFullPath(), *this);
        packed = archive.Create(paths, m_workFolder.GetPath());
        reason = archive.GetError();
    }
    if (packed != 0) {
        // The file and the system's reason, when the archive could not be written.
        Fail("Unable to create program bundle", reason.empty() ? wxString("Unable to create program bundle") : reason);
        return;
    }
    Finish("Bundle uploaded successfully.");
}

// Compares the content with the folder before the meta document is written from the same names. It
// stops at the first entry without a name or without a file and reports the failure itself, so the
// caller just returns.
bool CBundle::CheckArchiveFiles()
{
    for (auto it = m_content->Begin(); it != m_content->End(); ++it) {
        const wxString path = JoinBundlePath(m_workFolder.GetPath(), (*it)->GetName());
        if ((*it)->GetName().empty() || !wxFileName::FileExists(path)) {
            wxString details = "Bundle archive error:\nFile '";
            details << path
                    << "' does not exist.\n\nThis is caused by a mismatch between Bundle meta data and actual content.";
            Fail("Bundle archive error", details);
            return false;
        }
    }
    return true;
}

// First adds up the need per partition, then compares each sum with that partition's limit. The
// report starts with its heading even on success, so it is meaningful only when false is returned.
// The loop runs on after a failure, which lets one report name several partitions.
bool CBundle::CheckCapacity(wxString& report)
{
    std::map<wxString, std::pair<int32_t, uint64_t>> tally;  // name -> (partition, amount)
    for (auto it = m_content->Begin(); it != m_content->End(); ++it) {
        const SFileLocation& location = (*it)->GetLocation();
        if (location.m_partition < 0)
            continue;
        const CPartition& partition = m_command->GetPartitionConst(location.m_partition);
        auto& entry = tally[partition.GetName()];
        entry.first = location.m_partition;
        CFile* file = nullptr;
        if (partition.GetFileAtLocation(location, file) != 0 || !file)
            continue;
        // The sum is a number of files or a number of bytes depending on the partition; the second
        // loop makes the same distinction. Going through uint32_t keeps a negative size from
        // widening to a huge 64-bit value: -1 becomes 4294967295.
        if (partition.GetDescriptor().IsCountedInFiles())
            entry.second += 1;
        else
            entry.second += TakenBytes(partition, uint64_t(uint32_t(file->GetSize())));
    }
    report = "The ";
    report << m_bundleName << " cannot contain all the selected sounds:\n\n";
    bool passed = true;
    for (const auto& [name, entry] : tally) {
        const CPartition& partition = m_command->GetPartitionConst(entry.first);
        const SPartitionInfo& info = partition.GetDescriptor();
        const Kivo::Product::SPartition* model = BundleModelPartition(entry.first);
        const wxString noun = model ? model->GetItemNoun() : wxString();
        if (info.IsCountedInFiles()) {
            if (entry.first != m_target.m_partition)
                continue;
            const int32_t banks = std::min<int32_t>(info.m_bankCount, int32_t(info.m_banks.size()));
            // A source bank outside the table falls back to bank 0, and without any banks the
            // limit is 0. Example: 130 files against a bank of 128 locations fail, 128 pass.
            const int32_t bank = m_sourceBank >= 0 && m_sourceBank < banks ? m_sourceBank : 0;
            const uint64_t limit = banks > 0 ? info.m_banks[size_t(bank)].GetLocationCount() : 0;
            if (entry.second > limit) {
                passed = false;
                report << wxString::Format("You have made a selection of %d %ss.\nA %s can contain up to %d %ss.\n\n"
                                           "Please make a smaller selection, and try again.",
                                           int32_t(entry.second), noun, m_bundleName, int32_t(limit), noun);
            }
            continue;
        }
        const SPartitionUsage& usage = info.m_usage;
        // Used and deleted blocks count as room too, so the limit is the whole partition and not
        // what is free now. With 100 free, 50 used and 10 deleted blocks of 4096 bytes it is 160 *
        // 4096 = 655360 bytes.
        const uint64_t units = uint64_t(uint32_t(usage.m_freeBlocks)) + uint64_t(uint32_t(usage.m_usedBlocks)) +
                               uint64_t(uint32_t(usage.m_deletedBlocks));
        const uint64_t limit = units * (info.m_blockSize == 0 ? 1 : info.m_blockSize);
        if (entry.second > limit) {
            passed = false;
            report << wxString::Format("The total size of the %ss from %s partition will be %.1f MB. The maximum size "
                                       "is %.1f MB.\n\nThis should not be possible. Please contact Vask Keyboards "
                                       "Support.",
                                       noun, name, double(entry.second) / 1048576.0, double(limit) / 1048576.0);
        }
    }
    return passed;
}

bool CBundle::WriteMeta()
{
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    CBundleMeta meta = CBundleMeta::Create(JoinBundlePath(m_workFolder.GetPath(), "meta.xml"));
    meta.SetVersion(1);
    // Without a current product the three product values are written as -1.
    meta.SetProduct(product ? product->GetProductId().m_modelId : -1);
    meta.SetProductVersion(product ? int32_t(product->GetProductId().m_osVersion) : -1);
    meta.SetContentVersion(product ? product->GetContentVersion() : -1);
    meta.SetSource(m_sourceBank);
    // Each top-level entry, then depth first every dependency that has its own list.
    std::function<void(SBundleEntry*, std::vector<const SBundleEntry*>&)> add =
        [&](SBundleEntry* entry, std::vector<const SBundleEntry*>& path) {
            wxArrayString names;
            for (SBundleEntry* dependency : entry->GetDependencies())
                names.Add(dependency->GetName());
            meta.AddFile(entry->GetName(), names);
            // The path holds the entries of the current branch, not those visited so far. With A
            // using B and B using A, both are written and the descent then stops, while a
            // dependency shared by two parents is visited under each of them.
            path.push_back(entry);
            for (SBundleEntry* dependency : entry->GetDependencies())
                if (dependency->GetKind() == SBundleEntry::ListedDependency &&
                    std::find(path.begin(), path.end(), dependency) == path.end())
                    add(dependency, path);
            path.pop_back();
        };
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    for (SBundleEntry* entry : top) {
        std::vector<const SBundleEntry*> path;
        add(entry, path);
    }
    return meta.Save();
}

}  // namespace Kivo::FileManager::Feature
