// "vask-harness app [--sim[=DIR]] [--sim-model ID] [--library URL] [--shot FILE] [--timing] [PROJECT]":
// the program with the simulated instrument. Prints "connected: <model name>" once the
// instrument is synchronised and, with --shot, "shot: FILE" once the PNG is written. With
// --timing it reports the GUI thread's timer gaps and key repaints (TimingReport.h).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <wx/init.h>

#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

using VaskHarness::SAppOptions;

bool ParseAppOptions(const VaskHarness::Args& args, SAppOptions& o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            o.simDir = a.substr(6);
        } else if (a == "--sim-model" && hasValue) {
            try {
                size_t used = 0;
                o.simModel = std::stoi(args[++i], &used, 0);
                if (used != args[i].size())
                    throw std::invalid_argument("trailing");
            } catch (const std::exception&) {
                std::fprintf(stderr, "vask-harness app: bad model id '%s'\n", args[i].c_str());
                return false;
            }
        } else if (a == "--library" && hasValue) {
            o.libraryUrl = args[++i];
        } else if (a == "--shot" && hasValue) {
            o.shot = args[++i];
        } else if (a == "--timing") {
            o.timing = true;
        } else if (!a.empty() && a[0] != '-' && i + 1 == args.size()) {
            o.project = a;
        } else {
            std::fprintf(stderr, "vask-harness app: unknown or incomplete argument '%s'\n", a.c_str());
            return false;
        }
    }
    return true;
}

int RunApp(const VaskHarness::Args& args)
{
    SAppOptions& o = VaskHarness::CHarnessApp::Options();
    if (!ParseAppOptions(args, o))
        return 2;
    // The project reaches the program as its one command-line argument.
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data()};
    if (!o.project.empty())
        argv.push_back(o.project.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

VaskHarness::CRegister app("app", "[--sim[=DIR]] [--sim-model ID] [--library URL] [--shot FILE] [--timing] [PROJECT]",
                           RunApp);

}  // namespace
