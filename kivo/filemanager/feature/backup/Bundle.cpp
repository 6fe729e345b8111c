/*
 * Carries the steps that bundle downloads and uploads share: unpacking and checking a bundle,
 * following the queued instrument commands and ending the run. The run's position is kept in
 * m_state; completions move it on or mark it complete or cancelled, and the next ready
 * notification then closes it. Failures end the run at once. Both ways out go through Reset, which
 * empties the work folder and returns to idle, after which late notifications are ignored.
 */
#include "kivo/filemanager/feature/backup/Bundle.h"

#include <algorithm>

#include <wx/filename.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/feature/backup/BundleSteps.h"
#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/widget/FileType.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::CFile;

namespace {

// Compared with the command numbers that the notifications carry; a command not listed here
// changes neither the state nor the status text.
constexpr int32_t kBundleCmdDownload = 2;
constexpr int32_t kBundleCmdUpload = 3;
constexpr int32_t kBundleCmdUploadCached = 4;
constexpr int32_t kBundleCmdClean = 9;
constexpr int32_t kBundleCmdGetDependency = 13;

}  // namespace

// Builds a product object only to read its name and frees it on return. A model id the factory
// can't build gives the general text, so the result can go straight into a message.
wxString GetModelDisplayName(int32_t modelId)
{
    std::unique_ptr<Kivo::Product::CProductBase> product(Kivo::Product::CreateProduct(modelId));
    return product ? product->GetName() : wxString("unknown Vask instrument");
}

// The version is judged before the model, so a version 2 bundle is refused as too new whichever
// instrument it came from. A bundle that passes both tests returns the verdict as constructed,
// which the caller recognises by a result of 0.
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

// Answers false for an empty list, a partition without a bundle model or a dismissed dialog, and
// writes path only when it answers true. The first location alone decides the bundle type, so all
// locations should belong to partitions of one type.
bool ChooseBundleUploadFile(ICommandEx& command, const TLocations& locations, const wxString& givenName,
                            wxString& path)
{
    if (locations.empty())
        return false;
    const Kivo::Product::SPartition* model = BundleModelPartition(locations.front().m_partition);
    if (!model)
        return false;
    wxString name = givenName.empty() ? wxString("Bundle") : givenName;
    // A single file lends the bundle its own name, even over givenName: one file called Grand
    // suggests Grand plus the bundle extension. If the lookup fails, the earlier choice stands.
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
    // The work folder lives as long as this object; runs only empty it through Reset.
    m_workFolder.Create();
    m_restore = std::make_unique<Util::CRestore>(this, std::make_unique<Util::CSuggestedFileList>(), nullptr);
    m_restore->SetCommand(command);
}

CBundle::~CBundle()
{
    // Both contents were built on the work folder's path, so they are released before the folder
    // is removed.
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

// Reset has to come first because it clears the target that is set below. The list of left-out
// files is cleared here separately, since Reset leaves it alone.
void CBundle::Begin(const CLocalFileRef& bundle, int32_t mode, const SFileLocation& location)
{
    Reset();
    m_leftOut.clear();
    m_mode = mode;
    m_target = location;
    m_bundleFile = bundle;
}

// Drops everything that belongs to one run. The mode, the left-out names and the pending library
// restores survive, because Fail and Finish still need the mode and the restores after calling
// this.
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
    // Done after the contents are released, as they refer to this folder. A failure is only shown
    // as status text and the reset still counts as done.
    if (m_workFolder.Recreate() != 0) {
        wxString text = "Unable to remove folder ";
        text << m_workFolder.GetPath();
        Status(text);
    }
}

// The state is already idle when the handler hears that the feature has finished, so a
// notification arriving from that call finds no run to act on.
void CBundle::Stop()
{
    Reset();
    m_handler->EnableCancel(this, false);
    m_handler->OnFeatureFinished(this);
}

// Stops before reporting, so the failure text replaces any folder message Reset may have shown,
// and the run is over by the time the error box opens. Mode 1 selects the download title, any
// other mode the upload title.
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
    // Saved because Reset sets the state to idle, while the library restores below depend on how
    // the run ended.
    const int32_t state = m_state;
    Reset();
    Progress(100);
    Status(text);
    m_handler->EnableCancel(this, false);
    m_handler->OnFeatureFinished(this);
    if (state == kDownloadComplete && !m_libraryRestores.empty()) {
        // From here OnCompleted ignores command results, so those caused by the restores are not
        // counted as part of the bundle.
        m_running = false;
        for (auto& [partition, urls] : m_libraryRestores) {
            const Kivo::Product::SPartition* model = BundleModelPartition(partition);
            const wxString name = model ? model->GetName() : m_command->GetPartitionConst(partition).GetName();
            for (const wxString& url : urls)
                m_restore->RestoreFile(url, name);
            // The partition's entry stays in the map with an empty list, so a later run does not
            // restore the same files again.
            urls.clear();
        }
    }
}

