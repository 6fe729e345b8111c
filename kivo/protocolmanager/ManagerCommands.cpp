// The commands towards the instrument: whether each may run now, the step it becomes, and
// the routing of downloads.
#include <filesystem>

#include <wx/defs.h>
#include <wx/filename.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/filemanager/util/SourceExtensions.h"
#include "kivo/filestream/SharedConstants.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/StandardFolders.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/FTQueueEntries.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/Notifyer.h"
#include "kivo/protocolmanager/UIQueueEntries.h"

namespace Kivo::ProtocolManager {

namespace {

// Codes a command returns when it is turned away before a step is submitted; 0 stands for success.
// The matching text, where there is one, is left in m_lastError.
constexpr int32_t kNotReady = 1;
constexpr int32_t kCancelled = 3;
constexpr int32_t kBadArgument = 5;
constexpr int32_t kWrongType = 11;
constexpr int32_t kNotAllowed = 18;
// The descriptor byte of the partition list's first flag: the partition keeps out of
// download checks, so no download is routed to it.
constexpr int32_t kByteWireFlag1 = 0;

const char* const kBundleBusy =
    "The Bundle cannot be downloaded right now.\n\nThe Vask Sound Manager is currently busy downloading other "
    "files.\nPlease wait until these tasks have finished, then try again.";

// True when path is base or lies below it, compared by whole components of canonical paths.
bool IsInside(const wxString& path, const wxString& base)
{
    // An empty base has no components, so the loop below would end at once and every path would
    // count as inside. A standard folder that is not known must not block all uploads.
    if (base.empty())
        return false;
    std::error_code error;
    // weakly_canonical resolves links and dots in the part of the path that exists and accepts a
    // tail that does not, so a path is compared by where it leads and not by how it was typed.
    const std::filesystem::path p = std::filesystem::weakly_canonical(path.utf8_string(), error);
    const std::filesystem::path b = std::filesystem::weakly_canonical(base.utf8_string(), error);
    auto pi = p.begin();
    // Walks both paths in step, so base must match from the root on. With base /data/kivo, the
    // path /data/kivo/tmp passes, while /data/kivo-old fails at its last component although its
    // text starts with the same letters.
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++pi) {
        if (bi->empty())  // a trailing separator
            continue;
        if (pi == p.end() || *pi != *bi)
            return false;
    }
    return true;
}

const char* const kRestoreBusy =
    "The Restore operation cannot be started right now.\n\nThe Vask Sound Manager is currently busy downloading "
    "other files.\nPlease wait until these tasks have finished, then try again.";

// The files the partition must take as they are: older programs that the program converter
// turns into the partition's type are left out (the bank feature's plan converts them and
// checks what it makes).
Kivo::FileManager::CLocalFileCollection WithoutConvertible(const Kivo::FileManager::CLocalFileCollection& files,
                                                           int32_t partition)
{
    // Without a product, or with a negative partition, model stays null and sources stays empty;
    // then no file is left out and the caller checks the complete collection.
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    const Kivo::Product::SPartition* model =
        product && partition >= 0 ? product->GetPartitionAt(uint32_t(partition)) : nullptr;
    wxArrayString sources;
    if (model)
        Kivo::FileManager::Util::GetSourceExtensions().GetSourceExtensions(
            model->GetFileFilter().GetFirstExtension(), Kivo::Product::GetCurrentModelId(), sources);
    Kivo::FileManager::CLocalFileCollection rest;
    for (uint32_t i = 0; i < files.Size(); ++i)
        if (sources.Index(files.At(i)->GetExt()) == wxNOT_FOUND)
            rest.AddRef(files.At(i));
    return rest;
}

}  // namespace

// Puts the neutral text in place, so that a command failing without a reason of its own does not
// leave the message of an earlier command to be shown.
void CManager::FreshError()
{
    m_lastError = Kivo::FileStream::kTextNoDetailedError;
}

// Tells whether a new step is appended instead of starting a queue of its own. An open batch
// counts as well, even while m_state is kIdle, because steps given between BeginUpdate() and its
// end belong to that batch.
bool CManager::Joins()
{
    return m_state != kIdle || IsUpdating();
}

