// Project file commands.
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

// As the editor does, media paths are resolved against the project file's own folder.
int RoundTrip(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool project roundtrip IN OUT\n");
        return 2;
    }
    wxFileName in(wxString::FromUTF8(args[0]));
    wxFileName out(wxString::FromUTF8(args[1]));
    // Both paths become absolute before the first directory change. A relative OUT would otherwise
    // be looked up under the input's folder.
    in.MakeAbsolute();
    out.MakeAbsolute();
    // The working directory belongs to the whole process, so it is saved here and put back once
    // both steps are over.
    const wxString cwd = wxGetCwd();

    Project::CProject project;
    wxSetWorkingDirectory(in.GetPath());
    int rc = Project::ReadProjectFile(in.GetFullPath(), project);
    wxString reason;
    if (rc == Project::kFileOk) {
        // Writing happens only after a clean read, so a project that fails to load never reaches
        // OUT. The directory now follows the output, because the input may lie in another folder.
        wxSetWorkingDirectory(out.GetPath());
        rc = Project::WriteProjectFile(out.GetFullPath(), project, &reason);
    }
    wxSetWorkingDirectory(cwd);
    std::printf("%d %s\n", rc, static_cast<const char*>(Project::GetFileResultText(rc).utf8_str()));
    if (!reason.empty())
        std::fprintf(stderr, "%s\n", static_cast<const char*>(reason.utf8_str()));
    // A failed read never sets the reason, which only the writer receives, so the result text is
    // printed with the input's name instead.
    if (rc != Project::kFileOk && reason.empty())
        std::fprintf(stderr, "project roundtrip: %s: %s\n", args[0].c_str(),
                     static_cast<const char*>(Project::GetFileResultText(rc).utf8_str()));
    if (rc == Project::kFileOpenError)
        VaskTool::ReportUnreadable("project roundtrip", args[0], Project::kMaxProjectFileBytes);
    return rc == Project::kFileOk ? 0 : 1;
}

VaskTool::CRegister projectRoundtrip("project roundtrip", "IN OUT", RoundTrip);

}  // namespace
