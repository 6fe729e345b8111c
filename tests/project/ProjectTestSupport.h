#pragma once
// Shared pieces of the project model tests.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/filefn.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"

namespace ProjectTest {

// The fixture folder as an absolute path (the tests change the working folder).
inline std::filesystem::path DataDir()
{
    if (const char* env = std::getenv("VASK_TEST_DATA")) {
        return std::filesystem::absolute(env);
    }
    return VASK_TEST_DATA_DIR;
}

// Installs a manual clock at the given wall-clock time for the life of the object.
class CClockGuard {
public:
    explicit CClockGuard(int64_t millis = 1700000000000LL) : m_clock(millis), m_install(m_clock) {}
    Kivo::CManualClock& Clock() { return m_clock; }

private:
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_install;
};

// Changes the working folder for the life of the object.
class CCwdGuard {
public:
    explicit CCwdGuard(const std::filesystem::path& dir) : m_old(wxGetCwd()) { wxSetWorkingDirectory(dir.string()); }
    ~CCwdGuard() { wxSetWorkingDirectory(m_old); }

private:
    wxString m_old;
};

}  // namespace ProjectTest
