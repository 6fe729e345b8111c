#pragma once
// The stored folders of the "/Global" settings group that the project manager reads and
// writes. The program installs settings over its configuration store; tests keep them in
// memory. GUI thread only.

#include <wx/string.h>

namespace Kivo {

class IProjectSettings {
public:
    virtual ~IProjectSettings() = default;
    virtual wxString GetProjectFileDir() const = 0;
    virtual void SetProjectFileDir(const wxString& folder) = 0;
    virtual wxString GetDefaultProjectDir() const = 0;
    virtual wxString GetWorkingDir() const = 0;
};

// Settings held in memory (no store); the stand-in while none is installed.
class CMemoryProjectSettings : public IProjectSettings {
public:
    wxString GetProjectFileDir() const override { return m_projectFileDir; }
    void SetProjectFileDir(const wxString& folder) override { m_projectFileDir = folder; }
    wxString GetDefaultProjectDir() const override { return m_defaultProjectDir; }
    wxString GetWorkingDir() const override { return m_workingDir; }

    wxString m_projectFileDir;
    wxString m_defaultProjectDir;
    wxString m_workingDir;
};

// The installed settings, or a shared CMemoryProjectSettings.
IProjectSettings& GetProjectSettings();

}  // namespace Kivo
