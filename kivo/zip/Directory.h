#pragma once
// The entries of a zip archive as its central directory names them, read without the
// toolkit's name clean-up, so that an archive can be judged before anything is unpacked.

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

namespace Kivo::Zip {

struct SDirectoryEntry {
    std::string m_rawName;      // bytes as stored
    wxString m_name;            // decoded: UTF-8 with the language flag, else Windows-1252
    uint16_t m_flags = 0;
    uint16_t m_madeBy = 0;
    uint16_t m_method = 0;
    uint16_t m_dosTime = 0;     // hours, minutes, seconds / 2
    uint16_t m_dosDate = 0;     // years since 1980, month, day
    uint32_t m_externalAttributes = 0;
    uint32_t m_crc = 0;         // CRC-32 of the uncompressed data
    uint64_t m_size = 0;        // uncompressed
    uint64_t m_compressedSize = 0;
    uint64_t m_localOffset = 0; // of the local header
    uint64_t m_dataOffset = 0;  // first byte after the local header, name and extra
    std::string m_centralExtra;
    std::string m_localExtra;
    bool m_hasLocalExtra = false;
    uint64_t m_centralOffset = 0;  // of the entry's central header in the archive

    bool IsFolder() const { return !m_rawName.empty() && m_rawName.back() == '/'; }
    bool IsSymbolicLink() const;
};

// Reads the central directory and each entry's local header; false for anything that is
// not a well-formed single-disk archive (spanned, zip64 past 32 bits, out of bounds, a
// central directory holding more than its end record counts). why, when given, gets the
// reason of a refusal the reader can name; it stays empty otherwise.
bool ReadDirectory(const wxString& path, std::vector<SDirectoryEntry>& entries, wxString* why = nullptr);

// Decodes an entry name: UTF-8 when the language flag (bit 11) is set, else Windows-1252
// whatever the process locale.
wxString DecodeEntryName(const std::string& raw, uint16_t flags);

// A name that unpacks inside the destination: relative, no drive or root (no colon at
// all), no empty, "." or ".." component, no backslash, no NUL or control character. A
// folder entry may end with one "/".
bool IsSafeEntryName(const wxString& name);
// What IsSafeEntryName refuses in name, as the end of a sentence ("has an empty part");
// empty for a safe name.
wxString DescribeUnsafeEntryName(const wxString& name);
// The name for a message: NUL and control characters as "\xNN", so that nothing of the
// name is hidden.
wxString ShowEntryName(const wxString& name);

}  // namespace Kivo::Zip
