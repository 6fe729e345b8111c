#pragma once
// The platform's standard folders, without a trailing separator.

#include <wx/stdpaths.h>
#include <wx/string.h>

namespace Kivo::FileSystem {

wxStandardPaths& GetStandardPaths();
wxString GetTempFolder();
wxString GetUserDataFolder();
wxString GetUserLocalDataFolder();
wxString GetDocumentsFolder();
wxString GetResourcesFolder();
wxString GetExecutableFolder();

}  // namespace Kivo::FileSystem
