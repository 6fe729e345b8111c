/*
 * Drives backup, update and restore as a state machine. An entry point watches the configured
 * partitions and asks for a refresh of their states; Continue then takes the run on. A backup
 * uploads into a working folder and packs that folder, while a restore extracts the archive there,
 * plans each partition and queues its commands as one batch. Callbacks between the steps record
 * errors and written files, which Continue judges. Finish ends a run by emptying the folder,
 * returning to idle and telling the handler.
 */
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/backup/ArchiveNames.h"
#include "kivo/filemanager/feature/backup/Bank.h"
#include "kivo/filemanager/feature/backup/Replace.h"

#include <cerrno>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "src/framework/AppIdentity.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/FileOps.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/LocalFileHeader.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/SanitizeNames.h"
#include "kivo/filemanager/feature/BackupMeta.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/backup/Bundle.h"
#include "kivo/filemanager/feature/backup/Export.h"
#include "kivo/filemanager/feature/backup/ProgramConvert.h"
#include "kivo/filemanager/manager/SafeFileName.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/filesystem/FileCollection.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/Services.h"
#include "kivo/widget/FileType.h"
#include "kivo/zip/Directory.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

// These must equal the numbers the command interface passes to OnStarted, OnProgress and
// OnCompleted.
constexpr int32_t kCmdDownload = 2;
constexpr int32_t kCmdUpload = 3;
constexpr int32_t kCmdUploadCached = 4;
constexpr int32_t kCmdDelete = 5;
constexpr int32_t kCmdSwap = 6;
constexpr int32_t kCmdMove = 7;
constexpr int32_t kCmdClean = 9;
constexpr int32_t kCmdRefresh = 11;

// The zip class's answers as the feature's codes.
int32_t MapZipResult(int result)
{
    switch (result) {
    case 0: return kBackupSuccess;
    case 1: return kBackupArchiveError;
    case 2: return kBackupCancelled;
    default: return kBackupUnknownError;
    }
}

// A specified status text followed by the reason the writer gave, when it gave one.
wxString WithReason(const wxString& text, const wxString& reason)
{
    // The reason "cannot rename a to b" is added as " Cannot rename a to b", so it reads as a
    // second sentence.
    if (reason.empty())
        return text;
    return text + " " + reason.Left(1).Upper() + reason.Mid(1);
}

wxString Join(const wxString& folder, const wxString& name)
{
    return wxFileName(folder, name).GetFullPath();
}

// A sub-folder of the command interface ("partition/bank", safe names joined by the
// separator) below folder, as the upload makes it.
wxString JoinSubFolder(const wxString& folder, const wxString& sub)
{
    // "/tmp/b" and "/tmp/b/" both give "/tmp/b/P/B" for the sub-folder "P/B"; the separator is not
    // doubled.
    if (!folder.empty() && wxFileName::IsPathSeparator(folder.Last()))
        return folder + sub;
    return folder + wxFILE_SEP_PATH + sub;
}

Kivo::Widget::SFileType BackupType(const Kivo::ProtocolManager::SFeatureConfig& config)
{
    return Kivo::Widget::SFileType(config.m_backupTitle, config.m_backupExtension);
}

// An instrument file as the model's file specifications see it.
class CInstrumentType final : public Kivo::Product::IInstrumentFile {
public:
    // Holds a reference only, so the file must outlive this object. BuildUploadList uses it as a
    // temporary within one call.
    explicit CInstrumentType(const Kivo::Protocol::FileTransfer::CFile& file) : m_file(file) {}
    Kivo::FileStream::CTag GetType() const override { return m_file.GetType(); }
    uint32_t GetVersion() const override { return uint32_t(m_file.GetVersion()); }
    int32_t GetStatus() const override { return m_file.GetStatus(); }
    // The interface demands a setter, but the wrapped file is const, so the value is dropped.
    void SetStatus(int32_t) override {}

private:
    const Kivo::Protocol::FileTransfer::CFile& m_file;
};

Kivo::Product::CProductBase* Product()
{
    return Kivo::Product::GetCurrentProduct();
}

// Every file below folder but junk, in name order. The folder is the feature's own and an
// instrument name may start with ".", so hidden files are taken too.
void AddFiles(const wxString& folder, CLocalFileCollection& files)
{
    wxArrayString found;
    if (wxDir::Exists(folder))
        wxDir::GetAllFiles(folder, &found, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    // GetAllFiles gives no fixed order. Sorting makes the order of the packed files, and of the
    // archive side of a restore plan, the same on each run.
    found.Sort();
    for (const wxString& path : found)
        if (!Kivo::FileSystem::IsJunkFileName(wxFileName(path).GetFullName()))
            files.Add(path);
}

}  // namespace

CBackup::CBackup(Kivo::FileManager::ICommandEx* command, IFeature* handler,
                 const Kivo::ProtocolManager::SFeatureConfig& config)
    : IBackupFeature(), m_config(config)
{
    m_command = command;
    m_handler = handler;
    // The working folder belongs to the object and goes with it. Between uses PrepareBackup,
    // PerformBackup, RunRestore and Finish recreate it, so no run starts with the files of the one
    // before.
    m_backupFolder.Create();
    ResetError();
}

CBackup::~CBackup()
{
    m_backupFolder.Remove();
}

// Clears what OnCompleted or HandleState recorded, so that Continue judges the next step by its
// own failures. A backup calls this twice, before the refresh and again before the upload.
void CBackup::ResetError()
{
    m_error = false;
    m_errorText = "Success";
}

void CBackup::Status(const wxString& text)
{
    m_handler->SetStatusText(this, text);
}

