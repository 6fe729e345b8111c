#pragma once
// Checks made before a file from outside is opened: it must be a regular file (a folder
// or a pipe is never opened, so a pipe without a writer cannot hang the reader) and no
// larger than its format can hold, so nothing is allocated from an absurd size.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <wx/string.h>

namespace Kivo::FileSystem {

enum class EInputFile {
    kOk,
    kMissing,     // no such path
    kNotRegular,  // a folder, pipe, device or socket
    kTooLarge,    // larger than the caller's bound
};

struct SInputFile {
    EInputFile result = EInputFile::kMissing;
    uint64_t size = 0;  // bytes, when the path is a regular file
};

// Looks at the path without opening it. maxBytes bounds the size.
SInputFile CheckInputFile(const wxString& path, uint64_t maxBytes);

// "No such file", "Not a regular file" or "File too large: N bytes (at most M)";
// empty for kOk.
wxString DescribeInputFile(const SInputFile& check, uint64_t maxBytes);

// The whole file, after CheckInputFile. False with a text in error on any failure,
// a failed allocation included.
bool ReadInputFile(const wxString& path, uint64_t maxBytes, std::vector<uint8_t>& bytes, wxString& error);

// ReadInputFile into any vector of bytes (one whose resize need not zero what it adds).
template <typename Bytes>
bool ReadInputFileInto(const wxString& path, uint64_t maxBytes, Bytes& bytes, wxString& error)
{
    bytes.clear();
    const SInputFile check = CheckInputFile(path, maxBytes);
    if (check.result != EInputFile::kOk) {
        error = DescribeInputFile(check, maxBytes);
        return false;
    }
    FILE* f = std::fopen(path.fn_str(), "rb");
    if (!f) {
        error = wxString::Format("Could not open file: %s", std::strerror(errno));
        return false;
    }
    bool ok = true;
    try {
        // The size checked above is what is read; a file that grows meanwhile is cut there.
        bytes.resize(static_cast<size_t>(check.size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        if (std::ferror(f)) {
            error = "Could not read file";
            ok = false;
        }
    } catch (const std::bad_alloc&) {
        bytes = Bytes();
        error = "Out of memory";
        ok = false;
    }
    std::fclose(f);
    return ok;
}

}  // namespace Kivo::FileSystem
