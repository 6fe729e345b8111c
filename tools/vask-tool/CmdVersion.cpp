// "vask-tool version": the application's version text.
#include <cstdio>

#include "src/framework/AppIdentity.h"
#include "tools/vask-tool/Command.h"

namespace {
int Version(const VaskTool::Args&)
{
    // The tool installs no identity of its own: this is the one the build was made with.
    std::printf("%s\n", static_cast<const char*>(GetAppIdentity().GetVersionText().utf8_str()));
    return 0;
}

VaskTool::CRegister version("version", "", Version);
}  // namespace