void CBackup::Progress(double percent)
{
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = percent;
    m_handler->SetPercent(this, record);
}

wxString CBackup::PartitionName(int32_t partition)
{
    return m_command->GetPartitionConst(partition).GetName();
}

wxString CBackup::ResultText(int32_t code)
{
    return m_command->GetResultText(code);
}

// The partition's folder below the backup folder, named as the upload names it.
wxString CBackup::PartitionFolder(int32_t partition)
{
    return Join(m_backupFolder.GetPath(), MakeSafeFileName(PartitionName(partition)));
}

// ---- Entry points ----

int32_t CBackup::StartBackup()
{
    // Tested before the dialogs so the user is not asked in vain. PrepareBackup tests both
    // conditions again, because they may have changed while a dialog was open.
    if (m_state != kIdle)
        return kBackupBusy;
    if (!m_command->IsAvailable())
        return kBackupNotConnected;
    const Kivo::Widget::SFileType type = BackupType(m_config);
    Kivo::SFileRequest request;
    request.m_message = "Backup";
    request.m_folder = m_command->GetUploadFolder();
    request.m_file = m_config.m_defaultArchiveName;
    request.m_wildcard = type.GetWildcard();
    request.m_style = Kivo::kFdSave;
    Kivo::SFileAnswer answer;
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer) || answer.m_path.empty())
        return kBackupCancelled;
    const wxString path = Kivo::Widget::CompleteDialogPath(answer.m_path, false, true, type);
    // Only remembered: the chosen path itself is the archive, wherever the upload folder stays.
    m_command->SetUploadFolder(wxFileName(path).GetPath());
    if (wxFileName::FileExists(path)) {
        const int answered = Kivo::GetUserPrompt().MessageBox(
            "A backup archive with this name already exists.\n\nDo you wish to update this backup archive?", "Backup",
            wxOK | wxCANCEL | wxICON_QUESTION);
        if (answered != wxOK)
            return kBackupCancelled;
        return PrepareBackup(path, true);
    }
    return PrepareBackup(path, false);
}

void CBackup::WatchConfiguredPartitions()
{
    std::vector<int32_t> partitions;
    // The first member of an entry is the partition's index; the second tells whether the
    // partition is handled whole or file by file.
    for (const auto& entry : m_config.m_partitions)
        partitions.push_back(entry.first);
    WatchPartitions(partitions);
}

int32_t CBackup::PrepareBackup(const wxString& path, bool update)
{
    if (m_state != kIdle)
        return kBackupBusy;
    if (!m_command->IsAvailable())
        return kBackupNotConnected;
    m_archiveName = wxFileName(path).GetFullName();
    m_archivePath = path;
    m_update = update;
    m_result = kBackupSuccess;
    if (m_backupFolder.Recreate() != 0)
        return kBackupLocalFileError;
    // The old archive stays until the new one is complete; only make sure it can be replaced.
    if (!update && wxFileName::FileExists(path) && !wxFileName::IsDirWritable(wxFileName(path).GetPath())) {
        wxString text = "Unable to remove ";
        text << path;
        Status(text);
        return kBackupLocalFileError;
    }
    Status("Synchronizing...");
    CStepProgress& steps = GetStepProgress();
    steps.Reset();
    // The weights follow the phases: 2 for the refresh, 10 for unpacking the old archive (updates
    // only), 100 for the upload and 10 for packing. That makes 112, or 122 with an update.
    // PerformBackup and WriteArchive call NextStep once at the start of each later phase, so a new
    // phase needs both a weight here and a NextStep there, in the same order.
    steps.AddStep(2);
    if (update)
        steps.AddStep(10);
    steps.AddStep(100);
    steps.AddStep(10);
    Progress(0);
    ResetError();
    // The refresh reads only watched partitions: a backup partition no view shows would be
    // left out or taken from a stale model.
    WatchConfiguredPartitions();
    const int32_t code = m_command->RefreshPartitionStates();
    if (code != 0) {
        m_state = kIdle;
        Status("Unable to sync: " + ResultText(code));
        Finish();
        return kBackupUnknownError;
    }
    // Entered only after the refresh was accepted. Until then the notification methods still see
    // an idle feature and ignore what comes in.
    m_state = kSyncBackup;
    m_handler->OnFeatureStarted(this);
    return kBackupSuccess;
}

int32_t CBackup::ChooseRestoreArchive()
{
    if (m_state != kIdle)
        return kBackupBusy;
    if (!m_command->IsAvailable())
        return kBackupNotConnected;
    const Kivo::Widget::SFileType type = BackupType(m_config);
    Kivo::SFileRequest request;
    request.m_message = "Restore";
    request.m_folder = m_command->GetUploadFolder();
    request.m_file = "Backup." + m_config.m_backupExtension;
    request.m_wildcard = type.GetWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdFileMustExist;
    Kivo::SFileAnswer answer;
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer) || answer.m_path.empty())
        return kBackupCancelled;
    return StartRestore(answer.m_path);
}

