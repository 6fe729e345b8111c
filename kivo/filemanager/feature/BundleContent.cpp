/*
 * Keeps the entries of one bundle, the dependency links between them and two indexes, by name and
 * by location. The content owns the entries, while links and indexes hold bare pointers, so taking
 * an entry out means clearing its links and index places too. The constructors fill the content
 * through the find-or-add methods, and the entry setters move an entry within the owner's indexes.
 * GetEntries follows the links from ListedFile entries to build its dependency listings.
 */
#include "kivo/filemanager/feature/BundleContent.h"

#include <algorithm>

#include <wx/filename.h>

namespace Kivo::FileManager::Feature {

namespace {
bool OnPath(const std::vector<const SBundleEntry*>& path, const SBundleEntry* entry)
{
    return std::find(path.begin(), path.end(), entry) != path.end();
}
}  // namespace

bool MakeRelativePath(wxString& path, const wxString& folder)
{
    wxFileName name(path);
    // Fails when the two lie on different volumes, such as C: and D: on Windows. With folder
    // /tmp/b, /tmp/b/P/x becomes P/x.
    if (!name.MakeRelativeTo(folder))
        return false;
    path = name.GetFullPath();
    return true;
}

// Owner and order keep their defaults, so the setters of a copy touch no index. The copied links
// still point at the source content's entries and are valid only while those live.
SBundleEntry::SBundleEntry(const SBundleEntry& other)
    : m_name(other.m_name),
      m_location(other.m_location),
      m_present(other.m_present),
      m_kind(other.m_kind),
      m_dependencies(other.m_dependencies)
{
}

SBundleEntry& SBundleEntry::operator=(const SBundleEntry& other)
{
    // The target keeps its own owner and order. Name and location go through the setters because a
    // plain assignment would leave the entry indexed under its old keys.
    if (this != &other) {
        SetName(other.m_name);
        SetLocation(other.m_location);
        m_present = other.m_present;
        m_kind = other.m_kind;
        m_dependencies = other.m_dependencies;
    }
    return *this;
}

void SBundleEntry::SetName(const wxString& name)
{
    // The entry has to leave the index while m_name still holds the old key; after the assignment
    // the removal would look in the wrong place. SetLocation keeps the same order.
    if (m_owner)
        CBundleContent::Index(m_owner->m_byName, m_name, this, false);
    m_name = name;
    if (m_owner)
        CBundleContent::Index(m_owner->m_byName, m_name, this, true);
}

void SBundleEntry::SetLocation(const SFileLocation& location)
{
    if (m_owner)
        CBundleContent::Index(m_owner->m_byLocation, m_location, this, false);
    m_location = location;
    if (m_owner)
        CBundleContent::Index(m_owner->m_byLocation, m_location, this, true);
}

template <typename TKey>
void CBundleContent::Index(TIndex<TKey>& index, const TKey& key, SBundleEntry* entry, bool add)
{
    if (add) {
        // The pair sorts by m_order first, so m_order must not change while the entry is indexed,
        // or the erase below would miss it.
        index[key].emplace(entry->m_order, entry);
        return;
    }
    const auto found = index.find(key);
    if (found == index.end())
        return;
    found->second.erase({entry->m_order, entry});
    if (found->second.empty())
        index.erase(found);
}

template <typename TKey>
SBundleEntry* CBundleContent::First(const TIndex<TKey>& index, const TKey& key)
{
    const auto found = index.find(key);
    return found == index.end() || found->second.empty() ? nullptr : found->second.begin()->second;
}

SBundleEntry* CBundleContent::Add()
{
    // Each entry is allocated on its own, so the pointers held by links, indexes and callers
    // survive growth of the vector.
    m_entries.push_back(std::make_unique<SBundleEntry>());
    SBundleEntry* entry = m_entries.back().get();
    entry->m_order = m_nextOrder++;
    entry->m_owner = this;
    // A new entry is indexed under its default name and location at once, and the setters move it
    // from there. Entries without a location therefore share the key {-1, -1, -1}.
    Index(m_byName, entry->m_name, entry, true);
    Index(m_byLocation, entry->m_location, entry, true);
    return entry;
}

void CBundleContent::Clear()
{
    m_entries.clear();
    m_byName.clear();
    m_byLocation.clear();
}

// The order of the files decides the kinds. If A names dependency B and B follows as a file, B
// goes from Dependency to ListedDependency; if B comes first, it stays ListedFile when A names it.
CBundleContent::CBundleContent(const std::vector<CBundleMeta::SFile>& files, const wxString& folder)
    : m_folder(folder)
{
    for (const CBundleMeta::SFile& file : files) {
        const bool existed = FindByName(file.m_name) != nullptr;
        SBundleEntry* entry = FindOrAddByName(file.m_name);
        entry->SetKind(existed ? SBundleEntry::ListedDependency : SBundleEntry::ListedFile);
        for (const wxString& name : file.m_dependencies) {
            const bool found = FindByName(name) != nullptr;
            SBundleEntry* dependency = FindOrAddByName(name);
            if (!found)
                dependency->SetKind(SBundleEntry::Dependency);
            entry->GetDependencies().push_back(dependency);
        }
    }
    RemoveRepeatedDependencies();
}

CBundleContent::CBundleContent(const std::vector<SFileLocation>& locations, const wxString& folder)
    : m_folder(folder)
{
    for (const SFileLocation& location : locations)
        FindOrAddByLocation(location)->SetKind(SBundleEntry::ListedFile);
}

// Shortens only the lists of listed entries that some entry depends on, keeping first occurrences
// in order: [a, b, a] becomes [a, b].
void CBundleContent::RemoveRepeatedDependencies()
{
    for (const auto& entry : m_entries) {
        for (SBundleEntry* dependency : entry->GetDependencies()) {
            if (!dependency->IsListed())
                continue;
            std::vector<SBundleEntry*>& list = dependency->GetDependencies();
            std::vector<SBundleEntry*> unique;
            for (SBundleEntry* d : list) {
                if (std::find(unique.begin(), unique.end(), d) == unique.end())
                    unique.push_back(d);
            }
            if (unique.size() != list.size())
                list = std::move(unique);
        }
    }
}

SBundleEntry* CBundleContent::FindByName(const wxString& name) const
{
    return First(m_byName, name);
}

SBundleEntry* CBundleContent::FindByPath(const wxString& path) const
{
    wxString name = path;
    // On failure the look-up goes by the path as it came.
    MakeRelativePath(name, m_folder);
    return FindByName(name);
}

SBundleEntry* CBundleContent::FindByLocation(const SFileLocation& location) const
{
    return First(m_byLocation, location);
}

SBundleEntry* CBundleContent::FindOrAddByName(const wxString& name)
{
    if (SBundleEntry* found = FindByName(name))
        return found;
    SBundleEntry* entry = Add();
    entry->SetName(name);
    return entry;
}

SBundleEntry* CBundleContent::FindOrAddByLocation(const SFileLocation& location)
{
    if (SBundleEntry* found = FindByLocation(location))
        return found;
    SBundleEntry* entry = Add();
    entry->SetLocation(location);
    return entry;
}

void CBundleContent::RemoveFile(const SFileLocation& location)
{
    // The first entry at the location may be of another kind, so FindByLocation would not do here.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        return entry->GetKind() == SBundleEntry::ListedFile && entry->GetLocation() == location;
    });
    if (it == m_entries.end())
        return;
    // No link may dangle, even in a content built in an unusual order.
    SBundleEntry* removed = it->get();
    for (const auto& entry : m_entries) {
        auto& list = entry->GetDependencies();
        list.erase(std::remove(list.begin(), list.end(), removed), list.end());
    }
    // The keys are read from the entry itself, so this must come before the erase that destroys
    // it. The entries it depended on stay in the content.
    Index(m_byName, removed->m_name, removed, false);
    Index(m_byLocation, removed->m_location, removed, false);
    m_entries.erase(it);
}

