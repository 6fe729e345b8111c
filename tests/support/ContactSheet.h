#pragma once
// The contact sheet: every screenshot of a folder on one image, each under its file name,
// for a person to look over a run in one go. GUI thread only (draws text).
#include <filesystem>
#include <string>
#include <vector>
#include <wx/image.h>

namespace VaskTest {

// The PNG files of folder by name, without the contact sheets themselves.
std::vector<std::filesystem::path> ListScreenshots(const std::filesystem::path& folder);
// Tiles in rows of at most width pixels (wider images get a row of their own), each with its
// file name above it, over as many sheets as keep each under maxHeight pixels (a drawing
// surface has a size limit); no files: no sheets. Files that fail to load show their name
// over an empty tile.
std::vector<wxImage> ComposeContactSheets(const std::vector<std::filesystem::path>& files, int width = 1600,
                                          int maxHeight = 16000);

// contact-sheet.png, then contact-sheet-2.png, contact-sheet-3.png, ...
std::string ContactSheetName(size_t index);

}  // namespace VaskTest
