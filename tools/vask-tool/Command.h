#pragma once
// Subcommand registry of vask-tool. A Cmd*.cpp file registers its commands with
// a static CRegister object; main() dispatches on the first word(s).

#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

namespace VaskTool {

using Args = std::vector<std::string>;
// Returns the process exit code. Output goes to stdout, errors to stderr.
using Handler = std::function<int(const Args& args)>;

struct SCommand {
    std::string name;   // one or more words, e.g. "file info"
    std::string usage;  // argument synopsis shown by "help"
    Handler handler;
};

std::vector<SCommand>& Commands();

inline std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

inline wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

struct CRegister {
    CRegister(std::string name, std::string usage, Handler handler)
    {
        Commands().push_back({std::move(name), std::move(usage), std::move(handler)});
    }
};

}  // namespace VaskTool
