// vask-harness: the program with the simulated instrument linked in, for scripts and
// screenshots. Every Cmd*.cpp registers its subcommands on the one command table.
#include <algorithm>
#include <cstdio>

#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"
#include "programs/convert/frontend/ProgramFileWriter.h"

wxIMPLEMENT_APP_NO_MAIN(VaskHarness::CHarnessApp);

namespace VaskHarness {
std::vector<SCommand>& Commands()
{
    static std::vector<SCommand> commands;
    return commands;
}
}  // namespace VaskHarness

namespace {

int PrintHelp()
{
    auto commands = VaskHarness::Commands();
    std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::printf("usage: vask-harness COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : commands)
        std::printf("  %s %s\n", c.name.c_str(), c.usage.c_str());
    return 0;
}

// The command whose words start the arguments; the longest such name wins.
const VaskHarness::SCommand* FindCommand(const VaskHarness::Args& words, size_t& used)
{
    const VaskHarness::SCommand* best = nullptr;
    used = 0;
    for (const auto& c : VaskHarness::Commands()) {
        VaskHarness::Args parts;
        size_t start = 0;
        while (start <= c.name.size()) {
            size_t space = c.name.find(' ', start);
            if (space == std::string::npos)
                space = c.name.size();
            parts.push_back(c.name.substr(start, space - start));
            start = space + 1;
        }
        if (parts.size() <= words.size() && std::equal(parts.begin(), parts.end(), words.begin()) &&
            parts.size() > used) {
            best = &c;
            used = parts.size();
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const VaskHarness::Args words(argv + 1, argv + argc);
    if (words.empty() || words[0] == "help" || words[0] == "--help")
        return PrintHelp();
    size_t used = 0;
    // Program files (the librarian's converted drops) go through the safe writer, as in the program.
    Programs::programConverter::InstallProgramFileWriter();
    const VaskHarness::SCommand* command = FindCommand(words, used);
    if (!command) {
        std::fprintf(stderr, "vask-harness: unknown command '%s' (try 'vask-harness help')\n", words[0].c_str());
        return 2;
    }
    return command->handler(VaskHarness::Args(words.begin() + static_cast<long>(used), words.end()));
}
