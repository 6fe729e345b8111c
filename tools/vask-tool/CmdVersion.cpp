// "vask-tool version": the application's version text.
#include <cstdio>

#include "kivo/app/AppIdentity.h"
#include "src/main/AppVersion.h"
#include "tools/vask-tool/Command.h"

namespace {
int Version(const VaskTool::Args&)
{
    const Kivo::CAppIdentity app(VaskApp::kAppName, VaskApp::kVersion, VaskApp::kBuild, VaskApp::kTagNumber);
    std::printf("%s\n", static_cast<const char*>(app.GetVersionText().utf8_str()));
    return 0;
}

VaskTool::CRegister r("version", "", Version);
}  // namespace
