#pragma once
// The process-wide sound-library engine. It keeps the library index (a cached copy of the
// published document, refreshed by a job), downloads library files one at a time on a
// worker thread of its own, keeps one status entry per file, answers queries about library
// files and hands downloaded files to the file cache and to the connected instrument.
//
// Threads: the GUI thread calls the public operations; the worker runs the jobs, and with
// them the listeners' calls, the dispatchers' texts from jobs and the transfer callbacks.
// One recursive lock guards the queue, the current job, the batch counters, the status
// list, the statistics and the index; the worker never holds it while running a job.
// Message boxes are posted to the GUI thread, after the lock is released.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/hashmap.h>
#include <wx/string.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/soundlibrary/DownloadStatistics.h"
#include "kivo/soundlibrary/FileLookup.h"
#include "kivo/soundlibrary/IndexReader.h"
#include "kivo/soundlibrary/LibraryManager.h"
#include "kivo/soundlibrary/LibraryTypes.h"
#include "kivo/soundlibrary/Transfer.h"

class wxEvtHandler;

namespace Kivo::Protocol::FileTransfer {
class CFile;
}

namespace Kivo::SoundLibrary {

// Pseudo address prefix of dropped local files; never fetched.
inline constexpr const char* kDroppedPrefix = "http://sound-library.invalid/dropped/";
// The index document's name at the root of the endpoint.
inline constexpr const char* kIndexDocumentName = "ostrel_sound_libraries.xml";

// False for a name that must not become a file name: empty, "." or "..", or holding "/",
// a backslash, NUL or a control character.
bool IsSafeFileName(const wxString& name);

class CSoundLibrary {
public:
    // Runs a task on the GUI thread, later.
    using TPoster = std::function<void(std::function<void()>)>;

    // The engine installed in the registry's slot (kivo/app/Services.h); when none is, the
    // process's own, made on first use with the user-data folder, the default endpoint
    // (Endpoint.h), the toolkit's event queue and the installed prompt, and installed.
    // Tests install theirs with a scoped guard.
    static CSoundLibrary* GetInstance();
    // Removes and destroys the engine GetInstance made, if any (the holder does it at exit
    // otherwise); an engine installed by anyone else stays.
    static void FreeInstance();

    // userDataRoot: the folder of "ostrel.xml" and "DownloadTemp"; endpoint: the root
    // address of the index document, or the document's own address when it ends in ".xml"; poster null: the toolkit's event queue; prompt null:
    // the installed prompt; caFile: a CA bundle to trust instead of the system's store.
    CSoundLibrary(const wxString& userDataRoot, const wxString& endpoint, TPoster poster = {},
                  Kivo::IUserPrompt* prompt = nullptr, const wxString& caFile = wxString());
    ~CSoundLibrary();
    CSoundLibrary(const CSoundLibrary&) = delete;
    CSoundLibrary& operator=(const CSoundLibrary&) = delete;

    // --- Engine ---
    void SetStatusBarDispatcher(IStatusBarDispatcher* dispatcher) { m_statusDispatcher = dispatcher; }
    void SetProgressBarDispatcher(IProgressBarDispatcher* dispatcher) { m_progressDispatcher = dispatcher; }
    // Null removes the manager; the data folder follows the manager's file cache.
    void SetManager(ILibraryManager* manager);
    ILibraryManager* GetManager() const { return m_manager.load(); }
    void AddListener(ISoundLibraryListener* listener);
    // Once this returns the listener is never called again from the engine's set.
    void RemoveListener(ISoundLibraryListener* listener);
    // Once this returns no queued or running download calls the listener again, and none
    // is calling it. For a listener about to be destroyed.
    void WithdrawDownloadListener(ISoundLibraryListener* listener);
    void NotifyLibraryUpdated();
    void Enqueue(const SDownloadJob& job);
    // Stops the jobs that exist now: waiting ones become "Aborted", the running one fails.
    void CancelDownloads();
    // Ends the worker: the queue is emptied, the running transfer stopped, the thread joined.
    // For the application's shut-down, before its windows go. Idempotent.
    void StopWorker();
    bool IsCurrentDownload(const wxString& url, int64_t* bytesOut = nullptr) const;
    bool IsQueued(const wxString& url) const;
    void GetQueueCounts(int32_t* waiting, int32_t* batchCount) const;
    wxString GetDataFolder() const;
    // Where the file of an address (or a file name) lies in the data folder.
    wxString GetDataPath(const wxString& urlOrName) const;
    wxString GetDownloadFolder() const { return m_downloadFolder; }
    wxString GetIndexPath() const { return m_indexPath; }
    void SetStatus(const wxString& url, int32_t status, int64_t bytes);
    void AddStatusEntry(const wxString& url, int32_t status, int64_t size);
    void ReplaceStatusEntry(const SDownloadStatus& entry);
    void DescribeFile(wxString& title, const wxString& url, wxString* libraryType, wxString* bankName) const;
    void GetStatusList(std::vector<SDownloadStatus>& out);
    void ClearStatus(int32_t mode);
    static wxString GetStatusText(int32_t code);
    static int32_t TransferStateToStatus(int32_t transferFlag);

