#pragma once
// Folder walking and removal on native (byte) paths. Symbolic links are never
// followed below the starting folder, and a folder already visited (a bind-mount
// loop) is not entered twice, so every walk ends.

#include <functional>
#include <string>

namespace Kivo::FileSystem::Walk {

struct SOptions {
    bool includeHidden = false;  // names beginning with a dot
    bool recursive = true;
    // Report symbolic links to folders (as files) instead of skipping them.
    bool reportFolderLinks = false;
};

// Folders the walk must fail to open, and files a read must fail to open, with the error
// number each reports (errno), as a service; tests install one where a permission cannot make
// the open fail (root ignores modes). The files directly in such a folder are refused too
// (CheckInputFile); a refused file is refused where it is opened (OpenInputFile).
class IOpenFaults {
public:
    virtual ~IOpenFaults() = default;
    // 0: open the folder normally.
    virtual int FolderOpenError(const std::string& folder) const = 0;
    // 0: open the file normally.
    virtual int FileOpenError(const std::string& /*file*/) const { return 0; }
};

// Calls onFile for every non-folder entry and onFolder for every real folder (before
// walking into it). A link to a folder is never entered. Returns false when the root
// cannot be opened, with errno telling why.
bool WalkTree(const std::string& root, const SOptions& options,
              const std::function<void(const std::string&)>& onFile,
              const std::function<void(const std::string&)>& onFolder);

// Lexically normalised absolute path: ".", ".." and repeated or trailing separators removed.
std::string NormalisePath(const std::string& path);

// Folders never removed as a whole: "", "/", top-level folders, the home folder and
// its ancestors (tested on the normalised path and on the path with links resolved).
bool IsProtectedFolder(const std::string& path);
// The same test on the normalised path only, links not resolved.
bool IsProtectedPath(const std::string& path);

// Removes a folder tree without following links (a link is removed as an entry).
// Stops at the first entry that cannot be removed. The root must be a real folder.
bool RemoveTree(const std::string& path);

}  // namespace Kivo::FileSystem::Walk
