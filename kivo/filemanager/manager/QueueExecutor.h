#pragma once
// Runs the file manager's queue one step at a time: each step becomes one request of the
// client, the reply updates the models and starts the next step, and a failed, cancelled
// or stopped run ends with a bounded recovery that re-reads the partitions it touched.
// GUI thread only.

#include <cstdint>
#include <map>

#include <wx/string.h>

#include "kivo/filemanager/manager/ManagerState.h"
#include "kivo/protocol/filetransfer/IFileTransfer.h"

namespace Kivo::FileManager {

class CQueueExecutor final : private ICacheCopy {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;
    using CFile = Kivo::Protocol::FileTransfer::CFile;
    using CFileMap = Kivo::Protocol::FileTransfer::CFileMap;
    using TDepList = Kivo::Protocol::FileTransfer::TDepList;

    // self: the file manager, which receives the faked replies and the error reports.
    CQueueExecutor(SManagerState& state, Kivo::Protocol::FileTransfer::IFileTransfer& self)
        : m_state(state), m_self(self)
    {
    }
    // A file-cache copy still running is withdrawn from, and its file removed (the cache
    // outlives every file manager that uses it).
    ~CQueueExecutor() override;
    CQueueExecutor(const CQueueExecutor&) = delete;
    CQueueExecutor& operator=(const CQueueExecutor&) = delete;

    // Starts the next step; only while a queue exists.
    void Execute();
    // After a failure, a cancel, a stop request or the end of a queue.
    void RunEnd();

    // Replies; each acts only while its request is awaited.
    void OnBeginSent(int32_t status, const wxString& text);
    void OnEndSent(int32_t status, const wxString& text);
    void OnStarted(int32_t command, const wxString& text);
    // A reply that only completes its step. location null: the entry's partition.
    void OnCompleted(int32_t waitState, int32_t command, int32_t status, const SFileLocation* location,
                     const wxString& text);
    void OnSwapCompleted(int32_t status, const wxString& text);
    void OnPartitionState(int32_t status, const SPartitionInfo& info, const CFileMap* files, const wxString& text);
    void OnFileInfo(int32_t status, const CFile& file, const wxString& text);
    void OnGetDependency(int32_t status, const SFileLocation& location, const TDepList& dependencies,
                         const wxString& text);
    void OnInvalidateEnable(bool failed);
    void OnDownloadStarted();
    int32_t OnDownloadProgress(double percent, double rate);
    // The instrument put the file elsewhere: the model follows when it safely can.
    void OnDownloadCreated(const SFileLocation& requested, const SFileLocation& assigned);
    void OnDownloadCompleted(int32_t status, const SFileLocation& location, const wxString& text);
    // The step awaiting its download reply, else null.
    const Queue::CDownload* GetWaitingDownload() const;
    void OnUploadStarted();
    int32_t OnUploadProgress(double percent, double rate);
    // In the transfer's or the cache copy's waiting state. An upload into a file gets its
    // final name here.
    void OnUploadCompleted(int32_t status, const SFileLocation& location, const wxString& text);
    // The file cache finished the copy that serves the current upload.
    void OnCacheCopyDone(bool success) override;
    // Started and progress come from inside the request call, before the waiting state.
    void OnEraseStarted();
    int32_t OnEraseProgress(double percent, double rate);
    // erased: blocks the instrument erased for this request, in its block units.
    void OnEraseCompleted(int32_t status, uint32_t erased, const wxString& text);

private:
    void StartStep();
    bool StartPartitionStep(Queue::CEntry& entry);
    bool StartFileStep(Queue::CEntry& entry);
    void StartDownload(Queue::CDownload& download);
    void StartUploadFile(Queue::CUploadTempFile& upload);
    // True when the file cache copies the file and the step waits for it.
    bool StartCacheCopy(Queue::CUploadTempFile& upload);
    // Moves the written temporary file to its final name; false, with nothing replaced and
    // the reason in error where known, when that cannot be done.
    bool PlaceUploadedFile(Queue::CUploadTempFile& upload, wxString& finalPath, wxString& error);
    // The cache copy's outcome, as the completion of the upload it serves.
    void CompleteCacheCopy(int32_t status, const wxString& text);
    // False, with the run ended, when the local file that replaces the deleted one no
    // longer reads back whole.
    bool IsReplacementReadable(const Queue::CDelete& step);
    Queue::CDownload* GetCurrentDownload() const;
    // The model's file at the download's location, or null.
    CPartition::CFile* GetDownloadFile() const;
    void ReportFile(const CPartition::CFile& file);
    // Synchronised cleared, dirty set, file list stale.
    void MarkForRefresh(int32_t partition);
    // Sets the waiting state; a refused request is reported and ends the run.
    void Sent(uint32_t result, int32_t waitState, const char* name);
    void Complete(int32_t command, int32_t status, const SFileLocation& location, const wxString& text,
                  const wxString& details = wxString());
    // After a step: kind 0 goes on, 1 ends the run, any other fails it with text.
    void Continue(int32_t kind, const wxString& text);
    void PostStep();
    void Recover(int32_t attempt);
    // Erased blocks shorten the partition's queued erases; what is left moves from
    // deleted to free.
    void AccountErase(uint32_t extra);
    bool IsErasing() const;
    bool IsWaiting(int32_t state) const { return m_state.m_requestState == state && m_state.m_current; }
    int32_t CurrentPartition() const { return m_state.m_current->m_location.m_partition; }

    SManagerState& m_state;
    Kivo::Protocol::FileTransfer::IFileTransfer& m_self;
    CFile m_downloadRecord;  // what the current download step sent
    // The model's download progress is written at most once a second.
    bool m_downloadProgressWritten = false;
    int64_t m_lastDownloadProgress = 0;  // monotonic milliseconds of the latest write
    // The upload the file cache serves: the step, its location and the model's record.
    const Queue::CEntry* m_cacheEntry = nullptr;
    SFileLocation m_cacheLocation;
    CFile m_cacheRecord;
    wxString m_cacheTarget;
    bool m_cacheCopying = false;  // from the copy's start until it reports to us
    // Where each upload of the running queue placed its file: two instrument files whose names
    // become the same file name never overwrite one another. Emptied at the run's end.
    std::map<wxString, SFileLocation> m_placed;
};

}  // namespace Kivo::FileManager
