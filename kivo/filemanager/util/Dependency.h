#pragma once
// Dependency records resolved against the file manager's model of the instrument: whether
// the referenced file is there, the text shown for a record, which dependencies of a file
// are missing and which files use a given file. GUI thread only; only reads the model.
// A record whose partition index the instrument does not have is never looked up.

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/protocol/filetransfer/records/File.h"

namespace Kivo::FileManager::Util {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SDepSpec;
using Kivo::Protocol::FileTransfer::TDepList;

// Status values of a dependency record.
enum EDepStatus : int32_t { kDepNamed = 0, kDepHashOnly = 1, kDepNone = 3 };
// Kinds of reference.
enum EDepKind : int32_t { kDepByName = 0, kDepByLocation = 1 };

class CDependency {
public:
    // partitionName chooses the factory-name table; noun fills "(No <noun>)".
    CDependency(ICommandEx* command, const SDepSpec* spec, const wxString& partitionName, const wxString& noun);

    int32_t GetPartition() const { return m_spec->m_partition; }
    bool IsPresent() const { return m_spec->m_state != kDepNone; }
    // True (and the file, when asked) for a named record whose file is in the model.
    bool FindFile(CFile** file = nullptr) const;
    wxString GetText() const;
    bool TargetHasDependencies() const;
    // The referenced file and each of its own dependencies are there (one level).
    bool IsComplete() const;

private:
    bool IsKnownPartition() const;
    // "(b:l is empty)", one-based.
    wxString EmptyText() const;

    ICommandEx* m_command;
    const SDepSpec* m_spec;
    wxString m_partitionName;
    wxString m_noun;
};

// The record's name bytes as text (Windows-1252, whatever the locale).
wxString GetDependencyName(const SDepSpec& spec);

// 0; 1 when the file's list was never read; 3 at a record naming a partition the
// instrument lacks (the records before it stay sorted).
int32_t SplitDependencies(const CCommandRef& command, const CFile& file, TDepList& found, TDepList& missing);
// 0 with the location of every file that uses the file at location, each once; 3 when
// no file is there.
int32_t GetUsers(const CCommandRef& command, const Kivo::Protocol::FileTransfer::SFileLocation& location,
                 TLocations& users);
// Which names of a partition's files some file uses, from one pass over every dependency
// list: for many files at once, a file is used exactly when GetUsers lists a user for it.
class CUsedNames {
public:
    CUsedNames(const CCommandRef& command, int32_t partition);
    bool IsUsed(const wxString& name) const;

private:
    std::set<std::string> m_namedBytes;  // named records, by their name bytes
    std::set<wxString> m_namedTexts;     // the same records, by their texts
    std::set<std::pair<uint32_t, wxString>> m_hashTexts;  // hash-only records: hash, text
    std::set<wxString> m_hashOnlyTexts;
    std::set<wxString> m_texts;  // every other record, by its text
};

// Whether the model compares modification times in that partition.
bool UsesFileTimes(int32_t partition);

}  // namespace Kivo::FileManager::Util