int32_t CBackup::StartRestore(const wxString& path)
{
    // A running backup or restore keeps its archive and the upload folder.
    if (m_state != kIdle)
        return kBackupBusy;
    const wxFileName name(path);
    // Remembered before the extension is tested, so the next dialog opens in this folder even when
    // the archive is refused. The extension is compared without regard to case.
    m_command->SetUploadFolder(name.GetPath());
    if (name.GetExt().CmpNoCase(m_config.m_backupExtension) != 0) {
        Kivo::GetUserPrompt().MessageBox(MakeUnknownExtensionText(name.GetFullName(), m_config.m_backupExtension),
                                         "Restore", wxOK | wxICON_ERROR);
        return kBackupCancelled;
    }
    if (!m_command->IsAvailable())
        return kBackupNotConnected;
    m_archiveName = name.GetFullName();
    m_archivePath = path;
    m_update = false;
    m_result = kBackupSuccess;
    CStepProgress& steps = GetStepProgress();
    steps.Reset();
    // 2 for the refresh, 10 for unpacking and 100 for the commands on the instrument. RunRestore
    // calls NextStep before each of the last two.
    steps.AddStep(2);
    steps.AddStep(10);
    steps.AddStep(100);
    Progress(0);
    Status("Synchronizing...");
    ResetError();
    // Set before the refresh is asked for, so a notification that arrives during that call already
    // counts for this restore.
    m_state = kSyncRestore;
    WatchConfiguredPartitions();
    const int32_t code = m_command->RefreshPartitionStates();
    if (code != 0) {
        Status("Unable to sync: " + ResultText(code));
        Finish();
        return kBackupUnknownError;
    }
    m_handler->OnFeatureStarted(this);
    return kBackupSuccess;
}

// ---- Notifications ----

void CBackup::OnStateText(int32_t partition, int32_t state, const wxString& text)
{
    if (state != 0 && m_state != kIdle)
        HandleState(state, text);
}

void CBackup::HandleState(int32_t state, const wxString& text)
{
    // State 4 ends the run at once, with a box. State 5 only records the text, and the run ends
    // when Continue next sees m_error; OnError reports queue errors this way. Other states change
    // nothing.
    if (state != 4 && state != 5)
        return;
    m_error = true;
    m_errorText = text;
    if (state == 4) {
        Status("Backup/restore not completed: " + text);
        m_handler->ShowError(this, text, "Backup / Restore Failed");
        Finish();
    }
}

void CBackup::OnStarted(int32_t partition, int32_t command, const wxString& text)
{
    if (m_state == kIdle)
        return;
    wxString status;
    // Commands not listed here leave both the status line and the cancel button as they were.
    switch (command) {
    case kCmdDownload:
    case kCmdDelete:
    case kCmdSwap:
    case kCmdMove:
    case kCmdClean: status << "Restoring " << PartitionName(partition) << " partition..."; break;
    case kCmdUpload: status << "Backing up " << PartitionName(partition) << " partition..."; break;
    case kCmdUploadCached: status << "Backing up " << PartitionName(partition) << " partition (cached)..."; break;
    case kCmdRefresh: status = "Synchronizing..."; break;
    default: return;
    }
    Status(status);
    m_handler->EnableCancel(this, m_command->HasProgress(command));
}

int32_t CBackup::OnProgress(int32_t partition, int32_t command, const SQueueProgress& progress)
{
    if (m_state == kIdle)
        return 0;
    Kivo::ProtocolManager::SProgressRecord record;
    // The queue's percentage covers the current step only; the step progress turns it into a
    // percentage of the whole run, as OnZipProgress does for the archive.
    record.m_percent = GetStepProgress().GetPercent(progress.m_totalPercent);
    record.m_rate = progress.m_rate;
    record.m_estimateValid = progress.m_estimateValid;
    record.m_remaining = progress.m_remaining;
    record.m_command = command;
    return m_handler->SetPercent(this, record) ? 1 : 0;
}

void CBackup::OnCompleted(const SCommandResult& result)
{
    // Kind 0 is a success. An uploaded file is noted under its path together with its place on the
    // instrument, which NameFilesAsTheInstrument needs later. emplace does not overwrite, so with
    // 10 files asked for and two written to one path, m_written holds 9 and Continue refuses to
    // pack.
    if (result.m_kind == 0) {
        if (m_state == kBackingUp && result.m_command == kCmdUpload && !result.m_details.empty())
            m_written.emplace(result.m_details, result.m_location);
        return;
    }
    // While synchronising, only a failed refresh counts, so the failure of another command does
    // not end the run. Once files are being transferred, any failed command does. A later failure
    // replaces the text of an earlier one.
    const bool syncing = m_state == kSyncBackup || m_state == kSyncRestore;
    const bool running = m_state == kBackingUp || m_state == kRestoring;
    if ((syncing && result.m_command == kCmdRefresh) || running) {
        m_error = true;
        m_errorText = result.m_text;
    }
}

void CBackup::OnError(const Kivo::ProtocolManager::SQueueError& error)
{
    OnStateText(ICallback::kAllPartitions, 5, error.m_text);
}

int CBackup::OnZipProgress(double percent)
{
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = GetStepProgress().GetPercent(percent);
    return m_handler->SetPercent(this, record) ? 1 : 0;
}

// ---- The run ----

