#include "kivo/filemanager/feature/backup/Bundle.h"

#include <algorithm>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/feature/BundleSpace.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/ProgramConversion.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/widget/FileType.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SDepSpec;
using Kivo::Protocol::FileTransfer::TDepList;

namespace {

constexpr int32_t kBundleCmdDownload = 2;
constexpr int32_t kBundleCmdUpload = 3;
constexpr int32_t kBundleCmdUploadCached = 4;
constexpr int32_t kBundleCmdClean = 9;
constexpr int32_t kBundleCmdGetDependency = 13;

Kivo::Product::CProductBase* CurrentProduct()
{
    return Kivo::Product::GetCurrentProduct();
}

const Kivo::Product::SPartition* BundleModelPartition(int32_t index)
{
    return index < 0 || !CurrentProduct() ? nullptr : CurrentProduct()->GetPartitionAt(uint32_t(index));
}

// name may hold folders.
wxString JoinPath(const wxString& folder, const wxString& name)
{
    wxString path = folder;
    if (!path.empty() && !wxFileName::IsPathSeparator(path.Last()))
        path << wxFileName::GetPathSeparator();
    return path + name;
}

// An instrument file as the model's file specifications see it.
class CBundleFileType final : public Kivo::Product::IInstrumentFile {
public:
    explicit CBundleFileType(const CFile& file) : m_file(file) {}
    Kivo::FileStream::CTag GetType() const override { return m_file.GetType(); }
    uint32_t GetVersion() const override { return uint32_t(m_file.GetVersion()); }
    int32_t GetStatus() const override { return m_file.GetStatus(); }
    void SetStatus(int32_t) override {}

private:
    const CFile& m_file;
};

// A completion names the local file either in full or relative to the working folder.
wxString RelativeTo(const wxString& path, const wxString& folder)
{
    wxString relative = path;
    if (wxFileName(path).IsAbsolute())
        MakeRelativePath(relative, folder);
    return relative;
}

// The size a file takes in a partition counted by size; plain bytes for a unit of 0.
uint64_t TakenBytes(const CPartition& partition, uint64_t bytes)
{
    const SPartitionInfo& info = partition.GetDescriptor();
    if (info.m_blockSize == 0)
        return bytes + info.m_fileOverhead;
    return AllocatedSize(partition, bytes);
}

}  // namespace

wxString GetModelDisplayName(int32_t modelId)
{
    std::unique_ptr<Kivo::Product::CProductBase> product(Kivo::Product::CreateProduct(modelId));
    return product ? product->GetName() : wxString("unknown Vask instrument");
}

SBundleVerdict JudgeBundleMeta(const CBundleMeta& meta, int32_t connectedModel, const wxString& connectedName)
{
    SBundleVerdict verdict;
    if (meta.GetVersion() > 1) {
        verdict.m_result = CBundle::kMetaError;
        verdict.m_status = "Bunde Not Supported";
        verdict.m_details.Printf(
            "The bundle seems like it is created by a newer version of Vask Sound Manager.\nThe bundle version (v%d) "
            "is not supported.\n\nPlease update Vask Sound Manager, or try another program bundle.",
            int32_t(meta.GetVersion()));
        return verdict;
    }
    if (meta.GetProduct() != connectedModel) {
        verdict.m_result = CBundle::kMetaError;
        verdict.m_status = "Bundle Not Supported";
        verdict.m_details.Printf("The bundle was uploaded from a %s, downloading it into a %s is not supported.\n\n"
                                 "Please try another bundle.",
                                 GetModelDisplayName(meta.GetProduct()), connectedName);
    }
    return verdict;
}

