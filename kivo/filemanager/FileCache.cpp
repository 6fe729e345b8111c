/*
 * Keeps copies of files with certain extensions in a Data folder beside an XML index, and evicts
 * those with the oldest index times once a limit in MiB is passed. Add brings a file in,
 * CopyFromCache checks a cached file and copies it out, and an asynchronous copy reports through
 * CCopyAsync, OnCopyDone and a one-shot timer to its listener. m_usedBytes is a running total that
 * Account adjusts per file and Rescan rebuilds from the folder. m_mutex guards this state and is
 * recursive because locked methods call each other; where m_callMutex is needed too, it is taken
 * first.
 */
#include "kivo/filemanager/FileCache.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include <wx/filename.h>

#include "kivo/filemanager/FileOps.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/FileCollection.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/FolderWalk.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/StandardFolders.h"

namespace Kivo::FileManager {

namespace {

constexpr double kBytesPerMiB = 1048576.0;
const wxString kIndexName("cache_db.xml");

wxString Join(const wxString& folder, const wxString& name)
{
    return folder + wxFileName::GetPathSeparator() + name;
}

struct SListedFile {
    wxString path;
    wxString name;  // with extension
};

// A file-system name as wxString: plain ASCII directly, anything else through the
// file-name converter.
wxString FromFileSystem(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return wxString(text, *wxConvFileName, length);
    return wxString::FromAscii(text, length);
}

// A plain name the listing below counts: a cacheable extension after a dot that does not
// lead the name, and no junk name.
bool IsCountedName(const wxString& name)
{
    // Has to agree with the filter in ListCacheable, or Account would drift from what Rescan
    // counts. In "a.vsmp" the dot is at 1 and the name counts; in ".vsmp" it is at 0 and the name
    // does not.
    const size_t dot = name.rfind('.');
    if (dot == wxString::npos || dot == 0 || !IsCacheableExtension(name.substr(dot + 1)))
        return false;
    return name[0] != '.' || !Kivo::FileSystem::IsJunkFileName(name);
}

// The cacheable files directly in the folder (hidden and junk left out). A cache folder
// holds thousands of files, so names are split and filtered on the bytes the walk gives.
std::vector<SListedFile> ListCacheable(const wxString& folder)
{
    std::vector<SListedFile> files;
    Kivo::FileSystem::Walk::SOptions options;
    options.recursive = false;
    Kivo::FileSystem::Walk::WalkTree(
        std::string(folder.fn_str()), options,
        [&](const std::string& f) {
            const size_t slash = f.rfind('/');
            const size_t start = slash == std::string::npos ? 0 : slash + 1;
            // As wxFileName splits a name: a leading dot does not start an extension.
            const size_t dot = f.rfind('.');
            // The last dot may belong to a folder: in "/a.b/file" the name starts at 5 and the dot
            // is at 2, so there is no extension. In "/c/.vsmp" both are 3, which is a leading dot.
            if (dot == std::string::npos || dot <= start)
                return;
            const char* ext = f.c_str() + dot + 1;
            if (!IsCacheableExtension(wxString::FromAscii(ext, f.size() - dot - 1)))
                return;
            const wxString name = FromFileSystem(f.c_str() + start, f.size() - start);
            // With one of these extensions only a "._" name can be junk.
            if (f[start] == '.' && Kivo::FileSystem::IsJunkFileName(name))
                return;
            files.push_back({FromFileSystem(f.c_str(), f.size()), name});
        },
        nullptr);
    return files;
}

std::filesystem::path Canonical(const wxString& path)
{
    // weakly_canonical accepts a path whose last parts do not exist yet, as a newly requested
    // folder may not. On an error the path is only tidied as text, without following links.
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(std::filesystem::path(std::string(path.fn_str())), ec);
    return ec ? std::filesystem::path(std::string(path.fn_str())).lexically_normal() : p;
}

// inner lies in outer or is outer.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;
        // Whole components are compared, so /a/bc does not lie in /a/b although its text begins
        // the same way.
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

}  // namespace

bool IsCacheableExtension(const wxString& extension)
{
    return extension.IsSameAs("vpno", false) || extension.IsSameAs("vsmp", false) ||
           extension.IsSameAs("vsmp3", false) || extension.IsSameAs("vsmp4", false);
}

// A limit outside the range is clamped here, while SetLimit refuses it. When no folder can be
// created, the object still goes on with the default path, and Add and IsInCache try to create the
// data folder again on each call.
CFileCache::CFileCache(const wxString& folder, uint32_t limitMiB)
    : m_limit(std::clamp(limitMiB, kMinLimit, kMaxLimit))
{
    const SResolved resolved = ResolveFolder(folder);
    m_folder = resolved.folder;
    m_dataFolder = Join(m_folder, "Data");
    Kivo::FileSystem::CreateFolder(m_dataFolder);
    Load();
}

CFileCache::~CFileCache()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Timer and listener go before the job, so the end of the job reports to nobody.
    m_timer.reset();
    m_listener = nullptr;
    // Waits for a running copy's worker: nothing of it outlives the cache.
    m_copyJob.reset();
    if (m_index && m_index->IsDirty()) {
        m_index->ClearDirty();
        m_index->Write();
    }
}

