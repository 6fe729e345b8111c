#pragma once
// The command table of vask-harness: each Cmd*.cpp registers its subcommands with a static
// CRegister object; main() dispatches on the first word(s).

#include <functional>
#include <string>
#include <vector>

namespace VaskHarness {

using Args = std::vector<std::string>;
// Answers the process's exit code. Output to stdout, errors to stderr.
using Handler = std::function<int(const Args& args)>;

struct SCommand {
    std::string name;   // one or more words
    std::string usage;  // the argument synopsis "help" shows
    Handler handler;
};

std::vector<SCommand>& Commands();

struct CRegister {
    CRegister(std::string name, std::string usage, Handler handler)
    {
        Commands().push_back({std::move(name), std::move(usage), std::move(handler)});
    }
};

}  // namespace VaskHarness
