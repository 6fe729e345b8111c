#pragma once
// The meta document at the root of a backup archive ("meta.xml"): one empty "backup"
// element whose eight integer attributes name the document and archive versions, the
// instrument, its software and content, and the program that made the backup.
// The caller builds the path; the class never touches the archive. GUI thread.

#include <array>
#include <cstdint>

#include <wx/string.h>
#include <wx/xml/xml.h>

namespace Kivo::FileManager::Feature {

class CBackupMeta {
public:
    enum EValue : int {
        FileVersion = 0,
        BackupFormatVersion,
        ProductId,
        ProductVersion,
        ProductBuild,
        ProductContentVersion,
        ManagerVersion,
        ManagerBuild,
        kValueCount
    };

    // For reading: empty, bound to the path.
    explicit CBackupMeta(const wxString& path) : m_path(path) { m_values.fill(-1); }
    // For writing: the root "backup" already carries "file_version" 1; nothing is written.
    static CBackupMeta Create(const wxString& path) { return CBackupMeta(path, true); }
    CBackupMeta(const CBackupMeta&) = delete;
    CBackupMeta& operator=(const CBackupMeta&) = delete;

    static const char* GetAttributeName(EValue index);

    // Stores the value and appends its attribute (never replaces one written before).
    void SetValue(EValue index, int32_t value);
    // -1 until set or read.
    int32_t GetValue(EValue index) const { return m_values[size_t(index)]; }

    // True when the root is "backup", all eight attributes are present and whole decimal
    // numbers, and "file_version" is 1. Values read before a failure stay readable.
    bool Load();
    // Through a temporary file; false, with the file and the system's reason in error, when
    // it cannot be written.
    bool Save(wxString* error = nullptr) const;

private:
    CBackupMeta(const wxString& path, bool /*create*/);

    wxXmlDocument m_document;
    wxString m_path;
    std::array<int32_t, kValueCount> m_values;
};

// A whole signed decimal integer in 32 bits ("-1", "312"); false for anything else.
bool ParseWholeInt32(const wxString& text, int32_t& value);

}  // namespace Kivo::FileManager::Feature
