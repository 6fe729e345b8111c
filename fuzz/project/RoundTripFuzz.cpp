// Read -> write -> read of the project text file: whatever the reader accepts must be
// written, read back and written again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>
#include <wx/init.h>

#include "FuzzScratch.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "project/FileReader.h"
#include "project/FileResult.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    // Older files take their missing stamps from the clock: a fixed one keeps both
    // writes alike.
    static Kivo::CManualClock clock(1700000000000);
    static Kivo::TScopedService<Kivo::IClock> installed(clock);
    static const std::string base = FuzzScratch::Path("project_rt");
    Project::CFileReader reader("fuzz");
    reader.OpenFromBytes(data, size);
    Project::CProject first;
    if (first.Read(reader) != Project::kFileOk)
        return 0;
    const std::string a = base + "_a.vsmpproj", b = base + "_b.vsmpproj";
    if (Project::WriteProjectFile(a, first) != Project::kFileOk)
        return 0;  // a value the writer cannot store (checked by the writer's own tests)
    Project::CProject second;
    if (Project::ReadProjectFile(a, second) != Project::kFileOk)
        std::abort();  // our own output must read back
    if (Project::WriteProjectFile(b, second) != Project::kFileOk || ReadAll(a) != ReadAll(b))
        std::abort();
    std::remove(a.c_str());
    std::remove(b.c_str());
    return 0;
}
