/*
 * Gathers local files into an ordered list from single paths, folder trees or existing references,
 * and sorts, searches and filters that list. Entries are counted references, so copying or sorting
 * a collection moves no file data and the copies share metadata that was already read. Adding
 * paths opens nothing; sorting by bank and location is what reads the headers. Duplicates are
 * kept, as no adding method looks for them.
 */
#include "kivo/filemanager/LocalFileCollection.h"

#include <algorithm>
#include <numeric>
#include <string>

#include <wx/filename.h>

#include "kivo/filesystem/FileCollection.h"
#include "kivo/filesystem/Folder.h"

namespace Kivo::FileManager {

void CLocalFileCollection::Add(const wxString& path)
{
    m_files.push_back(CLocalFile::Create(path));
}

// The reference is stored unchecked. GetPaths, Sort and GetCommonParent use each entry without a
// null test, so a null reference must not be added.
void CLocalFileCollection::AddRef(const CLocalFileRef& file)
{
    m_files.push_back(file);
}

void CLocalFileCollection::AddAll(const wxArrayString& paths)
{
    for (const wxString& p : paths)
        Add(p);
}

// Starts a new list: both flags go back to false along with the old entries.
void CLocalFileCollection::SetPaths(const wxArrayString& paths)
{
    Clear();
    m_fromFolder = false;
    m_userFlag = false;
    AddAll(paths);
}

void CLocalFileCollection::AddFolder(const wxString& path, int mode)
{
    m_fromFolder = true;
    Kivo::FileSystem::CFileCollection found;
    found.AddFolder(path, mode);
    m_files.reserve(m_files.size() + found.size());
    for (uint32_t i = 0; i < found.size(); ++i)
        Add(found.At(i).GetFullPath());
    // Sweeps the whole list, so junk-named entries added before this call go too.
    RemoveJunkFiles();
}

void CLocalFileCollection::AddPaths(const wxArrayString& paths, CLocalFileCollection& collection)
{
    for (const wxString& p : paths) {
        if (Kivo::FileSystem::FolderExists(p))
            collection.AddFolder(p, 0);
        else if (Kivo::FileSystem::FileExists(p))
            collection.Add(p);
    }
}

std::unique_ptr<CLocalFileCollection> CLocalFileCollection::CreateFromPaths(const wxArrayString& paths)
{
    auto collection = std::make_unique<CLocalFileCollection>();
    AddPaths(paths, *collection);
    return collection;
}

void CLocalFileCollection::RemoveJunkFiles()
{
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(),
                                 [](const CLocalFileRef& f) {
                                     return f && Kivo::FileSystem::IsJunkFileName(f->GetFullName());
                                 }),
                  m_files.end());
}

// Compares the full path text, so two separate objects for one path match, while two spellings of
// the same location do not.
bool CLocalFileCollection::Contains(const CLocalFileRef& file) const
{
    if (!file)
        return false;
    const wxString path = file->GetFullPath();
    return std::any_of(m_files.begin(), m_files.end(),
                       [&](const CLocalFileRef& f) { return f && f->GetFullPath() == path; });
}

wxString CLocalFileCollection::GetCommonParent() const
{
    if (m_files.empty())
        return wxString();
    const wxString first = m_files.front()->GetFullPath();
    // Starts as the whole first path and can only shrink, to the prefix shared with each file in
    // turn.
    size_t common = first.length();
    for (const CLocalFileRef& f : m_files) {
        const wxString p = f->GetFullPath();
        size_t i = 0;
        while (i < common && i < p.length() && p[i] == first[i])
            ++i;
        common = i;
    }
    // Counting separators drops a half-matched folder name. "/a/bc/x" and "/a/bd/y" share "/a/b",
    // which has two separators, so one folder is kept and the result is "/a/". For "/a/b/x" and
    // "/a/b/y" the three separators in "/a/b/" keep two folders.
    size_t separators = 0;
    for (size_t i = 0; i < common; ++i)
        if (first[i] == '/')
            ++separators;
    const wxArrayString dirs = wxFileName(first).GetDirs();
    wxString parent = first.StartsWith("/") ? "/" : "";
    for (size_t i = 0; i + 1 < separators && i < dirs.size(); ++i)
        parent += dirs[i] + "/";
    return parent;
}

void CLocalFileCollection::GetPaths(wxArrayString& paths) const
{
    paths.Clear();
    for (const CLocalFileRef& f : m_files)
        paths.Add(f->GetFullPath());
}

void CLocalFileCollection::Sort(int mode)
{
    struct SKey {
        uint32_t bank = 0;
        uint32_t location = 0;
        std::string name;
        std::string path;
    };
    // Keys are built once, before sorting, so each file's metadata is asked for once and not again
    // in every comparison.
    std::vector<SKey> keys(m_files.size());
    for (size_t i = 0; i < m_files.size(); ++i) {
        CLocalFile& f = *m_files[i].Get();
        keys[i].name = f.GetName().utf8_string();
        keys[i].path = f.GetFullPath().utf8_string();
        // In mode 1 bank and location stay 0 for all entries, which leaves the name to decide.
        if (mode != 1) {
            const Kivo::FileStream::CMetaData* meta = f.GetMetaData();
            // As an unsigned number -1 becomes 4294967295, so it follows every real bank or
            // location.
            keys[i].bank = static_cast<uint32_t>(meta ? meta->GetBank() : -1);
            keys[i].location = static_cast<uint32_t>(meta ? meta->GetLocation() : -1);
        }
    }
    std::vector<size_t> order(m_files.size());
    std::iota(order.begin(), order.end(), 0);
    // Indexes are sorted in place of the entries, so the keys need not move. Names compare by
    // UTF-8 bytes, which puts "Zeta" before "alpha".
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const SKey& x = keys[a];
        const SKey& y = keys[b];
        return std::tie(x.bank, x.location, x.name, x.path) < std::tie(y.bank, y.location, y.name, y.path);
    });
    std::vector<CLocalFileRef> sorted;
    sorted.reserve(m_files.size());
    for (size_t i : order)
        sorted.push_back(m_files[i]);
    m_files.swap(sorted);
}

CLocalFileRef CLocalFileCollection::At(uint32_t index) const
{
    if (index >= m_files.size())
        return CLocalFile::GetEmpty();
    return m_files[index];
}

void CLocalFileCollection::Erase(const Iterator& position)
{
    if (position.GetIndex() < m_files.size())
        m_files.erase(m_files.begin() + position.GetIndex());
}

}  // namespace Kivo::FileManager
