#pragma once
// The running application's identity as the model needs it (creator name and version of
// project files). The application object installs the real values at start-up.

#include <cstdint>

#include <wx/string.h>

struct SAppIdentity {
    wxString m_name = "Vask Sample Editor";
    uint32_t m_version = 436;  // hundredths
    int32_t m_build = 1616;
};

void SetAppIdentity(const SAppIdentity& identity);
const SAppIdentity& GetAppIdentity();

// The application's name.
wxString GetApplicationName();
// "v%.2f_b%d" of the version divided by 100 and the build number, e.g. "v4.36_b1616".
wxString FormatVersionString();
