/*
 * Supplies what a dialog needs to place a bundle into a bank and to show what the bundle holds.
 * The bank model counts files from the partition's file map on each call and keeps no counts of
 * its own, so its texts, its choice of a bank and its verdict on free locations follow the map's
 * current state. For the content list, BuildContentRows turns the entries into rows grouped by
 * type, and WriteContentList writes those groups as an HTML table. BreakSourceName stands apart
 * and wraps a long file name for display.
 */
#include "kivo/filemanager/feature/backup/BundleWizardModel.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/Restore.h"
#include "kivo/filemanager/util/autodelete/AutoDeletePlan.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tumo/NameHash.h"

namespace Kivo::FileManager::Feature::BundleDialog {

namespace {

// The smaller of the stated bank count and the table's length, so an index below it is valid in
// m_banks: a count of 8 with 4 table entries gives 4.
int32_t BankTableSize(const SPartitionInfo& info)
{
    return std::min<int32_t>(info.m_bankCount, int32_t(info.m_banks.size()));
}

// Empty without a product or a model for the partition; the texts built from it then just lack the
// word.
wxString ModelItemNoun(int32_t partition)
{
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    const Kivo::Product::SPartition* model = product ? product->GetPartitionAt(uint32_t(partition)) : nullptr;
    return model ? model->GetItemNoun() : wxString();
}

}  // namespace

// With exempt set, Judge skips every shortage of locations, in the destination and in other
// partitions alike.
CBankSelectionModel::CBankSelectionModel(ICommandEx& command, int32_t destination, const wxString& bundleWord,
                                         const wxString& itemWord, bool exempt)
    : m_command(command), m_destination(destination), m_bundleWord(bundleWord), m_itemWord(itemWord), m_exempt(exempt)
{
}

int32_t CBankSelectionModel::GetBankCount() const
{
    return BankTableSize(m_command.GetPartitionConst(m_destination).GetDescriptor());
}

// Walks the whole file map and passes over null entries. The bank comes from the file's own
// location, not from the map's key.
int32_t CBankSelectionModel::CountInBank(const CPartition& partition, int32_t bank) const
{
    int32_t used = 0;
    for (const auto& entry : partition.GetFileMap())
        if (entry.second && entry.second->GetFileLocation().m_bank == bank)
            ++used;
    return used;
}

// One text per bank in table order, so a position in the list is also the bank number. A count of
// 1 takes the bare noun, while 0 and 2 get the "s".
wxArrayString CBankSelectionModel::GetBankTexts() const
{
    const CPartition& partition = m_command.GetPartitionConst(m_destination);
    const SPartitionInfo& info = partition.GetDescriptor();
    const wxString noun = ModelItemNoun(m_destination);
    wxArrayString texts;
    for (int32_t bank = 0; bank < BankTableSize(info); ++bank) {
        const int32_t used = CountInBank(partition, bank);
        texts.Add(wxString::Format("%s (%d %s%s)", info.m_banks[size_t(bank)].GetLabel(), used, noun,
                                   used == 1 ? "" : "s"));
    }
    return texts;
}

// A bank has room while its file count is below its number of locations: 127 of 128 qualifies, 128
// of 128 does not. The result is -1 if all are full, which ChooseBank turns into bank 0.
int32_t CBankSelectionModel::GetFirstBankWithRoom() const
{
    const CPartition& partition = m_command.GetPartitionConst(m_destination);
    const SPartitionInfo& info = partition.GetDescriptor();
    for (int32_t bank = 0; bank < BankTableSize(info); ++bank)
        if (uint32_t(CountInBank(partition, bank)) < info.m_banks[size_t(bank)].GetLocationCount())
            return bank;
    return -1;
}

// A proposal within the table wins even if that bank is full; room is looked at only when the
// proposal is out of range.
int32_t CBankSelectionModel::ChooseBank(int32_t proposed) const
{
    if (proposed >= 0 && proposed < GetBankCount())
        return proposed;
    const int32_t room = GetFirstBankWithRoom();
    return room >= 0 ? room : 0;
}

// Gives the files now in the bank when they are to be replaced, and an empty set when they stay.
// The pointers are those of the partition's file map, so the set must not be used after the files
// are gone.
std::set<const Kivo::Protocol::FileTransfer::CFile*> CBankSelectionModel::GetDisregarded(int32_t bank,
                                                                                          bool replace) const
{
    std::set<const Kivo::Protocol::FileTransfer::CFile*> out;
    if (!replace)
        return out;
    for (const auto& entry : m_command.GetPartitionConst(m_destination).GetFileMap())
        if (entry.second && entry.second->GetFileLocation().m_bank == bank)
            out.insert(entry.second);
    return out;
}

// Compares the needed locations with the room in each banked partition and gathers a text per
// shortage. Partitions without banks are passed over. Without a shortage, the message instead says
// what will happen to the bank.
SCheckResult CBankSelectionModel::Judge(const CPartitionAmounts& required, int32_t bank, bool replace,
                                        const wxArrayString& byteProblems) const
{
    SCheckResult result;
    // Banks are shown as letters: 0 is A, 2 is C.
    const char letter = char('A' + bank);
    wxArrayString destinationTexts;
    wxArrayString otherTexts;
    for (const auto& [name, amount] : required.Get()) {
        const CPartition& partition = FindPartitionByName(m_command, name);
        if (!IsBanked(partition))
            continue;
        const SPartitionInfo& info = partition.GetDescriptor();
        // Compared by address, which relies on both lookups returning a reference to the same
        // partition object.
        const bool destination = &partition == &m_command.GetPartitionConst(m_destination);
        int32_t room = 0;
        if (destination) {
            const int32_t locations = bank >= 0 && bank < BankTableSize(info)
                                          ? int32_t(info.m_banks[size_t(bank)].GetLocationCount())
                                          : 0;
            // When replacing, the bank's present files do not count. With 128 locations and 100
            // files the room is 28, so 40 needed files lack 12; with replace the room is 128 and
            // they fit.
            room = replace ? locations : locations - CountInBank(partition, bank);
        } else {
            // Outside the destination no single bank is chosen, so the free locations of all banks
            // are added together.
            for (int32_t b = 0; b < BankTableSize(info); ++b)
                room += int32_t(info.m_banks[size_t(b)].GetLocationCount()) - CountInBank(partition, b);
        }
        const int32_t needed = int32_t(amount);
        if (needed <= room || m_exempt)
            continue;
        result.m_valid = false;
        const int32_t missing = needed - room;
        const char* plural = missing < 2 ? "" : "s";
        if (destination && replace)
            destinationTexts.Add(wxString::Format("%s contains %d %s, but Bank %c can only contain %d", m_bundleWord,
                                                  needed, m_itemWord, letter, room));
        else if (destination)
            destinationTexts.Add(wxString::Format("Bank %c requires %d additional free %s location%s", letter, missing,
                                                  m_itemWord, plural));
        else
            otherTexts.Add(wxString::Format("%s partition requires %d additional free location%s", name, missing,
                                            plural));
    }
    if (result.m_valid) {
        if (replace)
            result.m_message = wxString::Format("Replace all %ss in Bank %c with the bundled %ss", m_itemWord, letter,
                                                m_itemWord);
        else
            result.m_message = wxString::Format("Add the bundled %ss to Bank %c, keeping the existing %ss",
                                                m_itemWord, letter, m_itemWord);
        return result;
    }
    for (const wxString& text : byteProblems)
        otherTexts.Add(text);
    // Shortages in the destination come first, then those elsewhere, joined into one text by ". ".
    for (const wxArrayString* list : {&destinationTexts, &otherTexts})
        for (const wxString& text : *list) {
            if (!result.m_message.empty())
                result.m_message << ". ";
            result.m_message << text;
        }
    return result;
}

// Drops folder and extension, then breaks each word longer than 30 characters with a hyphen and a
// line break. A word of 70 gives pieces of 30, 30 and 10, and one of exactly 30 stays whole.
wxString BreakSourceName(const wxString& fileName)
{
    const wxString name = wxFileName(fileName).GetName();
    // Split at spaces; a backslash before a space keeps it inside the word.
    wxArrayString words;
    wxString word;
    for (size_t i = 0; i < name.length(); ++i) {
        const wxUniChar c = name[i];
        if (c == '\\' && i + 1 < name.length() && name[i + 1] == ' ') {
            word << ' ';
            ++i;
        } else if (c == ' ') {
            words.Add(word);
            word.clear();
        } else {
            word << c;
        }
    }
    // No space follows the last word, so the loop has not added it yet.
    words.Add(word);
    wxString out;
    for (size_t w = 0; w < words.size(); ++w) {
        wxString rest = words[w];
        if (w > 0)
            out << ' ';
        while (rest.length() > 30) {
            out << rest.Left(30) << "-\n";
            rest = rest.Mid(30);
        }
        out << rest;
    }
    return out;
}

// An entry whose file lies in the content's folder is measured and compared with its partition.
// Any other is known by name alone, so size, type and presence come from the library. Rows within
// a type keep the content's order.
TContentRows BuildContentRows(Util::CRestore& restore, const CBundleContent& content, ICommandEx& command)
{
    TContentRows rows;
    Kivo::SoundLibrary::CSoundLibrary* library = nullptr;
    for (auto it = content.Begin(); it != content.End(); ++it) {
        const SBundleEntry& entry = **it;
        const wxString path = content.GetFolder() + wxFileName::GetPathSeparator() + entry.GetName();
        const wxFileName file(entry.GetName());
        const wxString base = file.GetName();
        int64_t size = -1;
        bool downloaded = false;
        bool differs = false;
        wxString type;
        if (wxFileName::FileExists(path)) {
            const wxString folder = GetEntryPartitionName(CBundleMeta::ToSlashSeparators(entry.GetName()));
            const CPartition& partition = FindPartitionByName(command, folder);
            CLocalFileRef local = CLocalFile::Create(path);
            if (IsBanked(partition)) {
                // Files in banked partitions take up a location and not a share of bytes; a size
                // of 0 leaves the size cell blank further down.
                size = 0;
            } else {
                uint64_t allocated = 0;
                wxString error;
                size = GetAllocatedSize(local, partition, allocated, error) ? int64_t(allocated) : -1;
            }
            downloaded = IsOnPartition(partition, local, &differs);
            local->Close();
            type = folder.Lower();
        } else {
            size = restore.GetLibraryFileSize(file.GetFullName());
            // Fetched at the first entry that needs it and then kept for the rest of the loop. It
            // may still be null; the address is then empty, and the test below stops before using
            // the pointer.
            if (!library)
                library = Kivo::SoundLibrary::CSoundLibrary::GetInstance();
            const wxString url = library ? library->GetFileUrl(base) : wxString();
            downloaded = !url.empty() && library->IsOnInstrument(url);
            // Known by its name alone: the names the instruments' sounds are registered under.
            const std::string bytes = Tumo::WideToWindows1252Replacing(base.ToStdWstring());
            // The hash is taken over the name's Windows-1252 bytes, so hashing the wide string
            // directly would not find the registered name.
            type = Kivo::SoundLibrary::CSoundLibrary::NameFromHash(int32_t(Tumo::MurmurHash2(bytes))).second;
            if (type.empty())
                type = "unknown";
        }
        SContentRow row;
        // Binary megabytes with one decimal: 3145728 bytes show as "3.0 MB".
        row.m_size = size != 0 ? wxString::Format("%.1f MB", double(size) / 1024.0 / 1024.0) : wxString(" ");
        row.m_name = base;
        if (downloaded)
            row.m_name << (differs ? " (already downloaded, but content differs)" : " (already downloaded)");
        row.m_downloaded = downloaded;
        rows[type].push_back(row);
    }
    return rows;
}

// The class name must match the one WriteContentList passes to WriteCell for downloaded rows, or
// they lose their colour.
void HTMLFormater::AddStyle()
{
    Write("    .downloaded { \n");
    Write("      color: #7b8b94;\n");
    Write("    }\n");
}

// Writes the group of firstType ahead of the others, which follow in the order of rows. On false,
// error holds the reason if the caller passed a pointer.
bool WriteContentList(const TContentRows& rows, const wxString& firstType, const wxString& path, wxString* error)
{
    // The old list stays whole until the new one is complete.
    Kivo::FileSystem::CSafeWrite file(path);
    // Shared by each failing exit. The writer's own error text is preferred; if it has none, the
    // message is made from the path and the output stream's error.
    const auto fail = [&file, &path, error] {
        if (error) {
            *error = file.GetErrorText();
            if (error->empty())
                *error = "cannot write " + path + ": " + file.Output().GetErrorText();
        }
        return false;
    };
    if (!file.IsOk())
        return fail();
    try {
        HTMLFormater html(file.Stream(), "Bundle Content List");
        html.BeginDocument();
        html.AddCell("File Type");
        html.AddCell("File Name");
        html.AddCell("File Size");
        const auto writeGroup = [&html](const wxString& type, const std::vector<SContentRow>& group) {
            for (const SContentRow& row : group) {
                html.BeginRow();
                html.AddCell(Util::CapitalizeFirst(type));
                html.WriteCell(row.m_name, row.m_downloaded ? wxString("downloaded") : wxString());
                html.AddCell(row.m_size);
                html.EndRow();
            }
        };
        // A bundle may hold nothing of the first type, in which case the list simply starts with
        // the others. The loop below leaves that type out so it is not written twice.
        const auto first = rows.find(firstType);
        if (first != rows.end())
            writeGroup(first->first, first->second);
        for (const auto& [type, group] : rows)
            if (type != firstType)
                writeGroup(type, group);
        html.EndDocument();
    } catch (Kivo::FileManager::Format::EResult) {
        // The formatter signals a failed write by throwing an EResult. It ends here as a plain
        // false, and Commit is not reached with a partial document.
        return fail();
    }
    // Reached only after the closing part of the document was written; a failed commit reports its
    // reason the same way.
    return file.Commit() || fail();
}

}  // namespace Kivo::FileManager::Feature::BundleDialog