void CBackup::Continue()
{
    // Each call moves the run on by one step according to the state. Idle and kPlanningRestore
    // have no case, so a call after Finish, or one that comes in while RunRestore is filling its
    // batch, does nothing.
    switch (m_state) {
    case kSyncBackup:
    case kBackingUp: {
        if (m_error) {
            Status("Backup not completed: " + m_errorText);
            Finish();
        } else if (m_state == kSyncBackup) {
            // On success the state is now kBackingUp and the next call judges the upload. On
            // failure PerformBackup has started no upload, so the run is ended here.
            m_result = PerformBackup();
            if (m_result != 0)
                Finish();
        } else if (m_written.size() < m_asked) {
            // Two files written to one name, or a step that ended without its file.
            Status(wxString::Format("Backup not completed: %zu of %zu files were written.", m_written.size(),
                                    m_asked));
            m_result = kBackupLocalFileError;
            Finish();
        } else {
            const int32_t result = WriteArchive();
            m_result = result;
            if (result == kBackupSuccess)
                Status("Backup completed successfully.");
            else if (result == kBackupMetaError)
                Status(WithReason("Backup not completed: Unable to create backup archive meta data.", m_archiveError));
            else
                Status(WithReason("Backup not completed: Unable to create backup archive.", m_archiveError));
            Progress(100);
            Finish();
        }
        break;
    }
    case kSyncRestore:
        if (m_error) {
            Status("Restore not completed: " + m_errorText);
            Finish();
        } else {
            // Zero means either that the batch is running or that nothing had to be done and
            // RunRestore has called Finish itself; a second Finish here would report the end
            // twice.
            m_result = RunRestore();
            if (m_result != 0)
                Finish();
        }
        break;
    case kRestoring:
        if (m_error) {
            Status("Restore not completed: " + m_errorText);
        } else if (m_changedNames.empty()) {
            Status("Restore completed successfully.");
            Progress(100);
        } else {
            // Names no file can hold came back changed: the user learns which.
            wxString text = "Restore completed, with names changed:";
            // Two changed names read: "A/B" is now "A_B", "C/D" is now "C_D". The separator is put
            // before each entry but the first.
            for (size_t i = 0; i < m_changedNames.size(); ++i)
                text << (i ? ", \"" : " \"") << Kivo::Zip::ShowEntryName(m_changedNames[i].m_original) << "\" is now \""
                     << Kivo::Zip::ShowEntryName(m_changedNames[i].m_now) << "\"";
            Status(text + ".");
            Progress(100);
        }
        Finish();
        break;
    default: break;
    }
}

int32_t CBackup::PerformBackup()
{
    const wxString folder = m_backupFolder.GetPath();
    // An update unpacks the old archive first, so that files unchanged on the instrument need not
    // be uploaded again. A fresh backup starts from the empty folder PrepareBackup made.
    if (m_update) {
        if (m_backupFolder.Recreate() != 0)
            return kBackupLocalFileError;
        Status("Verifying backup archive...");
        GetStepProgress().NextStep();
        m_handler->EnableCancel(this, true);
        const int32_t result = ExtractArchive(m_archivePath, m_backupFolder.GetPath());
        m_handler->EnableCancel(this, false);
        if (result == kBackupCancelled) {
            Status("Backup not completed: Cancelled");
            return result;
        }
        if (result != 0) {
            Status("Backup failed: " + ExtractFailureText());
            return result;
        }
    }
    Status("Building file list...");
    // Done before the partitions are looked at, so files of a partition or bank that is no longer
    // configured do not get into the new archive. In a fresh backup the folder is empty and this
    // does nothing.
    PruneExtractedFiles(m_backupFolder.GetPath());
    TLocations list;
    for (const auto& [partition, whole] : m_config.m_partitions) {
        // Cleaning must come before the list is built: BuildUploadList leaves out a file whose
        // copy is still there, so an outdated copy left in place would be packed instead of the
        // instrument's file.
        int32_t result = CleanLocalPartition(partition, whole != 0);
        if (result != 0) {
            Status("Unable to clean out local dir.");
            return result;
        }
        result = BuildUploadList(partition, whole != 0, list);
        if (result != 0)
            return result;
    }
    GetStepProgress().NextStep();
    ResetError();
    // Continue compares this count with m_written when the upload has ended; files kept from the
    // old archive are in neither.
    m_asked = list.size();
    m_written.clear();
    Status("Backing up...");
    const int32_t code = m_command->Upload(list, 1, m_backupFolder.GetPath());
    if (code != 0) {
        // The refusal's own words ("Internal Error: Nothing to upload."), else the code's.
        const wxString why = m_command->GetErrorText();
        Status("Unable to start backup: " + (why.empty() ? ResultText(code) : why));
        return kBackupUnknownError;
    }
    // OnCompleted collects written files only in this state.
    m_state = kBackingUp;
    return kBackupSuccess;
}

void CBackup::PruneExtractedFiles(const wxString& folder)
{
    std::vector<SPartitionFolders> partitions;
    for (const auto& [partition, whole] : m_config.m_partitions) {
        const CPartition& p = m_command->GetPartitionConst(partition);
        SPartitionFolders entry;
        // The folder names in the archive are safe names, so the configured names go through the
        // same function before they are compared.
        entry.m_name = MakeSafeFileName(p.GetName());
        const SPartitionInfo& info = p.GetDescriptor();
        for (int32_t b = 0; b < info.m_bankCount && b < int32_t(info.m_banks.size()); ++b)
            entry.m_banks.push_back(MakeSafeFileName(info.m_banks[size_t(b)].GetName()));
        partitions.push_back(std::move(entry));
    }
    wxArrayString files;
    if (wxDir::Exists(folder))
        wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    // With the folder "/tmp/b", base is "/tmp/b/" and the prefix "/tmp/b". A file in "/tmp/b/P/B"
    // leaves "/P/B" and then "P/B". A file directly in the folder, such as the old meta.xml,
    // leaves an empty string.
    const wxString base = wxFileName::DirName(folder).GetFullPath();
    for (const wxString& file : files) {
        wxString relative = wxFileName(file).GetPath();
        if (relative.StartsWith(base.BeforeLast(wxFileName::GetPathSeparator()), &relative))
            relative = relative.AfterFirst(wxFileName::GetPathSeparator());
        relative.Replace(wxString(wxFileName::GetPathSeparator()), "/");
        if (!KeepsExtractedFile(relative, partitions))
            wxRemoveFile(file);
    }
}

