#pragma once
// The files of one bundle and the dependency links between them, built from a bundle's
// meta document (before a download) or from instrument locations (before an upload).
// Entry names are relative to the content's folder, first component the partition folder.
// GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/feature/BundleMeta.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::SFileLocation;

class CBundleContent;

class SBundleEntry {
public:
    enum EKind : int { ListedFile = 0, Dependency = 1, ListedDependency = 2, Unset = 3 };

    SBundleEntry() = default;
    // A copy belongs to no content.
    SBundleEntry(const SBundleEntry& other);
    SBundleEntry& operator=(const SBundleEntry& other);

    const wxString& GetName() const { return m_name; }
    // Both keep the owning content's look-up tables current.
    void SetName(const wxString& name);
    const SFileLocation& GetLocation() const { return m_location; }
    void SetLocation(const SFileLocation& location);
    bool IsPresent() const { return m_present; }
    void SetPresent(bool present) { m_present = present; }
    EKind GetKind() const { return m_kind; }
    void SetKind(EKind kind) { m_kind = kind; }
    bool IsListed() const { return m_kind == ListedFile || m_kind == ListedDependency; }
    bool IsNeeded() const { return m_kind == Dependency || m_kind == ListedDependency; }
    // Entries of the same content; never owned.
    const std::vector<SBundleEntry*>& GetDependencies() const { return m_dependencies; }
    std::vector<SBundleEntry*>& GetDependencies() { return m_dependencies; }

private:
    friend class CBundleContent;

    wxString m_name;
    SFileLocation m_location{-1, -1, -1};
    bool m_present = false;
    EKind m_kind = Unset;
    std::vector<SBundleEntry*> m_dependencies;
    CBundleContent* m_owner = nullptr;
    uint64_t m_order = 0;  // place in the owner's list: a later entry has a larger number
};

class CBundleContent {
public:
    enum EList : int { FilesWithDependencies = 0, FilesOnly = 1, DependenciesOnly = 2, AllEntries = 3 };
    using TEntries = std::vector<std::unique_ptr<SBundleEntry>>;

    // From a meta document's files; folder: where the bundle was unpacked.
    CBundleContent(const std::vector<CBundleMeta::SFile>& files, const wxString& folder);
    // One ListedFile entry per location; folder: where the upload fetches files to.
    CBundleContent(const std::vector<SFileLocation>& locations, const wxString& folder);
    CBundleContent(const CBundleContent&) = delete;
    CBundleContent& operator=(const CBundleContent&) = delete;

    void Clear();
    TEntries::const_iterator Begin() const { return m_entries.begin(); }
    TEntries::const_iterator End() const { return m_entries.end(); }
    size_t GetCount() const { return m_entries.size(); }
    wxString GetFolder() const { return m_folder; }

    SBundleEntry* FindByName(const wxString& name) const;
    SBundleEntry* FindByPath(const wxString& path) const;
    SBundleEntry* FindByLocation(const SFileLocation& location) const;
    SBundleEntry* FindOrAddByName(const wxString& name);
    SBundleEntry* FindOrAddByLocation(const SFileLocation& location);
    // Deletes the first ListedFile entry at the location, and drops links to it.
    void RemoveFile(const SFileLocation& location);
    // The entry at location (which must exist) gains the dependencies; each becomes a
    // Dependency, and a Dependency entry itself becomes a ListedDependency.
    void AddDependencies(const SFileLocation& location, const std::vector<SFileLocation>& dependencies,
                         bool allowRepeats);
    void SetNameAt(const SFileLocation& location, const wxString& path);
    void MarkPresent(const std::vector<SFileLocation>& locations);
    // The listings follow links depth first and stop at an entry already on the path
    // being expanded, so a dependency cycle ends.
    void GetEntries(EList selection, std::vector<SBundleEntry*>& out) const;

private:
    friend class SBundleEntry;
    // Entries by name and by location, each key's entries in list order, so a look-up
    // finds what a walk through the list would find first, without walking it.
    template <typename TKey>
    using TIndex = std::map<TKey, std::set<std::pair<uint64_t, SBundleEntry*>>>;

    SBundleEntry* Add();
    template <typename TKey>
    static void Index(TIndex<TKey>& index, const TKey& key, SBundleEntry* entry, bool add);
    template <typename TKey>
    static SBundleEntry* First(const TIndex<TKey>& index, const TKey& key);
    void RemoveRepeatedDependencies();
    void CollectWithDependencies(SBundleEntry* entry, std::vector<const SBundleEntry*>& path,
                                 std::vector<SBundleEntry*>& out) const;
    void CollectDependencies(SBundleEntry* entry, std::vector<const SBundleEntry*>& path,
                             std::vector<SBundleEntry*>& out) const;

    TEntries m_entries;
    wxString m_folder;
    TIndex<wxString> m_byName;
    TIndex<SFileLocation> m_byLocation;
    uint64_t m_nextOrder = 0;
};

// Replaces path by its form relative to folder; false (path unchanged) when impossible.
bool MakeRelativePath(wxString& path, const wxString& folder);

}  // namespace Kivo::FileManager::Feature