// Listeners are kept in m_notifyer, which CheckFileTransfer() makes and DeleteClients() destroys.
// They therefore do not outlive a connection and have to be added again after the next one.
int32_t CManager::AddCallback(int32_t partition, Kivo::FileManager::ICallback* listener)
{
    if (!m_notifyer || !m_fileManager)
        return kNotConnected;
    if (partition < 0 || partition >= int32_t(Kivo::FileManager::kMaxPartitions))
        return kBadArgument;
    m_notifyer->AddListener(partition, listener);
    // The manager registers itself with the file manager once, for the first listener of a
    // partition, and m_notifyer keeps the rest. The count is read after adding: the first listener
    // gives 1 and registers, a second gives 2 and does not.
    if (m_notifyer->GetListenerCount(partition) == 1)
        m_fileManager->AddCallback(partition, this);
    return 0;
}

int32_t CManager::RemoveCallback(int32_t partition, Kivo::FileManager::ICallback* listener)
{
    if (!m_notifyer)
        return kNotConnected;
    return m_notifyer->RemoveListener(partition, listener);
}

// Needs an idle manager and never joins a queue or batch, as do Copy(), the focus calls, Erase(),
// Format() and the partition state calls. Delete(), Swap(), Move(), Convert() and the dependency
// calls pass Joins() to Submit() instead and are accepted behind running work.
int32_t CManager::UploadStream(const SFileLocation& location, Kivo::Stream::IOutput* output)
{
    FreshError();
    if (m_state != kIdle) {
        m_lastError = Kivo::FileStream::kTextInstrumentNotReady;
        return kNotReady;
    }
    return Submit(new CFTReqUploadStream(m_fileManager.get(), location, output), false);
}

int32_t CManager::Delete(const TLocations& locations)
{
    FreshError();
    return Submit(new CFTReqDelete(m_fileManager.get(), locations), Joins());
}

int32_t CManager::Swap(const TLocations& sources, const TLocations& destinations)
{
    FreshError();
    const bool append = Joins();
    // The check runs before the step exists, so a forbidden move never reaches the queue, and it
    // writes its reason to m_lastError. Without a file manager it is skipped and the outcome is
    // left to Submit().
    if (m_fileManager && !m_fileManager->CheckMoveAllowed(sources, destinations, m_lastError))
        return kNotAllowed;
    return Submit(new CFTReqSwap(m_fileManager.get(), sources, destinations), append);
}

int32_t CManager::Move(const TLocations& sources, const TLocations& destinations)
{
    FreshError();
    const bool append = Joins();
    if (m_fileManager && !m_fileManager->CheckMoveAllowed(sources, destinations, m_lastError))
        return kNotAllowed;
    return Submit(new CFTReqMove(m_fileManager.get(), sources, destinations), append);
}

int32_t CManager::Copy(const TLocations& sources, const TLocations& destinations)
{
    FreshError();
    if (m_state != kIdle) {
        m_lastError = Kivo::FileStream::kTextInstrumentNotReady;
        return kNotReady;
    }
    return Submit(new CFTReqCopy(m_fileManager.get(), sources, destinations), false);
}

int32_t CManager::SetFileProps(int32_t flags, const TLocations& locations, const wxArrayString& names,
                               const std::vector<int32_t>& categories)
{
    return Submit(new CFTReqSetFileProps(m_fileManager.get(), flags, locations, names, categories), Joins());
}

int32_t CManager::Convert(const TLocations& locations)
{
    FreshError();
    return Submit(new CFTReqConvert(m_fileManager.get(), locations), Joins());
}

int32_t CManager::Erase(int32_t partition)
{
    if (m_state != kIdle)
        return kNotReady;
    return Submit(new CFTReqErase(m_fileManager.get(), partition), false);
}

int32_t CManager::Format(int32_t partition)
{
    if (m_state != kIdle)
        return kNotReady;
    return Submit(new CFTReqFormat(m_fileManager.get(), partition), false);
}

int32_t CManager::GetDependency(const TLocations& locations)
{
    FreshError();
    return Submit(new CFTReqGetDependency(m_fileManager.get(), locations), Joins());
}

int32_t CManager::SetDependency(const SFileLocation& location, const Kivo::FileManager::TDepSpecs& dependencies)
{
    FreshError();
    return Submit(new CFTReqSetDependency(m_fileManager.get(), location, dependencies), Joins());
}

int32_t CManager::GetPartitionState(int32_t partition)
{
    if (m_state != kIdle)
        return kNotReady;
    return Submit(new CFTReqPartitionState(m_fileManager.get(), partition), false);
}

wxString CManager::GetResultText(int32_t code)
{
    return m_fileManager ? m_fileManager->GetResultText(code) : wxString("Not connected");
}

int32_t CManager::SetFocus(const SFileLocation& location)
{
    FreshError();
    if (m_state != kIdle) {
        m_lastError = Kivo::FileStream::kTextInstrumentNotReady;
        return kNotReady;
    }
    return Submit(new CFTReqSetFocus(m_fileManager.get(), location), false);
}

