// The engine's queries about library files, the hand-over to the instrument, dropped local
// files and the identification of sounds by name hash.
#include <limits>
#include <map>
#include <mutex>

#include <wx/filename.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filemanager/names/SoundName.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/FileCollection.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocol/filetransfer/records/File.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tumo/NameHash.h"

namespace Kivo::SoundLibrary {

namespace {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;

// Extension to the partition that last took a dropped file of it; lives with the process.
std::mutex g_extensionMutex;
// C++ guards only the construction of a function-local static, not later use, so GetPartitionIndex
// and AddDroppedFiles both hold g_extensionMutex while they touch the map.
std::map<wxString, int32_t>& ExtensionMap()
{
    static std::map<wxString, int32_t> map;
    return map;
}

// The text before the last "."; empty when there is none.
wxString StemOf(const wxString& name)
{
    // The search runs from the end, so inner dots stay in the stem: "Grand 1.2.vpno" gives "Grand
    // 1.2".
    const int dot = name.Find('.', true);
    return dot == wxNOT_FOUND ? wxString() : name.Left(size_t(dot));
}

// The name without its extension, when the "." is at position 2 or later.
wxString DropExtension(const wxString& name)
{
    // "ab.vpno" has its dot at 2 and becomes "ab", while "a.vpno" has it at 1 and is returned
    // whole.
    const int dot = name.Find('.', true);
    return dot != wxNOT_FOUND && dot >= 2 ? name.Left(size_t(dot)) : name;
}

// Names go to ParseSoundName as Windows-1252 bytes, the same encoding in which NameFromHash and
// ResolveSoundName convert names back to wide text.
std::string To1252(const wxString& text)
{
    return Tumo::WideToWindows1252Replacing(text.ToStdWstring());
}

// Null counts as unavailable, so callers can copy m_manager once and test the copy here before
// using it.
bool IsAvailable(ILibraryManager* manager)
{
    return manager && manager->IsAvailable();
}

}  // namespace

wxString CSoundLibrary::FileNameFromUrl(const wxString& url)
{
    return LibraryFileName(url);
}

// Finds the partition by extension, along two routes. The extensions named here are matched to a
// partition kind of the current product; others are looked up in the map that AddDroppedFiles
// fills. The comparison is case-sensitive. A name without a dot is taken as the extension itself,
// so "vpno" gives the same answer as "Grand.vpno". The result is -1 when there is no match.
int32_t CSoundLibrary::GetPartitionIndex(ILibraryManager* manager, const wxString& name)
{
    const int dot = name.Find('.', true);
    const wxString ext = dot == wxNOT_FOUND ? name : name.Mid(size_t(dot) + 1);
    int32_t kind = -1;
    if (ext == "vpno")
        kind = 0;
    else if (ext == "vsmp" || ext == "vsmp3" || ext == "vsmp4")
        kind = 1;
    // A built-in extension is decided here, even when that means -1; it never falls through to the
    // map of dropped files.
    if (kind >= 0) {
        if (!IsAvailable(manager))
            return -1;
        Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
        const int32_t count = manager->GetPartitionCount();
        // The manager supplies the count and the product the partitions, so p has to mean the same
        // partition in both. The first partition of the wanted kind wins.
        for (int32_t p = 0; p < count; ++p) {
            const Kivo::Product::SPartition* partition = product->GetPartitionAt(uint32_t(p));
            if (partition && partition->GetKind() == kind)
                return p;
        }
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_extensionMutex);
    auto found = ExtensionMap().find(ext);
    return found == ExtensionMap().end() ? -1 : found->second;
}

// Returns the recorded name and its type, or two empty strings for an unknown hash. Table 0 is
// asked first, so a hash found in both tables is reported as a piano. ResolveSoundName passes the
// type on to IsItemSupported, which compares it with the device tags, so the two spellings must
// agree.
std::pair<wxString, wxString> CSoundLibrary::NameFromHash(int32_t hash)
{
    auto& names = Kivo::FileManager::Util::CSniffedNames::Get();
    std::string name = names.GetName(0, uint32_t(hash));
    if (!name.empty())
        return {wxString(Tumo::Windows1252ToWide(name)), "piano"};
    name = names.GetName(1, uint32_t(hash));
    if (!name.empty())
        return {wxString(Tumo::Windows1252ToWide(name)), "sample"};
    return {};
}

bool CSoundLibrary::IsDownloaded(const wxString& urlOrName) const
{
    const wxString folder = GetDataFolder();
    // The order matters: the path is built and the disk is asked only once there is a data folder
    // and the name is a single path component.
    return !folder.empty() && IsSafeFileName(FileNameFromUrl(urlOrName)) &&
           Kivo::FileSystem::FileExists(LibraryFilePath(folder, urlOrName));
}

bool CSoundLibrary::IsOnInstrument(const wxString& urlOrName) const
{
    return FindOnInstrument(urlOrName) != nullptr;
}

// Picks the partition by the extension and then looks the file up by its stem. Null covers an
// unavailable manager, an extension without a partition and a file that is not there, so callers
// cannot tell these apart.
const CFile* CSoundLibrary::FindOnInstrument(const wxString& urlOrName) const
{
    ILibraryManager* manager = m_manager;
    if (!IsAvailable(manager))
        return nullptr;
    const wxString name = FileNameFromUrl(urlOrName);
    const int32_t p = GetPartitionIndex(manager, name);
    if (p == -1)
        return nullptr;
    const Kivo::FileManager::CPartition* partition = manager->GetPartitionConst(p);
    CFile* file = nullptr;
    // The partition is searched by name without extension, and any result other than 0 counts as
    // not found.
    if (!partition || partition->GetFile(StemOf(name), file, false) != 0)
        return nullptr;
    return file;
}

// Reports whether the instrument holds an older version of this library file. Two files belong
// together when their parsed base names are equal; version numbers are then compared strictly, so
// 3 against 4 is an update and 4 against 4 is not.
bool CSoundLibrary::IsUpdateAvailable(const wxString& urlOrName) const
{
    ILibraryManager* manager = m_manager;
    if (!IsAvailable(manager))
        return false;
    const wxString name = FileNameFromUrl(urlOrName);
    const int32_t p = GetPartitionIndex(manager, name);
    const Kivo::FileManager::CPartition* partition = p == -1 ? nullptr : manager->GetPartitionConst(p);
    // The empty-name test also protects name[0] in the loop below.
    if (!partition || name.empty())
        return false;
    const auto library = Kivo::FileManager::Util::ParseSoundName(To1252(name), true);
    for (auto it = partition->FilesBegin(); it != partition->FilesEnd(); ++it) {
        const wxString fileName = it->second->GetName();
        // Comparing the first character is a cheap filter that spares parsing names whose first
        // letter already differs.
        if (fileName.empty() || fileName[0] != name[0])
            continue;
        // The partition keeps name and type apart; they are joined again so that both names are
        // parsed in the same form.
        const auto onInstrument =
            Kivo::FileManager::Util::ParseSoundName(To1252(fileName + "." + it->second->GetType().ToString()), true);
        if (onInstrument.base == library.base &&
            onInstrument.GetVersionNumber() < library.GetVersionNumber())
            return true;
    }
    return false;
}

// The index has priority; the data folder is consulted only for names the index does not list, and
// the result is empty when neither knows the name.
wxString CSoundLibrary::GetFileUrl(const wxString& name) const
{
    const wxString url = FindFileUrlInIndex(name);
    return url.empty() ? FindLocalFileUrl(name) : url;
}

wxString CSoundLibrary::FindFileUrlInIndex(const wxString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A full file name is tried before the stem, so a name with its extension gets its own file
    // and not another one sharing the stem.
    auto found = m_lookups.byName.Find(m_index, name);
    if (!found)
        found = m_lookups.byStem.Find(m_index, name);
    return found ? FileAt(m_index, *found).url : wxString();
}

wxString CSoundLibrary::FindLocalFileUrl(const wxString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_dataFolder.empty())
        return {};
    Kivo::FileSystem::CFileCollection files;
    files.AddFolder(m_dataFolder, 1);
    // All files are tested for the full name before any is tested for the stem. With "A.vpno" and
    // "A.vsmp" in the folder, "A.vsmp" finds the second, while "A" finds whichever the collection
    // lists first.
    for (const auto& file : files)
        if (file.GetFullName() == name)
            return "file://" + file.GetFullName();
    for (const auto& file : files)
        if (file.GetName() == name)
            return "file://" + file.GetFullName();
    return {};
}

