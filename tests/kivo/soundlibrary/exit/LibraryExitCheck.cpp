// A process whose sound library engine was made on first use and never freed by hand: the
// toolkit's shut-down must end it (and join its worker) while the toolkit still works,
// not leave it to the process's static clean-up.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <wx/init.h>

#include "kivo/app/Services.h"
#include "kivo/soundlibrary/Endpoint.h"
#include "kivo/soundlibrary/SoundLibrary.h"

using Kivo::SoundLibrary::CSoundLibrary;

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/vask-library-exit-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home)
        return 2;
    setenv("HOME", home, 1);
    // A closed loopback port: the engine's first index update fails at once.
    const Kivo::SoundLibrary::SLibraryEndpoint closed{"http://127.0.0.1:1/"};
    const Kivo::TScopedService<const Kivo::SoundLibrary::SLibraryEndpoint> endpoint(closed);
    int result = 0;
    {
        wxInitializer init(argc, argv);
        if (!init.IsOk()) {
            std::fputs("the toolkit did not start\n", stderr);
            result = 2;
        } else if (!CSoundLibrary::GetInstance()) {
            std::fputs("no engine was made\n", stderr);
            result = 2;
        }
    }
    if (result == 0 && Kivo::TService<CSoundLibrary>::Get()) {
        std::fputs("the engine outlived the toolkit\n", stderr);
        result = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
