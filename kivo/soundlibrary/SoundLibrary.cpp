/*
 * Runs the sound library engine: one worker thread takes jobs from a queue, while other threads
 * add jobs, cancel them and read a list of status rows. A recursive mutex, m_mutex, guards the
 * queue, the status rows, the listeners and the data folder, and public methods call each other
 * while holding it. Cancelling raises a generation counter, which a running job compares with the
 * value noted when it was taken. Listener calls are serialised by a second mutex, taken before
 * m_mutex. Messages for the user go through a poster to the GUI thread. Destruction stops and
 * joins the worker.
 */
#include "kivo/soundlibrary/SoundLibrary.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include <wx/defs.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/module.h>

#include "kivo/app/Services.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/StandardFolders.h"
#include "kivo/protocol/filetransfer/records/File.h"
#include "kivo/soundlibrary/Endpoint.h"

namespace Kivo::SoundLibrary {

namespace {

// Owns the engine GetInstance makes when none is installed.
std::unique_ptr<CSoundLibrary>& Holder()
{
    static std::unique_ptr<CSoundLibrary> holder;
    return holder;
}

// GetStatusText uses the status code as the index, so the order here must follow the codes.
const char* const kStatusTexts[] = {
    "Waiting For Download", "Downloading", "Download Failed", "Download Done", "Queued",
    "Erasing...", "Transfer To Instrument", "Transfer Complete", "Transfer Error", "Aborted",
};

}  // namespace

// The engine GetInstance made ends with the toolkit, before the toolkit's logging and thread
// clean-up: its worker uses both, and the holder itself would only go with the process's
// static objects. The program frees it earlier; test binaries and tools rely on this.
class CSoundLibraryExitModule : public wxModule {
public:
    // wxWidgets starts a module's dependencies first and shuts modules down in reverse order, so
    // OnExit here runs while the thread module is still up.
    CSoundLibraryExitModule() { AddDependency("wxThreadModule"); }
    bool OnInit() override { return true; }
    void OnExit() override { CSoundLibrary::FreeInstance(); }

private:
    wxDECLARE_DYNAMIC_CLASS(CSoundLibraryExitModule);
};

// wxWidgets finds its modules through their class information, which is why nothing else has to
// refer to this class.
wxIMPLEMENT_DYNAMIC_CLASS(CSoundLibraryExitModule, wxModule);

// Accepts a name only if it is a single path component: "Grand.vpno" passes, while "a/b.vpno",
// "..", an empty name and names with control characters do not. Both slashes are refused on every
// platform.
bool IsSafeFileName(const wxString& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (wxUniChar c : name) {
        const auto code = c.GetValue();
        if (code == '/' || code == '\\' || code < 0x20 || code == 0x7F)
            return false;
    }
    return true;
}

// An engine installed by the program has priority. Otherwise one is made on first use, kept by the
// holder and installed, so that later calls find it as the service.
CSoundLibrary* CSoundLibrary::GetInstance()
{
    if (CSoundLibrary* installed = Kivo::TService<CSoundLibrary>::Get())
        return installed;
    auto& holder = Holder();
    if (!holder)
        holder = std::make_unique<CSoundLibrary>(Kivo::FileSystem::GetUserDataFolder(), GetDefaultEndpoint());
    Kivo::TService<CSoundLibrary>::Install(holder.get());
    return holder.get();
}

void CSoundLibrary::FreeInstance()
{
    auto& holder = Holder();
    // The service is cleared only if it is the holder's own engine, and before that engine is
    // destroyed, so that no lookup returns it during its destruction. An engine installed by
    // someone else stays.
    if (holder && Kivo::TService<CSoundLibrary>::Get() == holder.get())
        Kivo::TService<CSoundLibrary>::Install(nullptr);
    holder.reset();
}

CSoundLibrary::CSoundLibrary(const wxString& userDataRoot, const wxString& endpoint, TPoster poster,
                             Kivo::IUserPrompt* prompt, const wxString& caFile)
    : m_endpoint(endpoint), m_caFile(caFile), m_poster(std::move(poster)), m_prompt(prompt)
{
    if (!m_poster) {
        // Without a poster of the caller's, tasks go through CallAfter and run in the toolkit's
        // event loop. The handler is a member because the poster keeps a plain pointer to it.
        m_eventSink = std::make_unique<wxEvtHandler>();
        wxEvtHandler* sink = m_eventSink.get();
        m_poster = [sink](std::function<void()> task) { sink->CallAfter(std::move(task)); };
    }
    m_indexPath = userDataRoot + "/ostrel.xml";
    m_downloadFolder = userDataRoot + "/DownloadTemp/";
    // A failure is only reported; construction goes on and the engine still starts.
    if (!Kivo::FileSystem::CreateFolder(m_downloadFolder)) {
        ShowMessage(wxString::Format("Error initializing Sound Library. Can not create directory %s",
                                     m_downloadFolder),
                    "Error Initializing Sound Library");
    }
    LoadIndex();
    RegisterLibraryNames();
    // The index is loaded and its names are registered before the thread exists. m_running must be
    // true before the thread starts, or WorkerThread would leave its loop at once.
    m_running = true;
    m_worker = std::thread([this] { WorkerThread(); });
    RequestIndexUpdate(false);
}

CSoundLibrary::~CSoundLibrary()
{
    StopWorker();
}

// Ends the worker. The flag is cleared first, then the queue is emptied and the generation raised,
// so that a running job sees itself cancelled and no further job is taken. After the join,
// joinable() is false, so a second call does not join again.
void CSoundLibrary::StopWorker()
{
    m_running = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_queue.clear();
        ++m_cancelGeneration;
    }
    // WakeWorker only ends Pause, where an idle worker sleeps; a worker inside a job is not there,
    // so the transfer waker is used as well.
    m_transferWaker.Wake();
    WakeWorker();
    if (m_worker.joinable()) {
        if (m_worker.get_id() == std::this_thread::get_id())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        m_worker.join();
    }
}

