#pragma once
// Single files: existence, removal, renaming, and CFile, one path split into its parts.

#include <cstdint>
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
    // A path of ASCII bytes only, kept as its bytes and widened when asked for: a folder
    // walk makes one file per entry, and a wide string takes four bytes a character.
    static CFile FromAscii(std::string path);
    CFile(const CFile& other) = default;
    // Takes the path over; the other file is left without one.
    CFile(CFile&& other) noexcept;
    CFile& operator=(const CFile& other) = default;
    virtual ~CFile() = default;

    wxString GetFullPath() const { return m_ascii.empty() ? m_path : Widened(m_ascii); }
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
    static wxString Widened(const std::string& ascii);

    // Kept whole in native format and split on demand: collections of folder trees
    // hold many files and mostly ask for the full path.
    wxString m_path;
    // Set instead of m_path for a path made by FromAscii.
    std::string m_ascii;
};

}  // namespace Kivo::FileSystem
