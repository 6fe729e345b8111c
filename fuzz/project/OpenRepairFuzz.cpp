// Opens arbitrary bytes as a project file through the project manager, so the steps after
// a successful read (media relink, single enabled stroke, marker repairs, high-key rule)
// run on whatever the reader accepted.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>
#include <wx/init.h>

#include "FuzzScratch.h"
#include "project/ProjectManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const std::string path = FuzzScratch::Path("project_open.vsmpproj");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Project::CProjectManager manager(nullptr);
    manager.OpenProject(path);
    std::remove(path.c_str());
    return 0;
}