void CSoundLibrary::ShowMessage(const wxString& text, const wxString& caption)
{
    // The task captures the prompt and not the engine, so it does not touch the engine when it
    // runs. With no prompt given, the current one is looked up at that time.
    Kivo::IUserPrompt* prompt = m_prompt;
    m_poster([prompt, text, caption] {
        Kivo::IUserPrompt& target = prompt ? *prompt : Kivo::GetUserPrompt();
        target.MessageBox(text, caption, wxOK | wxICON_INFORMATION);
    });
}

void CSoundLibrary::ShowXmlErrors(const std::vector<wxString>& errors)
{
    for (const wxString& error : errors)
        ShowMessage(error, "XML parsing error");
}

// Derives the data folder from the manager's cache folder: "/cache" becomes "/cache/Data/" on
// Unix. A null manager empties the folder, after which IsDownloaded reports false for every file.
void CSoundLibrary::SetManager(ILibraryManager* manager)
{
    m_manager = manager;
    wxString folder;
    if (manager) {
        const wxString sep = wxFileName::GetPathSeparator();
        folder = manager->GetFileCacheFolder();
        if (!folder.empty() && !folder.EndsWith(sep))
            folder += sep;
        folder += "Data" + sep;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_dataFolder = folder;
}

wxString CSoundLibrary::GetDataFolder() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_dataFolder;
}

wxString CSoundLibrary::GetDataPath(const wxString& urlOrName) const
{
    return LibraryFilePath(GetDataFolder(), urlOrName);
}

void CSoundLibrary::AddListener(ISoundLibraryListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_listeners.insert(listener);
}

void CSoundLibrary::RemoveListener(ISoundLibraryListener* listener)
{
    // Waits for a call in progress on another thread.
    std::lock_guard<std::recursive_mutex> calls(m_listenerCallMutex);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_listeners.erase(listener);
}

// Taking the call mutex first means that, once this returns, no other thread is still inside a job
// callback found through m_jobListeners.
void CSoundLibrary::WithdrawDownloadListener(ISoundLibraryListener* listener)
{
    std::lock_guard<std::recursive_mutex> calls(m_listenerCallMutex);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::erase_if(m_jobListeners, [listener](const auto& entry) { return entry.second == listener; });
}

// Ticket 0 calls the given listener directly. With any other ticket the listener is looked up
// again, so one withdrawn in the meantime is not called.
void CSoundLibrary::CallJobListener(ISoundLibraryListener* listener, uint64_t ticket, const wxString& url,
                                    bool failed)
{
    if (ticket == 0) {
        if (listener)
            listener->OnDownloadComplete(url, failed);
        return;
    }
    // Held during the callback so that a withdrawal on another thread waits for it. The mutex is
    // recursive, so the listener may withdraw itself from within the call. m_mutex is released
    // before the call.
    std::lock_guard<std::recursive_mutex> calls(m_listenerCallMutex);
    ISoundLibraryListener* current = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const auto found = m_jobListeners.find(ticket);
        if (found != m_jobListeners.end())
            current = found->second;
    }
    if (current)
        current->OnDownloadComplete(url, failed);
}

void CSoundLibrary::CallListener(ISoundLibraryListener* listener,
                                 const std::function<void(ISoundLibraryListener*)>& call)
{
    std::lock_guard<std::recursive_mutex> calls(m_listenerCallMutex);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_listeners.count(listener))
            return;
    }
    call(listener);
}