int32_t CBackup::CleanLocalPartition(int32_t partition, bool whole)
{
    const CPartition& p = m_command->GetPartitionConst(partition);
    const wxString folder = PartitionFolder(partition);
    // When an update goes file by file, a copy stays only if the instrument still has the file and
    // it neither differs nor is older or newer. What is removed here is uploaded again if the
    // instrument still has it.
    if (m_update && !whole) {
        CLocalFileCollection files;
        AddFiles(folder, files);
        const SPartitionInfo& info = p.GetDescriptor();
        for (uint32_t i = 0; i < files.Size(); ++i) {
            CLocalFileRef file = files.At(i);
            Util::SFileStatus status;
            bool keep = Util::GetFileStatus(p, file, status) == 0 &&
                        (status.m_flags & Util::SFileStatus::kOnInstrument) != 0 &&
                        (status.m_flags & (Util::SFileStatus::kDiffers | Util::SFileStatus::kOlder |
                                           Util::SFileStatus::kNewer)) == 0;
            // In bank mode the copy must also lie in the folder of the bank that holds the file
            // now. If a file went from bank A to bank B, its old copy in A's folder would not be
            // found by BuildUploadList; the file would be uploaded to B's folder and the archive
            // would hold it twice.
            if (keep && p.IsBankMode()) {
                const int32_t bank = status.m_location.m_bank;
                const wxString holder = wxFileName(file->GetFullPath()).GetDirs().empty()
                                            ? wxString()
                                            : wxFileName(file->GetFullPath()).GetDirs().Last();
                keep = bank >= 0 && bank < info.m_bankCount && bank < int32_t(info.m_banks.size()) &&
                       holder == MakeSafeFileName(info.m_banks[size_t(bank)].GetName());
            }
            if (!keep) {
                // Closed before it is removed, as the status check may have opened it.
                file->Close();
                if (!wxRemoveFile(file->GetFullPath()))
                    return kBackupLocalFileError;
            }
        }
        return kBackupSuccess;
    }
    // A fresh backup, or a partition handled whole, keeps no copies: the folder goes and each file
    // is read from the instrument again.
    if (wxDir::Exists(folder) && !Kivo::FileSystem::RemoveFolder(folder)) {
        wxString text = "Unable to remove directory ";
        text << folder;
        Status(text);
        return kBackupLocalFileError;
    }
    return kBackupSuccess;
}

int32_t CBackup::BuildUploadList(int32_t partition, bool whole, TLocations& list)
{
    const CPartition& p = m_command->GetPartitionConst(partition);
    // Without a model the file extension cannot be worked out, so no copy is looked for and each
    // file goes on the list.
    const Kivo::Product::SPartition* model = Product() ? Product()->GetPartitionAt(uint32_t(partition)) : nullptr;
    for (const auto& entry : p.GetFileMap()) {
        const Kivo::Protocol::FileTransfer::CFile* file = entry.second;
        if (!file)
            continue;
        const SFileLocation& at = file->GetFileLocation();
        if (m_update && !whole && model) {
            const wxString extension = model->GetFileExtension(CInstrumentType(*file));
            // An empty extension is passed on as it is, because BackupFileName adds a dot and an
            // extension only when there is one.
            const wxString name =
                BackupFileName(file->GetName(), extension.empty() ? extension : MakeSafeFileName(extension));
            // The path where the last backup would have kept this file: partition and bank folder
            // as the upload names them, then the instrument's name. It must agree with the names
            // NameFilesAsTheInstrument gives, or each update would upload the file anew.
            const wxString copy =
                Join(JoinSubFolder(m_backupFolder.GetPath(), m_command->GetSubFolderName(1, partition, at.m_bank)), name);
            if (wxFileName::FileExists(copy)) {
                CLocalFileRef local = CLocalFile::Create(copy);
                Kivo::FileStream::CMetaData* meta = local->GetMetaData();
                if (!meta)
                    return kBackupLocalFileError;
                // A copy that survived the cleaning has the right content but may record an old
                // place. If the file went from location 12 to 15, only the copy's header is
                // rewritten and nothing is uploaded.
                if (meta->GetBank() != at.m_bank || meta->GetLocation() != at.m_location) {
                    if (Util::SetLocalFileLocation(local, at.m_bank, at.m_location, true) != 0)
                        return kBackupLocalFileError;
                }
                continue;
            }
        }
        list.push_back(at);
    }
    return kBackupSuccess;
}

int32_t CBackup::WriteMeta()
{
    Kivo::Product::CProductBase* product = Product();
    if (!product)
        return kBackupMetaError;
    CBackupMeta meta = CBackupMeta::Create(Join(m_backupFolder.GetPath(), "meta.xml"));
    const Kivo::Product::SCaps& id = product->GetProductId();
    const Kivo::CAppIdentity& app = GetAppIdentity();
    // Value 1 is the format version; ExtractArchive refuses an archive that holds anything but 1.
    // Value 5 is the content version, read back there for the product's check. Values 2 to 4
    // describe the instrument and 6 and 7 the application; a restore here does not read them.
    meta.SetValue(CBackupMeta::EValue(1), 1);
    meta.SetValue(CBackupMeta::EValue(2), id.m_modelId);
    meta.SetValue(CBackupMeta::EValue(3), int32_t(id.m_osVersion));
    meta.SetValue(CBackupMeta::EValue(4), int32_t(id.m_build));
    meta.SetValue(CBackupMeta::EValue(5), product->GetContentVersion());
    meta.SetValue(CBackupMeta::EValue(6), int32_t(app.GetVersion()));
    meta.SetValue(CBackupMeta::EValue(7), int32_t(app.GetBuild()));
    return meta.Save(&m_archiveError) ? kBackupSuccess : kBackupMetaError;
}

