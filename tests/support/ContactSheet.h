#pragma once
// The contact sheet: every screenshot of a folder on one image, each under its file name,
// for a person to look over a run in one go. GUI thread only (draws text).
#include <filesystem>
#include <string>
#include <vector>
#include <wx/image.h>

namespace VaskTest {

// The PNG files of folder by name, without contact-sheet.png.
std::vector<std::filesystem::path> ListScreenshots(const std::filesystem::path& folder);
// Tiles in rows of at most width pixels (wider images get a row of their own), each with its
// file name above it; no files: an empty, not-ok image. Files that fail to load show their
// name over an empty tile.
wxImage ComposeContactSheet(const std::vector<std::filesystem::path>& files, int width = 1600);

constexpr const char* kContactSheetName = "contact-sheet.png";

}  // namespace VaskTest