int32_t CManager::GetFocus(int32_t partition)
{
    FreshError();
    if (m_state != kIdle) {
        m_lastError = Kivo::FileStream::kTextInstrumentNotReady;
        return kNotReady;
    }
    return Submit(new CFTReqGetFocus(m_fileManager.get(), partition), false);
}

int32_t CManager::GetPartitionCount()
{
    return m_fileManager ? m_fileManager->GetPartitionCount() : 0;
}

wxString CManager::GetSubFolderName(int32_t mode, int32_t partition, int32_t bank)
{
    return m_fileManager ? m_fileManager->GetSubFolderName(mode, partition, bank) : wxString();
}

// Requires a file manager. A reference leaves no room for a fallback such as the 0 of
// GetPartitionCount(), so callers must make sure that a connection exists, and must not keep the
// reference beyond it.
Kivo::FileManager::CPartition& CManager::GetPartition(int32_t partition)
{
    return m_fileManager->GetPartition(partition);
}

const Kivo::FileManager::CPartition& CManager::GetPartitionConst(int32_t partition)
{
    return m_fileManager->GetPartitionConst(partition);
}

int32_t CManager::RefreshPartitionStates()
{
    if (m_state != kIdle)
        return kNotReady;
    return Submit(new CFTReqPartStates(m_fileManager.get()), false);
}

// Does more than RefreshPartitionStates(): it switches the invalidate messages on before asking
// for the states, so that a change made after the answer is still reported. With the UI protocol
// in use, both steps are enclosed by a begin and an end.
int32_t CManager::FollowPartitions()
{
    if (m_state != kIdle)
        return kNotReady;
    if (!IsAvailable())
        return kNotConnected;
    auto queue = std::make_unique<CQueue>();
    if (m_protocolMask & kProtocolUI)
        queue->Push(std::make_unique<CUIReqBegin>(m_uiManager.get()));
    queue->Push(std::make_unique<CFTReqInvalidateEnable>(m_fileManager.get(), true));
    queue->Push(std::make_unique<CFTReqPartStates>(m_fileManager.get()));
    if (m_protocolMask & kProtocolUI)
        queue->Push(std::make_unique<CUIReqEnd>(m_uiManager.get()));
    // Set before the queue starts, so that whatever is called from StartQueue() already finds the
    // manager busy.
    m_state = kRunning;
    StartQueue(std::move(queue), false);
    return 0;
}

bool CManager::HasProgress(int32_t command)
{
    return m_fileManager && m_fileManager->HasProgress(command);
}

bool CManager::IsUpdating()
{
    return m_fileManager && m_fileManager->IsUpdating();
}

bool CManager::BeginUpdate()
{
    return m_fileManager && m_fileManager->BeginUpdate();
}

bool CManager::EndUpdate()
{
    // The roll-back: the file manager's CancelUpdate drops the batch. Outside a batch that
    // call would stop a running queue instead, so nothing happens then.
    if (!IsUpdating())
        return false;
    return m_fileManager->CancelUpdate();
}

// The counterpart of EndUpdate(): the batch is posted, not dropped. Only m_state decides about
// joining here, since Joins() would be true for the open batch itself even when no queue is
// running.
bool CManager::CancelUpdate()
{
    // A queue step keeps the batch and starts it; joining keeps a running queue alive.
    return Submit(new CFTQueuePost(m_fileManager.get()), m_state != kIdle) == 0;
}

bool CManager::CheckFileExtensions(int32_t partition, const CLocalFileCollection& files, wxString& text)
{
    return m_fileManager && m_fileManager->CheckFileExtensions(partition, files, text);
}

// Keeps the program's own working folders, and everything below them, from being remembered as the
// place for uploads. An empty or vanished folder is refused first, so the path comparisons only
// see existing ones.
bool CManager::IsRefusedUploadFolder(const wxString& folder) const
{
    if (folder.empty() || !Kivo::FileSystem::FolderExists(folder))
        return true;
    return IsInside(folder, Kivo::FileSystem::GetTempFolder()) ||
           IsInside(folder, Kivo::FileSystem::GetUserDataFolder()) ||
           IsInside(folder, Kivo::FileSystem::GetUserLocalDataFolder());
}

void CManager::SetUploadFolder(const wxString& folder)
{
    // A refusal is silent and leaves the previous folder in place, both here and in the file
    // manager.
    if (IsRefusedUploadFolder(folder))
        return;
    m_uploadFolder = folder;
    if (m_fileManager)
        m_fileManager->SetUploadFolder(folder);
}

