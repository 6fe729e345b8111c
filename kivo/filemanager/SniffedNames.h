#pragma once
// The registry of sound names by name hash: the factory piano (table 0) and sample-library
// (table 1) names, and the names learned at run time from the instrument's partitions and
// the sound library, each versioned name with its lower minor versions. Learned names are
// kept in "sniffed_names.xml" across runs.
//
// Names are 8-bit Windows-1252 text, hashed over those bytes. The GUI thread and the sound
// library's worker both use the registry, so every operation takes its lock.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "kivo/app/AppExit.h"

class wxInputStream;
class wxOutputStream;
class wxXmlDocument;
class wxXmlNode;

namespace Kivo::FileManager {

// Saves and frees the process-wide registry when the application exits.
class CExitHook : public Kivo::CAppExit {
public:
    void OnExit() override;
};

}  // namespace Kivo::FileManager

namespace Kivo::FileManager::Util {

inline constexpr size_t kPianoRecordCount = 118;
inline constexpr size_t kPianoRecordBytes = 56;
inline constexpr size_t kLibraryRecordCount = 2029;
inline constexpr size_t kLibraryRecordBytes = 60;

// True when the attribute exists and reads as a base-10 number.
bool GetLongAttribute(const wxXmlNode& element, const wxString& name, long& value);

class CSniffedNames {
public:
    // The registry installed in the registry's slot (kivo/app/Services.h); while none is, the
    // process's own, built and loaded from the user data folder on first use.
    static CSniffedNames& Get();
    // Saves and frees the process's own registry; the next Get builds it again. An installed
    // one is left alone.
    static void Free();

    // A registry of its own over the given file, with the factory names, not yet loaded.
    explicit CSniffedNames(const wxString& filePath);
    CSniffedNames(const CSniffedNames&) = delete;
    CSniffedNames& operator=(const CSniffedNames&) = delete;

    // "Piano" is table 0, "Samp Lib" table 1 (exact); false for any other name.
    static bool GetTable(const wxString& partitionName, int& table);

    // The registered name, or "".
    std::string GetName(int table, uint32_t hash) const;
    bool Contains(int table, const std::string& name) const;
    void AddSingleName(int table, const std::string& name);
    // The name and, when it ends in a version, the same name with every lower minor
    // version from min(minor, 99) down to 0.
    void AddName(int table, const std::string& name);
    void AddName(int table, const char* name) { AddName(table, std::string(name)); }
    // The same for a name that has a Windows-1252 form; others are ignored.
    void AddName(int table, const wxString& name);

    // Reads the file; a missing or broken file adds nothing, a bad entry ends the reading.
    void Load();
    // The same from a stream over the file's bytes.
    void Load(wxInputStream& in);
    // Writes the learned names, each under the table it was learned into, atomically and
    // never over a read-only file.
    void Save() const;
    // The document Save writes, to a stream.
    bool Save(wxOutputStream& out) const;

    size_t GetCount(int table) const;
    const wxString& GetFilePath() const { return m_path; }

private:
    void ReadDocument(const wxXmlDocument& doc);
    void BuildDocumentLocked(wxXmlDocument& doc) const;
    void AddSingleLocked(int table, const std::string& name);
    void AddNameLocked(int table, const std::string& name);
    // A copy of the text in storage that never moves.
    std::string_view Keep(std::string_view text);

    mutable std::mutex m_mutex;
    wxString m_path;
    // The learned names by hash per table (never one of the shared factory names); values
    // point into m_text.
    std::unordered_map<uint32_t, std::string_view> m_learned[2];
    // Learned names in order with their table; their texts live in m_text's blocks.
    std::deque<std::pair<int, std::string_view>> m_order;
    std::vector<std::unique_ptr<char[]>> m_text;
    size_t m_textSize = 0;  // of the last block
    size_t m_textUsed = 0;
};

}  // namespace Kivo::FileManager::Util
