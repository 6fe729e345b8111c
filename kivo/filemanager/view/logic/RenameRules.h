#pragma once
// Renaming and substituting instrument files without a display: the name look-up, the
// characters a name may hold, the rename dialog's initial text, the loop that asks for
// every selected file, the category choices, and the substitute question and the
// placement of dropped files.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::SFileLocation;

// The names the rename dialog refuses.
class IDlgRename {
public:
    // The file at `location` is now called `name`.
    virtual void RenameFile(const SFileLocation& location, const wxString& name) = 0;
    // Another file of the partition already has `name`.
    virtual bool IsNameInUse(const SFileLocation& location, const wxString& name) = 0;
    virtual ~IDlgRename() = default;
};

// Refuses nothing.
class CDummy : public IDlgRename {
public:
    static CDummy& Get();
    void RenameFile(const SFileLocation&, const wxString&) override {}
    bool IsNameInUse(const SFileLocation&, const wxString&) override { return false; }
};

// Names of a private copy of a partition, compared ignoring case.
class CLookup : public IDlgRename {
public:
    explicit CLookup(const Kivo::FileManager::CPartition& partition);
    void RenameFile(const SFileLocation& location, const wxString& name) override;
    bool IsNameInUse(const SFileLocation& location, const wxString& name) override;

private:
    std::unique_ptr<Kivo::FileManager::CPartition> m_partition;
};

// Blank, letters, digits and hyphen: the 64 characters a name may hold.
inline constexpr const char kRenameCharacters[] =
    " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
bool IsRenameCharacter(wxUniChar c);

// The first `maxLength` characters (all for 0); when they hold "(", the text before it without its
// trailing blanks.
wxString InitialRenameText(const wxString& name, int32_t maxLength);

// One confirmed dialog.
struct SRenameRecord {
    SFileLocation location;
    wxString name;
    int32_t category = 0;
};

// Asks for one file's new name and category; false when cancelled.
using TRenameAsk = std::function<bool(const SFileLocation& location, const wxString& name, int32_t category,
                                      wxString& newName, int32_t& newCategory)>;

struct SRenamePlan {
    bool cancelled = false;
    int32_t flags = 1;  // 1 names, 3 names and categories
    std::vector<SRenameRecord> records;
};
// Asks for every selected location in order; each confirmed name is entered in the
// look-up so later dialogs see it taken. A cancel or a location without a file stops.
SRenamePlan CollectRenames(const std::vector<SFileLocation>& selection,
                           const std::function<const Kivo::Protocol::FileTransfer::CFile*(const SFileLocation&)>& find,
                           bool categories, IDlgRename& lookup, const TRenameAsk& ask);

// The category choices: the descriptor's map in order, then the codes of files outside
// it with the descriptor's name for them.
struct SCategoryChoices {
    std::vector<int32_t> codes;
    wxArrayString names;
};
SCategoryChoices CollectCategories(const std::vector<std::pair<uint32_t, wxString>>& map,
                                   const Kivo::Protocol::FileTransfer::CFileMap& files,
                                   const std::function<wxString(uint32_t)>& lookupName);

// Whether one dropped local file on `location` is offered as a substitute.
struct SSubstituteCheck {
    bool usedByOthers = false;  // files of other partitions use this partition's files
    bool organize = false;
    int32_t slot = -1;
    size_t fileCount = 0;
    bool slotFree = true;
};
bool SubstituteApplies(const SSubstituteCheck& check);

// The substitute question; `users` is the number of files using the old one.
wxString BuildSubstituteQuestion(const wxString& noun, const wxString& plural, const wxString& oldName,
                                 const wxString& newName, size_t users);

// Where dropped files are downloaded: the drop location in organise mode; otherwise the
// first free slot of the dropped bank, or anywhere when every bank is shown, the bank is
// unknown or downloads ignore the bank.
SFileLocation DropDownloadTarget(const SFileLocation& location, bool organize, bool showingAll, bool ignoreBank);

}  // namespace Kivo::FileManager::View
