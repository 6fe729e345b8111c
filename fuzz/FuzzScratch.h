#pragma once
// A private folder for the files a fuzz target has to write: made under $TMPDIR (else /tmp)
// on first use and removed with everything in it when the process exits.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace FuzzScratch {

inline const std::string& Folder()
{
    // Never destroyed: the exit handler still needs it after static destructors have run.
    static const std::string* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vask-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        auto* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return made;
    }();
    return *folder;
}

// A path inside the folder.
inline std::string Path(const std::string& name)
{
    return Folder() + "/" + name;
}

}  // namespace FuzzScratch