int32_t CManager::Upload(const TLocations& locations, int32_t folderMode, const wxString& given)
{
    FreshError();
    const bool append = Joins();
    if (locations.empty()) {
        m_lastError = "Internal Error: Nothing to upload.";
        return kBadArgument;
    }
    wxString folder = given;
    if (folder.empty()) {
        Kivo::SFolderRequest request;
        request.m_message = "Please select the folder where the uploaded files will be placed.";
        request.m_folder = m_uploadFolder;
        // The dialog opens at the remembered folder. When the user cancels, nothing has been
        // submitted and m_lastError still holds the neutral text.
        if (!Kivo::GetUserPrompt().ChooseFolder(request, folder))
            return kCancelled;
    }
    // While a feature is active, its transfers leave the remembered folder alone. The folder
    // chosen above is used for this upload even if SetUploadFolder() refuses to remember it.
    if (!m_featureHandler->IsAnyActive())
        SetUploadFolder(folder);
    return Submit(new CFTReqUpload(m_fileManager.get(), locations, folder, folderMode), append);
}

// The common start of Download() and DownloadBank(). The caller gets the Joins() answer through
// append, and the status line is left alone when joining, because it belongs to the work already
// under way. A nonzero result means the caller must stop.
int32_t CManager::PrepareDownload(const CLocalFileCollection& files, const SFileLocation& location,
                                  const wxString& status, bool& append)
{
    FreshError();
    append = Joins();
    if (!append)
        m_callback->OnStatusText(status, kStatusLine, 0);
    if (!m_fileManager)
        return kNotConnected;
    if (const int32_t code = m_fileManager->CheckFileTypes(files, location, m_lastError))
        return code;
    if (!m_featureHandler->IsAnyActive())
        SetUploadFolder(files.GetCommonParent());
    return 0;
}

// Modes 2 and 3 first compare the files with the partition and send only what the comparison
// selects; any other mode sends the files as given.
int32_t CManager::Download(const Kivo::FileManager::SDownloadDestination& destination,
                           const CLocalFileCollection& files, int32_t mode)
{
    bool append = false;
    if (const int32_t code = PrepareDownload(files, destination.m_location, "Preparing download..", append))
        return code;
    CLocalFileCollection toSend = files;
    if (mode == 2 || mode == 3) {
        // The comparison adds the files to send: start from none.
        toSend.Clear();
        CLocalFileCollection differing;
        Kivo::FileManager::Util::SCmpRes result;
        const int32_t code = m_fileManager->CmpFiles(destination.m_location.m_partition, files, toSend, differing,
                                                     mode, result);
        // Mode 3 tells the user when files drop out. If 3 of 5 remain, the box offers OK and
        // Cancel; if none remain, there is nothing to choose and only OK is shown. A single file
        // the comparison has already asked about gets no second box.
        if (mode == 3 && toSend.Size() < files.Size() && !(files.Size() == 1 && result.m_prompted)) {
            const long buttons = toSend.Size() > 0 ? wxOK | wxCANCEL : wxOK;
            if (Kivo::GetUserPrompt().MessageBox(result.m_text, "Download", buttons | wxICON_INFORMATION) != wxOK)
                return kCancelled;
        }
        // Looked at after the box, so the user sees the text of the comparison even when it ended
        // with a code.
        if (code != 0)
            return code;
        // The selection has been made, so the step goes out as mode 1 and not as another comparing
        // mode.
        mode = 1;
    }
    return Submit(new CFTReqDownload(m_fileManager.get(), destination, toSend, mode), append);
}

int32_t CManager::DownloadBank(const CLocalFileCollection& files, int32_t partition, int32_t bank)
{
    bool append = false;
    if (const int32_t code = PrepareDownload(files, SFileLocation(partition, bank, -1), "Preparing bank download...",
                                             append))
        return code;
    // A bank download cannot be appended. The test comes after PrepareDownload() because that call
    // works out append, so wrong file types are reported ahead of a busy manager.
    if (append) {
        m_lastError = Kivo::FileStream::kTextInstrumentNotReady;
        return kNotReady;
    }
    return Submit(new CFTReqDownloadBank(m_fileManager.get(), files, partition, bank), false);
}

