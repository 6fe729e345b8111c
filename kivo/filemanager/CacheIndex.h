#pragma once
// The file cache's index "cache_db.xml": the last-use time of every cached file name.
// Used under the cache's lock.

#include <cstdint>
#include <map>

#include <wx/string.h>

namespace Kivo::FileManager {

// Entries read and written at most; reading and writing share the cap.
inline constexpr size_t kCacheIndexCap = 8192;

// A plain file name: not "", "." or "..", no "/", no backslash, no control character.
// Only such names are ever joined to the cache's data folder.
bool IsPlainFileName(const wxString& name);

class CCacheIndex {
public:
    explicit CCacheIndex(const wxString& path) : m_path(path) {}

    // 0; 3 no file; 1 not loadable; 5 no root or no numeric "version"; 4 another version.
    // Entries without name, date or time, with a name that is not plain ASCII of at most
    // 128 characters, or with an unreadable date are skipped; the first of a name wins.
    int32_t Read();
    // 0, or 2 when the file is read-only or cannot be replaced. Written to a temporary
    // file and renamed over the index, so a failed write leaves the old index whole.
    int32_t Write();
    // Writes the entries to another index file, as Write does; dirty is kept.
    int32_t WriteTo(const wxString& path) const;
    int32_t WriteIfDirty();
    // Sets the name's last use to the clock's wall time.
    void Touch(const wxString& name);
    void Remove(const wxString& name);

    bool Contains(const wxString& name) const { return m_entries.count(name) != 0; }
    bool IsDirty() const { return m_dirty; }
    void ClearDirty() { m_dirty = false; }
    const wxString& GetPath() const { return m_path; }
    // Name to last use, milliseconds since 1970.
    const std::map<wxString, int64_t>& GetEntries() const { return m_entries; }

private:
    wxString m_path;
    std::map<wxString, int64_t> m_entries;
    bool m_dirty = false;
};

}  // namespace Kivo::FileManager
