// The executor's uploads: into the caller's stream, into a temporary file that is renamed
// to the instrument's (made safe) name when complete, and the file-cache shortcut.
#include <limits>

#include <wx/filename.h>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/Codes.h"
#include "kivo/filemanager/LocalFileHeader.h"
#include "kivo/filemanager/NameRules.h"
#include "kivo/filemanager/manager/QueueExecutor.h"
#include "kivo/filemanager/manager/SafeFileName.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/ResultCode.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileManager {

namespace {

using namespace Kivo::FileManager::Queue;

// Stands for the rate in the cache copy's progress reports, which come at the fixed points 0, 50
// and 100 percent and measure no speed.
constexpr double kUnknownUploadRate = std::numeric_limits<double>::max();
constexpr int kUploadHeaderVersion = 1;

// What the catalogue needs of an instrument file to name its file type.
class CUploadedType final : public Kivo::Product::IInstrumentFile {
public:
    explicit CUploadedType(const Kivo::Protocol::FileTransfer::CFile& file) : m_file(file) {}
    Kivo::FileStream::CTag GetType() const override { return m_file.GetType(); }
    uint32_t GetVersion() const override { return uint32_t(m_file.GetVersion()); }
    int32_t GetStatus() const override { return m_file.GetStatus(); }
    // Ignored because the adapter only views a const file; naming the type needs the getters
    // alone.
    void SetStatus(int32_t) override {}

private:
    // A reference, not a copy: the adapter must not outlive the file. UploadExtension keeps to
    // this by using it as a temporary within one call.
    const Kivo::Protocol::FileTransfer::CFile& m_file;
};

// The file-type extension the current model gives the partition's file.
wxString UploadExtension(int32_t partition, const Kivo::Protocol::FileTransfer::CFile& file)
{
    const wxString extension = Util::ModelPartition(partition).GetFileExtension(CUploadedType(file));
    // An empty extension is returned as it is, so that PlaceUploadedFile can see there is none and
    // leave out the dot.
    return extension.empty() ? extension : MakeSafeFileName(extension);
}

// Seconds outside 1..2147483646 mean the instrument kept no time: stamp it now.
void StampUnsetTime(Kivo::Protocol::FileTransfer::CFile* record)
{
    constexpr int64_t kMaxSeconds = 2147483646;
    if (!record)
        return;
    const int64_t time = record->GetTime();
    // The record's time is in milliseconds. 999 is second 0 and gets stamped, 1000 is second 1 and
    // stays, 2147483647000 is one second past the limit and gets stamped. The new value is cut to
    // whole seconds: 1700000000123 becomes 1700000000000.
    if (time < 1000 || time / 1000 > kMaxSeconds)
        record->SetTime(Kivo::GetClock().WallMillis() / 1000 * 1000);
}

// The system's reason a temporary upload file could not be written or closed, else 0.
int GetWriteError(Kivo::Stream::IOutput* output)
{
    // A caller's stream of another type, or a null output, makes the cast null and so reports 0.
    const auto* file = dynamic_cast<const Kivo::FileStream::DUZOFileOutputStream*>(output);
    return file ? file->GetSystemError() : 0;
}

}  // namespace

CQueueExecutor::~CQueueExecutor()
{
    // Only a copy between its accepted start and its report needs undoing; at any other time the
    // cache has no call to this object pending.
    if (!m_cacheCopying || !m_state.m_cache)
        return;
    // The copy no longer writes the file after this; one it wrote already is nobody's.
    m_state.m_cache->WithdrawCopyListener(this);
    if (!m_cacheTarget.empty() && Kivo::FileSystem::FileExists(m_cacheTarget))
        Kivo::FileSystem::RemoveFile(m_cacheTarget);
}

void CQueueExecutor::OnUploadStarted()
{
    const CEntry* entry = m_state.m_current.get();
    // Used when the step has no record yet or is no upload, so the start message still reads as a
    // sentence.
    wxString name = "file";
    if (entry && (entry->m_type == kUploadStream || entry->m_type == kUploadTempFile)) {
        const auto& upload = static_cast<const CUploadBase&>(*entry);
        if (upload.m_record)
            name = upload.m_record->GetName();
    }
    OnStarted(kCmdUpload, "Uploading " + name + "...");
}

int32_t CQueueExecutor::OnUploadProgress(double percent, double rate)
{
    // Without a step there is no partition to report on, and without a listener nobody can cancel,
    // so the answer is to go on. Any nonzero answer of the listener is passed on as 1.
    if (!m_state.m_current || !m_state.m_listener)
        return 0;
    const SQueueProgress progress = m_state.m_progress->StepProgress(m_state.m_current.get(), percent, rate);
    return m_state.m_listener->OnProgress(CurrentPartition(), kCmdUpload, progress) != 0 ? 1 : 0;
}

