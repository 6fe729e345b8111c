// "vask-tool layouts" and "vask-tool theme": the embedded layout documents as the start-up
// registers them, and the theme's colour table.
#include <cstdio>

#include "tools/vask-tool/Command.h"
#include "widgets/logic/Layouts.h"
#include "widgets/logic/ThemeColours.h"

namespace {

// Prints every document even when some are broken, counting unreadable documents and missing
// images as it goes. Returns 2 when arguments are given.
int Layouts(const VaskTool::Args& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "layouts takes no arguments\n");
        return 2;
    }
    int failures = 0;
    int order = 0;
    for (const Widgets::SLayoutDocument& document : Widgets::LayoutDocuments()) {
        const Widgets::SLayoutInfo info = Widgets::InspectLayout(document);
        // The number counts from 1 and goes up for unreadable documents too, so it gives the place
        // in the registration order.
        std::printf("%d %s %s\n", ++order, document.m_loader.c_str(), info.m_stored.c_str());
        if (!info.m_parsed) {
            std::printf("  unreadable\n");
            ++failures;
            // Root, encoding and images are left out for a document that did not parse; the next
            // one follows.
            continue;
        }
        std::printf("  root %s \"%s\"", info.m_rootClass.c_str(), info.m_rootName.c_str());
        if (!info.m_title.empty())
            std::printf(" title \"%s\"", info.m_title.c_str());
        std::printf(" encoding %s\n", info.m_encoding.c_str());
        for (const Widgets::SLayoutImageInfo& image : info.m_images) {
            if (image.m_found) {
                std::printf("  image %s %ux%u\n", image.m_stored.c_str(), image.m_width, image.m_height);
            } else {
                std::printf("  image %s missing\n", image.m_stored.c_str());
                ++failures;
            }
        }
    }
    // The exit code tells only whether something failed: one missing image and five unreadable
    // documents both give 1.
    return failures == 0 ? 0 : 1;
}

int Theme(const VaskTool::Args& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "theme takes no arguments\n");
        return 2;
    }
    // The printed number is the index passed to Get, running from 0 to kCount - 1.
    for (int i = 0; i < Widgets::CThemeColours::kCount; ++i) {
        const Widgets::SRgba& c = Widgets::CThemeColours::Get(i);
        std::printf("%d %d,%d,%d\n", i, c.m_r, c.m_g, c.m_b);
    }
    return 0;
}

VaskTool::CRegister layouts("layouts", "", Layouts);
VaskTool::CRegister theme("theme", "", Theme);

}  // namespace