// The size in the index wins over the size on disk, so a listed file has a size before it is
// downloaded. Files outside the index are measured in the data folder; -1 means the size is
// unknown.
int64_t CSoundLibrary::GetFileSize(const wxString& url) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (const auto found = m_lookups.byUrl.Find(m_index, url))
        return FileAt(m_index, *found).size;
    const wxString path = LibraryFilePath(m_dataFolder, url);
    if (m_dataFolder.empty() || !IsSafeFileName(FileNameFromUrl(url)) || !Kivo::FileSystem::FileExists(path))
        return -1;
    const wxULongLong size = wxFileName::GetSize(path);
    return size == wxInvalidSize ? -1 : int64_t(size.GetValue());
}

int64_t CSoundLibrary::GetTotalIndexSize() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int64_t total = 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The sum stops at the largest int64_t. The test subtracts rather than adds because signed
    // overflow is undefined: with total at kMax - 5 and a file of 10, 10 > 5 holds and the total
    // becomes kMax.
    for (const SLibrary& library : m_index.libraries)
        for (const SBank& bank : library.banks)
            for (const SInstrument& instrument : bank.instruments)
                for (const SItem& item : instrument.items)
                    for (const SFile& file : item.files)
                        total = file.size > kMax - total ? kMax : total + file.size;
    return total;
}

