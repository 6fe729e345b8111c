// The file manager side by side with its peers in one run: download planning against the
// literal planner, sending 1 GiB to the simulated instrument against cp into tmpfs, and a
// run of 10,000 Delete steps against direct calls to the fake client. With arguments,
// only the named measures run (planning, send, delete).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

#include "bench/BenchArgs.h"
#include "bench/fm_manager/FmBench.h"

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk() || !wxTheApp)
        return 2;
    const auto wanted = [argc, argv](const char* name) { return Bench::Wanted(argc, argv, name); };
    namespace fs = std::filesystem;
    static const fs::path root = fs::temp_directory_path() / ("vask-bench-fmm-" + std::to_string(getpid()));
    fs::create_directories(root);
    // Also when a measure fails and exits: the send files alone are 1 GiB.
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    });
    if (wanted("planning"))
        FmBench::BenchPlanning(root);
    if (wanted("delete"))
        FmBench::BenchDeletes();
    if (wanted("send"))
        FmBench::BenchSend(root);
    return 0;
}
