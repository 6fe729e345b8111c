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

// Writes the project over path; false, with the result's text and the file and the system's
// reason ("File write error: cannot write PATH: No space left on device") on the error
// stream, when it could not be written.
inline bool WriteProjectTo(const wxString& path, Project::CProject& project)
{
    wxString reason;
    const int rc = Project::WriteProjectFile(path, project, &reason);
    if (rc == Project::kFileOk)
        return true;
    const wxString text = Project::GetFileResultText(rc);
    std::fprintf(stderr, "%s\n",
                 static_cast<const char*>((reason.empty() ? path + ": " + text : text + ": " + reason).utf8_str()));
    return false;
}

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
    bool Write(Project::CProject& project) const { return WriteProjectTo(Path(), project); }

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
