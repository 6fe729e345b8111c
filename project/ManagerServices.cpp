// The settings kept in the configuration store.

#include "project/ManagerServices.h"

namespace Project {

namespace {

wxString ReadGlobal(const wxConfigBase& config, const char* key)
{
    wxString value;
    config.Read(wxString("/Global/") + key, &value);
    return value;
}

}  // namespace

wxString CConfigProjectSettings::GetProjectFileDir() const
{
    return ReadGlobal(m_config, "ProjectFileDir");
}

void CConfigProjectSettings::SetProjectFileDir(const wxString& folder)
{
    m_config.Write("/Global/ProjectFileDir", folder);
}

wxString CConfigProjectSettings::GetDefaultProjectDir() const
{
    return ReadGlobal(m_config, "DefaultProjectDir");
}

wxString CConfigProjectSettings::GetWorkingDir() const
{
    return ReadGlobal(m_config, "WorkingDir");
}

}  // namespace Project
