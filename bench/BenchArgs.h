#pragma once
// Which measures a benchmark program runs, from its command line.
#include <string>

namespace Bench {

// True when the program got no arguments or name is one of them.
inline bool Wanted(int argc, char** argv, const char* name)
{
    if (argc < 2)
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == name)
            return true;
    return false;
}

}  // namespace Bench