    // --- Index ---
    void LoadIndex();
    void RegisterLibraryNames();
    void RequestIndexUpdate(bool force);
    void UpdateIndexJob(bool force);
    // Fetches the document into the cache when forced or stale; true when it did.
    bool UpdateIndex(bool force);
    // The last index fetch's transfer result (0 also when none was needed).
    int32_t GetLastIndexResult() const { return m_lastIndexResult; }
    // Why the last index fetch failed, as the transfer tells it; empty when it did not.
    wxString GetLastIndexReason() const;
    SAppInfo GetApplicationInfo() const;
    SAppInfo GetInstrumentInfo(int32_t id);
    // A copy of the index records, under the lock.
    SIndexData GetIndex() const;
    wxString GetIndexUrl() const;

    // --- Transfer ---
    void QueueDownload(const wxString& target, const wxString& url, ISoundLibraryListener* listener,
                       int32_t cacheMode, int32_t forInstrument);
    void QueueDownloadToTempFolder(const wxString& url, ISoundLibraryListener* listener, int32_t forInstrument);
    void QueueDownloadToFile(const wxString& target, const wxString& url, ISoundLibraryListener* listener);
    void QueueMissingDownloads();
    // ticket 0 calls listener directly; else the listener registered under the ticket.
    void DownloadJob(const wxString& target, const wxString& url, ISoundLibraryListener* listener,
                     int32_t cacheMode, uint64_t ticket = 0);
    // One transfer on the calling thread; 0, or libcurl's code or the HTTP status. reason: on
    // failure, why, naming the file that could not be written.
    int32_t Download(const wxString& target, const wxString& url, wxString* reason = nullptr);
    void OnTransferProgress(int64_t bytes);
    // move: path is a download of our own, moved into the cache when it can be.
    int32_t AddToLocalCache(const wxString& path, bool move = false);
    double GetDownloadShare() const;
    int64_t GetDownloadRate() const;
    // The batch's overall percentage with the running job at filePercent.
    static double ComputeOverallPercent(int32_t batchCount, int32_t waiting, double filePercent);
    // Tests: every write of a transfer past this many bytes fails (-1: none).
    void SetWriteFaultForTests(int64_t afterBytes) { m_failWritesAfter = afterBytes; }
    // Tests: the stall check's window in ms.
    void SetStallWindowForTests(int64_t millis) { m_stallWindowMs = millis; }

    // --- Queries ---
    static wxString FileNameFromUrl(const wxString& url);
    static int32_t GetPartitionIndex(ILibraryManager* manager, const wxString& name);
    static std::pair<wxString, wxString> NameFromHash(int32_t hash);
    bool IsDownloaded(const wxString& urlOrName) const;
    bool IsOnInstrument(const wxString& urlOrName) const;
    const Kivo::Protocol::FileTransfer::CFile* FindOnInstrument(const wxString& urlOrName) const;
    bool IsUpdateAvailable(const wxString& urlOrName) const;
    wxString GetFileUrl(const wxString& name) const;
    wxString FindFileUrlInIndex(const wxString& name) const;
    wxString FindLocalFileUrl(const wxString& name) const;
    int64_t GetFileSize(const wxString& url) const;
    int64_t GetTotalIndexSize() const;
    void GetBanks(const wxString& type, std::vector<SBankEntry>& out) const;
    void GetItems(int32_t deviceId, const wxString& type, int32_t category, std::vector<SItem>& out) const;
    // A copy of the first matching instrument.
    std::optional<SInstrument> FindItemByFileName(const wxString& name, int32_t keepExtension, int32_t exact) const;
    static bool IsItemSupported(int32_t deviceId, const wxString& type, const wxString& version,
                                const std::vector<SSupportedDevice>& devices);
    // refusal: why the file was not sent ("the instrument is not connected", the file's own
    // reason such as its stream type, size or checksum).
    bool TransferToInstrument(const wxString& url, Kivo::Protocol::FileTransfer::SFileLocation& location,
                              wxString* refusal = nullptr);
    bool ReplaceOnInstrument(const Kivo::Protocol::FileTransfer::SFileLocation& location, const wxString& url);
    void AddDroppedFiles(const Kivo::FileManager::CLocalFileCollection& files);
    int32_t ImportDroppedFiles();
    int32_t ResolveSoundName(wxString& name, int32_t hash, int32_t deviceId) const;
    int32_t IdentifySound(int32_t* hashOut, int32_t hash, int32_t deviceId, wxString& name) const;
    int32_t IdentifySoundHash(int32_t* hashOut, int32_t hash, int32_t deviceId) const;
    int32_t IdentifySoundByName(wxString& name, const wxString& soundName, int32_t deviceId) const;

private:
    struct SLookups {
        CFileLookup byUrl{CFileLookup::kUrl};
        CFileLookup byName{CFileLookup::kName};  // first file of each file name
        CFileLookup byStem{CFileLookup::kStem};  // first file of each file name without extension
    };