wxString CFileCache::GetDefaultFolder()
{
    return Join(Kivo::FileSystem::GetUserLocalDataFolder(), "Cache");
}

// Tries the wanted folder, then the default one, creating whichever it takes. Trailing slashes are
// cut so that joined paths compare equal ("/a/b//" becomes "/a/b"), but a lone "/" stays. When
// both fail, the default path comes back with false.
CFileCache::SResolved CFileCache::ResolveFolder(const wxString& folder)
{
    const wxString fallback = GetDefaultFolder();
    wxString chosen = folder.empty() ? fallback : folder;
    while (chosen.length() > 1 && chosen.Last() == '/')
        chosen.RemoveLast();
    if (Kivo::FileSystem::CreateFolder(chosen))
        return {chosen, true};
    if (chosen != fallback && Kivo::FileSystem::CreateFolder(fallback))
        return {fallback, true};
    return {chosen == fallback ? chosen : fallback, false};
}

void CFileCache::Load()
{
    m_index = std::make_unique<CCacheIndex>(Join(m_folder, kIndexName));
    m_index->Read();
    // Eviction walks the index and not the folder, so files found on disk without an entry are
    // added, up to the cap. Entries whose file is missing stay until EnforceLimit meets them.
    for (const SListedFile& file : ListCacheable(m_dataFolder)) {
        const wxString& name = file.name;
        if (!m_index->Contains(name) && m_index->GetEntries().size() < kCacheIndexCap)
            m_index->Touch(name);
    }
    m_lastCached = CLocalFileRef();
    Rescan();
}

void CFileCache::Rescan()
{
    m_usedBytes = UsedBytes();
}

// Replaces one file's old size by its new one in the total, which saves a walk of the folder. With
// 500 bytes used, a file going from 200 to 300 gives 600. A negative size means no file and counts
// as 0.
void CFileCache::Account(const wxString& name, int64_t before, int64_t after)
{
    if (!IsCountedName(name))
        return;
    const uint64_t removed = before > 0 ? static_cast<uint64_t>(before) : 0;
    // Less than the file had: the total is off (the folder changed behind our back).
    if (removed > m_usedBytes) {
        Rescan();
        return;
    }
    m_usedBytes = m_usedBytes - removed + (after > 0 ? static_cast<uint64_t>(after) : 0);
}

bool CFileCache::EnsureDataFolder() const
{
    return Kivo::FileSystem::CreateFolder(m_dataFolder);
}

CLocalFileRef CFileCache::LookUp(const wxString& name)
{
    // One object is remembered, so IsInCache followed by CopyFromCache for the same name works on
    // the same one. Code that replaces or deletes the file must drop or reset it.
    if (!m_lastCached || m_lastCached->GetFullName() != name)
        m_lastCached = CLocalFile::Create(Join(m_dataFolder, name));
    return m_lastCached;
}

// Opens the stream only for the error it reports and releases the handle at once. A checksum error
// gives 4, any other error 3, and both Add and CopyFromCache return these to their callers.
int32_t CFileCache::CheckFile(const CLocalFileRef& file)
{
    int32_t error = 0;
    file->GetStream(&error, false);
    file->ReleaseFileHandle();
    if (error == 0)
        return 0;
    return error == Kivo::FileStream::kResultChecksumError ? 4 : 3;
}

// A hit needs the same name and the same checksum, so changed content under a known name is a
// miss. Once the name is plain, cached is set even on a miss; Add uses that to reset the object of
// the file it is about to overwrite.
bool CFileCache::MatchesCached(const SCacheKey& key, CLocalFileRef& cached)
{
    if (!IsPlainFileName(key.name))
        return false;
    cached = LookUp(key.name);
    if (!cached->Exists())
        return false;
    int32_t error = 0;
    Kivo::FileStream::CMetaData* meta = cached->GetMetaData(&error);
    return error == 0 && meta && static_cast<int32_t>(meta->GetCRC()) == key.crc;
}

