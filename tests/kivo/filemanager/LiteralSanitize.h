#pragma once
// The file-name sanitising rule as first stated, for comparison with SanitizeFileNames:
// collect and sort the tree, rename the first file that needs it, then start again from
// the beginning. Shared by the tests and the file-manager benchmark.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/NameRules.h"

namespace FmTest {

// 1 once no file needs a new name, 0 when a name has no unique form or a rename fails.
inline int LiteralSanitize(const wxString& root)
{
    using namespace Kivo::FileManager;
    for (;;) {
        CLocalFileCollection files;
        files.AddFolder(root, 0);
        files.Sort(1);
        Util::CNameCheck check(files);
        wxString previous;
        bool renamed = false;
        for (uint32_t i = 0; i < files.Size() && !renamed; ++i) {
            CLocalFileRef f = files.At(i);
            const wxString s = Util::StripHashSuffix(f->GetName());
            if (s != previous && !Util::HasHash(f->GetName())) {
                previous = s;
                continue;
            }
            wxString unique;
            if (!check.GetUniqueName(s, unique))
                return 0;
            const wxFileName old(f->GetFullPath());
            const wxString target = old.GetPathWithSep() + unique + (old.GetExt().empty() ? "" : "." + old.GetExt());
            if (wxFileExists(target) || !wxRenameFile(f->GetFullPath(), target, false))
                return 0;
            renamed = true;
        }
        if (!renamed)
            return 1;
    }
}

// The regular files below root, relative and sorted.
inline std::vector<std::string> TreeFiles(const std::filesystem::path& root)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            names.push_back(std::filesystem::relative(e.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace FmTest
