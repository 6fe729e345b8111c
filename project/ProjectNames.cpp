// The instrument name that names project files: unique in a folder, fitted, or taken from
// the first audio file.

#include <wx/filename.h>

#include "project/Project.h"
#include "project/ProjectManager.h"

namespace Project {

void CProjectManager::SetProjectName(const wxString& folder, const wxString& name)
{
    const CCheckName check(folder, GetProjectExtension());
    wxString unique = MakeUniqueName(check, name);
    if (unique.empty()) {
        unique = name;
    }
    m_project->SetInstrumentParamValue(kInstName, CParamValue::Text(FitInstrumentName(unique)));
}

void CProjectManager::SetUnnamed()
{
    if (InstrumentName().empty()) {
        SetProjectName(Settings().GetProjectFileDir(), "Unnamed");
    }
}

void CProjectManager::NameAfterFirstMedia()
{
    if (m_project->GetMediaFileCount() == 0) {
        return;
    }
    const CMediaFile& first = **m_project->MediaFileBegin();
    if (Shell().IsInTempFolder(first.GetFullName())) {
        return;  // recordings never name the project
    }
    SetProjectName(TempFolder(), wxFileName(first.GetFileName()).GetName());
}

}  // namespace Project
