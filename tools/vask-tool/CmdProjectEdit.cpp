// Project comparison and edit commands.
#include <cstdio>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "project/FileReader.h"
#include "project/FileResult.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/InputCheck.h"

namespace {

// Diff indexes these two tables with an item's m_kind and m_op, so their order must follow those
// numeric values. A new entry also needs the limits 8 and 4 in Diff raised.
const char* const kKinds[] = {"system", "focus", "instrument", "preset", "zone", "stroke", "note", "media"};
const char* const kOps[] = {"changed", "added", "removed", "moved"};

// Reads a project with media paths resolved against the file's own folder.
int ReadProject(const std::string& path, Project::CProject& project)
{
    wxFileName name(wxString::FromUTF8(path));
    name.MakeAbsolute();
    const wxString cwd = wxGetCwd();
    wxSetWorkingDirectory(name.GetPath());
    const int rc = Project::ReadProjectFile(name.GetFullPath(), project);
    // Restored before anything is reported and on failure too. Diff reads two projects in turn,
    // and a relative second path would otherwise be resolved against the first one's folder.
    wxSetWorkingDirectory(cwd);
    if (rc != Project::kFileOk)
        std::fprintf(stderr, "%s: %d %s\n", path.c_str(), rc,
                     static_cast<const char*>(Project::GetFileResultText(rc).utf8_str()));
    if (rc == Project::kFileOpenError)
        VaskTool::ReportUnreadable("project diff", path, Project::kMaxProjectFileBytes);
    return rc;
}

// Prints the change items that turn project A into project B, one per line.
int Diff(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool project diff A B\n");
        return 2;
    }
    Project::CProject a, b;
    // B is not read when A fails. ReadProject has already printed the reason, so nothing is added
    // here.
    if (ReadProject(args[0], a) != Project::kFileOk || ReadProject(args[1], b) != Project::kFileOk)
        return 1;
    Project::CSyncInfo info;
    a.Diff(b, info);
    for (const Project::CSyncItem& item : info.GetItems()) {
        // Either value out of range turns both words into question marks: kind 4 with op 1 prints
        // "added zone", kind 9 with op 1 prints "? ?".
        const bool named = item.m_kind >= 0 && item.m_kind < 8 && item.m_op >= 0 && item.m_op < 4;
        std::printf("%s %s id=%d", named ? kOps[item.m_op] : "?", named ? kKinds[item.m_kind] : "?", item.m_id);
        if (item.m_op == Project::kSyncChanged)
            std::printf(" param=%d", item.m_param);
        std::printf("\n");
    }
    std::printf("%zu items\n", info.GetItems().size());
    // Differences are not a failure: the status is 0 however many items were listed.
    return 0;
}

VaskTool::CRegister projectDiff("project diff", "A B", Diff);

}  // namespace
