// Feeds arbitrary bytes to the project reader; seed it with tests/project/data/*.vsmpproj.
#include <cstddef>
#include <cstdint>

#include <wx/init.h>

#include "project/FileReader.h"
#include "project/Project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    Project::CFileReader reader("fuzz");
    reader.OpenFromBytes(data, size);
    Project::CProject project;
    project.Read(reader);
    return 0;
}