int32_t CBackup::NameFilesAsTheInstrument()
{
    // Gives each newly uploaded file the name BuildUploadList looks for in the next update. Copies
    // kept from the old archive are not in m_written and have that name already.
    for (const auto& [path, location] : m_written) {
        if (location.m_partition < 0 || location.m_partition >= m_command->GetPartitionCount())
            continue;
        Kivo::Protocol::FileTransfer::CFile* file = nullptr;
        // A file no longer found at its place keeps the name the upload gave it; this is not an
        // error.
        if (m_command->GetPartitionConst(location.m_partition).GetFileAtLocation(location, file) != 0 || !file)
            continue;
        const wxFileName written(path);
        // Only the base name changes; the folder and the extension chosen by the upload stay.
        const wxString target = written.GetPathWithSep() + BackupFileName(file->GetName(), written.GetExt());
        // A name another file has already keeps the upload's own.
        if (target == path || wxFileName::Exists(target))
            continue;
        if (!GetFileOps().Rename(path, target)) {
            m_archiveError = RenameFailureText(path, wxFileName(target).GetFullName());
            return kBackupArchiveError;
        }
    }
    return kBackupSuccess;
}

int32_t CBackup::WriteArchive()
{
    Status("Finishing backup...");
    GetStepProgress().NextStep();
    m_archiveError.clear();
    // The order matters. The meta file has to exist before the files are collected. The
    // instrument's names come next, since they can bring back characters such as ":", and
    // MakeEntryNamesSafe then replaces those.
    const int32_t meta = WriteMeta();
    if (meta != 0)
        return meta;
    if (NameFilesAsTheInstrument() != kBackupSuccess)
        return kBackupArchiveError;
    // A colon, which no entry name may hold, is packed under a stand-in that unpacking undoes.
    if (!MakeEntryNamesSafe(m_backupFolder.GetPath(), m_archiveError))
        return kBackupArchiveError;
    // Collected only after the renames, because paths taken earlier would name files that no
    // longer exist.
    CLocalFileCollection files;
    AddFiles(m_backupFolder.GetPath(), files);
    std::vector<wxString> paths;
    for (uint32_t i = 0; i < files.Size(); ++i)
        paths.push_back(files.At(i)->GetFullPath());
    // The archive reports its progress to this object through OnZipProgress.
    Kivo::Zip::CArchive archive(m_archivePath, *this);
    const int32_t result = MapZipResult(archive.Create(paths, m_backupFolder.GetPath()));
    m_archiveError = archive.GetError();
    return result;
}

void CBackup::Finish()
{
    // Failing to empty the folder only changes the status line; the run still ends.
    if (m_backupFolder.Recreate() != 0) {
        wxString text = "Unable to create folder ";
        text << m_backupFolder.GetPath();
        Status(text);
    }
    // Idle before the handler is told, so that it can start the next run from within
    // OnFeatureFinished without being answered with kBackupBusy.
    m_state = kIdle;
    UnwatchPartitions();
    m_handler->EnableCancel(this, false);
    m_handler->OnFeatureFinished(this);
}

// ---- Restore ----

wxString CBackup::ExtractFailureText() const
{
    return m_refusal.empty() ? wxString("Archive extraction error") : m_refusal;
}

// Unpacks the archive, reads its meta data, restores the names and lets the product judge the
// content version. m_refusal carries the reason out: the text is set ahead of the meta tests, so
// an early return leaves the fitting one, and it is cleared on success.
int32_t CBackup::ExtractArchive(const wxString& archivePath, const wxString& folder,
                                std::vector<SChangedName>* changed)
{
    Kivo::Zip::CArchive archive(archivePath, *this);
    const int32_t extracted = MapZipResult(archive.Extract(folder));
    m_refusal = archive.GetError();
    if (extracted != 0)
        return extracted;
    // An archive without meta.xml is accepted here and passed to the product's check with content
    // version 0.
    m_contentVersion = 0;
    const wxString metaPath = Join(folder, "meta.xml");
    if (wxFileName::FileExists(metaPath)) {
        CBackupMeta meta(metaPath);
        m_refusal = "The backup archive's meta data (meta.xml) cannot be read";
        if (!meta.Load())
            return kBackupMetaError;
        m_refusal = "The backup archive's format version is not supported";
        if (meta.GetValue(CBackupMeta::EValue(1)) != 1)
            return kBackupArchiveError;
        m_contentVersion = meta.GetValue(CBackupMeta::EValue(5));
    }
    wxString renamed;
    if (!RestoreInstrumentNames(folder, renamed, changed)) {
        m_refusal = renamed;
        return kBackupLocalFileError;
    }
    const int32_t count = m_command->GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) {
        const CPartition& p = m_command->GetPartitionConst(i);
        // Partitions addressed by location keep the file names as they were unpacked.
        if (p.GetDescriptor().IsAddressedByLocation())
            continue;
        const wxString safe = MakeSafeFileName(p.GetName());
        if (wxDir::Exists(Join(folder, safe)))
            Util::SanitizeFileNames(folder, safe);
    }
    Kivo::Product::CProductBase* product = Product();
    if (product && product->CheckBackupContentVersion(false, folder, m_contentVersion) != 0) {
        Kivo::GetUserPrompt().MessageBox(product->GetLastError(), "Archive Error", wxOK | wxICON_ERROR);
        // The product's reason has just been shown. With an empty refusal RunRestore shows no
        // second box, and ExtractFailureText falls back to its general words for the status line.
        m_refusal.clear();
        return kBackupArchiveError;
    }
    m_refusal.clear();
    return kBackupSuccess;
}

