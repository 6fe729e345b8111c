// vask-tool: developer diagnostics for the editor's file formats and engines.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <wx/init.h>

#include "audio/Pitch.h"
#include "kivo/app/ProcessHeap.h"
#include "kivo/app/Services.h"
#include "import/AudioFileProbe.h"
#include "kivo/filestream/Convert.h"
#include "kivo/product/ProductFactory.h"
#include "programs/convert/frontend/ProgramFileWriter.h"
#include "tools/vask-tool/Command.h"

namespace VaskTool {
std::vector<SCommand>& Commands()
{
    static std::vector<SCommand> commands;
    return commands;
}
}  // namespace VaskTool

namespace {
int PrintHelp()
{
    auto cmds = VaskTool::Commands();
    std::sort(cmds.begin(), cmds.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::printf("usage: vask-tool COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : cmds)
        std::printf("  %s %s\n", c.name.c_str(), c.usage.c_str());
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    // Before anything allocates much: commands read whole projects and folders.
    Kivo::PrepareHeapForLargeData();
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        std::fprintf(stderr, "vask-tool: cannot initialise\n");
        return 2;
    }
    // Sample rates of media files come from the real audio-file readers.
    InstallAudioFileProbe();
    // Files read with no instrument connected convert with the current (generic) product.
    Kivo::FileStream::SetCurrentConverterProvider(&Kivo::Product::GetCurrentProductConverter);
    Programs::programConverter::InstallProgramFileWriter();
    static NAudio::CFftPitchEstimator pitch;
    Kivo::TService<IPitchEstimator>::Install(&pitch);
    VaskTool::Args words(argv + 1, argv + argc);
    if (words.empty() || words[0] == "help" || words[0] == "--help")
        return PrintHelp();

    // Longest matching command name wins ("codec encode" over "codec").
    const VaskTool::SCommand* best = nullptr;
    size_t bestWords = 0;
    for (const auto& c : VaskTool::Commands()) {
        VaskTool::Args parts;
        size_t start = 0;
        while (start <= c.name.size()) {
            size_t sp = c.name.find(' ', start);
            if (sp == std::string::npos) sp = c.name.size();
            parts.push_back(c.name.substr(start, sp - start));
            start = sp + 1;
        }
        if (parts.size() <= words.size() && std::equal(parts.begin(), parts.end(), words.begin()) &&
            parts.size() > bestWords) {
            best = &c;
            bestWords = parts.size();
        }
    }
    if (!best) {
        std::fprintf(stderr, "vask-tool: unknown command '%s' (try 'vask-tool help')\n", words[0].c_str());
        return 2;
    }
    // Whatever a command lets escape is reported, never left to end the process.
    try {
        return best->handler(VaskTool::Args(words.begin() + static_cast<long>(bestWords), words.end()));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vask-tool: %s: out of memory\n", best->name.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vask-tool: %s: %s\n", best->name.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "vask-tool: %s: unexpected error\n", best->name.c_str());
    }
    return 1;
}
