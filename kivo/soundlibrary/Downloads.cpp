// The engine's downloads: queueing, the download job, the transfer and its progress, and
// the hand-over to the file cache.
#include <cstdlib>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filesystem/File.h"
#include "kivo/soundlibrary/SoundLibrary.h"

namespace Kivo::SoundLibrary {

namespace {

// File cache result used when there is no cache to hand a file to ("Write error").
constexpr int32_t kNoCacheResult = 2;
// The cache result that ReportDownload words as a corrupt file; the other nonzero cache results
// are reported by their number.
constexpr int32_t kCorruptResult = 4;

}  // namespace

// Registers the size, the status entry and the listener first and enqueues the job last, so a job
// that starts at once finds all three in place. The mutex has to be recursive:
// QueueMissingDownloads calls this while already holding it.
void CSoundLibrary::QueueDownload(const wxString& target, const wxString& url, ISoundLibraryListener* listener,
                                  int32_t cacheMode, int32_t forInstrument)
{
    bool startOfBatch = false;
    bool queueEmpty = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        queueEmpty = m_queue.empty();
        // Both flags come from one locked look at the queue, so they describe the same moment. An
        // empty queue alone does not start a batch: while the last job is still running
        // m_current.url is set, so unless m_batchPending is set, the empty message below goes out
        // but progress is not put back to 0.
        startOfBatch = m_batchPending || (queueEmpty && m_current.url.empty());
    }
    if (startOfBatch)
        DispatchProgress(0.0, 0.0);
    if (queueEmpty)
        Dispatch(wxString(), true);
    const int64_t size = GetFileSize(url);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // AddQueued ignores a size of 0 or less, so a file of unknown size does not distort the
        // totals.
        m_statistics.AddQueued(size, forInstrument);
    }
    AddStatusEntry(url, kWaitingForDownload, size);
    uint64_t ticket = 0;
    if (listener) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The ticket names this request's entry in m_jobListeners. Without a listener it stays 0
        // and nothing is entered.
        ticket = ++m_nextTicket;
        m_jobListeners[ticket] = listener;
    }
    SDownloadJob job;
    // Captures by value because the body runs after this function has returned. The listener's
    // entry is erased only after DownloadJob, which still needs it for its closing call, and the
    // lock is taken only then, so the transfer runs without it.
    job.body = [this, target, url, listener, cacheMode, ticket] {
        DownloadJob(target, url, listener, cacheMode, ticket);
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_jobListeners.erase(ticket);
    };
    job.url = url;
    job.size = size;
    Enqueue(job);
}

void CSoundLibrary::QueueDownloadToTempFolder(const wxString& url, ISoundLibraryListener* listener,
                                              int32_t forInstrument)
{
    // Cache mode 1: the file is only staged in the download folder, then handed to the file cache
    // and removed from there.
    QueueDownload(LibraryFilePath(m_downloadFolder, url), url, listener, 1, forInstrument);
}

void CSoundLibrary::QueueDownloadToFile(const wxString& target, const wxString& url, ISoundLibraryListener* listener)
{
    // Cache mode 0: the file stays at the target, its name is not checked and its size does not
    // count as work for the instrument.
    QueueDownload(target, url, listener, 0, 0);
}

void CSoundLibrary::QueueMissingDownloads()
{
    // Held for the whole walk, since LoadIndex could otherwise swap m_index while the loops hold
    // references into it.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const SLibrary& library : m_index.libraries)
        for (const SBank& bank : library.banks)
            for (const SInstrument& instrument : bank.instruments)
                for (const SItem& item : instrument.items)
                    for (const SFile& file : item.files) {
                        if (!IsDownloaded(file.url))
                            QueueDownload(LibraryFilePath(m_downloadFolder, file.url), file.url, nullptr, 1, 0);
                    }
}

int64_t CSoundLibrary::IndexSizeOf(const wxString& url) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The look-up holds positions into m_index, so both are read under one lock. A url the index
    // does not have gives 0.
    const auto found = m_lookups.byUrl.Find(m_index, url);
    return found ? FileAt(m_index, *found).size : 0;
}

// Runs one queued download: announce, transfer, hand to the cache, report. The listener hears
// twice, first with an empty text at the start, then with the url and a failure flag.
void CSoundLibrary::DownloadJob(const wxString& target, const wxString& url, ISoundLibraryListener* listener,
                                int32_t cacheMode, uint64_t ticket)
{
    const wxString name = FileNameFromUrl(url);
    int32_t waiting = 0;
    int32_t batch = 0;
    GetQueueCounts(&waiting, &batch);
    // The running job is added to those waiting: with 2 waiting in a batch of 5 the text says 3/5.
    Dispatch(wxString::Format("Downloading file %s. %d/%d left in queue.", name, waiting + 1, batch), false);
    CallJobListener(listener, ticket, wxString(), false);
    SetStatus(url, kDownloading, -1);

    // A name from the index becomes a file name in our folders: refuse anything else.
    const bool safe = cacheMode != 1 || IsSafeFileName(name);
    wxString reason;
    // A refused name starts no transfer; its result takes the same failure path as a failed
    // download.
    const int32_t result = safe ? Download(target, url, IndexSizeOf(url), 0, {}, &reason) : kResultBadName;
    int32_t cacheResult = 0;
    // In mode 0 cacheResult stays 0, so success then depends on the transfer alone.
    if (result == 0 && cacheMode == 1) {
        cacheResult = AddToLocalCache(target, true);
        // Left behind when it was copied or refused.
        Kivo::FileSystem::RemoveFile(target);
    }

    // Tested after the transfer and the cache step, so a job cancelled late counts as failed even
    // if both succeeded. Returning here skips ReportDownload, and with it the messages and the
    // closing progress.
    if (IsJobCancelled()) {
        SetStatus(url, kDownloadFailed, -1);
        CallJobListener(listener, ticket, url, true);
        return;
    }
    ReportDownload(name, url, result, cacheResult, reason);
    CallJobListener(listener, ticket, url, result != 0 || cacheResult != 0);
}

