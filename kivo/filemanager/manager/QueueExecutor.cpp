/*
 * Runs a queue of commands against the transfer client, one step at a time. Execute pops an entry
 * into m_current, StartStep sends its request, and the request state records which reply is
 * awaited. The matching handler updates the models and ends in Continue, which on success runs
 * PostStep and Execute again and otherwise RunEnd. RunEnd drops a completed run or has Recover
 * build a short queue that re-reads and closes partitions. Continue may replace or free the
 * current step, so a handler must not touch its entry afterwards.
 */
#include "kivo/filemanager/manager/QueueExecutor.h"

#include <algorithm>
#include <vector>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/Codes.h"
#include "kivo/filemanager/NameRules.h"
#include "kivo/filemanager/manager/FreeLocationSearch.h"

namespace Kivo::FileManager {

namespace {

using namespace Kivo::FileManager::Queue;

constexpr int32_t kQueueCommand = 12;
constexpr uint32_t kLargeFile = 131072;
constexpr int64_t kProgressIntervalMillis = 1000;
const wxString kNoDetails = "No detailed error message available (CFileManager).";

// The cast is unchecked. The caller must know the type from m_type or from the request state that
// was set when this entry was started.
template <typename T>
T& As(CEntry& entry)
{
    return static_cast<T&>(entry);
}

}  // namespace

void CQueueExecutor::Execute()
{
    CQueue* queue = m_state.m_queue.get();
    if (!queue)
        return;
    // A stop takes effect between steps: a request already sent is answered first. The current
    // step is cleared because RunEnd would take it for a failed one.
    if (m_state.m_stopRequested) {
        m_state.m_stopRequested = false;
        m_state.m_current.reset();
        RunEnd();
        return;
    }
    if (m_state.m_updating)
        return;
    ICallback* listener = m_state.m_listener;
    bool cancel = false;
    // A non-zero answer from the listener cancels the run, except in a recovery, which has to go
    // on so that open partitions are read and closed.
    if (queue->IsStarted() && !m_state.m_progress->HasBlocks() && listener) {
        const SQueueProgress progress = m_state.m_progress->QueueProgress(queue->GetLastPartition());
        cancel = listener->OnProgress(queue->GetLastPartition(), kQueueCommand, progress) != 0 && !queue->IsRecovery();
    }
    // The finished step is released before the cancel branch, so RunEnd does not mistake it for
    // the step that failed.
    m_state.m_current.reset();
    if (cancel) {
        m_state.m_errorText = "Operation was cancelled by user";
        m_state.StateText(kStateStepFailed, "Cancelled");
        RunEnd();
        return;
    }
    if (queue->IsEmpty()) {
        // RunEnd recognises a completed run by an empty queue together with the idle state, so
        // this has to be set before it is called. The ready text follows RunEnd, when m_queue is
        // already null.
        m_state.m_requestState = kStateIdle;
        if (queue->IsStarted() && listener)
            listener->OnProgress(queue->GetLastPartition(), kQueueCommand, CProgress::FinalProgress());
        RunEnd();
        m_state.StateText(kStateReady, "Ready");
        return;
    }
    if (!queue->IsStarted())
        m_state.StateText(queue->HasDownloads() ? kStateBusyDownloads : kStateBusy, "Busy");
    m_state.m_current = queue->Pop();
    StartStep();
}

void CQueueExecutor::StartStep()
{
    CEntry& entry = *m_state.m_current;
    // Each helper returns true when it has dealt with the type, even if starting the step failed;
    // such a failure has been reported by then.
    if (StartPartitionStep(entry) || StartFileStep(entry))
        return;
    // No command queues any other type.
    m_state.m_requestState = kStateIdle;
    const wxString text = wxString::Format("Unable to execute %s: %s", GetCommandName(entry.m_type),
                                           GetResultText(ICommand::kGenericError));
    m_self.OnError(text, text);
}

bool CQueueExecutor::StartPartitionStep(CEntry& entry)
{
    IFileTransferClient& client = *m_state.m_client;
    const int32_t p = entry.m_location.m_partition;
    CPartition& partition = m_state.m_partitions.Get(p);
    switch (entry.m_type) {
    case kBegin:
        m_state.m_requestState = kStateWaitBegin;
        // Begins nest, and only the outermost is sent. For Begin, Begin, End, End the count goes
        // 0, 1, 2, 1, 0: the first Begin and the last End reach the client, the inner pair is
        // answered here as successful. The wait state is set beforehand because OnBeginSent
        // ignores an answer nobody waits for.
        if (partition.GetBeginCount() == 0)
            Sent(client.Begin(uint32_t(p)), kStateWaitBegin, "Begin");
        else
            m_self.OnBeginSent(0, uint32_t(p), "");
        return true;
    case kEnd:
        m_state.m_requestState = kStateWaitEnd;
        // Only the End that closes the last open Begin is sent. With any other count the answer is
        // produced locally.
        if (partition.GetBeginCount() == 1)
            Sent(client.End(uint32_t(p)), kStateWaitEnd, "End");
        else
            m_self.OnEndSent(0, uint32_t(p), "");
        return true;
    case kPartState:
        // The state alone is enough while the model's file list is current. A stale list widens
        // the step to the full query, which also changes the wait state that OnPartitionState
        // checks.
        if (!partition.IsFileListStale()) {
            Sent(client.QueryPartitionState(uint32_t(p)), kStateWaitPartitionState, "PartStateOnly");
            return true;
        }
        [[fallthrough]];
    case kPartStateAndFileList:
        Sent(client.QueryPartitionStateAndFileList(uint32_t(p)), kStateWaitStateAndList, "PartStateAndFileList");
        return true;
    case kInvalidateEnable:
        Sent(client.InvalidateEnable(uint32_t(p), As<CInvalidateEnable>(entry).m_on), kStateWaitInvalidateEnable,
             "InvalidateEnable");
        return true;
    case kGetFocus:
        Sent(client.GetFocus(uint32_t(p)), kStateWaitGetFocus, "GetFocus");
        return true;
    case kErase:
        Sent(client.EraseBlocks(uint32_t(p), uint32_t(As<CErase>(entry).m_blocks)), kStateWaitErase, "Erase");
        return true;
    case kFormat:
        Sent(client.EraseAll(uint32_t(p)), kStateWaitFormat, "Format");
        return true;
    default:
        return false;
    }
}

bool CQueueExecutor::StartFileStep(CEntry& entry)
{
    IFileTransferClient& client = *m_state.m_client;
    const SFileLocation& at = entry.m_location;
    switch (entry.m_type) {
    case kDelete:
        // When the check fails it has already reported the error, so the step still counts as
        // handled and nothing is sent.
        if (IsReplacementReadable(As<CDelete>(entry)))
            Sent(client.Delete(at), kStateWaitDelete, "Delete");
        return true;
    case kConvert: Sent(client.Convert(at), kStateWaitConvert, "Convert"); return true;
    case kSwap: Sent(client.Swap(at, As<CSwap>(entry).m_second), kStateWaitSwap, "Swap"); return true;
    case kMove: Sent(client.Move(at, As<CMove>(entry).m_second), kStateWaitMove, "Move"); return true;
    case kCopy: Sent(client.Copy(at, As<CCopy>(entry).m_second), kStateWaitCopy, "Copy"); return true;
    case kRename: Sent(client.Rename(at, As<CRename>(entry).m_name), kStateWaitRename, "Rename"); return true;
    case kSetCategory:
        Sent(client.SetCategory(at, As<CSetCategory>(entry).m_category), kStateWaitSetCategory, "SetCategory");
        return true;
    case kGetDependency: Sent(client.GetDependency(at), kStateWaitGetDependency, "GetDependency"); return true;
    case kSetDependency:
        Sent(client.SetDependency(at, As<CSetDependency>(entry).m_dependencies), kStateWaitSetDependency,
             "SetDependency");
        return true;
    case kSetFocus: Sent(client.SetFocus(at), kStateWaitSetFocus, "SetFocus"); return true;
    case kUploadStream: {
        auto& upload = As<CUploadStream>(entry);
        // The record belongs to the step, so the client can fill it after this function has
        // returned.
        upload.m_record = std::make_unique<CFile>(at);
        Sent(client.Upload(at, *upload.m_record, *upload.GetOutput()), kStateWaitUpload, "Upload");
        return true;
    }
    case kFileInfo: Sent(client.GetFileInfo(at), kStateWaitFileInfo, "GetFileInfo"); return true;
    case kDownload: StartDownload(As<CDownload>(entry)); return true;
    case kUploadTempFile: StartUploadFile(As<CUploadTempFile>(entry)); return true;
    default: return false;
    }
}

// Keeps a delete from removing the old file when its replacement cannot be read. The replacement
// is the one named by the step or, failing that, the file of a queued download to the same
// location. A delete with neither is a plain one and goes ahead.
bool CQueueExecutor::IsReplacementReadable(const CDelete& step)
{
    const SFileLocation& location = step.m_location;
    CLocalFile* local = step.m_replacement.Get();
    for (size_t i = 0; m_state.m_queue && i < m_state.m_queue->GetCount() && !local; ++i) {
        CEntry* entry = m_state.m_queue->At(i);
        if (entry->m_type == kDownload && entry->m_location == location)
            local = As<CDownload>(*entry).m_file.Get();
    }
    if (!local)
        return true;
    // Read it whole again: the file may have changed since the download was planned.
    local->Close();
    int32_t error = 0;
    const bool readable = local->GetStream(&error, false) != nullptr && error == 0;
    // The handle is given back after the check; the download opens the file again when its own
    // turn comes.
    local->ReleaseFileHandle();
    if (readable)
        return true;
    // Nothing was sent, but the failure is treated like that of a sent Delete. The state must not
    // stay idle, since RunEnd reads idle with an empty queue as success.
    m_state.m_requestState = kStateWaitDelete;
    const wxString text = local->GetOpenErrorMessage();
    m_self.OnError(text, text);
    return false;
}

void CQueueExecutor::StartDownload(CDownload& download)
{
    CLocalFile* local = download.m_file.Get();
    int32_t error = 0;
    Kivo::FileStream::CVaskFileInputStreamBase* stream = local ? local->GetStream(&error) : nullptr;
    // A stream without metadata is a failure too, because the record sent to the client is built
    // from it.
    if (!stream || !stream->GetMetaData()) {
        m_state.m_requestState = kStateWaitDownload;
        const wxString path = local ? local->GetFullPath() : wxString();
        const wxString reason = local ? local->GetErrorText() : wxString("No file");
        m_self.OnError("Download failed: Unable to open " + path + " (" + reason + ")",
                       "Unable to open " + path + ": " + reason);
        return;
    }
    const SPartitionInfo& info = m_state.m_partitions.Get(download.m_location.m_partition).GetDescriptor();
    // A copy, so changing location and name leaves the local file's metadata as it was. It is kept
    // in a member because the transfer goes on after this function returns.
    m_downloadRecord = CFile(*stream->GetMetaData());
    m_downloadRecord.SetFileLocation(download.m_location);
    wxString name = m_downloadRecord.GetName();
    // The suffix is stripped before characters are replaced, so StripHashSuffix sees the name as
    // the metadata holds it. A partition may ask for either adjustment, both or none.
    if (info.HasDuplicateNames())
        name = Util::StripHashSuffix(name);
    if (info.HasValidNameCharset())
        name = Util::MakeValidFileName(name);
    m_downloadRecord.SetName(name);
    Sent(m_state.m_client->Download(m_downloadRecord, *stream), kStateWaitDownload, "Download");
}

// On 0 the run waits for the reply. Any other result means no reply will come, so the error is
// raised here, with the wait state already set as if the step had been sent and failed.
void CQueueExecutor::Sent(uint32_t result, int32_t waitState, const char* name)
{
    m_state.m_requestState = waitState;
    if (result == 0)
        return;
    const wxString text =
        wxString::Format("Unable to execute %s: %s", name, IFileTransferClient::GetStatusText(result));
    m_self.OnError(text, text);
}

void CQueueExecutor::OnBeginSent(int32_t status, const wxString& text)
{
    // A reply that does not match the awaited state is dropped, so a late or stray one cannot
    // advance the run.
    if (!IsWaiting(kStateWaitBegin))
        return;
    CPartition& partition = m_state.m_partitions.Get(CurrentPartition());
    if (status == 0)
        partition.SetBeginCount(partition.GetBeginCount() + 1);
    else
        m_state.m_requestState = kStateBeginEndFailed;
    // Bank and location -1 mark a result that concerns the whole partition.
    Complete(0, status, SFileLocation(CurrentPartition(), -1, -1), text);
}

void CQueueExecutor::OnEndSent(int32_t status, const wxString& text)
{
    if (!IsWaiting(kStateWaitEnd))
        return;
    CPartition& partition = m_state.m_partitions.Get(CurrentPartition());
    // The client closes the partition on any answer to End, refused or not.
    if (partition.GetBeginCount() > 0)
        partition.SetBeginCount(partition.GetBeginCount() - 1);
    if (status != 0)
        m_state.m_requestState = kStateBeginEndFailed;
    Complete(1, status, SFileLocation(CurrentPartition(), -1, -1), text);
}

void CQueueExecutor::OnStarted(int32_t command, const wxString& text)
{
    if (m_state.m_current && m_state.m_listener)
        m_state.m_listener->OnStarted(CurrentPartition(), command, text);
}

// Serves the commands whose reply needs no extra handling. The caller names the state the reply
// belongs to; a null location stands for the whole partition.
void CQueueExecutor::OnCompleted(int32_t waitState, int32_t command, int32_t status, const SFileLocation* location,
                                 const wxString& text)
{
    if (!IsWaiting(waitState))
        return;
    Complete(command, status, location ? *location : SFileLocation(CurrentPartition(), -1, -1), text);
}

void CQueueExecutor::OnSwapCompleted(int32_t status, const wxString& text)
{
    if (!IsWaiting(kStateWaitSwap))
        return;
    // The result carries the second location of the swap, not the one the step started from.
    Complete(6, status, As<CSwap>(*m_state.m_current).m_second, text);
}

void CQueueExecutor::Complete(int32_t command, int32_t status, const SFileLocation& location, const wxString& text,
                              const wxString& details)
{
    SCommandResult result;
    result.m_command = command;
    result.m_kind = GetCompletionKind(status);
    result.m_location = location;
    result.m_text = FormatCompletionText(command, result.m_kind, text);
    result.m_details = details;
    // The listener hears of this step before Continue, which may start the next one at once and
    // cause further callbacks.
    if (m_state.m_listener)
        m_state.m_listener->OnCompleted(result);
    Continue(result.m_kind, result.m_text);
}

void CQueueExecutor::Continue(int32_t kind, const wxString& text)
{
    if (kind == kKindSucceeded) {
        // Has to precede Execute, which releases the current step. PostStep still reads that step
        // and may put follow-up steps at the front of the queue.
        PostStep();
        Execute();
        return;
    }
    // A cancelled step ends the run without an error text. A failing recovery step does not
    // overwrite m_errorText, so RunEnd can still quote the earlier error.
    if (kind != kKindCancelled && (!m_state.m_queue || !m_state.m_queue->IsRecovery())) {
        m_state.m_errorText = text;
        m_state.StateText(kStateStepFailed, text);
    }
    RunEnd();
}

void CQueueExecutor::OnPartitionState(int32_t status, const SPartitionInfo& info, const CFileMap* files,
                                      const wxString& text)
{
    // Whether a file list came with the reply decides which of the two queries it answers.
    if (!IsWaiting(files ? kStateWaitStateAndList : kStateWaitPartitionState))
        return;
    const int32_t p = CurrentPartition();
    CPartition& partition = m_state.m_partitions.Get(p);
    const int32_t kind = GetCompletionKind(status);
    partition.SetValid(kind == kKindSucceeded);
    // A failed reply carries an empty record: the model keeps what it had.
    if (kind == kKindSucceeded) {
        partition.SetDescriptor(info);
        if (files) {
            partition.SetFiles(*files);
            partition.ClearFileListStale();
        }
        // Set for a state-only reply as well: that query is sent only while the file list is not
        // stale, so list and descriptor are both up to date.
        partition.SetSynchronised(true);
    }
    if (m_state.m_listener)
        m_state.m_listener->OnPartitionState(p, kind, partition.GetDescriptor(), partition.GetFileMap(), text, 0);
    Continue(kind, text.empty() ? GetCompletionKindText(kind) : text);
}

void CQueueExecutor::OnFileInfo(int32_t status, const CFile& file, const wxString& text)
{
    if (!IsWaiting(kStateWaitFileInfo))
        return;
    auto& entry = As<CFileInfo>(*m_state.m_current);
    entry.m_file = file;
    // Status 5 marks the record as unusable. If the run continues, PostStep then removes the
    // model's file at this location and adds none.
    entry.m_valid = status != 5 ? 1 : 0;
    const int32_t kind = GetCompletionKind(status);
    Continue(kind, text.empty() ? GetCompletionKindText(kind) : text);
}

void CQueueExecutor::OnGetDependency(int32_t status, const SFileLocation& location, const TDepList& dependencies,
                                     const wxString& text)
{
    if (!IsWaiting(kStateWaitGetDependency))
        return;
    auto& entry = As<CGetDependency>(*m_state.m_current);
    entry.m_dependencies = dependencies;
    // Every failure is stored as 2. The model is updated in that case too, under the location
    // asked for, while the listener gets the location from the reply.
    entry.m_replyStatus = status != 0 ? 2 : 0;
    m_state.m_partitions.Get(CurrentPartition())
        .SetFileDependencies(entry.m_location, entry.m_replyStatus, entry.m_dependencies);
    Complete(13, status, location, text);
}

void CQueueExecutor::OnInvalidateEnable(bool failed)
{
    if (!IsWaiting(kStateWaitInvalidateEnable))
        return;
    if (failed) {
        const wxString text = wxString::Format("Unable to send InvalidateEnable: %d", 1);
        m_self.OnError(text, text);
        return;
    }
    // This step reports no completion to the listener; a success moves straight on to the next
    // step.
    PostStep();
    Execute();
}

CDownload* CQueueExecutor::GetCurrentDownload() const
{
    CEntry* entry = m_state.m_current.get();
    return entry && entry->m_type == kDownload ? &As<CDownload>(*entry) : nullptr;
}

// Stricter than GetCurrentDownload: the download must also be awaiting its reply.
const CDownload* CQueueExecutor::GetWaitingDownload() const
{
    return IsWaiting(kStateWaitDownload) ? GetCurrentDownload() : nullptr;
}

CPartition::CFile* CQueueExecutor::GetDownloadFile() const
{
    const CDownload* download = GetCurrentDownload();
    CPartition::CFile* file = nullptr;
    if (!download || m_state.m_partitions.Get(download->m_location.m_partition)
                             .GetFileAtLocation(download->m_location, file) != 0)
        return nullptr;
    return file;
}

void CQueueExecutor::ReportFile(const CPartition::CFile& file)
{
    // The limit is strict: a file of exactly 131072 bytes is not reported one by one.
    if (uint32_t(file.GetSize()) > kLargeFile && m_state.m_listener)
        m_state.m_listener->OnFileUpdated(CurrentPartition(), file);
}

// Three flags work together: not synchronised makes a recovery read the partition, dirty makes the
// next ReportChanged report it, and the stale list turns the next state query into a full one.
void CQueueExecutor::MarkForRefresh(int32_t partition)
{
    CPartition& model = m_state.m_partitions.Get(partition);
    model.SetSynchronised(false);
    model.SetDirty(true);
    model.MarkFileListStale();
}

void CQueueExecutor::OnDownloadStarted()
{
    CDownload* download = GetCurrentDownload();
    if (!download)
        return;
    const wxString name = download->m_file ? download->m_file->GetName() : wxString();
    OnStarted(2, "Downloading " + name + "...");
    if (CPartition::CFile* file = GetDownloadFile()) {
        // The flag follows the file through its download: 2 when an erase runs just ahead of it, 3
        // here, and 4 in PostStep after success.
        file->SetTransferFlag(3);
        file->SetProgress(0);
        ReportFile(*file);
    }
}

int32_t CQueueExecutor::OnDownloadProgress(double percent, double rate)
{
    if (!GetCurrentDownload())
        return 0;
    const SQueueProgress progress = m_state.m_progress->StepProgress(m_state.m_current.get(), percent, rate);
    const int64_t now = Kivo::GetClock().MonotonicMillis();
    // The model is updated on the first call and then at most once a second: calls at 0, 400 and
    // 1000 ms write at 0 and 1000. A clock that reads earlier than the last write also lets the
    // update through. The listener's progress below is not held back.
    if (!m_downloadProgressWritten || now < m_lastDownloadProgress ||
        now - m_lastDownloadProgress >= kProgressIntervalMillis) {
        m_downloadProgressWritten = true;
        m_lastDownloadProgress = now;
        if (CPartition::CFile* file = GetDownloadFile()) {
            // Clamped before the conversion, since converting a negative double to an unsigned
            // type is undefined.
            file->SetProgress(uint32_t(std::clamp(percent, 0.0, 100.0)));
            ReportFile(*file);
        }
    }
    if (!m_state.m_listener)
        return 0;
    return m_state.m_listener->OnProgress(CurrentPartition(), 2, progress) != 0 ? 1 : 0;
}

// Follows the instrument when it stores the file somewhere other than requested. Example: 3 was
// requested, 5 assigned, and 5 holds the placeholder of a queued download. If 7 is the first free
// location, that placeholder and its download move to 7, and then the current file moves from 3 to
// 5.
void CQueueExecutor::OnDownloadCreated(const SFileLocation& requested, const SFileLocation& assigned)
{
    CDownload* download = GetCurrentDownload();
    if (!download || !IsWaiting(kStateWaitDownload) || requested == assigned)
        return;
    // The step takes over the new location, so that PostStep finds it equal to the assigned one
    // and asks for the file info there.
    download->m_location = assigned;
    const int32_t p = assigned.m_partition;
    CPartition& partition = m_state.m_partitions.Get(p);
    CPartition::CFile* there = nullptr;
    if (partition.GetFileAtLocation(assigned, there) != 0 || !there) {
        partition.MoveFile(requested, assigned);
        m_state.m_partitions.Report(p, m_state.m_listener);
        return;
    }
    // Only a later download's placeholder may make room, and only to a location that is free.
    CEntry* waiting = nullptr;
    for (size_t i = 0; there->GetTransferFlag() == 1 && m_state.m_queue && i < m_state.m_queue->GetCount(); ++i) {
        CEntry* entry = m_state.m_queue->At(i);
        if (entry->m_type == kDownload && entry->m_location == assigned) {
            waiting = entry;
            break;
        }
    }
    SFileLocation free;
    // The remaining queue counts as planned, so the location found is not the target of another
    // queued download or move. The current step has been popped and is not in it.
    const CFreeLocationSearch search(p, partition, m_state.m_queue.get(), nullptr, false);
    if (!waiting || !search.Find(-1, -1, free) || partition.MoveFile(assigned, free) != 0) {
        // The model can no longer be matched to the instrument here, so the partition is marked to
        // be read again instead of moving files.
        MarkForRefresh(p);
        return;
    }
    waiting->m_location = free;
    partition.MoveFile(requested, assigned);
    m_state.m_partitions.Report(p, m_state.m_listener);
}

void CQueueExecutor::OnDownloadCompleted(int32_t status, const SFileLocation& location, const wxString& text)
{
    CDownload* download = GetCurrentDownload();
    if (!download || !IsWaiting(kStateWaitDownload))
        return;
    // Recorded only on success; PostStep compares it with the step's location.
    if (status == 0)
        download->m_assigned = location;
    const wxString path = download->m_file ? download->m_file->GetFullPath() : wxString();
    Complete(2, status, location, text, path);
}

bool CQueueExecutor::IsErasing() const
{
    const CEntry* entry = m_state.m_current.get();
    return entry && (entry->m_type == kErase || entry->m_type == kFormat);
}

void CQueueExecutor::OnEraseStarted()
{
    if (!IsErasing())
        return;
    const bool format = m_state.m_current->m_type == kFormat;
    OnStarted(format ? 10 : 9, format ? "Formatting..." : "Cleaning...");
    // A download that follows directly is shown as being prepared while the erase runs. With
    // another step next, or an empty queue, no file is touched.
    const CEntry* next = m_state.m_queue ? m_state.m_queue->Front() : nullptr;
    if (!next || next->m_type != kDownload)
        return;
    CPartition& partition = m_state.m_partitions.Get(next->m_location.m_partition);
    CPartition::CFile* file = nullptr;
    if (partition.GetFileAtLocation(next->m_location, file) != 0 || !file)
        return;
    file->SetTransferFlag(2);
    file->SetProgress(0);
    // ReportFile is not used because it reports under the current step's partition, and the next
    // step may belong to another one.
    if (uint32_t(file->GetSize()) > kLargeFile && m_state.m_listener)
        m_state.m_listener->OnFileUpdated(next->m_location.m_partition, *file);
}

int32_t CQueueExecutor::OnEraseProgress(double percent, double rate)
{
    if (!IsErasing() || !m_state.m_listener)
        return 0;
    const SQueueProgress progress = m_state.m_progress->StepProgress(m_state.m_current.get(), percent, rate);
    return m_state.m_listener->OnProgress(CurrentPartition(), 9, progress) != 0 ? 1 : 0;
}

void CQueueExecutor::OnEraseCompleted(int32_t status, uint32_t erased, const wxString& text)
{
    const bool format = m_state.m_requestState == kStateWaitFormat;
    if (!IsWaiting(kStateWaitErase) && !IsWaiting(kStateWaitFormat))
        return;
    // The block count is used only when the erase succeeded; a failed one leaves the queued erases
    // unchanged.
    if (status == 0 && erased > 0)
        AccountErase(erased);
    Complete(format ? 10 : 9, status, SFileLocation(CurrentPartition(), -1, -1), text);
}

// Credits already erased blocks against later erases of the same partition. With 10 extra blocks
// and queued erases of 4 and 8, the first is removed, leaving 6, and the second shrinks to 2. What
// no queued erase absorbs is passed to ReleaseDeleted.
void CQueueExecutor::AccountErase(uint32_t extra)
{
    const int32_t p = CurrentPartition();
    CQueue& queue = *m_state.m_queue;
    for (size_t i = 0; i < queue.GetCount() && extra > 0;) {
        CEntry* entry = queue.At(i);
        if (entry->m_type != kErase || entry->m_location.m_partition != p) {
            ++i;
            continue;
        }
        auto& erase = As<CErase>(*entry);
        const uint32_t blocks = uint32_t(std::max(erase.m_blocks, 0));
        if (blocks <= extra) {
            extra -= blocks;
            // The index stays put, because the next entry has moved into this position.
            queue.Remove(entry);
            continue;
        }
        erase.m_blocks = int32_t(blocks - extra);
        m_state.m_progress->ReduceErase(p, extra);
        extra = 0;
    }
    if (extra > 0)
        m_state.m_partitions.Get(p).ReleaseDeleted(int32_t(extra));
}

void CQueueExecutor::PostStep()
{
    CEntry* entry = m_state.m_current.get();
    CQueue* queue = m_state.m_queue.get();
    if (!entry || !queue)
        return;
    CPartition& partition = m_state.m_partitions.Get(entry->m_location.m_partition);
    switch (entry->m_type) {
    case kDownload: {
        auto& download = As<CDownload>(*entry);
        // At the expected location one file query is enough, and it runs next because it goes to
        // the front. Otherwise the model's picture is in doubt and the whole list is marked stale.
        if (download.m_assigned == download.m_location)
            queue->PushFront(std::make_unique<CFileInfo>(download.m_location));
        else
            partition.MarkFileListStale();
        CPartition::CFile* file = nullptr;
        if (partition.GetFileAtLocation(download.m_location, file) == 0 && file) {
            file->SetTransferFlag(4);
            ReportFile(*file);
        }
        break;
    }
    case kConvert: queue->PushFront(std::make_unique<CFileInfo>(entry->m_location)); break;
    case kFormat:
    case kGetFocus: partition.MarkFileListStale(); break;
    case kSetDependency:
        partition.SetFileDependencies(entry->m_location, 0, As<CSetDependency>(*entry).m_dependencies);
        queue->PushFront(std::make_unique<CFileInfo>(entry->m_location));
        break;
    case kCopy: {
        std::unique_ptr<CEntry> info = std::make_unique<CFileInfo>(As<CCopy>(*entry).m_second);
        queue->InsertBeforeState(std::move(info));
        break;
    }
    case kFileInfo: {
        auto& info = As<CFileInfo>(*entry);
        // Removing first makes this a replacement. With an invalid record only the removal
        // remains, so the location ends up empty in the model.
        partition.DeleteFile(info.m_location);
        if (info.m_valid)
            partition.AddFile(info.m_file);
        partition.SetDirty(true);
        // A large file is reported at once; a smaller one waits until the dirty flag is picked up
        // by ReportChanged.
        if (uint32_t(info.m_file.GetSize()) > kLargeFile)
            m_state.m_partitions.Report(info.m_location.m_partition, m_state.m_listener);
        break;
    }
    default: break;
    }
}

void CQueueExecutor::RunEnd()
{
    CQueue* queue = m_state.m_queue.get();
    if (!queue)
        return;
    m_placed.clear();
    // A failed step is still current. After a failed Begin or End the partition's bracket
    // is in doubt: it is read again.
    const CEntry* failed = m_state.m_current.get();
    if (failed && (failed->m_type == kBegin || failed->m_type == kEnd))
        m_state.m_partitions.Get(failed->m_location.m_partition).SetSynchronised(false);
    // Only a run that went through has set the request state to 0; any other end is
    // recovered, also when its last step failed or was cancelled.
    if (queue->IsEmpty() && m_state.m_requestState == kStateIdle) {
        m_state.EndRun();
        return;
    }
    // Both values are read before EndRun destroys the queue they come from.
    const bool recovery = queue->IsRecovery();
    const int32_t attempt = queue->GetAttempt();
    m_state.EndRun();
    // A failed first recovery is followed by a second with attempt 2; when that fails as well, the
    // run ends here with a message instead of another try.
    if (recovery && attempt > 1) {
        wxString text = "Unable to handle error";
        if (m_state.m_errorText != kNoDetails)
            text += " (" + m_state.m_errorText + ")";
        text += ".\n\nPlease re-connect the USB-cable and try again.";
        m_state.StateText(kStateSyncFailed, text);
        return;
    }
    if (m_state.m_client->IsConnected())
        Recover(attempt + 1);
}

// Builds the recovery queue. On attempt 1 a valid partition gets its state and file list read,
// inside a new Begin and End if it is not open. On a later attempt nothing is read and only the
// partitions still open get an End.
void CQueueExecutor::Recover(int32_t attempt)
{
    CPartitionSet& partitions = m_state.m_partitions;
    std::vector<int32_t> open;
    std::vector<int32_t> rest;
    for (int32_t p = 0; p < int32_t(partitions.GetCount()); ++p) {
        const CPartition& partition = partitions.Get(p);
        // Open partitions go before the others, latest index first, because the client refuses
        // requests for a partition other than the one opened. With 1 and 4 open and 2 not
        // synchronised the order is 4, 1, 2.
        if (partition.GetBeginCount() > 0)
            open.insert(open.begin(), p);
        else if (!partition.IsSynchronised())
            rest.push_back(p);
    }
    open.insert(open.end(), rest.begin(), rest.end());
    auto queue = std::make_unique<CQueue>(m_state.m_progress.get());
    for (const int32_t p : open) {
        const CPartition& partition = partitions.Get(p);
        bool begun = false;
        if (attempt == 1 && partition.IsValid()) {
            begun = partition.GetBeginCount() == 0;
            if (begun)
                queue->Push(std::make_unique<CBegin>(p));
            queue->Push(std::make_unique<CPartStateAndFileList>(p));
        } else if (attempt == 1 && partition.GetBeginCount() > 0) {
            // An open partition without a valid model is not read, only closed, and the listener
            // is told that it could not be synchronised.
            const wxString text = wxString::Format(
                "Unable to synchronize %s partition. Please re-connect USB cable.", partition.GetName());
            m_state.StateText(kStateSyncFailed, text);
            m_state.m_errorText = text;
        }
        if (partition.GetBeginCount() > 0 || begun)
            queue->Push(std::make_unique<CEnd>(p));
    }
    // Set before Execute, which would otherwise let the listener cancel this run, and before a
    // step can fail and replace the stored error text.
    queue->SetRecovery(true);
    queue->SetAttempt(attempt);
    m_state.m_queue = std::move(queue);
    m_state.m_client->CancelRequest();
    // An empty queue is fine here: Execute then ends the run at once and reports the ready state.
    Execute();
}

}  // namespace Kivo::FileManager