void CSoundLibrary::NotifyLibraryUpdated()
{
    std::set<ISoundLibraryListener*> listeners;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The set is copied because a callback may add or remove listeners, which would upset a
        // loop over the original. CallListener checks membership again, so one removed by an
        // earlier callback is skipped.
        listeners = m_listeners;
    }
    for (ISoundLibraryListener* listener : listeners)
        CallListener(listener, [](ISoundLibraryListener* l) { l->OnLibraryUpdated(); });
}

void CSoundLibrary::Dispatch(const wxString& text, bool isError)
{
    // The member is read once, so the test and the call use the same pointer.
    if (IStatusBarDispatcher* dispatcher = m_statusDispatcher)
        dispatcher->Dispatch(text, isError);
}

void CSoundLibrary::DispatchProgress(double percent, double share)
{
    if (IProgressBarDispatcher* dispatcher = m_progressDispatcher)
        dispatcher->Dispatch(percent, share);
}

void CSoundLibrary::WakeWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        // The flag keeps a wake that arrives between an empty TakeNextJob and Pause; a bare
        // notification would be lost there and the new job would lie waiting.
        m_wakeRequested = true;
    }
    m_wakeCondition.notify_all();
}

void CSoundLibrary::Pause()
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    // Every new job and the stop wake the worker, so an empty queue sleeps until then.
    m_wakeCondition.wait(lock, [this] { return m_wakeRequested; });
    m_wakeRequested = false;
}

// Moves the front job to the worker. Finding the queue empty ends the batch, so its count starts
// again from 0.
bool CSoundLibrary::TakeNextJob(SDownloadJob& out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_queue.empty()) {
        m_batchCount = 0;
        return false;
    }
    m_batchPending = false;
    out = std::move(m_queue.front());
    m_queue.pop_front();
    m_current = out;
    // Read under the same lock in which a cancel empties the queue and raises the generation, so a
    // job is either removed by the cancel or taken beforehand with the old number.
    m_jobGeneration = m_cancelGeneration.load();
    m_currentBytes = 0;
    return true;
}

void CSoundLibrary::WorkerThread()
{
    while (m_running) {
        SDownloadJob job;
        if (!TakeNextJob(job)) {
            Pause();
            continue;
        }
        // The body runs without m_mutex, so other threads can queue, cancel and read the status
        // during a long job.
        if (job.body)
            job.body();
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Clears the current job so that IsCurrentDownload stops matching its URL.
        m_current = SDownloadJob();
    }
}

// A job taken at generation 4 is cancelled once CancelDownloads has raised the counter to 5. A
// stopping engine cancels transfers on every thread.
bool CSoundLibrary::IsJobCancelled() const
{
    if (!m_running)
        return true;
    // A transfer on another thread (a direct Download) is no job of the queue.
    return std::this_thread::get_id() == m_worker.get_id() && m_cancelGeneration.load() != m_jobGeneration.load();
}

void CSoundLibrary::Enqueue(const SDownloadJob& job)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_queue.empty())
            m_batchPending = true;
        m_queue.push_back(job);
        ++m_batchCount;
    }
    WakeWorker();
}

// Marks the waiting jobs as aborted and drops them. The running job is no longer in the queue, so
// its row is not changed here; the raised generation tells it to stop.
void CSoundLibrary::CancelDownloads()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const SDownloadJob& job : m_queue) {
            if (!job.url.empty())
                SetStatus(job.url, kAborted, -1);
        }
        m_queue.clear();
        ++m_cancelGeneration;
    }
    m_transferWaker.Wake();
    WakeWorker();
    Dispatch("Downloads Cancelled", false);
    double share = 0.0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_statistics.ComputeDownloadShare();
        share = m_statistics.GetDownloadShare();
    }
    DispatchProgress(100.0, share);
}

bool CSoundLibrary::IsCurrentDownload(const wxString& url, int64_t* bytesOut) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_current.url != url)
        return false;
    if (bytesOut)
        *bytesOut = m_currentBytes.load();
    return true;
}

bool CSoundLibrary::IsQueued(const wxString& url) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::any_of(m_queue.begin(), m_queue.end(), [&](const SDownloadJob& j) { return j.url == url; });
}

// With three jobs queued and one of them taken, waiting is 2 and batchCount is still 3. Either
// pointer may be null.
void CSoundLibrary::GetQueueCounts(int32_t* waiting, int32_t* batchCount) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (waiting)
        *waiting = int32_t(m_queue.size());
    if (batchCount)
        *batchCount = m_batchCount;
}

