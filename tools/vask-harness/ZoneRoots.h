#pragma once
// The project's zone root keys, sorted and space-separated, as the harness commands print them.

#include <algorithm>
#include <string>
#include <vector>

#include "keyboard/Engine.h"
#include "project/Project.h"
#include "project/Zone.h"

namespace VaskHarness {

inline std::string ZoneRoots(const Project::CProject& project)
{
    std::vector<int> roots;
    for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it)
        roots.push_back(Kbd::ZoneRootKey(**it));
    std::sort(roots.begin(), roots.end());
    std::string text;
    for (int r : roots) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(r);
    }
    return text;
}

}  // namespace VaskHarness