    void WorkerThread();
    bool TakeNextJob(SDownloadJob& out);
    void Pause();
    void WakeWorker();
    bool IsJobCancelled() const;
    void ShowMessage(const wxString& text, const wxString& caption);
    void ShowXmlErrors(const std::vector<wxString>& errors);
    void CallListener(ISoundLibraryListener* listener, const std::function<void(ISoundLibraryListener*)>& call);
    // Tells the download's listener, unless it was withdrawn.
    void CallJobListener(ISoundLibraryListener* listener, uint64_t ticket, const wxString& url, bool failed);
    void Dispatch(const wxString& text, bool isError);
    void DispatchProgress(double percent, double share);
    // indexSize: the index's size of the file or 0; maxSize: a bound on any body or 0.
    int32_t Download(const wxString& target, const wxString& url, int64_t indexSize, int64_t maxSize,
                     std::function<bool(const wxString&)> accept, wxString* reason = nullptr);
    void ReportDownload(const wxString& name, const wxString& url, int32_t result, int32_t cacheResult,
                        const wxString& reason = wxString());
    int64_t IndexSizeOf(const wxString& url) const;
    static SLookups BuildLookups(const SIndexData& index);

    CCurlGlobal m_curl;
    wxString m_downloadFolder;
    wxString m_dataFolder;
    wxString m_indexPath;
    wxString m_endpoint;
    wxString m_caFile;
    SIndexData m_index;
    SLookups m_lookups;
    IStatusBarDispatcher* m_statusDispatcher = nullptr;
    IProgressBarDispatcher* m_progressDispatcher = nullptr;
    mutable std::recursive_mutex m_mutex;
    std::deque<SDownloadJob> m_queue;
    SDownloadJob m_current;
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    int32_t m_batchCount = 0;
    bool m_batchPending = false;
    // Entries in order, and how many carry each title, so a new title needs no scan.
    std::deque<SDownloadStatus> m_status;
    size_t m_statusHint = 0;  // where SetStatus last found its entry; tried first
    std::unordered_map<wxString, int32_t, wxStringHash, wxStringEqual> m_statusTitles;
    std::atomic<ILibraryManager*> m_manager{nullptr};
    std::set<ISoundLibraryListener*> m_listeners;
    // Held while a registered listener is called, so RemoveListener waits for the call.
    std::recursive_mutex m_listenerCallMutex;
    // Listeners of queued downloads by ticket; a withdrawn listener's tickets are gone.
    std::map<uint64_t, ISoundLibraryListener*> m_jobListeners;
    uint64_t m_nextTicket = 0;
    SDownloadStatistics m_statistics;

    // Cancelling bumps the generation; the running job stops when it differs from its own.
    std::atomic<uint64_t> m_cancelGeneration{0};
    std::atomic<uint64_t> m_jobGeneration{0};
    std::atomic<int64_t> m_currentBytes{0};
    std::atomic<int64_t> m_failWritesAfter{-1};
    std::atomic<int64_t> m_stallWindowMs{STransferOptions().stallWindowMs};
    std::atomic<int32_t> m_lastIndexResult{0};
    wxString m_lastIndexReason;  // under m_mutex
    CTransferWaker m_transferWaker;
    CConnectionCache m_connections;
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCondition;
    bool m_wakeRequested = false;

    TPoster m_poster;
    Kivo::IUserPrompt* m_prompt = nullptr;
    std::unique_ptr<wxEvtHandler> m_eventSink;
};

}  // namespace Kivo::SoundLibrary