bool ChooseBundleUploadFile(ICommandEx& command, const TLocations& locations, const wxString& givenName,
                            wxString& path)
{
    if (locations.empty())
        return false;
    const Kivo::Product::SPartition* model = BundleModelPartition(locations.front().m_partition);
    if (!model)
        return false;
    wxString name = givenName.empty() ? wxString("Bundle") : givenName;
    if (locations.size() == 1) {
        CFile* file = nullptr;
        if (command.GetPartitionConst(locations.front().m_partition).GetFileAtLocation(locations.front(), file) == 0 &&
            file)
            name = file->GetName();
    }
    const Kivo::Widget::SFileType type = model->GetBundleFileFilter();
    Kivo::SFileRequest request;
    request.m_message = model->GetBundleName() + " Upload";
    request.m_folder = command.GetUploadFolder();
    request.m_file = name + "." + model->GetBundleExtension();
    request.m_wildcard = type.GetWildcard();
    request.m_style = Kivo::kFdSave;
    Kivo::SFileAnswer answer;
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer) || answer.m_path.empty())
        return false;
    path = Kivo::Widget::CompleteDialogPath(answer.m_path, false, true, type);
    return true;
}

wxString CBundle::GetResultText(int32_t result)
{
    switch (result) {
    case kSuccess: return "Success";
    case kCancel: return "Cancel";
    case kNoMoreFiles: return "No more files";
    case kUpToDate: return "Up to date";
    case kSkip: return "Skip";
    case kError: return "Error";
    case kBusy: return "Busy";
    case kArgumentError: return "Argument error";
    case kArchiveError: return "Archive error";
    case kMetaError: return "Meta error";
    case kFolderError: return "Folder error";
    default: return "Unknown error";
    }
}

CBundle::CBundle(Kivo::FileManager::ICommandEx* command, IFeature* handler, bool hasSoundPartitions)
    : m_hasSoundPartitions(hasSoundPartitions), m_bundleFile(CLocalFile::GetEmpty())
{
    m_command = command;
    m_handler = handler;
    m_workFolder.Create();
    m_restore = std::make_unique<Util::CRestore>(this, std::make_unique<Util::CSuggestedFileList>(), nullptr);
    m_restore->SetCommand(command);
}

CBundle::~CBundle()
{
    m_content.reset();
    m_previousContent.reset();
    m_restore.reset();
    m_workFolder.Remove();
}

// ---- Shared steps ----

void CBundle::Status(const wxString& text)
{
    m_handler->SetStatusText(this, text);
}

void CBundle::Progress(double percent)
{
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = percent;
    m_handler->SetPercent(this, record);
}

void CBundle::Begin(const CLocalFileRef& bundle, int32_t mode, const SFileLocation& location)
{
    Reset();
    m_leftOut.clear();
    m_mode = mode;
    m_target = location;
    m_bundleFile = bundle;
}

void CBundle::Reset()
{
    m_pending = 0;
    m_state = kIdle;
    m_pendingQueries = 0;
    m_updateExisting = false;
    m_missing.clear();
    m_replaceBank = false;
    m_hasNestedEntries = false;
    m_downloaded.clear();
    m_sourceBank = -1;
    m_target = SFileLocation(-1, -1, -1);
    m_walked.clear();
    m_uploadsStarted = false;
    GetStepProgress().Reset();
    m_content.reset();
    m_previousContent.reset();
    if (m_workFolder.Recreate() != 0) {
        wxString text = "Unable to remove folder ";
        text << m_workFolder.GetPath();
        Status(text);
    }
}

void CBundle::Stop()
{
    Reset();
    m_handler->EnableCancel(this, false);
    m_handler->OnFeatureFinished(this);
}

void CBundle::Fail(const wxString& text, const wxString& details)
{
    Stop();
    Status(text);
    m_handler->ShowError(this, details, m_mode == 1 ? "Bundle Download Failed" : "Bundle Upload Failed");
}

void CBundle::FailWithCommandError(const wxString& text)
{
    Fail(text, m_command->GetErrorText());
}

