/*
 * Compares two files with the cheapest tests first: file kind, then size, then contents in 64 KiB
 * blocks up to the first difference.
 */
#include "project/MediaCompare.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "kivo/filesystem/InputFile.h"

namespace Project {

bool SameFileContents(const wxString& first, const wxString& second)
{
    using Kivo::FileSystem::CheckInputFile;
    using Kivo::FileSystem::EInputFile;
    // Only regular files are compared: a pipe without a writer would block the open.
    if (CheckInputFile(first, UINT64_MAX).result != EInputFile::kOk ||
        CheckInputFile(second, UINT64_MAX).result != EInputFile::kOk) {
        return false;
    }
    std::ifstream a(first.utf8_string(), std::ios::binary | std::ios::ate);
    std::ifstream b(second.utf8_string(), std::ios::binary | std::ios::ate);
    // Both streams open at the end, so tellg is the size; unequal lengths return unread.
    if (!a || !b || a.tellg() != b.tellg()) {
        return false;
    }
    a.seekg(0);
    b.seekg(0);
    std::vector<char> bufA(1 << 16), bufB(1 << 16);
    // For 70000 bytes the reads give 65536 and 4464; the short one sets eof and ends the loop.
    while (a && b) {
        a.read(bufA.data(), static_cast<std::streamsize>(bufA.size()));
        b.read(bufB.data(), static_cast<std::streamsize>(bufB.size()));
        if (a.gcount() != b.gcount() ||
            std::memcmp(bufA.data(), bufB.data(), static_cast<size_t>(a.gcount())) != 0) {
            return false;
        }
    }
    // A read error ends the loop without eof, so it gives false.
    return a.eof() && b.eof();
}

}  // namespace Project