int32_t CBackup::RunRestore()
{
    if (m_backupFolder.Recreate() != 0)
        return kBackupLocalFileError;
    Status("Verifying backup archive...");
    GetStepProgress().NextStep();
    m_handler->EnableCancel(this, true);
    // Extraction only appends to this list, so names from an earlier restore would otherwise be
    // reported again.
    m_changedNames.clear();
    const int32_t extracted = ExtractArchive(m_archivePath, m_backupFolder.GetPath(), &m_changedNames);
    m_handler->EnableCancel(this, false);
    if (extracted == kBackupCancelled) {
        Status("Restore not completed: Cancelled");
        Progress(0);
        return extracted;
    }
    if (extracted != 0) {
        // Every refusal is shown in a box, not only in the status line.
        Status("Restore failed: " + ExtractFailureText());
        if (!m_refusal.empty())
            m_handler->ShowError(this, "Unable to restore the backup:\n\n" + m_refusal, "Restore Failed");
        return extracted;
    }
    // Nothing has been sent to the instrument yet, so leaving here changes nothing on it.
    if (ShowBackupContents(m_archivePath, m_backupFolder.GetPath()) != wxID_OK) {
        Status("Restore not completed: Cancelled");
        Progress(0);
        return kBackupCancelled;
    }
    Status("Preparing restore...");
    SRestorePlan plan;
    // Gets one entry for each configured partition, even one without files, so that index i below
    // also finds the partition's whole flag in m_config.m_partitions.
    std::vector<std::pair<int32_t, CLocalFileCollection>> downloads;
    for (const auto& [partition, whole] : m_config.m_partitions) {
        SRestorePlan own;
        CLocalFileCollection files;
        // All partitions are planned and their files checked before the first command is queued. A
        // damaged file in the last partition therefore stops the restore while the instrument is
        // still untouched.
        const int32_t result = PlanPartitionRestore(partition, whole != 0, own, files);
        if (result != 0)
            return result;
        plan.Append(own);
        downloads.emplace_back(partition, std::move(files));
    }
    GetStepProgress().NextStep();
    // In this state OnCompleted does not record failures, so the outcome of a command from
    // elsewhere is not taken for one of this restore.
    m_state = kPlanningRestore;
    // From here to EndUpdate or CancelUpdate the commands below are only gathered into a batch, so
    // each path after this one has to close it.
    if (!m_command->BeginUpdate()) {
        m_handler->ShowError(this, "The system seems busy. Please re-connect USB and try again.", "Restore Failed");
        Status("Unable to restore: FileManager seems busy. Please re-connect USB cable and try again.");
        return kBackupBusy;
    }
    bool queued = false;
    int32_t failed = 0;
    // Records the code, which stops all later steps. Only a caller that passes a name gets the box
    // with the command's own error text; the box after EndUpdate follows either way.
    const auto fail = [&](int32_t code, const char* what) {
        const wxString text = "Unable to restore: " + ResultText(code);
        if (what) {
            wxString box = text;
            box << "\n\n" << m_command->GetErrorText() << " (" << what << ")";
            m_handler->ShowError(this, box, "Restore Error");
        }
        Status(text);
        failed = code;
    };
    // Deletes, swaps, moves, then downloads. PlanRestore works out each place from where the steps
    // before have left the files, so another order would take files from the wrong places.
    if (!plan.m_deletes.empty()) {
        const int32_t code = m_command->Delete(plan.m_deletes);
        // Both arms of the conditional must have the same type; fail returns void, hence the cast.
        code == 0 ? void(queued = true) : fail(code, "Delete");
    }
    if (failed == 0 && !plan.m_swapSources.empty()) {
        const int32_t code = m_command->Swap(plan.m_swapSources, plan.m_swapTargets);
        code == 0 ? void(queued = true) : fail(code, "Swap");
    }
    if (failed == 0 && !plan.m_moveSources.empty()) {
        const int32_t code = m_command->Move(plan.m_moveSources, plan.m_moveTargets);
        code == 0 ? void(queued = true) : fail(code, "Move");
    }
    for (size_t i = 0; failed == 0 && i < downloads.size(); ++i) {
        const auto& [partition, files] = downloads[i];
        if (files.Size() == 0)
            continue;
        SDownloadDestination destination;
        destination.m_location = SFileLocation(partition, -1, -1);
        // A partition restored whole is downloaded with mode 0, one matched by name with mode 2.
        const bool whole = m_config.m_partitions[i].second != 0;
        const int32_t code = m_command->Download(destination, files, whole ? 0 : 2);
        // An answer of 2 is neither a failure nor a queued command. If each download answers 2 and
        // the plan is empty, queued stays false and the restore ends as up to date.
        if (code == 0)
            queued = true;
        else if (code != 2)
            fail(code, nullptr);
    }
    if (failed != 0) {
        // Our own batch: dropping it leaves the instrument as it was.
        m_command->EndUpdate();
        m_handler->ShowError(this, ResultText(failed), "Restore Failed");
        return kBackupUnknownError;
    }
    // A swap or move counts once, by its source: 3 deletes, 2 swaps and 1 move make 6 entries.
    m_reported = plan.m_deletes;
    m_reported.insert(m_reported.end(), plan.m_swapSources.begin(), plan.m_swapSources.end());
    m_reported.insert(m_reported.end(), plan.m_moveSources.begin(), plan.m_moveSources.end());
    if (queued) {
        // Set before the batch is let go, so that its results find the state in which OnCompleted
        // and Continue deal with them.
        m_state = kRestoring;
        m_handler->Reserved4(this, int32_t(m_reported.size()));
        m_command->CancelUpdate();  // keeps the batch and runs it
        return kBackupSuccess;
    }
    // The batch has to be closed even though it is empty. Finish is called here because Continue
    // does so only for a result other than 0.
    m_command->CancelUpdate();
    Status("Restore completed: Instrument is up to date.");
    Finish();
    return kBackupSuccess;
}

