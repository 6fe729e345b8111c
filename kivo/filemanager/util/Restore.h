#pragma once
// Brings missing sounds back from the sound library: plans by library URL, reports names
// the library does not know, makes room on the instrument (with the user's consent), has
// the library download what its data folder lacks, converts samples the instrument cannot
// take, and has the library send each file to the instrument.
//
// Threads: everything on the GUI thread except OnFileDownloaded, which the library's worker
// calls through the transfer helper; it only queues an event to the restore's own handler,
// so the arrived files are sent, and failed downloads reported, on the GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include <wx/event.h>
#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/util/SuggestedFiles.h"
#include "kivo/filemanager/util/TranscodeHelper.h"
#include "kivo/filemanager/util/TransferHelper.h"

namespace Kivo::FileManager::Util {

// The owner's side.
class IRestore {
public:
    virtual void OnRestoreText(const wxString& text) = 0;
    virtual int64_t OnRestoreProgress(uint32_t percent) = 0;

protected:
    ~IRestore() = default;
};

// Restore answers.
enum ERestoreResult : int32_t { kRestoreStarted = 0, kRestoreFailed = 2, kRestoreDeleteRefused = 3 };

class CRestore : public ITranscodeHelper, public ITransferHelper {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;
    using TMissing = std::map<wxString, int32_t>;  // sound name -> its partition
    using TSelected = std::set<SFileLocation>;

    // library null: the process-wide one; dialog null: every auto-delete step is cancelled;
    // jobs empty: the real transcode job.
    CRestore(IRestore* owner, std::unique_ptr<ISuggestedFileList> suggestions, IAutoDeleteDialog* dialog,
             Kivo::SoundLibrary::CSoundLibrary* library = nullptr, TTranscodeJobFactory jobs = {});
    // Withdraws from the library first; an arrival queued before is dropped.
    ~CRestore() override;
    CRestore(const CRestore&) = delete;
    CRestore& operator=(const CRestore&) = delete;

    void SetCommand(ICommandEx* command) { m_command = command; }
    ISuggestedFileList& GetSuggestedFiles() { return *m_suggestions; }
    void Clear() { m_suggestions->Clear(); }
    void ExcludeFromSuggestions(const CPartition& partition, std::set<wxString> names);
    bool SuggestFiles(int32_t partition, std::set<SFileLocation> wanted, int64_t amount);

    // Bytes the library file takes on the instrument (after conversion); -1 when the
    // library does not know it, its size or the partition that takes it.
    int64_t GetLibraryFileSize(const wxString& name);
    int64_t GetLibraryFileSizeIn(const wxString& name, int32_t partition);
    // The same for a local file; -1 when it cannot be read or no partition takes it.
    int64_t GetLocalFileSize(const wxString& path);
    // Bytes a file of that size occupies in the partition's allocation blocks; -1 for a
    // negative size or a partition the instrument lacks.
    int64_t RoundToAllocation(int32_t partition, int64_t bytes);
    // Bytes the partition offers: its free and deleted blocks.
    int64_t GetRoom(int32_t partition);
    // 0; 2 when the delete request was refused.
    int32_t DeleteSuggestedFiles();

    // An ERestoreResult. selected: files whose sounds must not be deleted to make room;
    // current: the partition whose nouns title the auto-delete step.
    int32_t Restore(const TMissing& missing, const TSelected& selected, int32_t current);
    int32_t BuildSuggestions(const TSelected& selected, int32_t partition, int64_t needed);
    bool RestoreFile(const wxString& url, const wxString& partitionName);
    bool SendToInstrument(const wxString& url, SFileLocation location);

    // Library worker thread.
    void OnFileDownloaded(const wxString& url, bool failed) override;

    void OnTranscodeDone(int32_t result, CLocalFileCollection& files) override;
    void OnTranscodeText(const wxString& text) override;
    void OnTranscodeProgress(uint32_t percent) override;

    // The handler arrivals are queued to (the toolkit delivers them on the GUI thread).
    wxEvtHandler& GetEventHandler() { return m_events; }

private:
    using TPlan = std::map<int32_t, std::map<wxString, wxString>>;  // partition -> name -> URL

    void OnTransferReady(wxThreadEvent& event);
    // A file the library could not fetch: the owner is told.
    void OnDownloadFailed(wxThreadEvent& event);
    // 0 to go on, else the answer of Restore.
    int32_t MakeRoom(int32_t current);
    wxString BuildDeleteQuestion() const;
    bool IsValidPartition(int32_t partition) const;
    wxString ModelPartitionName(int32_t partition) const;

    IRestore* m_owner;  // not owned
    ICommandEx* m_command = nullptr;  // not owned
    Kivo::SoundLibrary::CSoundLibrary* m_library;
    IAutoDeleteDialog* m_dialog;  // not owned
    wxEvtHandler m_events;
    std::unique_ptr<CTranscodeHelper> m_converter;
    std::unique_ptr<CTransferHelper> m_transfers;
    std::unique_ptr<ISuggestedFileList> m_suggestions;
};

// The box of a library file that could not be sent: its name (never the cache's path) and why.
wxString LibraryRestoreErrorText(const wxString& name, const wxString& reason);

}  // namespace Kivo::FileManager::Util