// Appends to out without clearing it, unlike GetItems, so the banks of several types can be
// gathered with repeated calls.
void CSoundLibrary::GetBanks(const wxString& type, std::vector<SBankEntry>& out) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const SLibrary& library : m_index.libraries)
        if (library.type == type)
            for (const SBank& bank : library.banks)
                out.push_back({bank.name, bank.GetCategory()});
}

// Replaces the content of out with the items of the matching banks. For a real device each
// instrument contributes at most one item.
void CSoundLibrary::GetItems(int32_t deviceId, const wxString& type, int32_t category, std::vector<SItem>& out) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    out.clear();
    // The category packs two 16-bit numbers, x in the low half and y in the high half: 0x00020003
    // is x = 3, y = 2. A category of -1 gives x = -1, which turns the bank filter off.
    const int16_t x = int16_t(uint16_t(uint32_t(category)));
    const int16_t y = int16_t(uint16_t(uint32_t(category) >> 16));
    for (const SLibrary& library : m_index.libraries) {
        if (library.type != type)
            continue;
        for (const SBank& bank : library.banks) {
            if (x != -1 && (bank.categoryX != x || bank.categoryY != y))
                continue;
            for (const SInstrument& instrument : bank.instruments) {
                // Device -2 skips the support test and lists every item of the instrument.
                if (deviceId == -2) {
                    out.insert(out.end(), instrument.items.begin(), instrument.items.end());
                    continue;
                }
                // The last supported item in index order is kept. If an instrument lists versions
                // 1, 2 and 3 and the device supports 1 and 2, only the item of version 2 is added.
                const SItem* last = nullptr;
                for (const SItem& item : instrument.items)
                    if (IsItemSupported(deviceId, type, item.version, m_index.devices))
                        last = &item;
                if (last)
                    out.push_back(*last);
            }
        }
    }
}

// Returns a copy of the whole instrument that owns the first matching file, so the caller can look
// at its other versions after the lock is released. With keepExtension 0 the extension is removed
// before comparing; with exact 0 the name may occur anywhere in the file name.
std::optional<SInstrument> CSoundLibrary::FindItemByFileName(const wxString& name, int32_t keepExtension,
                                                             int32_t exact) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const SLibrary& library : m_index.libraries)
        for (const SBank& bank : library.banks)
            for (const SInstrument& instrument : bank.instruments)
                for (const SItem& item : instrument.items)
                    for (const SFile& file : item.files) {
                        wxString text = FileNameFromUrl(file.url);
                        // SplitPath gets a copy as its input because text is also its output.
                        if (keepExtension == 0)
                            wxFileName::SplitPath(wxString(text), nullptr, &text, nullptr, wxPATH_UNIX);
                        if (exact != 0 ? text == name : text.Find(name) != wxNOT_FOUND)
                            return instrument;
                    }
    return std::nullopt;
}

// An item fits when some device entry has the same tag, the matching version and the device's id
// in its list. Several entries may share a tag and version, so a miss in one does not end the
// search.
bool CSoundLibrary::IsItemSupported(int32_t deviceId, const wxString& type, const wxString& version,
                                    const std::vector<SSupportedDevice>& devices)
{
    if (version.empty())
        return false;
    // Only the first character of the version counts. Adding 48, the code of '0', turns a device
    // version into its digit: 5 becomes '5' and matches "5.10". A device version of 10 or more
    // gives no digit and so matches no numeric version.
    const auto first = int64_t(version[0].GetValue());
    for (const SSupportedDevice& device : devices) {
        if (device.tag != type || int64_t(device.version) + 48 != first)
            continue;
        if (std::find(device.deviceIds.begin(), device.deviceIds.end(), deviceId) != device.deviceIds.end())
            return true;
    }
    return false;
}