void CSoundLibrary::ReportDownload(const wxString& name, const wxString& url, int32_t result, int32_t cacheResult,
                                   const wxString& reason)
{
    // DownloadJob tries the cache only after a transfer result of 0, so at most one of the two
    // results is nonzero and the order of the tests below hides no error.
    const bool failed = result != 0 || cacheResult != 0;
    if (failed) {
        SetStatus(url, kDownloadFailed, -1);
        if (cacheResult == kCorruptResult)
            Dispatch(wxString::Format("Error: %s is corrupt", name), true);
        else if (cacheResult != 0)
            Dispatch(wxString::Format("Error: Failed to add %s to local cache. Error = %d", name, cacheResult), true);
        else if (result == kResultStalled || IsWriteFailure(result) || result == kResultRedirectRefused)
            Dispatch(wxString::Format("Failed to download file %s. %s", name,
                                      reason.empty() ? DescribeTransferResult(result) : reason),
                     true);
        else
            Dispatch(wxString::Format("Failed to download file %s. Error = %d", name, result), true);
    } else {
        SetStatus(url, kDownloadDone, -1);
        Dispatch(wxString::Format("Downloading file %s complete", name), false);
    }
    int32_t waiting = 0;
    GetQueueCounts(&waiting, nullptr);
    // Nothing is left waiting, so progress goes to 100 even when this last file failed. The share
    // is the stored one, not computed anew.
    if (waiting == 0) {
        DispatchProgress(100.0, GetDownloadShare());
        if (failed)
            Dispatch(wxString(), false);
    }
}

int32_t CSoundLibrary::Download(const wxString& target, const wxString& url, wxString* reason)
{
    return Download(target, url, 0, 0, {}, reason);
}

int32_t CSoundLibrary::Download(const wxString& target, const wxString& url, int64_t indexSize, int64_t maxSize,
                                std::function<bool(const wxString&)> accept, wxString* reason)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Accumulate subtracts the previous chunk's totals. Without this reset, a first chunk of
        // 200 bytes after a transfer that ended at 1000 would add -800.
        m_statistics.StartTransfer();
    }
    STransferHooks hooks;
    hooks.indexSize = indexSize;
    hooks.maxSize = maxSize;
    hooks.accept = std::move(accept);
    hooks.failWritesAfter = m_failWritesAfter;
    hooks.cancelled = [this] { return IsJobCancelled(); };
    // Total and elapsed are running figures of this transfer: totals of 100 and then 250 add 100
    // and 150 bytes. The lock is released before progress is reported.
    hooks.onChunk = [this](int64_t total, int64_t elapsed) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_statistics.Accumulate(total, elapsed);
        }
        OnTransferProgress(total);
    };
    STransferOptions options =
        MakeTransferOptions(EscapeBlanks(url), m_caFile, std::getenv("SOUND_LIBRARY_DOWNLOAD_LIMIT_KB"));
    options.stallWindowMs = m_stallWindowMs;
    return RunTransfer(options, target, hooks, &m_transferWaker, Kivo::GetClock().WallMillis(), &m_connections,
                       reason);
}

// Finished files count in full and the running one by its share. With a batch of 4, 1 waiting and
// the file at 50 percent: (4 - 1 - 1) * 100 / 4 + 50 / 4 = 62.5. The early return avoids dividing
// by 0.
double CSoundLibrary::ComputeOverallPercent(int32_t batchCount, int32_t waiting, double filePercent)
{
    if (batchCount <= 0)
        return filePercent;
    return (batchCount - waiting - 1) * 100.0 / batchCount + filePercent / batchCount;
}

void CSoundLibrary::OnTransferProgress(int64_t bytes)
{
    m_currentBytes = bytes;
    double filePercent = 0.0;
    wxString url;
    int64_t size = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Copied out so that SetStatus and the dispatch below run without this lock. With an
        // unknown size filePercent stays 0 and only finished files move the overall figure.
        url = m_current.url;
        size = m_current.size;
    }
    // -1: the size is not known.
    if (size > 0 && !url.empty()) {
        SetStatus(url, kDownloading, bytes);
        filePercent = double(bytes) * 100.0 / double(size);
    }
    int32_t waiting = 0;
    int32_t batch = 0;
    GetQueueCounts(&waiting, &batch);
    const double overall = ComputeOverallPercent(batch, waiting, filePercent);
    if (m_progressDispatcher) {
        double share = 0.0;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            // Also stores the share that GetDownloadShare returns later. At 100000 bytes per
            // second, 600000 queued bytes take 6 s and 600000 instrument bytes 2 s, giving 0.75.
            share = m_statistics.ComputeDownloadShare();
        }
        DispatchProgress(overall, share);
    }
}

double CSoundLibrary::GetDownloadShare() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_statistics.GetDownloadShare();
}

int64_t CSoundLibrary::GetDownloadRate() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_statistics.GetRate();
}

int32_t CSoundLibrary::AddToLocalCache(const wxString& path, bool move)
{
    ILibraryManager* manager = m_manager;
    // A missing manager and a manager without a cache end alike, in a result that ReportDownload
    // shows as a failure to add the file.
    Kivo::FileManager::CFileCache* cache = manager ? manager->GetFileCache() : nullptr;
    if (!cache)
        return kNoCacheResult;
    return cache->Add(Kivo::FileManager::CLocalFile::Create(path), move);
}

}  // namespace Kivo::SoundLibrary
