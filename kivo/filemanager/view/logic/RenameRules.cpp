/*
 * Supports renaming and substituting files, from checking typed names to wording the question put
 * to the user. CollectRenames asks about the selected files one by one and enters each answer in
 * the look-up, so a name given to one file counts as taken for the next. The real look-up works on
 * its own copy of the partition, which lets names be tried before anything is sent. The remaining
 * functions are independent and keep no state.
 */
#include "kivo/filemanager/view/logic/RenameRules.h"

#include <algorithm>

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::CFile;

CDummy& CDummy::Get()
{
    static CDummy dummy;
    return dummy;
}

// The copy keeps trial renames away from the caller's partition, and later changes there are not
// seen here.
CLookup::CLookup(const Kivo::FileManager::CPartition& partition)
    : m_partition(std::make_unique<Kivo::FileManager::CPartition>(partition))
{
}

void CLookup::RenameFile(const SFileLocation& location, const wxString& name)
{
    (void)m_partition->RenameFile(location, name);
}

bool CLookup::IsNameInUse(const SFileLocation& location, const wxString& name)
{
    for (auto it = m_partition->FilesBegin(); it != m_partition->FilesEnd(); ++it) {
        const CFile& file = *it->second;
        if (file.GetName().CmpNoCase(name) != 0)
            continue;
        const SFileLocation at = file.GetFileLocation();
        // The file being renamed is skipped, so it may keep its name or change only the case of
        // its letters.
        if (at.m_bank != location.m_bank || at.m_location != location.m_location)
            return true;
    }
    return false;
}

bool IsRenameCharacter(wxUniChar c)
{
    // Must come before the cast to char, which would cut U+0141 down to 0x41 and let it pass as
    // "A".
    if (!c.IsAscii())
        return false;
    const char ch = char(c.GetValue());
    // The - 1 leaves the literal's terminating zero out of the search.
    return ch != '\0' && std::find(std::begin(kRenameCharacters), std::end(kRenameCharacters) - 1, ch) !=
                             std::end(kRenameCharacters) - 1;
}

wxString InitialRenameText(const wxString& name, int32_t maxLength)
{
    // Cut first, then searched: "Grand Piano (soft)" with a limit of 16 becomes "Grand Piano (sof"
    // and then "Grand Piano". Blanks are trimmed only when a "(" is found.
    wxString text = maxLength > 0 ? name.Left(size_t(maxLength)) : name;
    const int open = text.Find('(');
    if (open == wxNOT_FOUND)
        return text;
    text.Truncate(size_t(open));
    text.Trim(true);
    return text;
}

SRenamePlan CollectRenames(const std::vector<SFileLocation>& selection,
                           const std::function<const CFile*(const SFileLocation&)>& find, bool categories,
                           IDlgRename& lookup, const TRenameAsk& ask)
{
    SRenamePlan plan;
    plan.flags = categories ? 3 : 1;
    for (const auto& location : selection) {
        const CFile* file = find ? find(location) : nullptr;
        wxString name;
        int32_t category = file ? int32_t(file->GetCategory()) : 0;
        // The current category is also the starting value of the result, so a dialog that does not
        // set it leaves it unchanged.
        if (file == nullptr || !ask(location, file->GetName(), category, name, category)) {
            plan.cancelled = true;
            // A cancel discards the names already confirmed, so a selection is renamed as a whole
            // or not at all. The look-up still holds them.
            plan.records.clear();
            return plan;
        }
        plan.records.push_back({location, name, categories ? category : 0});
        lookup.RenameFile(location, name);
    }
    return plan;
}

SCategoryChoices CollectCategories(const std::vector<std::pair<uint32_t, wxString>>& map,
                                   const Kivo::Protocol::FileTransfer::CFileMap& files,
                                   const std::function<wxString(uint32_t)>& lookupName)
{
    SCategoryChoices out;
    for (const auto& [code, name] : map) {
        out.codes.push_back(int32_t(code));
        out.names.Add(name);
    }
    for (const auto& [location, file] : files) {
        const int32_t code = int32_t(file->GetCategory());
        // Also finds codes added by earlier files, so several files with one unknown code give a
        // single choice. Codes and names must grow together, as they are matched by index.
        if (std::find(out.codes.begin(), out.codes.end(), code) != out.codes.end())
            continue;
        out.codes.push_back(code);
        wxString name = lookupName ? lookupName(uint32_t(code)) : wxString();
        out.names.Add(name.empty() ? wxString("Undefined") : name);
    }
    return out;
}

bool SubstituteApplies(const SSubstituteCheck& check)
{
    return check.usedByOthers && check.organize && check.slot != -1 && check.fileCount == 1 && !check.slotFree;
}

wxString BuildSubstituteQuestion(const wxString& noun, const wxString& plural, const wxString& oldName,
                                 const wxString& newName, size_t users)
{
    wxString text = "The ";
    text << noun << " \"" << oldName << "\"";
    if (users > 0) {
        text << " is used by " << wxString::Format("%zu", users) << " " << plural
             << ".\n\nPress Substitute to replace it with \"" << newName << "\", and relink the " << plural
             << " to use the new " << noun << " instead.";
    } else {
        text << " is currently unused.\n\nDo you wish to replace this " << noun << " with \"" << newName << "\"?";
    }
    return text;
}

// A -1 leaves the bank or slot open: outside organise mode, bank 2 slot 7 becomes bank 2 slot -1,
// or -1 for both when all banks are shown.
SFileLocation DropDownloadTarget(const SFileLocation& location, bool organize, bool showingAll, bool ignoreBank)
{
    SFileLocation target = location;
    if (organize)
        return target;
    if (showingAll || location.m_bank == -1 || ignoreBank)
        target.m_bank = -1;
    target.m_location = -1;
    return target;
}

}  // namespace Kivo::FileManager::View
