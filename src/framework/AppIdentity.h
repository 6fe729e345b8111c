#pragma once
// The running program's identity as the model needs it (creator name and version of project
// files): a service of the registry (kivo/app/Services.h). The program installs its
// application object at start-up; until then the identity the build was made with answers.

#include <wx/string.h>

#include "kivo/app/AppIdentity.h"

// Installs an identity (not owned); nullptr restores the build's own. GUI thread.
void SetAppIdentity(const Kivo::CAppIdentity* identity);
const Kivo::CAppIdentity& GetAppIdentity();

// The application's name.
wxString GetApplicationName();
// "v%.2f_b%d" of the version divided by 100 and the build number, e.g. "v4.36_b1616".
wxString FormatVersionString();
