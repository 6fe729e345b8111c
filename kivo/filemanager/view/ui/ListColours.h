#pragma once
// The process-wide palette of the list colours, created on first use. GUI thread.

#include <array>

#include <wx/colour.h>

namespace Kivo::FileManager::View {

struct SListColours {
    bool dark = false;
    std::array<wxColour, 12> colours;
    // Sets the colours for the dark flag's value.
    void Update();
};

SListColours& GetListColours();

}  // namespace Kivo::FileManager::View
