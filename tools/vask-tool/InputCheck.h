#pragma once
// Why a file the tool was given could not be opened, when the reason is the path itself
// (missing, a folder or pipe, too large for its format): printed to stderr.

#include <cstdint>
#include <cstdio>
#include <string>

#include "kivo/filesystem/InputFile.h"

namespace VaskTool {

// True when the path itself was the reason and it was printed.
inline bool ReportUnreadable(const char* command, const std::string& path, uint64_t maxBytes)
{
    const auto check = Kivo::FileSystem::CheckInputFile(wxString::FromUTF8(path), maxBytes);
    const wxString why = Kivo::FileSystem::DescribeInputFile(check, maxBytes);
    if (why.empty())
        return false;
    std::fprintf(stderr, "%s: %s: %s\n", command, path.c_str(), why.utf8_str().data());
    return true;
}

}  // namespace VaskTool
