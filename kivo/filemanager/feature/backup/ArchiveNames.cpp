/*
 * Translates names between the instrument's form, the local file's and the archive entry's.
 * BackupFileName makes the local form, MakeEntryNamesSafe turns a folder tree into the entry form
 * and RestoreInstrumentNames turns it back. Both tree passes go through RenameBelow, which stops
 * at the first failure and leaves the renames done until then in place.
 */
#include "kivo/filemanager/feature/backup/ArchiveNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <wx/filename.h>

#include "kivo/filemanager/FileOps.h"
#include "kivo/filemanager/NameRules.h"
#include "kivo/filemanager/manager/SafeFileName.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileManager::Feature {

namespace {

constexpr wxUint32 kColonStandIn = 0xFF1A;
constexpr wxUint32 kSolidusStandIn = 0xFF0F;
constexpr wxUint32 kBackslashStandIn = 0xFF3C;
constexpr wxUint32 kControlPictures = 0x2400;  // U+2400 + code for 0 to 0x1F
constexpr wxUint32 kDeletePicture = 0x2421;

using TNameMap = std::function<wxString(const wxString&)>;

// Renames every file and folder below root whose name map changes; the deepest first, so
// that a folder's path stays good until its contents are done.
bool RenameBelow(const wxString& root, const TNameMap& map, wxString& error)
{
    wxArrayString files, folders;
    if (Kivo::FileSystem::FolderExists(root))
        Kivo::FileSystem::TraverseFolder(root, files, folders);
    std::vector<wxString> paths(files.begin(), files.end());
    paths.insert(paths.end(), folders.begin(), folders.end());
    // Sorting through reverse iterators gives descending order. A path sorts after its own
    // prefixes, so "a/b/c" comes before "a/b".
    std::sort(paths.rbegin(), paths.rend());
    for (const wxString& path : paths) {
        const wxFileName name(path);
        const wxString fullName = map(name.GetFullName());
        if (fullName == name.GetFullName())
            continue;
        const wxString target = name.GetPathWithSep() + fullName;
        struct stat st {};
        errno = 0;
        // A POSIX rename silently replaces an existing file, so the target is tested first. lstat
        // also finds a dangling link, which stat would miss. EEXIST is set by hand because
        // RenameFailureText takes its reason from errno.
        if (::lstat(target.fn_str(), &st) == 0)
            errno = EEXIST;
        else if (GetFileOps().Rename(path, target))
            continue;
        error = RenameFailureText(path, fullName);
        return false;
    }
    return true;
}

wxString PackName(const wxString& name)
{
    wxString out;
    for (const wxUniChar c : name) {
        const wxUint32 v = c.GetValue();
        if (v == ':')
            out += wxUniChar(kColonStandIn);
        else if (v == '\\')
            out += wxUniChar(kBackslashStandIn);
        else if (v < 0x20)
            out += wxUniChar(kControlPictures + v);
        else if (v == 0x7F)
            out += wxUniChar(kDeletePicture);
        else
            out += c;
    }
    return out;
}

// keepLost: a stand-in for a character no file name holds stays; else it becomes "_".
wxString UnpackName(const wxString& name, bool keepLost)
{
    wxString out;
    for (const wxUniChar c : name) {
        const wxUint32 v = c.GetValue();
        if (v == kColonStandIn)
            out += ':';
        else if (v == kBackslashStandIn)
            out += '\\';
        else if (v > kControlPictures && v < kControlPictures + 0x20)
            out += wxUniChar(v - kControlPictures);
        else if (v == kDeletePicture)
            out += wxUniChar(0x7F);
        else if (!keepLost && (v == kSolidusStandIn || v == kControlPictures))
            out += '_';
        else
            out += c;
    }
    return out;
}

// The instrument's name a file name stands for, without its extension.
wxString InstrumentName(const wxString& fullName)
{
    wxString name;
    wxFileName::SplitPath(fullName, nullptr, &name, nullptr);
    name = UnpackName(name, true);
    name.Replace(wxString(wxUniChar(kSolidusStandIn)), "/");
    name.Replace(wxString(wxUniChar(kControlPictures)), wxString(wxUniChar(0)));
    return name;
}

}  // namespace

wxString RenameFailureText(const wxString& path, const wxString& newName)
{
    // Read before the text is built, since the calls that build it may change errno.
    const int error = errno ? errno : EIO;
    return "cannot rename " + path + " to " + newName + ": " + Kivo::FileSystem::SystemErrorText(error);
}

wxString BackupFileName(const wxString& instrumentName, const wxString& extension)
{
    wxString name;
    // Without an extension "." and ".." would name folders; with one, "." becomes "..ext", an
    // ordinary file name.
    if (instrumentName.empty() || (extension.empty() && (instrumentName == "." || instrumentName == "..")))
        name = MakeSafeFileName(instrumentName);
    else
        for (const wxUniChar c : instrumentName)
            name += c == '/' ? wxUniChar(kSolidusStandIn) : c.GetValue() == 0 ? wxUniChar(kControlPictures) : c;
    return extension.empty() ? name : name + "." + extension;
}

bool MakeEntryNamesSafe(const wxString& folder, wxString& error)
{
    return RenameBelow(folder, PackName, error);
}

bool RestoreInstrumentNames(const wxString& folder, wxString& error, std::vector<SChangedName>* changed)
{
    if (!RenameBelow(folder, [](const wxString& name) { return UnpackName(name, true); }, error))
        return false;
    if (!changed)
        return true;
    // Files only: folders are named by MakeSafeFileName already. A name taken gets a "#n".
    wxArrayString files, folders;
    if (Kivo::FileSystem::FolderExists(folder))
        Kivo::FileSystem::TraverseFolder(folder, files, folders);
    // Name order, not folder order, decides which of two files that end up with the same name gets
    // it without a suffix.
    files.Sort();
    for (const wxString& path : files) {
        const wxFileName name(path);
        const wxString now = UnpackName(name.GetFullName(), false);
        if (now == name.GetFullName())
            continue;
        const wxString target = Util::MakeUniquePath(name.GetPathWithSep() + now);
        if (!GetFileOps().Rename(path, target)) {
            error = RenameFailureText(path, wxFileName(target).GetFullName());
            return false;
        }
        changed->push_back({InstrumentName(name.GetFullName()), Util::StripHashSuffix(wxFileName(target).GetName())});
    }
    return true;
}

}  // namespace Kivo::FileManager::Feature