int32_t CFileCache::Add(const CLocalFileRef& file, bool move)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!file || !IsCacheableExtension(file->GetExt()) || !file->Exists())
        return 1;
    int32_t error = 0;
    Kivo::FileStream::CMetaData* meta = file->GetMetaData(&error);
    if (error != 0 || !meta)
        return 1;
    const SCacheKey key{file->GetFullName(), static_cast<int32_t>(meta->GetCRC())};
    if (!IsPlainFileName(key.name))
        return 1;
    if (!EnsureDataFolder())
        return 5;
    CLocalFileRef cached;
    if (MatchesCached(key, cached)) {
        m_index->Touch(key.name);
    } else {
        if (const int32_t check = CheckFile(file); check != 0)
            return check;
        // The copy about to be replaced is read again afterwards.
        if (cached)
            cached->Reset();
        const wxString target = Join(m_dataFolder, key.name);
        // Must be read before the target is replaced, as Account needs the size that goes away.
        const int64_t before = GetFileSize64(target);
        if (move)
            file->Reset();
        // A rename that fails falls back to the copy below.
        const bool moved = move && GetFileOps().Rename(file->GetFullPath(), target);
        // Cleared so that the error text comes from the copy and not from a rename that has just
        // failed.
        errno = 0;
        if (!moved && !CopyFileAtomically(file->GetFullPath(), target)) {
            m_lastError = errno != 0 ? Kivo::FileSystem::SystemErrorText(errno) : wxString();
            return 6;
        }
        Account(key.name, before, GetFileSize64(target));
        // Entered before the limit is enforced, because eviction sees only files that the index
        // lists.
        m_index->Touch(key.name);
        EnforceLimit();
    }
    m_lastCached = CLocalFileRef();
    return 0;
}

wxString CFileCache::GetLastErrorText() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lastError;
}

int32_t CFileCache::IsInCache(const SCacheKey& key, bool& found)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    found = false;
    if (!EnsureDataFolder())
        return 5;
    CLocalFileRef cached;
    found = MatchesCached(key, cached);
    return 0;
}

int32_t CFileCache::CopyFromCache(const SCacheKey& key, const CLocalFileRef& destination, bool asynchronous)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CLocalFileRef cached;
    if (!destination || !MatchesCached(key, cached))
        return 1;
    // The match compared only the checksum given by the metadata. A cached file that cannot be
    // read properly is removed here, so the next request is a plain miss and the file can be added
    // afresh.
    if (const int32_t check = CheckFile(cached); check != 0) {
        RemoveLocked(cached);
        return check;
    }
    if (asynchronous)
        return StartCopy(key, cached->GetFullPath(), destination->GetFullPath());
    if (!CopyFileAtomically(cached->GetFullPath(), destination->GetFullPath()))
        return 6;
    m_index->Touch(key.name);
    return 0;
}

int32_t CFileCache::CopyFromCacheAsync(const SCacheKey& key, const CLocalFileRef& destination, ICacheCopy* listener)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // One asynchronous copy at a time: the job stays set until OnTimer has taken its result, so a
    // second request before that gets 6.
    if (m_copyJob)
        return 6;
    m_listener = listener;
    const int32_t result = CopyFromCache(key, destination, true);
    // A non-zero result is the whole answer; the listener is called only for requests that
    // returned 0.
    if (result != 0)
        m_listener = nullptr;
    return result;
}

void CFileCache::WithdrawCopyListener(const ICacheCopy* listener)
{
    // OnTimer holds this mutex while it calls the listener, so a withdrawal from another thread
    // waits for that call to end and no call follows it. Being recursive, it also lets the
    // listener withdraw from inside its own callback.
    std::lock_guard<std::recursive_mutex> calling(m_callMutex);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!listener || m_listener != listener)
        return;
    m_listener = nullptr;
    if (m_copyJob)
        m_copyJob->Stop();
}