void CBundle::Finish(const wxString& text)
{
    const int32_t state = m_state;
    Reset();
    Progress(100);
    Status(text);
    m_handler->EnableCancel(this, false);
    m_handler->OnFeatureFinished(this);
    if (state == kDownloadComplete && !m_libraryRestores.empty()) {
        m_running = false;
        for (auto& [partition, urls] : m_libraryRestores) {
            const Kivo::Product::SPartition* model = BundleModelPartition(partition);
            const wxString name = model ? model->GetName() : m_command->GetPartitionConst(partition).GetName();
            for (const wxString& url : urls)
                m_restore->RestoreFile(url, name);
            urls.clear();
        }
    }
}

void CBundle::SetBundleName()
{
    const Kivo::Product::SPartition* model = BundleModelPartition(m_target.m_partition);
    m_bundleName = model ? model->GetBundleName() : wxString();
}

int32_t CBundle::UnpackAndLoad(const CLocalFileRef& bundle, bool update)
{
    Status("Verifying bundle...");
    m_handler->EnableCancel(this, true);
    const wxString folder = m_workFolder.GetPath();
    int extracted = 0;
    wxString reason;
    {
        Kivo::Zip::CArchive archive(bundle->GetFullPath(), *this);
        extracted = archive.Extract(folder);
        reason = archive.GetError();
    }
    m_handler->EnableCancel(this, false);
    if (extracted == 2) {
        Stop();
        Status("Bundle operation cancelled.");
        return kCancel;
    }
    if (extracted != 0) {
        const wxString text = "Unable to extract program bundle " + bundle->GetFullPath();
        Fail(text, reason.empty() ? text : reason);
        return kArchiveError;
    }
    const wxString metaPath = JoinPath(folder, "meta.xml");
    CBundleMeta meta(metaPath);
    if (!meta.Load()) {
        wxString details;
        details.Printf("An error occured loading program bundle meta data from \"%s\"", metaPath);
        Fail("Bunde Read Error", details);
        return kMetaError;
    }
    Kivo::Product::CProductBase* product = CurrentProduct();
    const SBundleVerdict verdict = JudgeBundleMeta(meta, product ? product->GetProductId().m_modelId : -1,
                                                   product ? product->GetName() : wxString());
    if (verdict.m_result != 0) {
        Fail(verdict.m_status, verdict.m_details);
        return verdict.m_result;
    }
    m_contentVersion = meta.GetContentVersion();
    m_isConverted = meta.IsConverted();
    m_conversionCount = meta.GetConversionCount();
    m_issueCount = meta.GetIssueCount();
    auto content = std::make_unique<CBundleContent>(meta.GetFiles(), folder);
    if (update) {
        m_previousContent = std::move(content);
    } else {
        m_sourceBank = meta.GetSource();
        m_content = std::move(content);
    }
    if (m_contentVersion != -1 && product && product->CheckBackupContentVersion(true, folder, m_contentVersion) != 0) {
        Fail("Archive Error", product->GetLastError());
        return kArchiveError;
    }
    return kSuccess;
}

// ---- Notifications ----

void CBundle::OnStateText(int32_t, int32_t state, const wxString& text)
{
    if ((state == 4 || state == 5) && m_state != kIdle)
        OnError(text);
}

void CBundle::OnError(const Kivo::ProtocolManager::SQueueError& error)
{
    if (m_state != kIdle)
        OnError(error.m_text);
}

void CBundle::OnError(const wxString& text)
{
    Fail(text, text);
}

void CBundle::OnStarted(int32_t, int32_t command, const wxString& text)
{
    if (m_state == kIdle)
        return;
    switch (command) {
    case kBundleCmdDownload:
    case kBundleCmdUpload:
    case kBundleCmdUploadCached: Status(text); break;
    case kBundleCmdClean: Status("Cleaning..."); break;
    case kBundleCmdGetDependency:
        Status("Synchronizing...");
        m_handler->EnableCancel(this, m_command->HasProgress(command));
        Status(text);
        break;
    default: return;
    }
    m_handler->EnableCancel(this, m_command->HasProgress(command));
}

