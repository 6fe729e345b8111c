#pragma once
// The project file's folder as the working folder while a command runs.

#include <cstdio>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "project/FileResult.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

namespace VaskTool {

// Media paths are resolved against the project file's folder, as the editor does: the
// working folder stays there while the command runs.
class CProjectFolder {
public:
    explicit CProjectFolder(const std::string& path) : m_cwd(wxGetCwd())
    {
        m_name = wxFileName(wxString::FromUTF8(path));
        m_name.MakeAbsolute();
        wxSetWorkingDirectory(m_name.GetPath());
    }
    ~CProjectFolder() { wxSetWorkingDirectory(m_cwd); }
    bool Read(Project::CProject& project) const { return Report(Project::ReadProjectFile(Path(), project)); }
    bool Write(Project::CProject& project) const { return Report(Project::WriteProjectFile(Path(), project)); }

private:
    wxString Path() const { return m_name.GetFullPath(); }
    bool Report(int rc) const
    {
        if (rc != Project::kFileOk)
            std::fprintf(stderr, "%s: %s\n", static_cast<const char*>(Path().utf8_str()),
                         static_cast<const char*>(Project::GetFileResultText(rc).utf8_str()));
        return rc == Project::kFileOk;
    }

    wxString m_cwd;
    wxFileName m_name;
};


}  // namespace VaskTool