int32_t CFileCache::StartCopy(const SCacheKey& key, const wxString& source, const wxString& destination)
{
    if (m_copyJob)
        return 6;
    m_copyName = key.name;
    if (!m_timer)
        m_timer = Kivo::GetClock().CreateTimer([this] { OnTimer(); });
    m_copyJob = std::make_unique<CCopyAsync>(static_cast<ICopyAsync&>(*this), m_copyHook);
    // A thread that cannot start is reported as a failed copy, through the same timer.
    if (m_copyJob->Start(source, destination) != 0)
        m_timer->StartOnce(1);
    // Also 0 when the thread did not start: the listener then hears false through OnTimer.
    return 0;
}

void CFileCache::SetCopyHook(CCopyThread::THook hook)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Takes effect with the next StartCopy; a job already created has its own copy of the hook.
    m_copyHook = std::move(hook);
}

void CFileCache::OnCopyDone()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_copyJob && m_copyJob->GetSuccess())
        m_index->Touch(m_copyName);
    // This runs inside a method of m_copyJob, so deleting the job here would destroy an object
    // still in use. The timer lets that call return first, and OnTimer then deletes the job.
    m_timer->StartOnce(1);
}

void CFileCache::OnTimer()
{
    std::lock_guard<std::recursive_mutex> calling(m_callMutex);
    ICacheCopy* listener = nullptr;
    bool success = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_copyJob)
            return;
        success = m_copyJob->GetSuccess();
        // Job and listener are cleared and m_mutex is released before the callback, so the
        // listener can start the next copy from within it.
        m_copyJob.reset();
        listener = m_listener;
        m_listener = nullptr;
    }
    if (listener)
        listener->OnCacheCopyDone(success);
}

int32_t CFileCache::RemoveFile(const CLocalFileRef& file)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return RemoveLocked(file);
}

int32_t CFileCache::RemoveLocked(const CLocalFileRef& file)
{
    if (!file)
        return 1;
    const wxString name = file->GetFullName();
    // Comes before the checks, so an entry whose file is already gone is dropped too, although the
    // call then returns 1.
    m_index->Remove(name);
    if (!IsCacheableExtension(file->GetExt()))
        return 2;
    // Only a file of the data folder itself, never one reached through another path.
    if (!IsPlainFileName(name) || file->GetFullPath() != Join(m_dataFolder, name))
        return 1;
    if (!file->Exists())
        return 1;
    // LookUp would otherwise go on handing out the object of a deleted file.
    if (m_lastCached && m_lastCached->GetFullName() == name)
        m_lastCached = CLocalFileRef();
    file->Reset();
    const int64_t before = GetFileSize64(file->GetFullPath());
    if (!GetFileOps().Remove(file->GetFullPath()))
        return 7;
    // The -1 stands for no file, so the whole old size leaves the total.
    Account(name, before, -1);
    return 0;
}

uint64_t CFileCache::UsedBytes() const
{
    uint64_t total = 0;
    for (const SListedFile& file : ListCacheable(m_dataFolder)) {
        const int64_t size = GetFileSize64(file.path);
        if (size > 0)
            total += static_cast<uint64_t>(size);
    }
    return total;
}

uint64_t CFileCache::GetUsedMiB() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_usedBytes / 1048576u;
}

void CFileCache::EnforceLimit()
{
    // Whole MiB are compared, rounded down: with a limit of 100, a use of 100.9 MiB counts as 100
    // and evicts nothing.
    if (m_usedBytes / 1048576u <= m_limit)
        return;
    // Evictions are rare: they start from the folder as it is.
    Rescan();
    const uint64_t used = m_usedBytes / 1048576u;
    if (used <= m_limit)
        return;
    // With 103 used and a limit of 100 the excess is 3; evicting files of 2 and 1.5 MiB takes it
    // to 1 and then to -0.5, which ends the loop.
    double excess = static_cast<double>(used - m_limit);
    // Oldest first; equal times in name order (the map's order, kept by the stable sort).
    std::vector<std::pair<int64_t, wxString>> order;
    order.reserve(m_index->GetEntries().size());
    // Copied out of the index because RemoveLocked erases entries while the loop below is running.
    for (const auto& [name, time] : m_index->GetEntries())
        order.emplace_back(time, name);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [time, name] : order) {
        if (excess <= 0)
            break;
        const wxString path = Join(m_dataFolder, name);
        const int64_t size = GetFileSize64(path);
        // A negative size means the file has vanished; its entry goes, and the excess stays as it
        // is since nothing was freed.
        if (size < 0) {
            m_index->Remove(name);
            continue;
        }
        // Only a deletion that succeeded lowers the excess; after a failure the loop goes on to
        // the next entry.
        if (RemoveLocked(CLocalFile::Create(path)) == 0)
            excess -= static_cast<double>(size) / kBytesPerMiB;
    }
}