// Queues a downloaded file for the instrument. On failure the reason goes to refusal, which may be
// null. The caller's location is updated when its partition was left at -1.
bool CSoundLibrary::TransferToInstrument(const wxString& url, SFileLocation& location, wxString* refusal)
{
    ILibraryManager* manager = m_manager;
    const auto refuse = [refusal](const wxString& why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    if (!IsAvailable(manager))
        return refuse("the instrument is not connected");
    if (!IsDownloaded(url))
        return refuse("the file is not in the sound library's folder");
    const wxString name = FileNameFromUrl(url);
    if (location.m_partition == -1)
        location = SFileLocation(GetPartitionIndex(manager, name), -1, -1);
    Kivo::FileManager::CLocalFileCollection files;
    files.Add(GetDataPath(url));
    // The row is made before the manager is asked. A refusal does not take it back; GetStatusList
    // turns it into kTransferError if the instrument has no such file.
    SetStatus(url, kQueued, -1);
    const int32_t result = manager->DownloadFiles(location, files, 3);
    // Both 0 and 2 count as accepted; any other result is a refusal, with the number as text when
    // the manager gives no reason.
    if (result == 0 || result == 2)
        return true;
    const wxString why = manager->GetLastRefusal();
    return refuse(why.empty() ? wxString::Format("the instrument refused it (%d)", int(result)) : why);
}

// Here the status is set only after the manager has accepted the replacement, so a refusal leaves
// the status list as it was.
bool CSoundLibrary::ReplaceOnInstrument(const SFileLocation& location, const wxString& url)
{
    ILibraryManager* manager = m_manager;
    if (!IsAvailable(manager) || !IsDownloaded(url))
        return false;
    auto file = Kivo::FileManager::CLocalFile::Create(GetDataPath(url));
    if (!manager->ReplaceFile(location, file))
        return false;
    SetStatus(url, kQueued, -1);
    return true;
}

// Gives each dropped file a queued row in the status list. Files the index knows are described
// from it; others take their title from their metadata and their library and bank from the first
// partition that accepts the extension.
void CSoundLibrary::AddDroppedFiles(const Kivo::FileManager::CLocalFileCollection& files)
{
    ILibraryManager* manager = m_manager;
    for (auto it = files.Begin(); it != files.End(); ++it) {
        Kivo::FileManager::CLocalFileRef file = *it;
        if (!file)
            continue;
        SDownloadStatus entry;
        const wxString name = file->GetFullName();
        const wxULongLong size = wxFileName::GetSize(file->GetFullPath());
        entry.size = size == wxInvalidSize ? -1 : int64_t(size.GetValue());
        entry.url = kDroppedPrefix + name;
        DescribeFile(entry.title, entry.url, &entry.libraryType, &entry.bankName);
        // DescribeFile leaves the library type empty when the index does not list the name, which
        // is the sign to look at the file itself.
        if (entry.libraryType.empty()) {
            Kivo::FileStream::CMetaData* meta = file->GetMetaData();
            if (meta)
                entry.title = meta->GetName();
            const int32_t count = IsAvailable(manager) ? manager->GetPartitionCount() : 0;
            for (int32_t j = 0; j < count; ++j) {
                const Kivo::FileManager::CPartition* partition = manager->GetPartitionConst(j);
                if (!partition || partition->GetBanks().IsExcludedFromDownloadChecks())
                    continue;
                Kivo::FileManager::CLocalFileCollection one;
                // CheckFileExtensions judges a collection, so the file is wrapped alone to get an
                // answer for it and not for the whole drop.
                one.AddRef(file);
                wxString message;
                if (!manager->CheckFileExtensions(j, one, message))
                    continue;
                entry.libraryType = partition->GetName();
                const wxString category = Kivo::Product::GetCurrentProduct()->GetPartitionAt(uint32_t(j))->LookupCategoryName(
                    meta ? uint32_t(meta->GetCategory()) : uint32_t(-1));
                entry.bankName = category == "Undefined" ? wxString() : category;
                std::lock_guard<std::mutex> lock(g_extensionMutex);
                // Remembered so that GetPartitionIndex can later find the partition from the name
                // alone, as FindOnInstrument needs when GetStatusList follows the transfer.
                ExtensionMap()[file->GetExt()] = j;
                break;
            }
        }
        entry.status = kQueued;
        entry.bytesDone = 0;
        ReplaceStatusEntry(entry);
    }
}

// Takes the files waiting in the manager and lists them; returns how many were taken, or 0 without
// a manager.
int32_t CSoundLibrary::ImportDroppedFiles()
{
    ILibraryManager* manager = m_manager;
    if (!manager)
        return 0;
    Kivo::FileManager::CLocalFileCollection files;
    manager->TakePendingLocalFiles(files);
    AddDroppedFiles(files);
    return int32_t(files.Size());
}

// Turns a sound hash into the name of the file this device should use. Returns 0 when one was
// found, 1 for an unknown hash, 2 when the index has no such sound and 3 when no listed item suits
// the device. For 2 and 3 the name is the one recorded for the hash; for 1 it is empty.
int32_t CSoundLibrary::ResolveSoundName(wxString& name, int32_t hash, int32_t deviceId) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    name.clear();
    const auto [known, type] = NameFromHash(hash);
    if (known.empty())
        return 1;
    std::optional<SInstrument> instrument = FindItemByFileName(known, 0, 1);
    if (!instrument) {
        const auto parsed = Kivo::FileManager::Util::ParseSoundName(To1252(known), false);
        // An empty base must not be searched for: the inexact search would find it in every file
        // name and return the first instrument.
        if (!parsed.base.empty())
            instrument = FindItemByFileName(wxString(Tumo::Windows1252ToWide(parsed.base)), 0, 0);
    }
    if (!instrument) {
        name = known;
        return 2;
    }
    wxString chosen;
    // Each supported item overrides the choice of the one before, so the last one wins. Within an
    // item, a file already on the instrument is preferred to the first file. Items without files
    // are skipped because front() needs one.
    for (const SItem& item : instrument->items) {
        if (!IsItemSupported(deviceId, type, item.version, m_index.devices) || item.files.empty())
            continue;
        chosen = item.files.front().url;
        for (const SFile& file : item.files) {
            if (FindOnInstrument(file.url)) {
                chosen = file.url;
                break;
            }
        }
    }
    if (chosen.empty()) {
        name = known;
        return 3;
    }
    name = DropExtension(FileNameFromUrl(chosen));
    return 0;
}