int32_t CBundle::OnProgress(int32_t, int32_t command, const SQueueProgress& progress)
{
    if (m_state == kIdle)
        return 0;
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = GetStepProgress().GetPercent(progress.m_totalPercent);
    record.m_rate = progress.m_rate;
    record.m_estimateValid = progress.m_estimateValid;
    record.m_remaining = progress.m_remaining;
    record.m_command = command;
    return m_handler->SetPercent(this, record) ? 1 : 0;
}

void CBundle::OnCompleted(const SCommandResult& result)
{
    if (!m_running || m_state == kIdle)
        return;
    switch (result.m_command) {
    case kBundleCmdDownload:
        if (m_state != kDownloading)
            return;
        if (result.m_kind == 0)
            OnFileDownloaded(result.m_location, result.m_details);
        else if (result.m_kind == 1)
            m_state = kDownloadCancelled;
        else
            FailWithCommandError(result.m_text);
        break;
    case kBundleCmdUpload:
        // Uploads are queued only once the upload has passed its checks: every completion counts.
        if (m_state != kUploading)
            return;
        if (result.m_kind == 0)
            OnFileUploaded(result.m_location, result.m_details);
        else if (result.m_kind == 1)
            m_state = kUploadCancelled;
        else
            FailWithCommandError(result.m_text);
        break;
    case kBundleCmdGetDependency:
        if (m_state != kReadingDependencies)
            return;
        if (result.m_kind == 0)
            OnDependenciesRead(result.m_location);
        else
            FailWithCommandError(result.m_text);
        break;
    case kBundleCmdClean:
        if (m_state != kDownloading)
            return;
        if (result.m_kind == 1)
            m_state = kDownloadCancelled;
        else if (result.m_kind != 0)
            FailWithCommandError(result.m_text);
        break;
    default: break;
    }
}

void CBundle::OnProtocolManagerReady()
{
    switch (m_state) {
    case kDownloadComplete: FinishDownload(); break;
    case kUploadCancelled: Finish("Bundle upload cancelled."); break;
    case kDownloadCancelled: Finish("Bundle download cancelled."); break;
    default: break;
    }
}

void CBundle::FinishDownload()
{
    if (m_leftOut.empty()) {
        Finish("Bundle downloaded successfully.");
        return;
    }
    // Installed what was complete; the files neither the bundle nor the library holds are named.
    wxString names;
    for (const wxString& name : m_leftOut)
        names << (names.empty() ? "" : ", ") << name;
    const size_t count = m_leftOut.size();
    const wxString text = wxString::Format("Bundle downloaded, but %zu file%s the bundle lacks %s left out: %s", count,
                                           count == 1 ? "" : "s", count == 1 ? "was" : "were", names);
    m_leftOut.clear();
    Finish(text);
    m_handler->ShowError(this, text, "Bundle Download Incomplete");
}

int CBundle::OnZipProgress(double percent)
{
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = GetStepProgress().GetPercent(percent);
    return m_handler->SetPercent(this, record) ? 1 : 0;
}

void CBundle::OnRestoreText(const wxString& text)
{
    Status(text);
}

int64_t CBundle::OnRestoreProgress(uint32_t percent)
{
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = percent;
    return m_handler->SetPercent(this, record) ? 1 : 0;
}

// ---- Upload ----

int32_t CBundle::Upload(const TLocations& locations, const CLocalFileRef& bundle, int32_t sourceBank)
{
    if (locations.empty() || !bundle || bundle->GetFullPath().empty())
        return kArgumentError;
    if (m_state != kIdle)
        return kBusy;
    Begin(bundle, 0, locations.front());
    m_command->SetUploadFolder(wxFileName(bundle->GetFullPath()).GetPath());
    m_sourceBank = sourceBank;
    SetBundleName();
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
    if (m_updateExisting)
        steps.AddStep(10);
    steps.AddStep(2);
    steps.AddStep(100);
    steps.AddStep(10);
    TLocations selection;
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
    m_handler->OnFeatureStarted(this);
    return kSuccess;
}