// Reads the partition from m_target, so it must follow Begin; a partition without a bundle model
// gives an empty name.
void CBundle::SetBundleName()
{
    const Kivo::Product::SPartition* model = BundleModelPartition(m_target.m_partition);
    m_bundleName = model ? model->GetBundleName() : wxString();
}

// Unpacks into the work folder, then checks meta data, version, model and content version in that
// order. Every result other than kSuccess means the run has already been ended and reported, so
// the caller only has to return. With update, the bundle becomes the previous content and the
// source bank is not taken over.
int32_t CBundle::UnpackAndLoad(const CLocalFileRef& bundle, bool update)
{
    Status("Verifying bundle...");
    m_handler->EnableCancel(this, true);
    const wxString folder = m_workFolder.GetPath();
    int extracted = 0;
    wxString reason;
    {
        // The inner block destroys the archive object before any failure path below recreates the
        // folder; its error text is copied out first because it is needed afterwards.
        Kivo::Zip::CArchive archive(bundle->GetFullPath(), *this);
        extracted = archive.Extract(folder);
        reason = archive.GetError();
    }
    m_handler->EnableCancel(this, false);
    // A cancelled extraction ends the run with a status text only, without the error box other
    // results get.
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
    const wxString metaPath = JoinBundlePath(folder, "meta.xml");
    CBundleMeta meta(metaPath);
    if (!meta.Load()) {
        // The bundle the user chose, not the working folder it was unpacked into.
        wxString details;
        details.Printf("An error occured loading program bundle meta data from \"%s\"", bundle->GetFullPath());
        if (!meta.GetError().empty())
            details << ": " << meta.GetError();
        Fail("Bunde Read Error", details);
        return kMetaError;
    }
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    // Without a current product the model is -1 and the name empty, so a bundle naming a real
    // model is refused as a mismatch.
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
    // A content version of -1 means there is nothing to compare and skips the check. The content
    // is already stored at this point, but Fail releases it again through Reset.
    if (m_contentVersion != -1 && product && product->CheckBackupContentVersion(true, folder, m_contentVersion) != 0) {
        Fail("Archive Error", product->GetLastError());
        return kArchiveError;
    }
    return kSuccess;
}

// ---- Notifications ----

void CBundle::OnStateText(int32_t, int32_t state, const wxString& text)
{
    // Only states 4 and 5 end a run, and only while one is active; the state text then serves as
    // the error.
    if ((state == 4 || state == 5) && m_state != kIdle)
        OnError(text);
}

void CBundle::OnError(const Kivo::ProtocolManager::SQueueError& error)
{
    // Once a failure has set the state to idle, further queue errors for the same run are dropped,
    // so the user sees one error box.
    if (m_state != kIdle)
        OnError(error.m_text);
}

// Doesn't test the state itself; both callers do that first.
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
    // Cancelling is offered only for commands that report progress. Commands outside the switch
    // return earlier and leave the button as it was.
    m_handler->EnableCancel(this, m_command->HasProgress(command));
}

// The command's own percentage is passed through the shared step progress before it is shown. The
// handler's answer goes back to the queue as 1 or 0, and outside a run it is always 0.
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

// A result counts only in the state that waits for its command, which keeps out commands queued by
// others and results arriving after a failure. Kind 0 is success, kind 1 a cancel and anything
// else a failure.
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
        // A successful clean needs no step of its own, since the state remains kDownloading for
        // the file results.
        if (result.m_kind == 1)
            m_state = kDownloadCancelled;
        else if (result.m_kind != 0)
            FailWithCommandError(result.m_text);
        break;
    default: break;
    }
}

// Acts only on the three states that end a run; in the others a ready notification means work is
// still under way or nothing is running.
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
    // With A and B left out this reads "2 files the bundle lacks were left out: A, B"; with one
    // name it uses "file" and "was".
    const wxString text = wxString::Format("Bundle downloaded, but %zu file%s the bundle lacks %s left out: %s", count,
                                           count == 1 ? "" : "s", count == 1 ? "was" : "were", names);
    m_leftOut.clear();
    // The run is closed before the error box opens, so the box appears with the feature already
    // idle.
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

// Shown unscaled, because a library restore is not one of the steps that the shared step progress
// divides up.
int64_t CBundle::OnRestoreProgress(uint32_t percent)
{
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = percent;
    return m_handler->SetPercent(this, record) ? 1 : 0;
}

}  // namespace Kivo::FileManager::Feature