void CBundleContent::AddDependencies(const SFileLocation& location, const std::vector<SFileLocation>& dependencies,
                                     bool allowRepeats)
{
    SBundleEntry* entry = FindByLocation(location);
    if (!entry)
        return;
    if (entry->GetKind() == SBundleEntry::Dependency)
        entry->SetKind(SBundleEntry::ListedDependency);
    for (const SFileLocation& dependencyLocation : dependencies) {
        SBundleEntry* dependency = FindOrAddByLocation(dependencyLocation);
        dependency->SetKind(SBundleEntry::Dependency);
        auto& list = entry->GetDependencies();
        // Compared by location, so with allowRepeats false a location given twice is linked once.
        const bool already = std::any_of(list.begin(), list.end(), [&](const SBundleEntry* d) {
            return d->GetLocation() == dependency->GetLocation();
        });
        if (allowRepeats || !already)
            list.push_back(dependency);
    }
}

void CBundleContent::SetNameAt(const SFileLocation& location, const wxString& path)
{
    wxString name = path;
    MakeRelativePath(name, m_folder);
    if (SBundleEntry* entry = FindByLocation(location))
        entry->SetName(name);
}

void CBundleContent::MarkPresent(const std::vector<SFileLocation>& locations)
{
    // The set drops repeated locations. Unlike FindByLocation, the inner loop reaches every entry
    // at the location, not just the first.
    for (const SFileLocation& location : std::set<SFileLocation>(locations.begin(), locations.end())) {
        const auto found = m_byLocation.find(location);
        if (found == m_byLocation.end())
            continue;
        for (const auto& [order, entry] : found->second)
            entry->SetPresent(true);
    }
}