int32_t CFileCache::SetLimit(uint32_t limitMiB)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Both ends of the range are allowed; outside it the old limit stays in force and no file is
    // removed.
    if (limitMiB < kMinLimit || limitMiB > kMaxLimit)
        return 2;
    m_limit = limitMiB;
    Rescan();
    EnforceLimit();
    return 0;
}

wxString CFileCache::GetFolder() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_folder;
}

wxString CFileCache::GetDataFolder() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_dataFolder;
}

uint32_t CFileCache::GetLimit() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_limit;
}

bool CFileCache::IsCopyRunning() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_copyJob != nullptr;
}

std::map<wxString, int64_t> CFileCache::GetEntries() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Hands out a copy, so the caller can walk it without holding the lock.
    return m_index->GetEntries();
}

int32_t CFileCache::SetFolder(const wxString& folder)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (folder == m_folder)
        return 0;
    const auto current = Canonical(m_folder);
    const auto oldData = Canonical(m_dataFolder);
    // A folder nested in the data folder, or holding it, would copy files onto themselves.
    const auto overlaps = [&](const wxString& candidate) {
        // With the data in /c/Data, the candidate /c/Data/x fails the first test. With the data in
        // /c/Data/k/Data, the candidate /c fails the second, as its own data folder /c/Data would
        // hold the old one.
        return IsWithin(Canonical(candidate), oldData) || IsWithin(oldData, Canonical(Join(candidate, "Data")));
    };
    const wxString requested = folder.empty() ? GetDefaultFolder() : folder;
    // Compared in canonical form, so another spelling of the current folder is no move. These
    // tests come before ResolveFolder because that one creates folders.
    if (Canonical(requested) == current)
        return 0;
    // A running copy reads from the old data folder, which the move would empty.
    if (overlaps(requested) || m_copyJob)
        return 5;
    const SResolved resolved = ResolveFolder(folder);
    // ResolveFolder may have fallen back to the default folder, so its answer has to pass the same
    // tests as the request.
    if (!resolved.exists || Canonical(resolved.folder) == current || overlaps(resolved.folder))
        return 5;
    return MoveTo(resolved.folder);
}

int32_t CFileCache::MoveTo(const wxString& newFolder)
{
    const wxString newData = Join(newFolder, "Data");
    if (!Kivo::FileSystem::CreateFolder(newData))
        return 5;
    IFileOps& ops = GetFileOps();
    const wxString newIndex = Join(newFolder, kIndexName);
    // Written from memory with the current entries, because Load at the end replaces m_index by
    // what it reads from the new folder.
    if (m_index->WriteTo(newIndex) != 0)
        return 6;
    // Copy everything first; the old cache is deleted only when every copy is complete.
    std::vector<wxString> copied;
    for (const SListedFile& source : ListCacheable(m_dataFolder)) {
        const wxString target = Join(newData, source.name);
        if (!CopyFileAtomically(source.path, target)) {
            // Takes back the copies made so far and the new index; the old files and the members
            // are still untouched, so the cache goes on where it was.
            for (const wxString& p : copied)
                ops.Remove(p);
            ops.Remove(newIndex);
            return 6;
        }
        copied.push_back(target);
    }
    int32_t result = 0;
    // From here the move is no longer undone: an old file that cannot be deleted only turns the
    // result into 7, and the cache still switches to the new folder.
    for (const SListedFile& old : ListCacheable(m_dataFolder))
        if (!ops.Remove(old.path))
            result = 7;
    ops.Remove(m_index->GetPath());
    // The data folder goes first, since its parent cannot be empty while it is there.
    Kivo::FileSystem::RemoveEmptyFolder(m_dataFolder);
    Kivo::FileSystem::RemoveEmptyFolder(m_folder);
    m_lastCached = CLocalFileRef();
    m_folder = newFolder;
    m_dataFolder = newData;
    // Needs the new m_folder and m_dataFolder; it reads the index from there and recounts the used
    // bytes.
    Load();
    return result;
}

wxString CFileCache::GetStatusText(int32_t code)
{
    switch (code) {
    case 0: return "OK";
    case 1: return "Read error";
    case 2: return "Write error";
    case 3: return "File exists";
    case 4: return "Version not supported";
    case 5: return "XML parse error";
    default: return "Unknown error";
    }
}

}  // namespace Kivo::FileManager
