#pragma once
// Single files: existence, removal, renaming, and CFile, one path split into its parts.

#include <cstdint>
#include <memory>
#include <string>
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
    explicit CFile(wxString path);
    // A path of ASCII bytes (none of them NUL), as a folder walk finds it.
    static CFile FromAscii(const std::string& path);
    CFile(const CFile& other);
    CFile& operator=(const CFile& other);
    virtual ~CFile() = default;

    wxString GetFullPath() const;
    // Name and extension, joined by a dot when there is an extension.
    wxString GetFullName() const;
    wxString GetName() const;
    // Without the dot, case kept; a name like .DS_Store has none.
    wxString GetExt() const;
    wxFileName GetFileName() const { return wxFileName(GetFullPath()); }

    // Low 32 bits of the size; 0xFFFFFFFF when it cannot be read.
    uint32_t GetSize() const;
    bool Exists() const;
    virtual bool Remove();

private:
    void SetAscii(const char* bytes, size_t length);

    // Kept whole and split on demand: collections of folder trees hold many files and
    // mostly ask for the full path. An ASCII path is kept as its NUL-terminated bytes, a
    // quarter of its wide size, and widened when asked for; any other as a wide string.
    // Neither is set for an empty path.
    std::unique_ptr<char[]> m_ascii;
    std::unique_ptr<wxString> m_wide;
};

}  // namespace Kivo::FileSystem
