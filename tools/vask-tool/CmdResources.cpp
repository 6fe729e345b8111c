// "vask-tool resources list|get": the resources compiled into the program.
#include <cstdint>
#include <cstdio>

#include "kivo/filesystem/SafeWrite.h"
#include "resources/Resources.h"
#include "tools/vask-tool/Command.h"

namespace {
// Walks the resource table from Begin up to, but not including, End, and prints one tab-separated
// line per entry.
int ResourcesList(const VaskTool::Args& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "resources list takes no arguments\n");
        return 2;
    }
    for (const Resources::SResource* r = Resources::Begin(); r != Resources::End(); ++r) {
        uint32_t width = 0, height = 0;
        // The pixel size is a third column only where ReadPngSize succeeds, so a reader of this
        // list must accept lines with two columns.
        if (Resources::ReadPngSize(r->m_data, r->m_size, width, height))
            std::printf("%s\t%zu bytes\t%ux%u\n", r->m_name, r->m_size, width, height);
        else
            std::printf("%s\t%zu bytes\n", r->m_name, r->m_size);
    }
    return 0;
}

int Get(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: resources get NAME OUT\n");
        return 2;
    }
    const Resources::SResource* r = Resources::Find(args[0]);
    // An unknown name ends here, before the output path is touched. It returns 1, as a failed
    // write does, while 2 is kept for a wrong argument count.
    if (!r) {
        std::fprintf(stderr, "no resource named %s\n", args[0].c_str());
        return 1;
    }
    wxString error;
    if (!Kivo::FileSystem::WriteFileSafely(wxString::FromUTF8(args[1]), r->m_data, r->m_size, &error)) {
        std::fprintf(stderr, "resources get: %s\n", static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    return 0;
}

VaskTool::CRegister resourcesList("resources list", "", ResourcesList);
VaskTool::CRegister resourcesGet("resources get", "NAME OUT", Get);
}  // namespace
