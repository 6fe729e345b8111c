#pragma once
// Local copies of instrument sound files, found by name and CRC-32, in the "Data" folder
// of the cache folder, with the index "cache_db.xml" of their last use. When the cached
// files together pass the size limit, the least recently used are deleted.
//
// The GUI thread and the sound library's worker use the cache, so every public operation
// takes the cache's own lock. An asynchronous copy runs on a worker thread of its own and
// reports to its listener on the GUI thread, from a 1 ms one-shot timer of the clock seam.
// A listener may withdraw; the cache's destructor stops a running copy and waits for its
// worker, and tells no listener.
// Only plain file names are ever joined to the data folder: nothing outside it is touched.

#include <cstdint>
#include <memory>
#include <mutex>

#include <wx/string.h>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/CacheIndex.h"
#include "kivo/filemanager/CopyAsync.h"
#include "kivo/filemanager/LocalFile.h"

namespace Kivo::FileManager {

struct SCacheKey {
    wxString name;  // file name with extension
    int32_t crc = -1;
};

class ICacheCopy {
public:
    virtual void OnCacheCopyDone(bool success) = 0;
    virtual ~ICacheCopy() = default;
};

// "vpno", "vsmp", "vsmp3" and "vsmp4", in any letter case.
bool IsCacheableExtension(const wxString& extension);

class CFileCache : private ICopyAsync {
public:
    static constexpr uint32_t kMinLimit = 1024;
    static constexpr uint32_t kMaxLimit = 102400;

    // An empty folder means the default one; the limit (MiB) is clamped into range.
    CFileCache(const wxString& folder, uint32_t limitMiB);
    // Writes the index when it changed.
    ~CFileCache() override;
    CFileCache(const CFileCache&) = delete;
    CFileCache& operator=(const CFileCache&) = delete;

    // Checks the file and copies it in; with move, a file the caller no longer needs is
    // renamed into the data folder when both lie on one file system (copied otherwise).
    int32_t Add(const CLocalFileRef& file, bool move = false);
    int32_t IsInCache(const SCacheKey& key, bool& found);
    int32_t CopyFromCache(const SCacheKey& key, const CLocalFileRef& destination, bool asynchronous);
    // GUI thread. The listener hears the outcome exactly once, unless this answers non-zero
    // or it withdraws first.
    int32_t CopyFromCacheAsync(const SCacheKey& key, const CLocalFileRef& destination, ICacheCopy* listener);
    // Once this returns, no call reaches listener and none is running, and its copy no
    // longer writes the destination (a copy already in place stays there for the caller).
    // Nothing for a listener without a copy. The copy counts as running until it reports.
    void WithdrawCopyListener(const ICacheCopy* listener);
    int32_t RemoveFile(const CLocalFileRef& file);
    int32_t SetFolder(const wxString& folder);
    int32_t SetLimit(uint32_t limitMiB);

    wxString GetFolder() const;
    wxString GetDataFolder() const;
    uint32_t GetLimit() const;
    // The running total, not a fresh scan of the folder.
    uint64_t GetUsedMiB() const;
    bool IsCopyRunning() const;
    // A copy of the index entries (name to last use, ms since 1970).
    std::map<wxString, int64_t> GetEntries() const;

    static wxString GetStatusText(int32_t code);
    static wxString GetDefaultFolder();
    // The system's reason the last copy into the cache failed ("No space left on device").
    wxString GetLastErrorText() const;
    // Tests: runs on the worker of each copy started from now on, before it copies (null: nothing).
    void SetCopyHook(CCopyThread::THook hook);

private:
    struct SResolved {
        wxString folder;
        bool exists = false;
    };

    static SResolved ResolveFolder(const wxString& folder);
    void OnCopyDone() override;
    void OnTimer();

    // The helpers below expect the lock to be held.
    void Load();
    bool EnsureDataFolder() const;
    CLocalFileRef LookUp(const wxString& name);
    static int32_t CheckFile(const CLocalFileRef& file);
    bool MatchesCached(const SCacheKey& key, CLocalFileRef& cached);
    int32_t RemoveLocked(const CLocalFileRef& file);
    void EnforceLimit();
    uint64_t UsedBytes() const;
    void Rescan();
    // Keeps the running total when a counted file of the data folder changes size
    // (-1: absent before or after).
    void Account(const wxString& name, int64_t before, int64_t after);
    int32_t MoveTo(const wxString& newFolder);
    int32_t StartCopy(const SCacheKey& key, const wxString& source, const wxString& destination);

    mutable std::recursive_mutex m_mutex;
    // Held while a listener is called, so a withdrawal waits for that call; taken before m_mutex.
    std::recursive_mutex m_callMutex;
    wxString m_folder;
    wxString m_dataFolder;
    uint32_t m_limit;
    std::unique_ptr<CCacheIndex> m_index;
    // Bytes of the cacheable files in the data folder, kept on add and remove; scanned
    // again on load, on a limit change and before any eviction.
    uint64_t m_usedBytes = 0;
    CLocalFileRef m_lastCached;
    wxString m_lastError;
    ICacheCopy* m_listener = nullptr;
    std::unique_ptr<CCopyAsync> m_copyJob;
    CCopyThread::THook m_copyHook;
    wxString m_copyName;
    std::unique_ptr<Kivo::ITimer> m_timer;
};

}  // namespace Kivo::FileManager
