#pragma once
// Checks made before a file from outside is opened: it must be a regular file (a folder
// or a pipe is never opened, so a pipe without a writer cannot hang the reader) and no
// larger than its format can hold, so nothing is allocated from an absurd size.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include <wx/string.h>

namespace Kivo::FileSystem {

enum class EInputFile {
    kOk,
    kMissing,     // no such path
    kNotRegular,  // a folder, pipe, device or socket
    kTooLarge,    // larger than the caller's bound
    kRefused,     // the system refused to look at the path (a folder the user may not read)
};

struct SInputFile {
    EInputFile result = EInputFile::kMissing;
    uint64_t size = 0;  // bytes, when the path is a regular file
    int error = 0;      // errno, when refused
};

// Looks at the path without opening it. maxBytes bounds the size. A folder refused by the
// open-fault seam (FolderWalk.h) refuses its files too.
SInputFile CheckInputFile(const wxString& path, uint64_t maxBytes);

// "No such file", "Not a regular file", "File too large: N bytes (at most M)" or the
// system's reason ("Permission denied"); empty for kOk.
wxString DescribeInputFile(const SInputFile& check, uint64_t maxBytes);

// CheckInputFile, then the open for reading ("rb"): file is null unless the result is kOk. An
// open the system refuses (a file the user may not read) is kRefused with its errno, as a
// refused look is; a file named by the open-fault seam (FolderWalk.h) is refused here.
SInputFile OpenInputFile(const wxString& path, uint64_t maxBytes, FILE*& file);

// The whole file, after OpenInputFile. False with a text in error on any failure,
// a failed allocation included; a failure of OpenInputFile gives DescribeInputFile's text.
bool ReadInputFile(const wxString& path, uint64_t maxBytes, std::vector<uint8_t>& bytes, wxString& error);

// ReadInputFile into any vector of bytes (one whose resize need not zero what it adds). With
// onChunk, the file is read in steps of kInputChunkBytes and onChunk(data, size) sees each step
// as soon as it is read, while it is still in the cache.
inline constexpr size_t kInputChunkBytes = 128 * 1024;

// opened, when given, gets what OpenInputFile found.
template <typename Bytes, typename OnChunk = std::nullptr_t>
bool ReadInputFileInto(const wxString& path, uint64_t maxBytes, Bytes& bytes, wxString& error,
                       OnChunk onChunk = nullptr, SInputFile* opened = nullptr)
{
    bytes.clear();
    FILE* f = nullptr;
    const SInputFile check = OpenInputFile(path, maxBytes, f);
    if (opened)
        *opened = check;
    if (!f) {
        error = DescribeInputFile(check, maxBytes);
        return false;
    }
    bool ok = true;
    try {
        // The size checked above is what is read; a file that grows meanwhile is cut there.
        bytes.resize(static_cast<size_t>(check.size));
        if constexpr (std::is_same_v<OnChunk, std::nullptr_t>) {
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        } else {
            size_t got = 0;
            while (got < bytes.size()) {
                const size_t want = std::min(kInputChunkBytes, bytes.size() - got);
                const size_t n = std::fread(bytes.data() + got, 1, want, f);
                onChunk(bytes.data() + got, n);
                got += n;
                if (n < want) {
                    break;
                }
            }
            bytes.resize(got);
        }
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