// Returns 1 when the file is not for the bundle feature and the normal download should go on, and
// 0 when it has been dealt with, which includes telling the user that a download is running.
int32_t CManager::TryBundle(const Kivo::FileManager::CLocalFileRef& file,
                            const Kivo::FileManager::SDownloadDestination& destination)
{
    int32_t partition = -1;
    if (!m_featureHandler->IsEnabled(kFeatureBundle) || !file.Get() ||
        !m_fileManager->FindBundlePartition(file.Get()->GetExt(), partition))
        return 1;
    // The extension decides the partition, not the place the user chose, so the progress display
    // is moved to the new target when the two differ.
    if (partition != destination.m_location.m_partition)
        m_progress->OnTargetPartition(partition, -1);
    SFileLocation to = destination.m_location;
    to.m_partition = partition;
    const Kivo::Product::SPartition* model = Kivo::Product::GetCurrentProduct()->GetPartitionAt(uint32_t(partition));
    if (!m_fileManager->GetPartitionFlagByte(partition, Kivo::FileManager::SPartitionInfo::kByteDependency) ||
        !model || !model->HasBundle())
        return 1;
    m_pendingLocalFiles.Clear();
    if (m_state == kRunning)
        Kivo::GetUserPrompt().MessageBox(kBundleBusy, "Bundle Download", wxOK | wxCENTRE);
    else
        m_featureHandler->BundleDownload(file, to, m_pendingLocalFiles);
    return 0;
}

// True means the file was a backup and the download must stop there, also when the restore could
// not start because a queue is running. The extension is compared without regard to case.
bool CManager::TryRestore(const Kivo::FileManager::CLocalFileRef& file)
{
    if (!m_featureHandler->IsEnabled(kFeatureBackup) || !file.Get() ||
        !file.Get()->GetExt().IsSameAs(Kivo::Product::GetCurrentProduct()->GetBackupExtension(), false))
        return false;
    if (m_state == kRunning)
        Kivo::GetUserPrompt().MessageBox(kRestoreBusy, "Bundle Download", wxOK | wxCENTRE);
    else
        m_featureHandler->StartRestore(file.Get()->GetFullPath());
    return true;
}

int32_t CManager::DownloadFiles(const SFileLocation& location, const CLocalFileCollection& files, int32_t mode)
{
    FreshError();
    if (!m_fileManager)
        return kNotConnected;
    Kivo::FileManager::SDownloadDestination destination = m_fileManager->GetDownloadLocation(location);
    destination.m_otherBank = 0;
    // Bundles and backups are recognised only when they come alone. Either one ends the call with
    // 0, since the feature then does the work.
    if (files.Size() == 1 && (TryBundle(*files.Begin(), destination) == 0 || TryRestore(*files.Begin())))
        return 0;
    const bool toBankFeature = m_featureHandler->IsEnabled(kFeatureBank) && files.IsFromFolder();
    // The conditional yields a temporary collection in both cases, and binding it to the const
    // reference keeps it alive to the end of the method.
    const CLocalFileCollection& checked =
        toBankFeature ? WithoutConvertible(files, destination.m_location.m_partition) : files;
    if (!m_fileManager->CheckFileExtensions(destination.m_location.m_partition, checked, m_lastError)) {
        // A given slot is a deliberate target, so a file that does not fit there is an error. Only
        // without a slot may another partition be looked for.
        if (destination.m_location.m_location != -1)
            return kWrongType;
        const int32_t count = m_fileManager->GetPartitionCount();
        int32_t found = -1;
        wxString ignored;
        // The first partition that accepts the files wins. With target 1 refused, 0 flagged and 2
        // accepting, found becomes 2. The texts of these trials go to ignored, so m_lastError
        // keeps the reason of the partition first asked for.
        for (int32_t p = 0; p < count && found < 0; ++p) {
            if (p == destination.m_location.m_partition || m_fileManager->GetPartitionFlagByte(p, kByteWireFlag1))
                continue;
            if (m_fileManager->CheckFileExtensions(p, files, ignored))
                found = p;
        }
        if (found < 0)
            return kWrongType;
        // Bank and slot belonged to the refused partition and are reset to -1 together with the
        // change.
        destination.m_location = SFileLocation(found, -1, -1);
        m_progress->OnTargetPartition(found, -1);
    }
    CLocalFileCollection copy = files;
    if (toBankFeature) {
        int32_t bank = -1;
        CLocalFileCollection bankFiles;
        // Only the answer 1 continues here, with the bank and the files the feature worked out.
        // Any other answer ends the call with 0 and nothing is submitted from this method.
        if (m_featureHandler->BankStart(files, destination.m_location, bank, bankFiles) != 1)
            return 0;
        destination.m_location.m_bank = bank;
        copy = bankFiles;
    }
    copy.Sort(0);
    return Download(destination, copy, mode);
}

}  // namespace Kivo::ProtocolManager