// Updates the row of this URL in place, or adds a described one at the end. For an existing row,
// bytes of 0 or less leave the count as it was, so callers pass -1 to change only the status.
void CSoundLibrary::SetStatus(const wxString& url, int32_t status, int64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Progress updates the same entry many times in a row.
    if (m_statusHint >= m_status.size() || m_status[m_statusHint].url != url) {
        const auto found = std::find_if(m_status.begin(), m_status.end(),
                                        [&url](const SDownloadStatus& e) { return e.url == url; });
        // When nothing is found the hint equals the old size, which is just where push_back puts
        // the new row. A hint made stale by removed rows is caught by the URL test above.
        m_statusHint = size_t(found - m_status.begin());
    }
    if (m_statusHint < m_status.size()) {
        SDownloadStatus& entry = m_status[m_statusHint];
        entry.status = status;
        if (bytes > 0)
            entry.bytesDone = bytes;
        return;
    }
    SDownloadStatus entry;
    entry.url = url;
    DescribeFile(entry.title, url, &entry.libraryType, &entry.bankName);
    entry.size = GetFileSize(url);
    entry.status = status;
    entry.bytesDone = bytes;
    ++m_statusTitles[entry.title];
    m_status.push_back(std::move(entry));
}

void CSoundLibrary::AddStatusEntry(const wxString& url, int32_t status, int64_t size)
{
    SDownloadStatus entry;
    entry.url = url;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        DescribeFile(entry.title, url, &entry.libraryType, &entry.bankName);
    }
    entry.status = status;
    entry.size = size;
    entry.bytesDone = 0;
    ReplaceStatusEntry(entry);
}

// Rows are matched by title here, not by URL as in SetStatus, and the new row goes to the end.
// m_statusTitles counts the rows per title, so a title not yet listed needs no search. Replacing
// takes the count from 1 to 0 and back to 1.
void CSoundLibrary::ReplaceStatusEntry(const SDownloadStatus& entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int32_t& count = m_statusTitles[entry.title];
    if (count > 0) {
        auto same = std::find_if(m_status.begin(), m_status.end(),
                                 [&](const SDownloadStatus& e) { return e.title == entry.title; });
        if (same != m_status.end()) {
            m_status.erase(same);
            --count;
        }
    }
    m_status.push_back(entry);
    ++count;
}

// Refreshes the rows that are in a transfer state from the instrument before copying the list.
// Rows in other states, such as downloads, are copied as they are.
void CSoundLibrary::GetStatusList(std::vector<SDownloadStatus>& out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (SDownloadStatus& entry : m_status) {
        if (entry.status != kQueued && entry.status != kErasing && entry.status != kTransferToInstrument)
            continue;
        const Kivo::Protocol::FileTransfer::CFile* file = FindOnInstrument(entry.url);
        // This also covers an unavailable manager, so a lost connection turns the rows still in
        // transfer into errors.
        if (!file) {
            entry.status = kTransferError;
            continue;
        }
        entry.status = TransferStateToStatus(file->GetTransferFlag());
        // The progress is a percentage: 25 of 8000 bytes gives 2000. Multiplying in 64 bits before
        // dividing keeps the fraction and avoids overflow for large files.
        entry.bytesDone = int64_t(file->GetProgress()) * entry.size / 100;
    }
    out.assign(m_status.begin(), m_status.end());
}

// Mode 0 removes every row, mode 1 only the finished ones; other values do nothing. The title
// counts must be lowered along with the rows, or ReplaceStatusEntry would search for rows that are
// gone.
void CSoundLibrary::ClearStatus(int32_t mode)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (mode == 0) {
        m_status.clear();
        m_statusTitles.clear();
    } else if (mode == 1) {
        std::erase_if(m_status, [this](const SDownloadStatus& e) {
            if (!e.IsFinished())
                return false;
            if (--m_statusTitles[e.title] == 0)
                m_statusTitles.erase(e.title);
            return true;
        });
    }
}

wxString CSoundLibrary::GetStatusText(int32_t code)
{
    if (code < 0 || code >= int32_t(std::size(kStatusTexts)))
        return "Unknown Status";
    return kStatusTexts[code];
}

int32_t CSoundLibrary::TransferStateToStatus(int32_t transferFlag)
{
    // Flags 0 and 4 both mean that nothing is left to transfer; a flag not listed here is shown as
    // an error.
    switch (transferFlag) {
    case 0:
    case 4:
        return kTransferComplete;
    case 1:
        return kQueued;
    case 2:
        return kErasing;
    case 3:
        return kTransferToInstrument;
    default:
        return kTransferError;
    }
}

}  // namespace Kivo::SoundLibrary