void CQueueExecutor::StartUploadFile(CUploadTempFile& upload)
{
    if (StartCacheCopy(upload))
        return;
    // A step without a target gets an empty path, which the check below turns into an open error.
    const wxString path = upload.m_target ? upload.m_target->GetFullPath() : wxString();
    upload.m_record = std::make_unique<CFile>(upload.m_location);
    auto output = std::make_unique<Kivo::FileStream::DUZOFileOutputStream>(path, upload.m_record.get(),
                                                                          kUploadHeaderVersion);
    if (path.empty() || output->GetStatus() != Kivo::FileStream::kResultOk || !output->IsOk()) {
        // The reason has to be read before the stream is destroyed on the next line. No request
        // goes out on this path, so the waiting state that Sent would set is set by hand before
        // the error is reported.
        const wxString reason = Kivo::FileStream::GetResultText(output->GetStatus());
        output.reset();
        m_state.m_requestState = kStateWaitUpload;
        m_self.OnError("Upload failed: Unable to open file " + path, "Unable to open file " + path + ": " + reason);
        return;
    }
    // The step takes ownership before the request is made, because OnUploadCompleted finds the
    // stream through the step and closes it there.
    upload.m_output = std::move(output);
    Sent(m_state.m_client->Upload(upload.m_location, *upload.m_record, *upload.m_output), kStateWaitUpload, "Upload");
}

bool CQueueExecutor::StartCacheCopy(CUploadTempFile& upload)
{
    const SFileLocation at = upload.m_location;
    CPartition::CFile* file = nullptr;
    // One copy at a time: a copy whose step ended may still be running.
    if (m_cacheCopying || !upload.m_target || !m_state.UsesCache(at.m_partition) ||
        m_state.m_partitions.Get(at.m_partition).GetFileAtLocation(at, file) != 0 || !file)
        return false;
    // The CRC is part of the key, so a file of the same name with other contents does not match.
    // Name "Ramp" with extension "abc" gives "Ramp.abc" plus the CRC.
    const SCacheKey key{file->GetName() + "." + UploadExtension(at.m_partition, *file), int32_t(file->GetCRC())};
    bool found = false;
    if (m_state.m_cache->IsInCache(key, found) != 0 || !found)
        return false;
    OnStarted(kCmdUploadCached, "Found " + file->GetName() + " in cache...");
    m_self.OnUploadProgress(0, kUnknownUploadRate);
    m_cacheEntry = &upload;
    m_cacheLocation = at;
    // Copied because file points into the partition's model, which may change while the copy runs;
    // on success the copy becomes the step's record.
    m_cacheRecord = *file;
    m_cacheTarget = upload.m_target->GetFullPath();
    m_state.m_requestState = kStateCacheCopy;
    // Zero means the cache accepted the copy and will report to OnCacheCopyDone. The target and
    // the entry are set before this call so that they are in place for that report.
    if (m_state.m_cache->CopyFromCacheAsync(key, upload.m_target, this) == 0) {
        m_cacheCopying = true;
        return true;
    }
    // A refused copy falls back to the normal upload. The request state still says cache copy at
    // this point; StartUploadFile replaces it on both of its ways out.
    m_cacheEntry = nullptr;
    m_cacheTarget.clear();
    return false;
}

void CQueueExecutor::OnCacheCopyDone(bool success)
{
    // Cleared whether or not the step still exists, since the cache is done with us and a later
    // upload may use it again.
    m_cacheCopying = false;
    // The remembered entry is only compared here, not dereferenced, as its step may be gone by
    // now.
    if (!IsWaiting(kStateCacheCopy) || m_state.m_current.get() != m_cacheEntry) {
        // The step ended while the cache copied: what the copy wrote is nobody's.
        const CEntry* entry = m_state.m_current.get();
        const auto* running = entry && entry->m_type == kUploadTempFile ? static_cast<const CUploadTempFile*>(entry)
                                                                         : nullptr;
        // A later upload may have been given the same path. Removing the file then would destroy
        // what that step is writing, so it is left alone.
        const bool inUse = running && running->m_target && running->m_target->GetFullPath() == m_cacheTarget;
        if (!m_cacheTarget.empty() && !inUse && Kivo::FileSystem::FileExists(m_cacheTarget))
            Kivo::FileSystem::RemoveFile(m_cacheTarget);
        m_cacheTarget.clear();
        return;
    }
    auto& upload = static_cast<CUploadTempFile&>(*m_state.m_current);
    // The cancel question comes before the success check, so a copy that was cancelled and also
    // failed ends with status 2, not 1.
    if (m_self.OnUploadProgress(50, kUnknownUploadRate) != 0)
        return CompleteCacheCopy(2, "File cache copy cancelled!");
    if (!success)
        return CompleteCacheCopy(1, "File cache copy error!");
    // The copied file is given the bank and location of the instrument file this step asked for,
    // as the cache key holds only name and CRC.
    if (Util::SetLocalFileLocation(upload.m_target, m_cacheLocation.m_bank, m_cacheLocation.m_location, false) != 0)
        return CompleteCacheCopy(1, "File cache meta data update error!");
    upload.m_target->ReleaseFileHandle();
    if (m_self.OnUploadProgress(100, kUnknownUploadRate) != 0)
        return CompleteCacheCopy(2, "File cache copy cancelled!");
    // No transfer filled a record for this step, and PlaceUploadedFile refuses a step without one.
    upload.m_record = std::make_unique<CFile>(m_cacheRecord);
    CompleteCacheCopy(0, "File found in cache!");
}