int32_t CSoundLibrary::IdentifySound(int32_t* hashOut, int32_t hash, int32_t deviceId, wxString& name) const
{
    const int32_t code = ResolveSoundName(name, hash, deviceId);
    // The hash changes only when a file was chosen; otherwise the caller gets back the hash it
    // passed in.
    if (hashOut)
        *hashOut = code == 0 ? int32_t(Tumo::HashName(name.ToStdWstring())) : hash;
    return code;
}

int32_t CSoundLibrary::IdentifySoundHash(int32_t* hashOut, int32_t hash, int32_t deviceId) const
{
    wxString name;
    return IdentifySound(hashOut, hash, deviceId, name);
}

// Goes through the hash, so a name whose hash is not recorded gives 1 even if the index lists such
// a file.
int32_t CSoundLibrary::IdentifySoundByName(wxString& name, const wxString& soundName, int32_t deviceId) const
{
    return ResolveSoundName(name, int32_t(Tumo::HashName(soundName.ToStdWstring())), deviceId);
}

// Only the full file name is looked up, not the stem. When it is not listed, the title becomes the
// file name and libraryType and bankName stay untouched, which AddDroppedFiles relies on.
void CSoundLibrary::DescribeFile(wxString& title, const wxString& url, wxString* libraryType,
                                 wxString* bankName) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const wxString name = FileNameFromUrl(url);
    const auto found = m_lookups.byName.Find(m_index, name);
    if (!found) {
        title = name;
        return;
    }
    const SFileRef& ref = *found;
    const SItem& item = ItemAt(m_index, ref);
    const SFile& file = item.files[ref.file];
    if (libraryType)
        *libraryType = m_index.libraries[ref.library].type;
    if (bankName)
        *bankName = m_index.libraries[ref.library].banks[ref.bank].name;
    title = item.name;
    if (!file.sizeDescription.empty())
        title += " " + file.sizeDescription;
}

}  // namespace Kivo::SoundLibrary