void CBundle::OnDependenciesRead(const SFileLocation& location)
{
    if (WalkDependencies(location))
        DependencyWalkDone();
}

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
    if (Util::SplitDependencies(Util::CCommandRef(m_command), *file, found, missing) >= 2) {
        Fail("DepWalker failed. File dependencies is invalid", "DepWalker failed. File dependencies is invalid");
        return false;
    }
    const bool missingByLocation = std::any_of(missing.begin(), missing.end(),
                                               [](const SDepSpec& d) { return d.m_mode == Util::kDepByLocation; });
    if (missingByLocation) {
        wxString report;
        if (!AskMissingDependencies(location, int32_t(missing.size()), report)) {
            Fail("Bundle Upload Cancelled", report);
            return false;
        }
        m_content->RemoveFile(location);
        return true;
    }
    if (!missing.empty())
        m_missing.emplace_back(location, int32_t(missing.size()));

    std::vector<SFileLocation> collected;
    std::map<int32_t, TLocations> reads;  // per partition: files whose own lists are read next
    for (const SDepSpec& dependency : found) {
        if (dependency.m_state == Util::kDepNone)
            continue;
        SFileLocation at(dependency.m_partition, dependency.m_bank, dependency.m_location);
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
        const CPartition& partition = m_command->GetPartitionConst(at.m_partition);
        if (partition.GetDescriptor().HasDependencyLists() && m_walked.insert(at).second)
            reads[at.m_partition].push_back(at);
    }
    m_content->AddDependencies(location, collected, !reads.empty());
    for (const auto& [partition, list] : reads) {
        const int32_t code = m_command->GetDependency(list);
        if (code != 0) {
            const wxString why = m_command->GetErrorText();
            Fail(why, why);
            return false;
        }
        m_pendingQueries += int32_t(list.size());
    }
    return true;
}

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
    const wxString question = report + ".\n\nDo you wish to continue with the upload?";
    report = "Bundle upload cancelled due to missing dependencies.";
    return Kivo::GetUserPrompt().MessageBox(question, m_bundleName + " Upload",
                                            wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) == wxYES;
}

void CBundle::DependencyWalkDone()
{
    if (m_pendingQueries > 0)
        --m_pendingQueries;
    if (m_pendingQueries != 0 || m_uploadsStarted || m_state != kReadingDependencies)
        return;
    m_uploadsStarted = true;
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    if (top.empty()) {
        Fail("Bundle Upload Failed", "No files left to upload due to missing dependencies.\n\nPlease relink the "
                                     "missing dependencies, or try again with a different selection.");
        return;
    }
    StartUploads();
}

wxString CBundle::BuildEntryPath(const SFileLocation& location)
{
    const CPartition& partition = m_command->GetPartitionConst(location.m_partition);
    CFile* file = nullptr;
    if (partition.GetFileAtLocation(location, file) != 0 || !file)
        return wxString();
    const SPartitionInfo& info = partition.GetDescriptor();
    wxString bank;
    if (location.m_bank >= 0 && location.m_bank < info.m_bankCount && size_t(location.m_bank) < info.m_banks.size())
        bank = info.m_banks[size_t(location.m_bank)].GetName();
    const Kivo::Product::SPartition* model = BundleModelPartition(location.m_partition);
    wxString path = info.m_name;
    path << wxFileName::GetPathSeparator() << bank << wxFileName::GetPathSeparator() << file->GetName() << "."
         << (model ? model->GetFileExtension(CBundleFileType(*file)) : wxString());
    return path;
}

void CBundle::StartUploads()
{
    GetStepProgress().NextStep();
    if (m_updateExisting)
        PruneUpdateFolder();
    // Everything is judged from the partition models before a single file is fetched.
    wxString report;
    if (!CheckCapacity(report)) {
        Fail("Bundle upload failed: Size error", report);
        return;
    }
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
    if (UploadEntries(dependencies) != kSuccess)
        return;
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    if (UploadEntries(top) != kSuccess)
        return;
    if (m_pending == 0)
        PackArchive();
}

