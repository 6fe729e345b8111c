// "vask-tool help-texts": every entry of the help tooltips' table, one per line: map, layout
// name or area id, title and body in quotes, with line feeds, backslashes and trailing
// blanks escaped.
#include <cstdio>
#include <string>

#include "tools/vask-tool/Command.h"
#include "widgets/logic/HelpTexts.h"

namespace {

std::string Escaped(const std::string& text)
{
    size_t kept = text.find_last_not_of(" \t");
    kept = kept == std::string::npos ? 0 : kept + 1;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (i >= kept && c == ' ')
            out += "\\x20";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

int HelpTexts(const VaskTool::Args& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "help-texts takes no arguments\n");
        return 2;
    }
    for (const Widgets::SHelpEntry& entry : Widgets::HelpTextEntries()) {
        const std::string text = entry.m_text.utf8_string();
        const size_t feed = text.find('\n');
        const std::string title = text.substr(0, feed);
        const std::string body = feed == std::string::npos ? std::string() : text.substr(feed + 1);
        const std::string key = entry.m_areaId != 0 ? std::to_string(entry.m_areaId) : entry.m_layoutName;
        std::printf("%s %s \"%s\" \"%s\"\n", Widgets::HelpMapName(entry.m_map), key.c_str(), Escaped(title).c_str(),
                    Escaped(body).c_str());
    }
    return 0;
}

VaskTool::CRegister helpTexts("help-texts", "", HelpTexts);

}  // namespace
