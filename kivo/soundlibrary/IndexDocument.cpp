// The engine's index: the cached document, its parse, the name registration and the
// update job.
#include <mutex>

#include <wx/filename.h>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filesystem/File.h"
#include "kivo/soundlibrary/IndexTree.h"
#include "kivo/soundlibrary/SoundLibrary.h"

namespace Kivo::SoundLibrary {

// If the file cannot be loaded or Read refuses it, the current index and look-ups stay in use.
// Errors gathered by the reader are shown in both outcomes of Read.
void CSoundLibrary::LoadIndex()
{
    // Parsed outside the lock and swapped in, so queries wait only for the swap and the old
    // records are freed after the lock is released.
    CIndexTree document;
    if (!document.LoadFile(m_indexPath))
        return;
    SIndexData fresh;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The new index starts with the current application and instrument records, copied under
        // the lock because other threads may use m_index.
        fresh.application = m_index.application;
        fresh.instruments = m_index.instruments;
    }
    std::vector<wxString> errors;
    if (CIndexReader(fresh, errors).Read(document)) {
        SLookups lookups = BuildLookups(fresh);
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Index and look-ups change under one lock, since positions built for one index would
        // point at wrong files, or past the end, in another.
        std::swap(m_index, fresh);
        std::swap(m_lookups, lookups);
    }
    ShowXmlErrors(errors);
}

CSoundLibrary::SLookups CSoundLibrary::BuildLookups(const SIndexData& index)
{
    SLookups lookups;
    lookups.byUrl.Build(index);
    lookups.byName.Build(index);
    lookups.byStem.Build(index);
    return lookups;
}

void CSoundLibrary::RegisterLibraryNames()
{
    // Held for the whole walk so that m_index cannot be swapped under the loops.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto& names = Kivo::FileManager::Util::CSniffedNames::Get();
    for (const SLibrary& library : m_index.libraries) {
        int table = -1;
        if (library.type == "piano")
            table = 0;
        else if (library.type == "sample")
            table = 1;
        else
            continue;
        for (const SBank& bank : library.banks)
            for (const SInstrument& instrument : bank.instruments)
                for (const SItem& item : instrument.items)
                    for (const SFile& file : item.files) {
                        wxString name = FileNameFromUrl(file.url);
                        const int dot = name.Find('.', true);
                        // The extension is cut only if at least two characters remain: "ab.x"
                        // becomes "ab", while "a.x" is entered whole.
                        if (dot != wxNOT_FOUND && dot >= 2)
                            name.Truncate(size_t(dot));
                        names.AddName(table, name);
                    }
    }
}

void CSoundLibrary::RequestIndexUpdate(bool force)
{
    SDownloadJob job;
    // Only queues the work; force is copied because the body runs later.
    job.body = [this, force] { UpdateIndexJob(force); };
    Enqueue(job);
}

// A root of "store" and one of "store/" give the same address, while "store/my.xml" is used as it
// is. The test for the ending is case-sensitive.
wxString CSoundLibrary::GetIndexUrl() const
{
    // An endpoint naming a document is the document itself.
    if (m_endpoint.EndsWith(".xml"))
        return m_endpoint;
    wxString url = m_endpoint;
    if (!url.EndsWith("/"))
        url += "/";
    return url + kIndexDocumentName;
}

// True only when a new document was fetched. False covers both a skipped and a failed fetch;
// m_lastIndexResult tells them apart, being 0 after a skip.
bool CSoundLibrary::UpdateIndex(bool force)
{
    // With no cached file this stays -1, which is older than any present time, so the fetch goes
    // ahead.
    int64_t cacheTime = -1;
    if (Kivo::FileSystem::FileExists(m_indexPath))
        cacheTime = wxFileName(m_indexPath).GetModificationTime().GetTicks();
    // Brought to seconds, the unit of GetTicks.
    const int64_t now = Kivo::GetClock().WallMillis() / 1000;
    m_lastIndexResult = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Cleared before the early return, so a skipped fetch does not show the reason of an
        // earlier failure.
        m_lastIndexReason.clear();
    }
    // At second 1000 a cache stamped 1000 or later is kept, and one stamped 999 is fetched again.
    if (!force && now - cacheTime <= 0)
        return false;
    // A page that is not an index (a portal's login page, say) never replaces the cache.
    wxString reason;
    const int32_t result =
        Download(m_indexPath, GetIndexUrl(), 0, kMaxIndexBytes, &CIndexReader::IsIndexDocument, &reason);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_lastIndexReason = reason;
    }
    m_lastIndexResult = result;
    return result == 0;
}

wxString CSoundLibrary::GetLastIndexReason() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lastIndexReason;
}

// Loads the index whether or not the fetch succeeded, so a failure falls back on the cached
// document. The names are registered after the load because they are read from m_index, and
// listeners are told last, when both are in place.
void CSoundLibrary::UpdateIndexJob(bool force)
{
    Dispatch("Updating Sound Library...", false);
    const bool fetched = UpdateIndex(force);
    LoadIndex();
    RegisterLibraryNames();
    Dispatch(fetched ? "Sound Library Updated" : "Using Cached Sound Library", false);
    NotifyLibraryUpdated();
}

SAppInfo CSoundLibrary::GetApplicationInfo() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_index.application;
}

SAppInfo CSoundLibrary::GetInstrumentInfo(int32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_index.instruments[id];
}

// Returns a full copy, which the caller can read without the lock while a later update replaces
// m_index.
SIndexData CSoundLibrary::GetIndex() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_index;
}

}  // namespace Kivo::SoundLibrary
