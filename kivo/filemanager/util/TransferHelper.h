#pragma once
// Follows the sound-library downloads of files that are to go to the instrument: asks the
// library for each download, keeps per file where it is to go, records which downloads
// succeeded and which failed, and tells the owner of each file that arrived or failed.
//
// Threads: requests and queries on the GUI thread; OnDownloadComplete, and with it the
// owner's OnFileDownloaded, on the library's worker thread. One mutex guards the queues
// and lists; it may be held while the library's queue lock is taken, never the reverse.

#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include <wx/string.h>

#include "kivo/protocol/filetransfer/records/FileLocation.h"
#include "kivo/soundlibrary/LibraryTypes.h"

namespace Kivo::SoundLibrary {
class CSoundLibrary;
}

namespace Kivo::FileManager::Util {

// One library file waiting to go to the instrument.
struct STransferItem {
    wxString m_url;  // as the download was queued; the key
    bool m_replace = false;  // true: the library's replace operation for m_location
    Kivo::Protocol::FileTransfer::SFileLocation m_location{-1, -1, -1};  // all -1: by file type
    wxString m_partitionName;  // for the queued totals only
    int64_t m_size = -1;  // bytes; -1 when the library has no size
};

class ITransferHelper {
public:
    // A library file has arrived, or could not be had (failed). Library worker thread.
    virtual void OnFileDownloaded(const wxString& url, bool failed) = 0;

protected:
    ~ITransferHelper() = default;
};

class CTransferHelper : public Kivo::SoundLibrary::ISoundLibraryListener {
public:
    // library null: the process-wide one. owner is never null and outlives this object.
    explicit CTransferHelper(ITransferHelper* owner, Kivo::SoundLibrary::CSoundLibrary* library = nullptr);
    // Withdraws from the library first: no download calls this object afterwards.
    ~CTransferHelper() override;
    CTransferHelper(const CTransferHelper&) = delete;
    CTransferHelper& operator=(const CTransferHelper&) = delete;

    // Queues the download; the first request after every pending one was reported starts
    // with empty done and failed lists. countInTotals is passed to the library unchanged.
    void Add(const wxString& url, int32_t countInTotals);
    void EnqueueTransfer(const STransferItem& item);
    // Every item whose file is in the library's data folder, in queue order; all items of
    // those URLs leave the queue. Items of a download still pending wait for its report
    // and are not looked at; each other URL is looked up once.
    std::vector<STransferItem> TakeReady();
    // Sum of the sizes of the items for that partition (-1 sizes count as -1).
    int64_t GetQueuedSize(const wxString& partitionName) const;
    size_t GetQueueCount() const;
    void ClearQueue();
    bool IsFailed(const wxString& url) const;
    bool IsDownloadDone(const wxString& url) const;

    void OnLibraryUpdated() override {}
    void OnDownloadComplete(const wxString& url, bool failed) override;

private:
    ITransferHelper* m_owner;
    Kivo::SoundLibrary::CSoundLibrary* m_library;
    std::set<wxString> m_pending;  // requested and not yet reported
    std::vector<wxString> m_done;
    std::vector<wxString> m_failed;
    std::deque<STransferItem> m_items;
    mutable std::mutex m_mutex;
};

}  // namespace Kivo::FileManager::Util
