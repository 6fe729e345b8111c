#pragma once
// Single files: existence, removal, renaming, and CFile, one path split into its parts.

#include <cstdint>
#include <wx/filename.h>
#include <wx/string.h>

namespace Kivo::FileSystem {

// True for an existing regular file (a folder gives false).
bool FileExists(const wxString& path);
bool RemoveFile(const wxString& path);
// Renames or moves, replacing an existing destination.
bool RenameFile(const wxString& source, const wxString& destination);

class CFile {
public:
    CFile() = default;
    explicit CFile(const wxString& path);
    CFile(const CFile& other) = default;
    CFile& operator=(const CFile& other) = default;
    virtual ~CFile() = default;

    wxString GetFullPath() const { return m_path.GetFullPath(); }
    wxString GetFullName() const { return m_path.GetFullName(); }
    wxString GetName() const { return m_path.GetName(); }
    wxString GetExt() const { return m_path.GetExt(); }
    const wxFileName& GetFileName() const { return m_path; }

    // Low 32 bits of the size; 0xFFFFFFFF when it cannot be read.
    uint32_t GetSize() const;
    bool Exists() const;
    virtual bool Remove();

private:
    wxFileName m_path;
};

}  // namespace Kivo::FileSystem