// Lists an entry before its dependencies, once per route that reaches it. The entry closing a
// cycle is listed but not expanded: A to B to A, both listed, gives A, B, A.
void CBundleContent::CollectWithDependencies(SBundleEntry* entry, std::vector<const SBundleEntry*>& path,
                                             std::vector<SBundleEntry*>& out) const
{
    out.push_back(entry);
    if (!entry->IsListed() || OnPath(path, entry))
        return;
    path.push_back(entry);
    for (SBundleEntry* dependency : entry->GetDependencies())
        CollectWithDependencies(dependency, path, out);
    path.pop_back();
}

// Lists dependencies before the entry that needs them: A to B to C, with B a ListedDependency,
// gives C, B. ListedFile entries are left out, though their links are still followed.
void CBundleContent::CollectDependencies(SBundleEntry* entry, std::vector<const SBundleEntry*>& path,
                                         std::vector<SBundleEntry*>& out) const
{
    if (entry->IsListed() && !OnPath(path, entry)) {
        path.push_back(entry);
        for (SBundleEntry* dependency : entry->GetDependencies())
            CollectDependencies(dependency, path, out);
        path.pop_back();
    }
    if (entry->GetKind() != SBundleEntry::ListedFile)
        out.push_back(entry);
}

void CBundleContent::GetEntries(EList selection, std::vector<SBundleEntry*>& out) const
{
    out.clear();
    std::vector<const SBundleEntry*> path;
    for (const auto& owned : m_entries) {
        SBundleEntry* entry = owned.get();
        switch (selection) {
        case FilesWithDependencies:
            if (entry->GetKind() != SBundleEntry::ListedFile)
                break;
            out.push_back(entry);
            // Every ListedFile starts a fresh path holding just itself, so a link back to it is
            // recognised as a cycle.
            path.assign(1, entry);
            for (SBundleEntry* dependency : entry->GetDependencies())
                CollectWithDependencies(dependency, path, out);
            break;
        case FilesOnly:
            if (entry->GetKind() == SBundleEntry::ListedFile)
                out.push_back(entry);
            break;
        case DependenciesOnly:
            if (entry->GetKind() != SBundleEntry::ListedFile)
                break;
            path.assign(1, entry);
            for (SBundleEntry* dependency : entry->GetDependencies())
                CollectDependencies(dependency, path, out);
            break;
        default:
            out.push_back(entry);
        }
    }
}

}  // namespace Kivo::FileManager::Feature

