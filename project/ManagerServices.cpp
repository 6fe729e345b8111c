// Do-nothing services and the settings kept in the configuration store.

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

int CNullUserPrompt::MessageBox(const wxString&, const wxString&, long style)
{
    if (style & wxCANCEL) {
        return wxCANCEL;
    }
    return (style & wxYES_NO) ? wxNO : wxOK;
}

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

void SProgressRange::Report(int64_t done, int64_t total) const
{
    if (m_progress == nullptr || total <= 0) {
        return;
    }
    m_progress->SetProgress(static_cast<int32_t>(m_first + (int64_t(m_last) - m_first) * done / total));
}

}  // namespace Project
