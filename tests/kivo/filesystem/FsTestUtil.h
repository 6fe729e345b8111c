#pragma once
// Small helpers for the file-system tests.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <wx/arrstr.h>

#include "tests/support/TestSupport.h"

namespace FsTest {

namespace fs = std::filesystem;

inline void Touch(const fs::path& p, const std::string& text = "x")
{
    fs::create_directories(p.parent_path());
    VaskTest::WriteText(p, text);
}

inline wxString Wx(const fs::path& p)
{
    return wxString(p.string());
}

// Relative paths (to root) of the array, sorted, for order-free comparison.
inline std::vector<std::string> Relative(const wxArrayString& paths, const fs::path& root)
{
    std::vector<std::string> out;
    for (const auto& p : paths)
        out.push_back(fs::path(p.ToStdString()).lexically_relative(root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// Sets an environment variable for the scope of the object.
class CEnvVar {
public:
    CEnvVar(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~CEnvVar()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace FsTest