// Checks one partition of the archive and adds its steps to plan; files gets what is to be
// downloaded. It sends nothing to the instrument, so the caller can drop everything when a check
// fails.
int32_t CBackup::PlanPartitionRestore(int32_t partition, bool whole, SRestorePlan& plan,
                                      CLocalFileCollection& files)
{
    const CPartition& p = m_command->GetPartitionConst(partition);
    const wxString folder = PartitionFolder(partition);
    // A partition the archive has no folder for is left as it is, even one restored whole. An
    // existing but empty folder goes on to PlanRestore, which for a whole partition plans deletes
    // for all its files.
    if (!wxDir::Exists(folder))
        return kBackupSuccess;
    AddFiles(folder, files);
    std::vector<SPlacedFile> archive;
    std::vector<uint64_t> sizes;
    // archive[i] and files.At(i) stay the same file throughout. The places are filled in below,
    // once the header is read.
    for (uint32_t i = 0; i < files.Size(); ++i)
        archive.push_back({files.At(i)->GetName(), SFileLocation()});
    // Files matched by name need unique names, or two archive files would claim the same
    // instrument file. A whole partition is not matched, so equal names are allowed there.
    if (!whole) {
        const wxString duplicate = FindDuplicateName(archive);
        if (!duplicate.empty()) {
            Kivo::GetUserPrompt().MessageBox(MakeDuplicateText(p.GetName(), duplicate), "Backup Archive Not Valid",
                                             wxOK | wxICON_ERROR);
            return kBackupUnknownError;
        }
    }
    for (uint32_t i = 0; i < files.Size(); ++i) {
        CLocalFileRef file = files.At(i);
        Kivo::FileStream::CMetaData* meta = file->GetMetaData();
        if (!meta)
            return kBackupUnknownError;
        archive[i].m_location = SFileLocation(partition, meta->GetBank(), meta->GetLocation());
        // Going through uint32_t first keeps a 32-bit value with its top bit set from being
        // sign-extended into a huge 64-bit size.
        sizes.push_back(uint64_t(uint32_t(meta->GetSize())));
        // Every file is read whole with its checksum before anything is deleted.
        int32_t error = 0;
        if (!file->GetStream(&error, false) || error != 0) {
            const wxString text = file->GetErrorText();
            Status("Restore failed: " + text);
            m_handler->ShowError(this, text, "Restore Failed");
            file->Close();
            return kBackupUnknownError;
        }
        file->Close();
    }
    if (!archive.empty()) {
        const SPartitionInfo& info = p.GetDescriptor();
        const SPartitionUsage& usage = info.m_usage;
        // Used and deleted blocks count as room too, so the test is against the whole partition,
        // not just what is free now. Adding in 64 bits keeps the sum of three 32-bit counts from
        // wrapping.
        const uint64_t capacity = uint64_t(uint32_t(usage.m_freeBlocks)) + uint64_t(uint32_t(usage.m_usedBlocks)) +
                                  uint64_t(uint32_t(usage.m_deletedBlocks));
        // With a block size of 512 and an overhead of 24, a file of 1000 bytes needs 2 units (1024
        // bytes) and one of 1001 bytes needs 3.
        if (capacity < UnitsNeeded(sizes, info.m_fileOverhead, info.m_blockSize)) {
            Status("Restore failed: Backup archive is too big");
            Kivo::GetUserPrompt().MessageBox(MakeTooBigText(p.GetName(), Product() ? Product()->GetName() : ""),
                                             "Backup", wxOK | wxICON_ERROR);
            return kBackupArchiveTooBig;
        }
    }
    std::vector<SPlacedFile> instrument;
    // The order of the file map matters: deletes are planned in it, and of several instrument
    // files with one name the first is the one matched.
    for (const auto& entry : p.GetFileMap())
        if (entry.second)
            instrument.push_back({entry.second->GetName(), entry.second->GetFileLocation()});
    PlanRestore(instrument, archive, whole, plan);
    return kBackupSuccess;
}

// ---- Factory ----

std::unique_ptr<CFeatureBase> CFeatureFactory::Create(uint32_t bit, const Kivo::ProtocolManager::SFeatureArgs& args)
{
    // The bit is compared for equality, not used as a mask. A backup without a configuration
    // matches no later branch either and gives null, as an unknown bit does.
    if (bit == Kivo::ProtocolManager::kFeatureBackup && args.m_config)
        return std::make_unique<CBackup>(args.m_command, args.m_handler, *args.m_config);
    if (bit == Kivo::ProtocolManager::kFeatureBundle)
        return std::make_unique<CBundle>(args.m_command, args.m_handler, args.m_hasSoundPartitions);
    if (bit == Kivo::ProtocolManager::kFeatureExport)
        return std::make_unique<CExport>(args.m_command, args.m_handler);
    if (bit == Kivo::ProtocolManager::kFeatureProgramConvert)
        return std::make_unique<CProgramConvert>(args.m_command, args.m_handler);
    if (bit == Kivo::ProtocolManager::kFeatureReplace)
        return std::make_unique<CReplace>(args.m_command, args.m_handler);
    if (bit == Kivo::ProtocolManager::kFeatureBank)
        return std::make_unique<CBank>(args.m_command, args.m_handler);
    return nullptr;
}

}  // namespace Kivo::FileManager::Feature
