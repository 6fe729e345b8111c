#pragma once
// An ordered list of shared local files: the input of every download, restore and cache
// operation. GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "kivo/filemanager/LocalFile.h"

namespace Kivo::FileManager {

class CLocalFileCollection {
public:
    class Iterator {
    public:
        Iterator(const CLocalFileCollection& owner, uint32_t index) : m_owner(&owner), m_index(index) {}
        // Past the end: the empty file, never a read outside the list.
        CLocalFileRef operator*() const { return m_owner->At(m_index); }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        uint32_t GetIndex() const { return m_index; }

    private:
        const CLocalFileCollection* m_owner;
        uint32_t m_index;
    };

    CLocalFileCollection() = default;
    CLocalFileCollection(const CLocalFileCollection& other) = default;
    CLocalFileCollection& operator=(const CLocalFileCollection& other) = default;
    virtual ~CLocalFileCollection() = default;

    void Add(const wxString& path);
    void AddRef(const CLocalFileRef& file);
    void AddAll(const wxArrayString& paths);
    void SetPaths(const wxArrayString& paths);
    // Mode 1: the folder's own files; any other mode: the whole tree (a path that is no
    // folder is taken as a file). Hidden entries and junk are left out.
    void AddFolder(const wxString& path, int mode);
    // Existing folders (whole trees) and existing files of the list; other paths skipped.
    static void AddPaths(const wxArrayString& paths, CLocalFileCollection& collection);
    static std::unique_ptr<CLocalFileCollection> CreateFromPaths(const wxArrayString& paths);
    void RemoveJunkFiles();

    bool Contains(const CLocalFileRef& file) const;
    // The deepest folder holding every file, ending with "/"; "" for an empty list.
    wxString GetCommonParent() const;
    void GetPaths(wxArrayString& paths) const;
    // Mode 1: by name (without extension); any other mode: by bank, then location (both
    // unsigned, so unset sorts last), then name. Stable, full path as the last key.
    void Sort(int mode);

    void Clear() { m_files.clear(); }
    uint32_t Size() const { return static_cast<uint32_t>(m_files.size()); }
    uint32_t GetCount() const { return Size(); }
    // Out of range: the empty file.
    CLocalFileRef At(uint32_t index) const;
    Iterator Begin() const { return Iterator(*this, 0); }
    Iterator End() const { return Iterator(*this, Size()); }
    // Out of range: nothing happens.
    void Erase(const Iterator& position);

    bool IsFromFolder() const { return m_fromFolder; }
    void SetFromFolder() { m_fromFolder = true; }
    void ClearFromFolder() { m_fromFolder = false; }
    bool GetUserFlag() const { return m_userFlag; }
    void SetUserFlag(bool flag) { m_userFlag = flag; }

private:
    std::vector<CLocalFileRef> m_files;
    bool m_fromFolder = false;
    bool m_userFlag = false;
};

}  // namespace Kivo::FileManager