void CQueueExecutor::CompleteCacheCopy(int32_t status, const wxString& text)
{
    // Cleared before the completion is passed on: that may start the next step, whose own cache
    // copy would set these fields again. The request state stays at cache copy, which
    // OnUploadCompleted accepts.
    m_cacheEntry = nullptr;
    m_cacheTarget.clear();
    m_self.OnUploadCompleted(status, m_cacheLocation, 0.0, text);
}

void CQueueExecutor::OnUploadCompleted(int32_t status, const SFileLocation& location, const wxString& text)
{
    // A cached file has no output stream to close and keeps the time from the model's record, so
    // both steps are skipped for it.
    const bool cached = IsWaiting(kStateCacheCopy);
    if (!cached && !IsWaiting(kStateWaitUpload))
        return;
    CEntry& entry = *m_state.m_current;
    if (entry.m_type != kUploadStream && entry.m_type != kUploadTempFile)
        return;
    auto& upload = static_cast<CUploadBase&>(entry);
    bool written = true;
    int writeError = 0;  // the temporary file's failed write or close
    if (!cached) {
        StampUnsetTime(upload.m_record.get());
        if (upload.GetOutput()) {
            // Taken before the close: a write that failed ended the transfer ("Unable to
            // write to stream").
            writeError = status != 0 ? GetWriteError(upload.GetOutput()) : 0;
            written = upload.GetOutput()->Close();
            // The transfer can succeed and the close still fail, for instance when the last
            // buffered data does not fit on the disk.
            if (status == 0 && !written)
                writeError = GetWriteError(upload.GetOutput());
        }
    }
    if (entry.m_type == kUploadStream) {
        Complete(kCmdUpload, status, location, text);
        return;
    }
    auto& file = static_cast<CUploadTempFile&>(entry);
    const Kivo::FileSystem::SWriteFailure failure{file.m_target ? file.m_target->GetFullPath() : wxString(),
                                                  writeError};
    // The stream has to be gone before the file it wrote is renamed.
    file.m_output.reset();
    wxString finalPath;
    wxString reply = failure.Explain(text);
    wxString placement;
    // The file is placed only after a good transfer and a good close. If placing fails with reason
    // "x", the status becomes 1 and the reply is the local file error text followed by ": x".
    // After a failed transfer the target stays with the step.
    if (status == 0 && (!written || !PlaceUploadedFile(file, finalPath, placement))) {
        status = 1;
        reply = GetResultText(ICommand::kLocalFileError);
        if (failure.HasFailed())
            reply = failure.Explain(reply);
        else if (!placement.empty())
            reply += ": " + placement;
    }
    Complete(kCmdUpload, status, location, reply, finalPath);
}

bool CQueueExecutor::PlaceUploadedFile(CUploadTempFile& upload, wxString& finalPath, wxString& error)
{
    if (!upload.m_record || !upload.m_target)
        return false;
    const int32_t p = upload.m_location.m_partition;
    const wxString temp = upload.m_target->GetFullPath();
    // The name is one path component: the file lands in the temporary file's folder.
    wxString name = MakeSafeFileName(upload.m_record->GetName());
    const wxString extension = UploadExtension(p, *upload.m_record);
    if (!extension.empty())
        name += "." + extension;
    // Temporary file "/tmp/q/a.tmp" and name "Ramp.abc" give "/tmp/q/Ramp.abc". A path without a
    // separator leaves just the name.
    const size_t separator = temp.find_last_of(wxFileName::GetPathSeparators());
    wxString path = (separator == wxString::npos ? wxString() : temp.substr(0, separator + 1)) + name;
    // An existing file is normally replaced, also when this run uploads the same location again. A
    // new unique path is taken if this run placed a file from another location there, or if the
    // partition allows duplicate names.
    if (path != temp && Kivo::FileSystem::FileExists(path)) {
        const auto placed = m_placed.find(path);
        const bool otherFile = placed != m_placed.end() && !(placed->second == upload.m_location);
        if (otherFile || m_state.m_partitions.Get(p).GetDescriptor().HasDuplicateNames())
            path = Util::MakeUniquePath(path);
    }
    // An open handle can block the rename on some platforms.
    upload.m_target->ReleaseFileHandle();
    // Flushed to the disk, renamed, and the folder flushed: a crash leaves the old file or the new.
    if (!Kivo::FileSystem::ReplaceWithFile(temp, path, &error))
        return false;
    // The file is the user's now: the step must not remove it when it goes.
    upload.m_target = CLocalFileRef();
    finalPath = path;
    // Stored under the path really used, after any change to make it unique, so the next upload
    // that arrives at this path sees whose file it is.
    m_placed[path] = upload.m_location;
    // The cache is told only after the rename, because the temporary path no longer exists by
    // then.
    if (m_state.UsesCache(p))
        m_state.m_cache->Add(CLocalFile::Create(path));
    return true;
}

}  // namespace Kivo::FileManager
