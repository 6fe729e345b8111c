#pragma once
// An ordered, owning list of files built from paths or folder trees, with the junk filter.

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/filename.h>

#include "kivo/filesystem/File.h"

namespace Kivo::FileSystem {

// Names the operating systems leave in folders: "._*", "desktop.ini", "Thumbs.db",
// ".DS_Store" (the last three without regard to case).
bool IsJunkFileName(const wxString& fullName);

class CFileCollection {
public:
    class Iterator {
    public:
        Iterator(const CFileCollection& owner, uint32_t index) : m_owner(&owner), m_index(index) {}
        // Throws std::out_of_range at or past the end.
        CFile& operator*() const { return m_owner->At(m_index); }
        CFile* operator->() const { return &m_owner->At(m_index); }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        uint32_t GetIndex() const { return m_index; }

    private:
        const CFileCollection* m_owner;
        uint32_t m_index;
    };

    CFileCollection() = default;
    CFileCollection(const CFileCollection& other);
    CFileCollection& operator=(const CFileCollection& other);
    virtual ~CFileCollection() = default;

    void Add(const wxString& path);
    void Add(const CFile& file);
    // Appends every path, then removes junk.
    void Add(const wxArrayString& paths);
    void Set(const wxArrayString& paths);
    // Mode 1: the folder's own files; any other mode: its whole tree. Hidden entries
    // are left out, links to folders are never entered, junk is removed. False when the
    // folder exists but cannot be read (errno tells why); nothing is added then.
    bool AddFolder(const wxString& path, int mode);
    static std::unique_ptr<CFileCollection> Create(const wxArrayString& paths);
    void RemoveJunkFiles();

    void GetFilesWithExtensions(const wxArrayString& extensions, wxArrayString& paths) const;
    void GetFilesWithExtension(const wxString& extension, wxArrayString& paths) const;
    void GetPaths(wxArrayString& paths) const;
    // The deepest folder holding every file; empty for an empty collection or when the
    // paths share no folder at all.
    wxFileName GetCommonFolder() const;
    bool Contains(const CFile& file) const;
    void Remove(const Iterator& position);
    void Clear();

    bool IsFromFolder() const { return m_fromFolder; }
    bool GetUserFlag() const { return m_userFlag; }
    void SetUserFlag(bool flag) { m_userFlag = flag; }

    uint32_t size() const { return static_cast<uint32_t>(m_files.size()); }
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, size()); }
    CFile& At(uint32_t index) const;

private:
    // The files live in blocks owned by the collection: one allocation per block instead
    // of one per file. A file leaving the collection is destroyed in place.
    struct SDestroy {
        void operator()(CFile* file) const { file->~CFile(); }
    };
    using FilePtr = std::unique_ptr<CFile, SDestroy>;

    // Makes the file that make() returns right in the next free slot.
    template <typename Make>
    FilePtr MakeFile(const Make& make);
    // Files never outlive their blocks: m_blocks is declared first, so it goes last.
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    size_t m_blockUsed = 0;
    std::vector<FilePtr> m_files;
    bool m_fromFolder = false;
    bool m_userFlag = false;
};

}  // namespace Kivo::FileSystem
