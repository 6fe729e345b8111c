#pragma once
// Single files: existence, removal, renaming, and CFile, one path split into its parts.

#include <cstdint>
#include <string>
#include <variant>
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
    CFile& operator=(const CFile& other) = default;
    virtual ~CFile() = default;

    wxString GetFullPath() const
    {
        const std::string* ascii = std::get_if<std::string>(&m_path);
        return ascii ? Widened(*ascii) : std::get<wxString>(m_path);
    }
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
    // The bytes of a path made by FromAscii, or else the wide path.
    std::variant<wxString, std::string> m_path;
};

}  // namespace Kivo::FileSystem
