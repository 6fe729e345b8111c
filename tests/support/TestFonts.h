#pragma once
// One font configuration for the GUI test binaries: only the theme's sans family, so text
// measures and renders the same in every run.
#include <filesystem>

namespace VaskTest {

// Writes a fontconfig file into folder that knows only the four DejaVu Sans faces (every
// family request resolves to it) and points FONTCONFIG_FILE at it. Call before the toolkit
// starts.
void UseTestFonts(const std::filesystem::path& folder);

}  // namespace VaskTest
