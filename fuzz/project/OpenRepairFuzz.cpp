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
    // One manager for the process, as in the program, so that its new project is not built
    // and dropped again for every input. Never destroyed: no exit order to mind.
    static Project::CProjectManager* const manager = new Project::CProjectManager(nullptr);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // A failed open leaves the new project in place; an opened one is dropped with this
    // input, so every input opens over a new project.
    if (manager->OpenProject(path) == Project::CProjectManager::kDone)
        manager->ResetProject(0);
    std::remove(path.c_str());
    return 0;
}