void CBundle::PruneUpdateFolder()
{
    if (!m_previousContent)
        return;
    for (auto it = m_previousContent->Begin(); it != m_previousContent->End(); ++it) {
        const wxString name = (*it)->GetName();
        const wxString path = JoinPath(m_workFolder.GetPath(), name);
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

int32_t CBundle::UploadEntries(const std::vector<SBundleEntry*>& entries)
{
    TLocations collected;
    for (SBundleEntry* entry : entries) {
        const SFileLocation location = entry->GetLocation();
        if (std::find(collected.begin(), collected.end(), location) != collected.end())
            continue;
        SBundleEntry* node = m_content->FindByLocation(location);
        if (!node || node->IsPresent())
            continue;
        if (m_updateExisting && m_previousContent) {
            const wxString name = BuildEntryPath(location);
            const wxString kept = JoinPath(m_previousContent->GetFolder(), name);
            if (!name.empty() && wxFileName::FileExists(kept)) {
                Util::SFileStatus status;
                const CPartition& partition = m_command->GetPartitionConst(location.m_partition);
                if (Util::GetFileStatus(partition, CLocalFile::Create(kept), status) == 0 &&
                    status.m_flags == Util::SFileStatus::kOnInstrument) {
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
    m_pending += int32_t(collected.size());
    m_content->MarkPresent(collected);
    return kSuccess;
}

void CBundle::OnFileUploaded(const SFileLocation& location, const wxString& path)
{
    m_content->SetNameAt(location, wxFileName(path).IsAbsolute() ? path : JoinPath(m_workFolder.GetPath(), path));
    if (m_pending > 0)
        --m_pending;
    if (m_pending == 0)
        PackArchive();
}

void CBundle::PackArchive()
{
    GetStepProgress().NextStep();
    Status("Creating program bundle...");
    if (m_beforePack)
        m_beforePack();
    if (!CheckArchiveFiles())
        return;
    if (!WriteMeta()) {
        wxString text;
        text.Printf("Unable to save meta data %s", JoinPath(m_workFolder.GetPath(), "meta.xml"));
        Fail(text, text);
        return;
    }
    CLocalFileCollection files;
    files.AddFolder(m_workFolder.GetPath(), 0);
    std::vector<wxString> paths;
    for (uint32_t i = 0; i < files.Size(); ++i)
        paths.push_back(files.At(i)->GetFullPath());
    int packed = 0;
    {
        Kivo::Zip::CArchive archive(m_bundleFile->GetFullPath(), *this);
        packed = archive.Create(paths, m_workFolder.GetPath());
    }
    if (packed != 0) {
        Fail("Unable to create program bundle", "Unable to create program bundle");
        return;
    }
    Finish("Bundle uploaded successfully.");
}

bool CBundle::CheckArchiveFiles()
{
    for (auto it = m_content->Begin(); it != m_content->End(); ++it) {
        const wxString path = JoinPath(m_workFolder.GetPath(), (*it)->GetName());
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
    Kivo::Product::CProductBase* product = CurrentProduct();
    CBundleMeta meta = CBundleMeta::Create(JoinPath(m_workFolder.GetPath(), "meta.xml"));
    meta.SetVersion(1);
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

// ---- Download ----

int32_t CBundle::Download(const CLocalFileRef& bundle, const SFileLocation& location, CLocalFileCollection& files)
{
    if (!bundle || bundle->GetFullPath().empty())
        return kArgumentError;
    if (m_state != kIdle)
        return kBusy;
    Begin(bundle, 1, location);
    SetBundleName();
    m_handler->OnFeatureStarted(this);
    CStepProgress& steps = GetStepProgress();
    steps.AddStep(10);
    steps.AddStep(100);
    steps.AddStep(2);
    const bool update = false;
    const int32_t loaded = UnpackAndLoad(bundle, update);
    if (loaded != kSuccess)
        return loaded;
    steps.NextStep();
    return RunDownload(files);
}

int32_t CBundle::FirstBankWithRoom(int32_t partition)
{
    const CPartition& p = m_command->GetPartitionConst(partition);
    const SPartitionInfo& info = p.GetDescriptor();
    const int32_t banks = std::min<int32_t>(info.m_bankCount, int32_t(info.m_banks.size()));
    for (int32_t bank = 0; bank < banks; ++bank) {
        uint32_t used = 0;
        for (const auto& entry : p.GetFileMap())
            if (entry.second && entry.second->GetFileLocation().m_bank == bank)
                ++used;
        if (used < info.m_banks[size_t(bank)].GetLocationCount())
            return bank;
    }
    return 0;
}

int32_t CBundle::RunDownload(CLocalFileCollection& files)
{
    m_command->SetUploadFolder(wxFileName(m_bundleFile->GetFullPath()).GetPath());
    SFileLocation destination = m_target;
    if (destination.m_bank == -1 || destination.m_bank == -2)
        destination.m_bank = m_sourceBank;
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
    const bool programsOnly = answer.m_downloadOnly && m_restore->GetSuggestedFiles().GetFiles().size() > 0;

    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    int32_t partitionIndex = -1;
    const bool known = !top.empty() && FindPartitionIndex(*m_command, CBundleMeta::ToSlashSeparators(top.front()->GetName()), partitionIndex);
    // A bank that names none (-2 "all banks" included) becomes the first with room.
    if (bank < 0 && known)
        bank = FirstBankWithRoom(partitionIndex);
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
    if (!m_command->BeginUpdate()) {
        FailWithCommandError("Unable to lock queue");
        return kError;
    }
    const size_t autoDeleted = programsOnly ? 0 : m_restore->GetSuggestedFiles().GetFiles().size();
    if (!replaced.empty() || autoDeleted != 0) {
        if (!AskReplaceBank(bank, replaced.size(), autoDeleted)) {
            m_command->EndUpdate();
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
    const wxString report = JoinPath(m_workFolder.GetPath(), "conversion-report.html");
    IConversionSummary* summary = Kivo::TService<IConversionSummary>::Get();
    if (summary && m_isConverted && wxFileName::FileExists(report)) {
        // The working folder goes with the download's end, maybe before a viewer reads the
        // report: a copy lives in a folder of its own until the program ends.
        Kivo::FileSystem::CTempFolder kept(1);
        const wxString copy = JoinPath(kept.GetPath(), "conversion-report.html");
        const bool copied = !kept.GetPath().empty() && Kivo::FileSystem::CopyFileSafely(report, copy, true);
        summary->ShowSummary(request.m_itemNoun, copied ? copy : report, size_t(std::max(m_conversionCount, 0)),
                             size_t(std::max(m_issueCount, 0)));
    }
    m_state = kDownloading;
    m_command->CancelUpdate();  // keeps the batch behind the queued transfers
    return kSuccess;
}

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

int32_t CBundle::PlanDownload(int32_t bank, CLocalFileCollection& files, bool programsOnly)
{
    m_pending = 0;
    m_libraryRestores.clear();
    std::vector<SBundleEntry*> top;
    m_content->GetEntries(CBundleContent::FilesOnly, top);
    if (!m_replaceBank) {
        const int32_t sorted = SortByStoredPlace(top);
        if (sorted != kSuccess)
            return sorted;
    }
    std::vector<SDownloadItem> items;
    for (SBundleEntry* entry : top) {
        const int32_t result = PlanEntry(entry, bank, items, programsOnly);
        if (result == kCancel || result == kError || result == kFolderError)
            return result;
    }
    if (items.empty())
        return kNoMoreFiles;
    std::stable_sort(items.begin(), items.end(), [](const SDownloadItem& a, const SDownloadItem& b) {
        return std::make_tuple(uint32_t(a.m_target.m_partition), uint32_t(a.m_target.m_bank),
                               uint32_t(a.m_target.m_location)) <
               std::make_tuple(uint32_t(b.m_target.m_partition), uint32_t(b.m_target.m_bank),
                               uint32_t(b.m_target.m_location));
    });
    Kivo::Product::CProductBase* product = CurrentProduct();
    for (const SDownloadItem& item : items) {
        if (item.m_deleteExisting) {
            const int32_t code = m_command->Delete(TLocations{item.m_existing});
            if (code != 0) {
                Fail("Unable to delete file: " + m_command->GetResultText(code), m_command->GetErrorText());
                return kError;
            }
        }
        if (!item.m_download)
            continue;
        files.AddRef(item.m_file);
        CLocalFileCollection one;
        one.AddRef(item.m_file);
        SDownloadDestination destination;
        destination.m_location = item.m_target;
        const bool exempt = item.m_target.m_partition == m_target.m_partition && product &&
                            product->IsCapacityCheckExempt(m_contentVersion);
        const int32_t code = m_command->Download(destination, one, exempt ? 1 : 0);
        if (code != 0) {
            wxString text;
            text.Printf("Unable to download %s: %s", item.m_file->GetFullName(), m_command->GetResultText(code));
            FailWithCommandError(text);
            return kError;
        }
        ++m_pending;
    }
    return kSuccess;
}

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
        CLocalFileRef file = CLocalFile::Create(JoinPath(m_workFolder.GetPath(), entries[i]->GetName()));
        Kivo::FileStream::CMetaData* meta = file->GetMetaData();
        if (!meta) {
            Kivo::GetUserPrompt().MessageBox(file->GetErrorText(), "Download Error", wxOK | wxICON_ERROR);
            Stop();
            return kFolderError;
        }
        places.emplace_back(uint32_t(meta->GetBank()), uint32_t(meta->GetLocation()), i, entries[i]);
        file->Close();
    }
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
        return std::make_pair(std::get<0>(a), std::get<1>(a)) < std::make_pair(std::get<0>(b), std::get<1>(b));
    });
    entries.clear();
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0 && std::get<0>(places[i]) == std::get<0>(places[i - 1]) &&
            std::get<1>(places[i]) == std::get<1>(places[i - 1]))
            continue;
        entries.push_back(std::get<3>(places[i]));
    }
    return kSuccess;
}

int32_t CBundle::PlanEntry(SBundleEntry* entry, int32_t bank, std::vector<SDownloadItem>& items, bool programsOnly)
{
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
        if (!url.empty() && partition != -1)
            m_libraryRestores[partition].insert(url);
        else
            m_leftOut.insert(file.GetFullName());
        return kSuccess;
    }
    if (r == kUpToDate) {
        entry->SetPresent(true);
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

int32_t CBundle::PlanFile(const wxString& name, int32_t bank, SDownloadItem& item)
{
    int32_t index = -1;
    if (!FindPartitionIndex(*m_command, CBundleMeta::ToSlashSeparators(name), index)) {
        wxString text;
        text.Printf("Unable to parse path %s", name);
        Fail(text, text);
        return kFolderError;
    }
    const wxString path = JoinPath(m_workFolder.GetPath(), name);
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
    if (record.m_flags == 0)
        return kUpToDate;
    item.m_deleteExisting = (record.m_flags & 1) != 0;
    item.m_download = (record.m_flags & 2) != 0;
    if (item.m_download) {
        item.m_file = file;
        item.m_target = SFileLocation(index, -1, -1);
        if (index == m_target.m_partition && bank != -1 && bank != -2)
            item.m_target.m_bank = bank;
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

void CBundle::OnFileDownloaded(const SFileLocation& location, const wxString& path)
{
    m_downloaded.push_back(location);
    if (SBundleEntry* entry = m_content->FindByName(RelativeTo(path, m_workFolder.GetPath())))
        entry->SetLocation(location);
    if (m_pending > 0)
        --m_pending;
    if (m_pending != 0)
        return;
    Kivo::Product::CProductBase* product = CurrentProduct();
    if (m_hasNestedEntries && product && product->GetBundleOptions().m_setDependencies != 0)
        RewriteDependencies();
    if (m_state == kDownloading)
        m_state = kDownloadComplete;
}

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
