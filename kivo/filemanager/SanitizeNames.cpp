/*
 * Holds the files in a set sorted by name without extension, so files sharing a name stand side by
 * side and a look at the previous entry finds them. One pass renames offenders on disk and updates
 * the set and the counts of used names together, stepping back when a new name sorts earlier.
 */
#include "kivo/filemanager/SanitizeNames.h"

#include <map>
#include <set>
#include <string>

#include <wx/filename.h>

#include "kivo/filemanager/FileOps.h"
#include "kivo/filemanager/NameRules.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/FileCollection.h"

namespace Kivo::FileManager::Util {

namespace {

struct SEntry {
    std::string sortName;  // the name without extension, UTF-8 bytes
    wxString path;
    wxString name;

    bool operator<(const SEntry& other) const
    {
        if (sortName != other.sortName)
            return sortName < other.sortName;
        // Files of the same name in different folders must still differ, or the set would drop one
        // and leave it unchecked.
        return path.utf8_string() < other.path.utf8_string();
    }
};

SEntry MakeEntry(const wxString& path)
{
    const wxFileName f(path);
    return SEntry{f.GetName().utf8_string(), path, f.GetName()};
}

// Stripped names of every file, counted, as the unique-name rule sees them.
class CStrippedNames : public IGetUniqueName {
public:
    bool IsNameUsed(const wxString& name) override { return m_counts.count(name) != 0; }
    void Add(const wxString& name) { ++m_counts[StripHashSuffix(name)]; }
    void Remove(const wxString& name)
    {
        auto it = m_counts.find(StripHashSuffix(name));
        if (it != m_counts.end() && --it->second == 0)
            m_counts.erase(it);
    }

private:
    std::map<wxString, int> m_counts;
};

bool NeedsRename(const std::set<SEntry>& files, std::set<SEntry>::const_iterator it)
{
    if (HasHash(it->name))
        return true;
    const wxString previous = it == files.begin() ? wxString() : StripHashSuffix(std::prev(it)->name);
    return StripHashSuffix(it->name) == previous;
}

}  // namespace

int SanitizeFileNames(const wxString& folder, const wxString& subFolder)
{
    Kivo::FileSystem::CFileCollection found;
    found.AddFolder(folder + wxFileName::GetPathSeparator() + subFolder, 0);
    std::set<SEntry> files;
    CStrippedNames used;
    for (uint32_t i = 0; i < found.size(); ++i) {
        SEntry e = MakeEntry(found.At(i).GetFullPath());
        used.Add(e.name);
        files.insert(std::move(e));
    }
    auto it = files.cbegin();
    while (true) {
        while (it != files.cend() && !NeedsRename(files, it))
            ++it;
        if (it == files.cend())
            return 1;
        wxString unique;
        // The file's own stripped name is still counted here, so IsNameUsed reports it as taken
        // even when no other file has it. Failing now leaves earlier renames in place.
        if (!used.GetUniqueName(StripHashSuffix(it->name), unique))
            return 0;
        const wxFileName old(it->path);
        wxString target = old.GetPathWithSep() + unique;
        if (!old.GetExt().empty())
            target += "." + old.GetExt();
        if (Kivo::FileSystem::FileExists(target) || !GetFileOps().Rename(it->path, target))
            return 0;
        // Must precede the erase below, which destroys the entry that owns it->name.
        used.Remove(it->name);
        used.Add(unique);
        // Everything before the earlier of the two changed places is unchanged and good.
        const auto next = files.erase(it);
        const auto inserted = files.insert(MakeEntry(target)).first;
        // If the next entry is c, a file renamed to b is checked again itself, while one renamed
        // to d leaves c to be checked, because its predecessor has changed.
        it = (next == files.cend() || *inserted < *next) ? inserted : next;
    }
}

}  // namespace Kivo::FileManager::Util
