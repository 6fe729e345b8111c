/*
 * Tests, creates, removes and lists folders, and reads or sets file times, for callers that hold
 * wxString paths. wxWidgets does the existence tests, the creation and the times; removal, listing
 * and containment first convert the path to native bytes and then rely on the Walk functions or on
 * POSIX calls. Removal passes a protection test before it touches the disk. No state is kept
 * between calls.
 */
#include "kivo/filesystem/Folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/filename.h>

#include "kivo/filesystem/FolderWalk.h"
#include "kivo/filesystem/StandardFolders.h"

namespace Kivo::FileSystem {

namespace {
std::string Native(const wxString& path)
{
    // The buffer can be null after a failed conversion, and std::string must not be built from
    // null. The empty result makes RemoveFolder refuse, as IsProtectedPath holds for "".
    const wxCharBuffer buf = path.fn_str();
    return buf.data() ? std::string(buf.data()) : std::string();
}

wxString FromNative(const std::string& path)
{
    return wxString(path.c_str(), *wxConvFileName);
}

std::string StripTrailingSeparators(std::string p)
{
    // The size test keeps the root: "/a//" becomes "/a", but "///" stops at "/".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}
}  // namespace

bool FolderExists(const wxString& path)
{
    if (path.empty())
        return false;
    wxString p = path;
    if (!wxFileName::IsPathSeparator(p.Last()))
        p += wxFileName::GetPathSeparator();
    return wxFileName::DirExists(p);
}

bool CreateFolder(const wxString& path)
{
    wxLogNull quiet;  // failures are reported by the result only
    if (path.empty())
        return false;
    if (FolderExists(path))
        return true;
    return wxFileName::Mkdir(path, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) && FolderExists(path);
}

bool RemoveFolder(const wxString& path)
{
    // Trailing separators go first, so a link named "link/" is the link, not its target.
    const std::string p = StripTrailingSeparators(Native(path));
    // Tested on the path as written, links unresolved, so a link to the home folder that lies
    // deeper elsewhere can still be unlinked below.
    if (Walk::IsProtectedPath(p))
        return false;
    struct stat st;
    if (lstat(p.c_str(), &st) != 0)
        return true;  // nothing there
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        // A dangling link or a link to a file stays in place and still gives true.
        if (stat(p.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
            return true;  // not a folder: nothing to remove
        return unlink(p.c_str()) == 0;  // the link goes, never what it points to
    }
    // Two cases share this return: a non-folder gives true and is left alone, a protected folder
    // gives false. IsProtectedFolder also resolves links in the parents, so a home folder reached
    // through a linked parent is refused.
    if (!S_ISDIR(st.st_mode) || Walk::IsProtectedFolder(p))
        return !S_ISDIR(st.st_mode);
    return Walk::RemoveTree(p);
}

bool RemoveEmptyFolder(const wxString& path)
{
    return !path.empty() && rmdir(Native(path).c_str()) == 0;
}

void TraverseFolder(const wxString& path, wxArrayString& files, wxArrayString& folders)
{
    if (!FolderExists(path))
        return;
    wxDirTraverserDetailed traverser(files, folders);
    Walk::SOptions options;
    options.includeHidden = true;
    // Without this the walk would skip links to folders, and they would appear in neither array.
    options.reportFolderLinks = true;
    Walk::WalkTree(
        StripTrailingSeparators(Native(path)), options,
        [&](const std::string& f) { traverser.OnFile(FromNative(f)); },
        [&](const std::string& d) { traverser.OnDir(FromNative(d)); });
}

bool IsInFolder(const wxString& path, const wxString& folder)
{
    if (path.empty() || folder.empty())
        return false;
    const std::string base = Walk::NormalisePath(Native(folder));
    const std::string p = Walk::NormalisePath(Native(path));
    // The root already ends in its separator, so the boundary test below would fail for it: in
    // "/usr" the character at index 1 is 'u', not '/'.
    if (base == "/")
        return true;
    // With the folder "/a/b", "/a/b/c" has '/' at index 4 and is inside, while "/a/bc" has 'c'
    // there and is not.
    return p == base || (p.size() > base.size() && p.compare(0, base.size(), base) == 0 &&
                         p[base.size()] == '/');
}

bool IsInTempFolder(const wxString& path)
{
    return IsInFolder(path, GetTempFolder());
}

bool GetFileTimes(const wxString& path, wxDateTime* access, wxDateTime* modification,
                  wxDateTime* creation)
{
    wxLogNull quiet;  // failures are reported by the result only
    if (path.empty())
        return false;
    return wxFileName(path).GetTimes(access, modification, creation);
}

bool SetFileTimes(const wxString& path, const wxDateTime* access, const wxDateTime* modification,
                  const wxDateTime* creation)
{
    wxLogNull quiet;  // failures are reported by the result only
    if (path.empty())
        return false;
    return wxFileName(path).SetTimes(access, modification, creation);
}

wxDateTime GetModificationTime(const wxString& path)
{
    wxDateTime modification;
    if (!GetFileTimes(path, nullptr, &modification, nullptr))
        return wxDateTime();
    return modification;
}

}  // namespace Kivo::FileSystem
